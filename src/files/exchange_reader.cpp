/*
 * Turns the text of an exchange file into numbers and brackets the replacement of the scheme.
 * LoadExchangeFile fills the text, NextLine selects a line, and the number readers then consume
 * its tokens from left to right. They return false at the first fault, so callers can chain them
 * with && and leave the message to ReportReaderError. BeginTakeOver and EndTakeOver form a pair
 * around the storing of the parsed records.
 */
#include "files/exchange_reader.h"

#include <cstdlib>
#include <string_view>

#include "base/parse.h"
#include "base/report.h"
#include "base/text.h"

namespace files {

using base::cp866;

bool NextLine(ExchangeReader& r) {
    if (r.lineNumber > 0) base::SkipLine(r.text);
    if (base::AtEnd(r.text)) {
        ReaderFail(r, r.lineNumber + 1, "неожиданный конец файла");
        return false;
    }
    r.lineNumber++;
    return true;
}

// The next token of the current line; false (the error set) when the line
// has no more.
static bool NumberToken(ExchangeReader& r, std::string_view& token) {
    if (base::NextTokenOnLine(r.text, token)) return true;
    ReaderFail(r, r.lineNumber, "в строке не хватает чисел");
    return false;
}

bool ReadInt(ExchangeReader& r, int& value) {
    std::string_view token;
    if (!NumberToken(r, token)) return false;
    if (base::ParseInt(token, value)) return true;
    ReaderFail(r, r.lineNumber, "неверное целое число");
    return false;
}

bool ReadReal(ExchangeReader& r, float& value) {
    std::string_view token;
    if (!NumberToken(r, token)) return false;
    if (base::ParseFloat(token, value)) return true;
    ReaderFail(r, r.lineNumber, "неверное число");
    return false;
}

bool ReadReals(ExchangeReader& r, float* values, int count) {
    // On a fault the values before it are already stored.
    for (int k = 0; k < count; k++)
        if (!ReadReal(r, values[k])) return false;
    return true;
}

bool ReadNumberedReals(ExchangeReader& r, float* values, int count) {
    int number;
    return NextLine(r) && ReadInt(r, number) && ReadReals(r, values, count);
}

bool ReadNodeLine(ExchangeReader& r, model::NodeRecord& node, float next[3]) {
    float v[9];
    if (!ReadNumberedReals(r, v, 9)) return false;
    node = model::NodeRecord{};
    node.X = v[0], node.Y = v[1], node.Z = v[2];
    node.PX = v[3], node.PY = v[4], node.PZ = v[5];
    // The meaning of v[6] to v[8] is the caller's: moments in RMP, displacements in MKH.
    for (int k = 0; k < 3; k++) next[k] = v[6 + k];
    return true;
}

void ReaderFail(ExchangeReader& r, int line, const char* whatUtf8) {
    base::Fail(r.text, line, whatUtf8);
}

void ReportReaderError(const ExchangeReader& r) {
    std::string where = r.text.errorLine > 0 ? cp866(", строка ") + std::to_string(r.text.errorLine)
                                             : std::string();
    base::ReportError(cp866(" Ошибка в файле ") + r.fileName + where + ": " + cp866(r.text.what),
                      cp866(" Схема не изменена"));
}

bool LoadExchangeFile(std::FILE* file, ExchangeReader& r) {
    if (!file) {
        ReaderFail(r, 0, "файл не открыт");
        return false;
    }
    if (base::ReadWholeFile(file, r.text.text)) return true;
    ReaderFail(r, 0, base::ReadFailure(file));
    return false;
}

bool NodesExist(const model::ElementRecord& e, int nodeCount) {
    for (int k = 0; k < e.nodeCount; k++) {
        // With 10 nodes, -7 passes as node 7, while 0 and -11 fail.
        long node = std::labs(static_cast<long>(e.nodes[k]));
        if (node < 1 || node > nodeCount) return false;
    }
    return true;
}

bool BeginTakeOver(model::SchemeSnapshot& before) {
    // Clears earlier store errors, since EndTakeOver takes a recorded one as a failure of this
    // take-over.
    model::ClearStoreError();
    return model::TakeSnapshot(before);
}

bool EndTakeOver(const model::SchemeSnapshot& before, const std::string& fileName) {
    if (!model::StoreFailed()) return true;
    bool restored = model::RestoreSnapshot(before);
    base::ReportError(cp866(" Ошибка временного файла при вводе ") + fileName,
                      cp866(restored ? " Схема не изменена" : " Схема восстановлена не полностью"));
    return false;
}

}  // namespace files

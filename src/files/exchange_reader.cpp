/*
 * Turns the text records of an exchange file into numbers, one line at a time. NextLine has to
 * make a line current before ReadInt or ReadReal, which take the token at pos and move pos past
 * it, so values are consumed in file order. A failed read returns false and leaves its message and
 * line number in the reader for ReportReaderError. BeginTakeOver and EndTakeOver bracket the later
 * change of the scheme and share the snapshot needed to undo it.
 */
#include "files/exchange_reader.h"

#include <cstdlib>

#include "base/parse.h"
#include "base/report.h"
#include "base/text.h"

namespace files {

using base::cp866;

bool NextLine(ExchangeReader& r) {
    r.line.clear();
    r.pos = 0;
    int ch = std::fgetc(r.file);
    if (ch == EOF) {
        ReaderFail(r, r.lineNumber + 1, "неожиданный конец файла");
        return false;
    }
    r.lineNumber++;
    while (ch != EOF && ch != '\n') {
        r.line += static_cast<char>(ch);
        ch = std::fgetc(r.file);
    }
    // NextToken splits at blanks and tabs only, so a CR left here would stick to the last number.
    if (!r.line.empty() && r.line.back() == '\r') r.line.pop_back();
    return true;
}

// Next blank-separated token of the current line; empty at its end.
static std::string NextToken(ExchangeReader& r) {
    const std::string& s = r.line;
    while (r.pos < s.size() && (s[r.pos] == ' ' || s[r.pos] == '\t')) r.pos++;
    size_t start = r.pos;
    while (r.pos < s.size() && s[r.pos] != ' ' && s[r.pos] != '\t') r.pos++;
    return s.substr(start, r.pos - start);
}

// The next token of the current line; false (the error set) when the line
// has no more.
static bool NumberToken(ExchangeReader& r, std::string& token) {
    token = NextToken(r);
    if (!token.empty()) return true;
    ReaderFail(r, r.lineNumber, "в строке не хватает чисел");
    return false;
}

bool ReadInt(ExchangeReader& r, int& value) {
    std::string token;
    if (!NumberToken(r, token)) return false;
    if (base::ParseInt(token, value)) return true;
    ReaderFail(r, r.lineNumber, "неверное целое число");
    return false;
}

bool ReadReal(ExchangeReader& r, float& value) {
    std::string token;
    if (!NumberToken(r, token)) return false;
    if (base::ParseFloat(token, value)) return true;
    ReaderFail(r, r.lineNumber, "неверное число");
    return false;
}

bool ReadReals(ExchangeReader& r, float* values, int count) {
    // On false, the values before the faulty one are already stored.
    for (int k = 0; k < count; k++)
        if (!ReadReal(r, values[k])) return false;
    return true;
}

bool ReadNumberedReals(ExchangeReader& r, float* values, int count) {
    int number;
    // The running number is dropped but must still parse as an integer.
    return NextLine(r) && ReadInt(r, number) && ReadReals(r, values, count);
}

void ReaderFail(ExchangeReader& r, int line, const char* whatUtf8) {
    if (!r.error.empty()) return;
    r.errorLine = line;
    r.error = cp866(whatUtf8);
}

void ReportReaderError(const ExchangeReader& r) {
    base::ReportError(cp866(" Ошибка в файле ") + r.fileName + cp866(", строка ") +
                          std::to_string(r.errorLine) + ": " + r.error,
                      cp866(" Схема не изменена"));
}

bool NodesExist(const model::ElementRecord& e, int nodeCount) {
    for (int k = 0; k < e.nodeCount; k++) {
        // With nodeCount 5, -5 passes as node 5, while 0 and 6 are refused.
        long node = std::labs(static_cast<long>(e.nodes[k]));
        if (node < 1 || node > nodeCount) return false;
    }
    return true;
}

bool BeginTakeOver(model::SchemeSnapshot& before) {
    // An error left from earlier work would make EndTakeOver undo a good take-over.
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

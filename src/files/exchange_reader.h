// The line reader shared by the exchange-file readers (RMP, MKH): values
// separated by blanks, a record line holds the values asked of it and the
// rest of the line is ignored; lines end in CR LF or LF. A whole file is
// parsed and checked first and taken over only when it parsed to its end,
// so a faulty file leaves the scheme as it was.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/text_reader.h"
#include "model/scheme.h"

namespace files {

// The file's text and the current line: the values of a record come from
// its own line only, never from the next.
struct ExchangeReader {
    base::TextReader text;  // the whole file; its fault is the reader's
    std::string fileName;   // code page 866, for messages
    int lineNumber = 0;     // of the current line; 0 before the first
};

// Makes the next line current; false (and the error set) at the end of the file.
bool NextLine(ExchangeReader& r);
// Reads the next blank-separated integer or real of the current line.
bool ReadInt(ExchangeReader& r, int& value);
bool ReadReal(ExchangeReader& r, float& value);
// Reads the next count reals of the current line.
bool ReadReals(ExchangeReader& r, float* values, int count);
// Makes the next line current and reads its record: the running number (not
// kept), then count reals.
bool ReadNumberedReals(ExchangeReader& r, float* values, int count);
// A node line: the running number (not kept), X, Y, Z and PX, PY, PZ into
// a fresh record, and the three values that follow them.
bool ReadNodeLine(ExchangeReader& r, model::NodeRecord& node, float next[3]);
// Records an error at a line (the first error stays). whatUtf8 is UTF-8.
void ReaderFail(ExchangeReader& r, int line, const char* whatUtf8);
// Reports the recorded error through the error channel.
void ReportReaderError(const ExchangeReader& r);

// Whether every node reference of an element (negative: a hinge) names one
// of the nodes 1..nodeCount.
bool NodesExist(const model::ElementRecord& e, int nodeCount);

// Record i of a table indexed from 1; the table grows as the file's records
// come in, not by the counts a file claims.
template <typename T>
T& TableAt(std::vector<T>& table, int i) {
    if (static_cast<int>(table.size()) <= i) table.resize(static_cast<size_t>(i) + 1);
    return table[static_cast<size_t>(i)];
}

// Takes the whole file into the reader; false (the error set) when it
// cannot be read.
bool LoadExchangeFile(std::FILE* file, ExchangeReader& r);

// Around the take-over of a parsed file: Begin keeps a copy of the scheme
// (false, reported, when the stores cannot be read); End puts the copy back
// when a store failed in between and reports what became of the scheme.
// End returns true when the file was taken over.
bool BeginTakeOver(model::SchemeSnapshot& before);
bool EndTakeOver(const model::SchemeSnapshot& before, const std::string& fileName);

// Reads a whole exchange file: parse fills data (fresh from the caller) from it, and only a file
// that parsed to its end is taken over by apply. A fault is reported with
// its line, and a store failure while the file is taken over puts the
// scheme back: either the file is taken over completely or the scheme stays
// as it was. False when the file was not taken over.
template <typename Data>
bool ReadExchangeFile(std::FILE* file, const std::string& fileName, Data& data,
                      bool (*parse)(ExchangeReader&, Data&), void (*apply)(const Data&)) {
    ExchangeReader r;
    r.fileName = fileName;
    if (!LoadExchangeFile(file, r) || !parse(r, data)) {
        ReportReaderError(r);
        return false;
    }
    model::SchemeSnapshot before;
    if (!BeginTakeOver(before)) return false;
    apply(data);
    return EndTakeOver(before, fileName);
}

}  // namespace files

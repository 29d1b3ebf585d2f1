// The RMP exchange file (".RMP"): a rod scheme in the table layout of a
// space frame, written out for a frame analysis and read back with its
// results. The layout read has one extra integer line after the title and
// one extra line before the section types, so a written file does not read
// back unchanged.
//
// Also the line reader shared by the exchange-file readers (RMP, MKH).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "model/scheme.h"

namespace files {

// Writes the current scheme (rods, four-node plates as panels, supports,
// materials, section types) with every result column zero. The scheme is
// not changed. Returns false when writing failed.
bool WriteRmpFile(std::FILE* file, const std::string& title);

// Reads an RMP file with results and replaces the scheme by it: space frame,
// the file's nodes, rods, supports and materials, section types 1..count
// overwritten; panels of the file are dropped. The counts can be corrected
// in the number entries " NY", " NAMKE", " NP", " NG", " NM", " NTMKE"
// between the sections. title (the scheme title) is not changed.
// The file is parsed and checked before anything is taken over: a malformed
// number, an early end, a count that does not fit or a reference out of
// range is reported with the file name and line, and the scheme stays as
// it was (false).
bool ReadRmpFile(std::FILE* file, const std::string& fileName, std::string& title);

// ---- Line reader of the exchange files ----
// Values are separated by blanks; a record line must hold the values asked
// of it, the rest of the line is ignored. Lines end in CR LF or LF.
struct ExchangeReader {
    std::FILE* file = nullptr;
    std::string fileName;  // code page 866, for messages
    int lineNumber = 0;    // of the current line
    std::string line;      // the current line, without its end
    size_t pos = 0;        // next character of line to read
    int errorLine = 0;     // where the first error was found
    std::string error;     // what went wrong (code page 866); empty: none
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
// Records an error at a line (the first error stays). whatUtf8 is UTF-8.
void ReaderFail(ExchangeReader& r, int line, const char* whatUtf8);
// Shows the recorded error on the message line and waits for a key.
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

// Reads a whole exchange file: parse fills data from it, and only a file
// that parsed to its end is taken over by apply. A fault is shown with its
// line and leaves the scheme as it was. False when the file was refused or
// a store failed.
template <typename Data>
bool ReadExchangeFile(std::FILE* file, const std::string& fileName,
                      bool (*parse)(ExchangeReader&, Data&), void (*apply)(const Data&)) {
    ExchangeReader r;
    r.file = file;
    r.fileName = fileName;
    Data data;
    if (!parse(r, data)) {
        ReportReaderError(r);
        return false;
    }
    model::ClearStoreError();
    apply(data);
    return !model::StoreFailed();
}

}  // namespace files

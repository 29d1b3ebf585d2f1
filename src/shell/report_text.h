// The CSV reports' text: formatted with std::to_chars into one buffer (the
// digits printf would give) and handed to the file a megabyte at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/parallel.h"

namespace shell {

struct ReportText {
    std::FILE* file;
    std::string text;
    bool failed = false;
};

// Writes what the buffer holds and empties it; a failure is kept.
void FlushReport(ReportText& out);
// Ends a row, flushing once the buffer holds a megabyte.
void EndRow(ReportText& out);

void PutInt(std::string& out, long v);
// A value from the records: nine significant digits carry a 32-bit float
// exactly ("%.9g"), after a comma.
void PrintNumber(std::string& out, double v);
// A value as the analysis computed it: the shortest text that reads back
// as the same double, after a comma.
void PrintPrecise(std::string& out, double v);
// A support row's columns from its type to its direction: ",,NODE,DIRECTION".
void PutSupportPlace(std::string& out, int node, int direction);

// The rows of one kind of record are formatted in parts on several
// threads and written in order as the parts are done.
constexpr int64_t kRowsPerPart = 16384;

template <typename FormatRows>
void WriteRowsInParts(ReportText& out, int count, FormatRows formatRows) {
    FlushReport(out);
    if (out.failed) return;
    base::MakeTextsInOrder(
        count, base::PartSize(kRowsPerPart),
        [&](std::string& text, int64_t first, int64_t last) {
            formatRows(text, static_cast<int>(first), static_cast<int>(last));
        },
        [&](std::string& text) {
            out.text.swap(text);
            FlushReport(out);
            out.text.swap(text);
        });
}

}  // namespace shell

// The CSV reports' text: formatted with std::to_chars into one buffer (the
// digits printf would give) and handed to the file a megabyte at a time.
#pragma once

#include <cstdio>
#include <string>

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

}  // namespace shell

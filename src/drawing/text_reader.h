// Reading a text file of drawing data: the whole file in memory, values
// taken token by token or line by line with the line each came from, and
// the first fault kept with its line for the report. The drawing file
// reader and the drawing importers share it.
//
// Every number goes through the one number parser (base/parse.h). A reader
// stops at the first fault: every later read fails and keeps the fault.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace drawing {

struct TextReader {
    std::string text;
    size_t pos = 0;
    int line = 1;       // line of pos
    int tokenLine = 1;  // line of the last token or line read
    bool failed = false;
    int errorLine = 0;
    std::string what;  // UTF-8
};

// Keeps the first fault (line, what) and returns false.
bool Fail(TextReader& r, int line, const char* whatUtf8);
bool FailEnd(TextReader& r);  // "неожиданный конец файла"
bool FailValue(TextReader& r, const char* whatUtf8);  // at the line of the last token

bool AtEnd(const TextReader& r);  // nothing left
// Only blanks and line ends left.
bool OnlyBlanksLeft(const TextReader& r);

// The rest of the current line (without its CR), moving to the next line;
// out may be null to skip it. At the end of the text this fails (early
// end) when out is given and succeeds otherwise.
bool RestOfLine(TextReader& r, std::string* out);
// The next line as a view into the text; false at the end of the text
// without a fault.
bool NextLine(TextReader& r, std::string_view& line);

// The next blank-separated token, across line ends.
bool NextToken(TextReader& r, std::string_view& token);
bool ReadInt(TextReader& r, int& value);
bool ReadFloat(TextReader& r, float& value);
bool ReadFloats(TextReader& r, float* values, int count);
bool ReadDoubles(TextReader& r, double* values, int count);
// An integer alone on its line (what follows it on the line is skipped).
bool ReadIntLine(TextReader& r, int& value);
// A value within low..high, else the fault at the last token's line.
bool InRange(TextReader& r, int value, int low, int high, const char* whatUtf8);

bool IsBlank(char c);
std::string_view TrimBlanks(std::string_view text);

// The whole of an open file; false on a read error.
bool ReadWholeFile(std::FILE* file, std::string& text);
// " NAME, строка N: what" through the error channel (no line part for 0).
void ReportReadError(const std::string& fileName866, int line, const std::string& whatUtf8);

}  // namespace drawing

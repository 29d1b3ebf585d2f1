// Reading a text file held whole in memory: values taken token by token
// across line ends (Pascal fashion) or within one line, or whole lines,
// each with the line it came from, and the first fault kept with its line
// for the report. The scheme file, the exchange files, the drawing file
// and the drawing importers all read through it. Lines end in CR LF or LF.
//
// Every number goes through the one number parser (base/parse.h). A reader
// stops at the first fault: every later read fails and keeps the fault.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace base {

struct TextReader {
    std::string text;
    size_t pos = 0;
    int line = 1;       // line of pos
    int tokenLine = 1;  // line of the last token or whole line read
    bool failed = false;
    int errorLine = 0;
    std::string what;  // UTF-8
};

// Keeps the first fault (line, what) and returns false.
bool Fail(TextReader& r, int line, const char* whatUtf8);
bool FailEnd(TextReader& r);  // "неожиданный конец файла" at pos
bool FailValue(TextReader& r, const char* whatUtf8);  // at the line of the last token

bool AtEnd(const TextReader& r);  // nothing left
// Only blanks and line ends left.
bool OnlyBlanksLeft(const TextReader& r);

// The next line as a view into the text (without its CR); false at the
// end of the text without a fault.
bool NextLine(TextReader& r, std::string_view& line);
// The rest of the current line (without its CR), moving to the next line;
// out may be null for a line that must be there but says nothing. At the
// end of the text: an early end.
bool ReadLine(TextReader& r, std::string* out);
// Skips the rest of the current line; at the end of the text nothing is
// left to skip, which is no fault.
bool SkipLine(TextReader& r);
// What is left of the current line (without its CR); nothing moves.
std::string_view LineAhead(const TextReader& r);

// The next blank-separated token, across line ends; at the end of the
// text an early end.
bool NextToken(TextReader& r, std::string_view& token);
// The next token of the current line; false without a fault when the
// line holds no more.
bool NextTokenOnLine(TextReader& r, std::string_view& token);
// The next token as a number; a token that is none is a fault at its line.
bool ReadInt(TextReader& r, int& value);
bool ReadFloat(TextReader& r, float& value);
bool ReadFloats(TextReader& r, float* values, int count);
bool ReadDoubles(TextReader& r, double* values, int count);
// An integer alone on its line (what follows it on the line is skipped).
bool ReadIntLine(TextReader& r, int& value);
// A value within low..high, else the fault at the last token's line.
bool InRange(TextReader& r, int value, int low, int high, const char* whatUtf8);

bool IsBlank(char c);  // blank, tab, CR, form feed, vertical tab
std::string_view TrimBlanks(std::string_view text);

// ---- Large files on several threads
// The text of a file cut into blocks of whole lines, each with the number
// of its first line, so that the blocks can be parsed on several threads
// (a reader over one block gives the lines their numbers in the file).
struct LineBlocks {
    std::unique_ptr<char[]> data;  // the text
    size_t size = 0;
    std::vector<size_t> start;       // block b is [start[b], start[b + 1]); last: size
    std::vector<int64_t> firstLine;  // line of start[b]; last: the line after the text
    std::string_view Text() const { return std::string_view(data.get(), size); }
};
// The rest of an open plain file, read in parts of blockBytes on several
// threads and cut into blocks of whole lines, each about blockBytes long.
// False for a file that is not a plain one, is empty, fails to read or
// changes its size meanwhile: the caller reads it whole (ReadWholeFile).
bool ReadLineBlocks(std::FILE* file, size_t blockBytes, LineBlocks& blocks);
// Lines of the text (a last line without its line end counts).
int64_t LineCount(const LineBlocks& blocks);
// Where line `line` (from 1) starts; the size for a line beyond the text.
size_t LineStart(const LineBlocks& blocks, int64_t line);
// Makes r read text whose first line is line `line` of its file.
void StartReader(TextReader& r, std::string_view text, int line);

// The rest of an open file; false on a read error.
bool ReadWholeFile(std::FILE* file, std::string& text);
// What a failed ReadWholeFile met, for the message (UTF-8): a directory
// opened by the name of a file, or a read error.
const char* ReadFailure(std::FILE* file);
// " NAME, строка N: what" through the error channel (no line part for 0).
void ReportReadError(const std::string& fileName866, int line, const std::string& whatUtf8);

}  // namespace base

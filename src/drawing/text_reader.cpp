/*
 * Cuts a text held in memory into lines, blank-separated tokens and numbers; line and token reads
 * advance the same cursor, pos and line. The first failure is kept in the reader, and later line
 * and token reads then return false without moving, so calls can be chained and checked once.
 * Lines and tokens are views into r.text, which must stay unchanged while they are used.
 */
#include "drawing/text_reader.h"

#include "base/parse.h"
#include "base/report.h"
#include "base/text.h"

namespace drawing {

// The result is false even when an earlier failure is kept, so callers can return it directly.
bool Fail(TextReader& r, int line, const char* whatUtf8) {
    if (!r.failed) {
        r.failed = true;
        r.errorLine = line;
        r.what = whatUtf8;
    }
    return false;
}

bool FailEnd(TextReader& r) { return Fail(r, r.line, "неожиданный конец файла"); }
bool FailValue(TextReader& r, const char* whatUtf8) { return Fail(r, r.tokenLine, whatUtf8); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool AtEnd(const TextReader& r) { return r.pos >= r.text.size(); }

bool OnlyBlanksLeft(const TextReader& r) {
    for (size_t i = r.pos; i < r.text.size(); i++)
        if (r.text[i] != '\n' && !IsBlank(r.text[i])) return false;
    return true;
}

bool NextLine(TextReader& r, std::string_view& line) {
    // Running out of text is no failure here: r.failed stays clear, which tells a normal end from
    // an error.
    if (r.failed || AtEnd(r)) return false;
    size_t end = r.text.find('\n', r.pos);
    size_t textEnd = end == std::string::npos ? r.text.size() : end;
    // For "ab\r\n" this yields "ab" and the cursor still passes the '\n'. The bound keeps an empty
    // line from looking at the character before its start.
    if (textEnd > r.pos && r.text[textEnd - 1] == '\r') --textEnd;
    line = std::string_view(r.text).substr(r.pos, textEnd - r.pos);
    r.tokenLine = r.line;
    r.pos = end == std::string::npos ? r.text.size() : end + 1;
    if (end != std::string::npos) ++r.line;
    return true;
}

bool RestOfLine(TextReader& r, std::string* out) {
    if (r.failed) return false;
    // Skipping the rest succeeds at the end of the text, so a last value needs no newline; asking
    // for the text there fails.
    if (AtEnd(r)) return out ? FailEnd(r) : true;
    std::string_view line;
    int tokenLine = r.tokenLine;  // a fault about the values before stays on their line
    NextLine(r, line);
    r.tokenLine = tokenLine;
    if (out) out->assign(line);
    return true;
}

bool NextToken(TextReader& r, std::string_view& token) {
    if (r.failed) return false;
    const std::string& t = r.text;
    // Newlines count as blanks, so values may spread over several lines. The newline after a token
    // stays unread: from "7 note\n8" ReadIntLine takes 7 and leaves the cursor at 8.
    for (; r.pos < t.size() && (t[r.pos] == '\n' || IsBlank(t[r.pos])); ++r.pos)
        if (t[r.pos] == '\n') ++r.line;
    if (r.pos >= t.size()) return FailEnd(r);
    size_t start = r.pos;
    while (r.pos < t.size() && t[r.pos] != '\n' && !IsBlank(t[r.pos])) ++r.pos;
    token = std::string_view(t).substr(start, r.pos - start);
    r.tokenLine = r.line;
    return true;
}

bool ReadInt(TextReader& r, int& value) {
    std::string_view token;
    if (!NextToken(r, token)) return false;
    return base::ParseInt(token, value) || FailValue(r, "неверное число");
}

bool ReadFloat(TextReader& r, float& value) {
    std::string_view token;
    if (!NextToken(r, token)) return false;
    return base::ParseFloat(token, value) || FailValue(r, "неверное число");
}

// On failure the values read before the bad one are already stored.
bool ReadFloats(TextReader& r, float* values, int count) {
    for (int i = 0; i < count; i++)
        if (!ReadFloat(r, values[i])) return false;
    return true;
}

bool ReadDoubles(TextReader& r, double* values, int count) {
    for (int i = 0; i < count; i++) {
        std::string_view token;
        if (!NextToken(r, token)) return false;
        if (!base::ParseDouble(token, values[i])) return FailValue(r, "неверное число");
    }
    return true;
}

bool ReadIntLine(TextReader& r, int& value) { return ReadInt(r, value) && RestOfLine(r, nullptr); }

// A failure is put on tokenLine, so check a value before reading the next token; RestOfLine in
// between does no harm.
bool InRange(TextReader& r, int value, int low, int high, const char* whatUtf8) {
    return (value >= low && value <= high) || FailValue(r, whatUtf8);
}

bool ReadWholeFile(std::FILE* file, std::string& text) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    // fread gives 0 at the end and on an error alike; after an error, text keeps what was read.
    return !std::ferror(file);
}

void ReportReadError(const std::string& fileName866, int line, const std::string& whatUtf8) {
    std::string where = line > 0 ? base::cp866(", строка ") + std::to_string(line) : "";
    base::ReportError(" " + fileName866 + where + ": " + base::cp866(whatUtf8));
}

}  // namespace drawing

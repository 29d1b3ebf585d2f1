#include "base/text_reader.h"

#include <sys/stat.h>

#include "base/parse.h"
#include "base/report.h"
#include "base/text.h"

namespace base {

namespace {

// Where the line of pos ends: its LF, or the end of the text.
size_t LineEnd(const TextReader& r) {
    size_t end = r.text.find('\n', r.pos);
    return end == std::string::npos ? r.text.size() : end;
}

// The text from pos to end, a CR just before the end dropped.
std::string_view LineUpTo(const TextReader& r, size_t end) {
    size_t textEnd = end;
    if (textEnd > r.pos && r.text[textEnd - 1] == '\r') --textEnd;
    return std::string_view(r.text).substr(r.pos, textEnd - r.pos);
}

// Moves pos past the line end at end (the LF, if there is one).
void PassLineEnd(TextReader& r, size_t end) {
    if (end < r.text.size()) {
        r.pos = end + 1;
        ++r.line;
    } else {
        r.pos = r.text.size();
    }
}

}  // namespace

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
    if (r.failed || AtEnd(r)) return false;
    size_t end = LineEnd(r);
    line = LineUpTo(r, end);
    r.tokenLine = r.line;
    PassLineEnd(r, end);
    return true;
}

// A fault about the values before a line's rest stays on their line, so
// the rest of a line leaves tokenLine alone.
bool ReadLine(TextReader& r, std::string* out) {
    if (r.failed) return false;
    if (AtEnd(r)) return FailEnd(r);
    size_t end = LineEnd(r);
    if (out) out->assign(LineUpTo(r, end));
    PassLineEnd(r, end);
    return true;
}

bool SkipLine(TextReader& r) {
    if (r.failed) return false;
    if (!AtEnd(r)) PassLineEnd(r, LineEnd(r));
    return true;
}

std::string_view LineAhead(const TextReader& r) {
    if (AtEnd(r)) return {};
    return LineUpTo(r, LineEnd(r));
}

bool NextToken(TextReader& r, std::string_view& token) {
    if (r.failed) return false;
    const std::string& t = r.text;
    for (; r.pos < t.size() && (t[r.pos] == '\n' || IsBlank(t[r.pos])); ++r.pos)
        if (t[r.pos] == '\n') ++r.line;
    if (r.pos >= t.size()) return FailEnd(r);
    size_t start = r.pos;
    while (r.pos < t.size() && t[r.pos] != '\n' && !IsBlank(t[r.pos])) ++r.pos;
    token = std::string_view(t).substr(start, r.pos - start);
    r.tokenLine = r.line;
    return true;
}

bool NextTokenOnLine(TextReader& r, std::string_view& token) {
    if (r.failed) return false;
    const std::string& t = r.text;
    while (r.pos < t.size() && IsBlank(t[r.pos])) ++r.pos;
    if (r.pos >= t.size() || t[r.pos] == '\n') return false;
    size_t start = r.pos;
    while (r.pos < t.size() && t[r.pos] != '\n' && !IsBlank(t[r.pos])) ++r.pos;
    token = std::string_view(t).substr(start, r.pos - start);
    r.tokenLine = r.line;
    return true;
}

bool ReadInt(TextReader& r, int& value) {
    std::string_view token;
    if (!NextToken(r, token)) return false;
    return ParseInt(token, value) || FailValue(r, "неверное число");
}

bool ReadFloat(TextReader& r, float& value) {
    std::string_view token;
    if (!NextToken(r, token)) return false;
    return ParseFloat(token, value) || FailValue(r, "неверное число");
}

bool ReadFloats(TextReader& r, float* values, int count) {
    for (int i = 0; i < count; i++)
        if (!ReadFloat(r, values[i])) return false;
    return true;
}

bool ReadDoubles(TextReader& r, double* values, int count) {
    for (int i = 0; i < count; i++) {
        std::string_view token;
        if (!NextToken(r, token)) return false;
        if (!ParseDouble(token, values[i])) return FailValue(r, "неверное число");
    }
    return true;
}

bool ReadIntLine(TextReader& r, int& value) { return ReadInt(r, value) && SkipLine(r); }

bool InRange(TextReader& r, int value, int low, int high, const char* whatUtf8) {
    return (value >= low && value <= high) || FailValue(r, whatUtf8);
}

bool ReadWholeFile(std::FILE* file, std::string& text) {
    // The size of a plain file: one allocation instead of doublings. Only
    // a plain file's size is its length; a directory's may be near 2^63.
    struct stat status;
    long start = std::ftell(file);
    int descriptor = fileno(file);
    if (start >= 0 && descriptor >= 0 && fstat(descriptor, &status) == 0 &&
        S_ISREG(status.st_mode) && status.st_size > start)
        text.reserve(text.size() + static_cast<size_t>(status.st_size - start));
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return !std::ferror(file);
}

const char* ReadFailure(std::FILE* file) {
    struct stat status;
    int descriptor = fileno(file);
    if (descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode))
        return "это каталог, а не файл";
    return "ошибка чтения";
}

void ReportReadError(const std::string& fileName866, int line, const std::string& whatUtf8) {
    std::string where = line > 0 ? cp866(", строка ") + std::to_string(line) : "";
    ReportError(" " + fileName866 + where + ": " + cp866(whatUtf8));
}

}  // namespace base

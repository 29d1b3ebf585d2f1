#include "base/text_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/parallel.h"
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

namespace {

// Reads bytes [offset, offset + count) of the file into out; false on a
// failure or an early end.
bool ReadAt(int descriptor, char* out, size_t count, off_t offset) {
    while (count > 0) {
        ssize_t got = ::pread(descriptor, out, count, offset);
        if (got <= 0) return false;
        out += got;
        count -= static_cast<size_t>(got);
        offset += got;
    }
    return true;
}

}  // namespace

bool ReadLineBlocks(std::FILE* file, size_t blockBytes, LineBlocks& blocks) {
    blocks = LineBlocks{};
    struct stat status;
    long from = std::ftell(file);
    int descriptor = fileno(file);
    if (from < 0 || descriptor < 0 || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size <= from || blockBytes == 0)
        return false;
    const size_t size = static_cast<size_t>(status.st_size - from);
    blocks.data = std::make_unique_for_overwrite<char[]>(size);
    blocks.size = size;
    char* text = blocks.data.get();

    // Every part read, and its line ends counted, by one thread.
    const int parts = PartCount(static_cast<int64_t>(size), static_cast<int64_t>(blockBytes));
    std::vector<int64_t> lineEnds(static_cast<size_t>(parts), 0);
    std::vector<char> read(static_cast<size_t>(parts), 0);
    RunParts(parts, [&](int p) {
        size_t first = static_cast<size_t>(p) * blockBytes;
        size_t count = std::min(blockBytes, size - first);
        if (!ReadAt(descriptor, text + first, count, from + static_cast<off_t>(first))) return;
        lineEnds[p] = std::count(text + first, text + first + count, '\n');
        read[p] = 1;
    });
    char beyond;
    if (std::find(read.begin(), read.end(), 0) != read.end() ||
        ::pread(descriptor, &beyond, 1, from + static_cast<off_t>(size)) != 0)
        return false;

    // A part's block begins after the first line end at or after the part's
    // start, or where the next block begins when the part holds none.
    std::vector<size_t> begin(static_cast<size_t>(parts) + 1, size);
    begin[0] = 0;
    for (int p = parts - 1; p >= 1; --p) {
        size_t first = static_cast<size_t>(p) * blockBytes;
        size_t last = std::min(first + blockBytes, size);
        if (text[first - 1] == '\n') {
            begin[p] = first;
            continue;
        }
        const void* end = std::memchr(text + first, '\n', last - first);
        begin[p] =
            end ? static_cast<size_t>(static_cast<const char*>(end) - text) + 1 : begin[p + 1];
    }
    int64_t linesBefore = 0;  // line ends before part p
    for (int p = 0; p <= parts; ++p) {
        size_t first = std::min(static_cast<size_t>(p) * blockBytes, size);
        // The one line end between the part's start and its block's start.
        bool passed = begin[p] > first && text[begin[p] - 1] == '\n';
        int64_t line = 1 + linesBefore + (passed ? 1 : 0);
        if (p == 0 || begin[p] != blocks.start.back()) {
            blocks.start.push_back(begin[p]);
            blocks.firstLine.push_back(line);
        }
        if (p < parts) linesBefore += lineEnds[p];
    }
    return true;
}

int64_t LineCount(const LineBlocks& blocks) {
    if (blocks.size == 0) return 0;
    int64_t lineEnds = blocks.firstLine.back() - 1;
    return lineEnds + (blocks.data[blocks.size - 1] != '\n' ? 1 : 0);
}

size_t LineStart(const LineBlocks& blocks, int64_t line) {
    if (line <= 1 || blocks.start.size() < 2) return 0;
    if (line > blocks.firstLine.back()) return blocks.size;
    // The block holding the line (the last one for the line after the last
    // line end), then its line ends counted off.
    size_t b = static_cast<size_t>(
        std::upper_bound(blocks.firstLine.begin(), blocks.firstLine.end(), line) -
        blocks.firstLine.begin() - 1);
    b = std::min(b, blocks.start.size() - 2);
    const char* text = blocks.data.get();
    size_t at = blocks.start[b];
    for (int64_t n = blocks.firstLine[b]; n < line; ++n) {
        const void* end = std::memchr(text + at, '\n', blocks.start[b + 1] - at);
        if (!end) return blocks.size;
        at = static_cast<size_t>(static_cast<const char*>(end) - text) + 1;
    }
    return at;
}

void StartReader(TextReader& r, std::string_view text, int line) {
    r.text.assign(text);
    r.pos = 0;
    r.line = r.tokenLine = line;
    r.failed = false;
    r.errorLine = 0;
    r.what.clear();
}

void ReportReadError(const std::string& fileName866, int line, const std::string& whatUtf8) {
    std::string where = line > 0 ? cp866(", строка ") + std::to_string(line) : "";
    ReportError(" " + fileName866 + where + ": " + cp866(whatUtf8));
}

}  // namespace base

// Binary DXF files, turned into the lines of an ASCII one so that one
// parser reads both.
//
// After the 22 bytes of "AutoCAD Binary DXF\r\n\x1a\0" come groups: the
// code in one byte (255 followed by two bytes for codes above 254) in files
// of release 12 and before, in two bytes (little-endian) in later ones;
// then the value, typed by the code: a zero-terminated string, an 8-byte
// double, a 2-, 4- or 8-byte integer, a 1-byte flag, or (310..319, 1004) a
// chunk of bytes after a length byte. Which width the codes have shows in
// the first group: 0 and "SECTION".
#include <charconv>
#include <cstdint>
#include <cstring>

#include "import/dxf.h"

namespace importer {

namespace {

constexpr char kSentinel[] = "AutoCAD Binary DXF\r\n\x1a";  // and its terminating zero
constexpr size_t kSentinelSize = sizeof kSentinel;          // 22 bytes

enum class Type { String, Double, Int16, Int32, Int64, Byte, Chunk };

bool Within(int code, int low, int high) { return code >= low && code <= high; }

Type TypeOf(int code) {
    if (Within(code, 310, 319) || code == 1004) return Type::Chunk;
    if (Within(code, 10, 59) || Within(code, 110, 149) || Within(code, 210, 239) ||
        Within(code, 460, 469) || Within(code, 1010, 1059))
        return Type::Double;
    if (Within(code, 60, 79) || Within(code, 170, 179) || Within(code, 270, 289) ||
        Within(code, 370, 389) || Within(code, 400, 409) || Within(code, 1060, 1070))
        return Type::Int16;
    if (Within(code, 90, 99) || Within(code, 420, 459) || code == 1071) return Type::Int32;
    if (Within(code, 160, 169)) return Type::Int64;
    if (Within(code, 290, 299)) return Type::Byte;
    return Type::String;
}

struct Bytes {
    const std::string& data;
    size_t pos = kSentinelSize;
    bool Has(size_t n) const { return pos + n <= data.size(); }
    uint64_t Little(size_t n) {
        uint64_t v = 0;
        for (size_t i = 0; i < n; i++)
            v |= static_cast<uint64_t>(static_cast<unsigned char>(data[pos + i])) << (8 * i);
        pos += n;
        return v;
    }
};

template <typename T>
void AppendNumber(std::string& text, T value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

// One value of its type as a line; false when the data end within it.
bool Value(Bytes& b, Type type, std::string& text) {
    switch (type) {
        case Type::String: {
            size_t end = b.data.find('\0', b.pos);
            if (end == std::string::npos) return false;
            for (size_t i = b.pos; i < end; i++) {
                char c = b.data[i];
                text += c == '\r' || c == '\n' ? ' ' : c;  // a line break would split the pair
            }
            b.pos = end + 1;
            return true;
        }
        case Type::Double: {
            if (!b.Has(8)) return false;
            uint64_t bits = b.Little(8);
            double v;
            std::memcpy(&v, &bits, 8);
            AppendNumber(text, v);
            return true;
        }
        case Type::Int16:
            if (!b.Has(2)) return false;
            AppendNumber(text, static_cast<int16_t>(b.Little(2)));
            return true;
        case Type::Int32:
            if (!b.Has(4)) return false;
            AppendNumber(text, static_cast<int32_t>(b.Little(4)));
            return true;
        case Type::Int64:
            if (!b.Has(8)) return false;
            AppendNumber(text, static_cast<int64_t>(b.Little(8)));
            return true;
        case Type::Byte:
            if (!b.Has(1)) return false;
            AppendNumber(text, static_cast<int>(b.Little(1)));
            return true;
        case Type::Chunk: {
            if (!b.Has(1)) return false;
            size_t n = b.Little(1);
            if (!b.Has(n)) return false;
            static const char kHex[] = "0123456789ABCDEF";
            for (size_t i = 0; i < n; i++) {
                unsigned char c = static_cast<unsigned char>(b.data[b.pos + i]);
                text += kHex[c >> 4];
                text += kHex[c & 15];
            }
            b.pos += n;
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsBinaryDxf(const std::string& data) {
    return data.size() >= kSentinelSize && std::memcmp(data.data(), kSentinel, kSentinelSize) == 0;
}

bool BinaryToText(const std::string& data, std::string& text, const char*& fault) {
    Bytes b{data};
    // Release 12 and before: "\0SECTION"; later: "\0\0SECTION".
    bool wideCodes = b.Has(2) && data[b.pos] == 0 && data[b.pos + 1] == 0;
    text.clear();
    text.reserve(data.size() * 2);
    while (b.pos < data.size()) {
        int code = 0;
        if (wideCodes) {
            if (!b.Has(2)) break;
            code = static_cast<int16_t>(b.Little(2));
        } else {
            code = static_cast<unsigned char>(data[b.pos++]);
            if (code == 255) {
                if (!b.Has(2)) break;
                code = static_cast<int16_t>(b.Little(2));
            }
        }
        AppendNumber(text, code);
        text += '\n';
        if (!Value(b, TypeOf(code), text)) {
            fault = "неожиданный конец файла";
            return false;
        }
        text += '\n';
    }
    if (b.pos < data.size()) {
        fault = "неожиданный конец файла";
        return false;
    }
    return true;
}

}  // namespace importer

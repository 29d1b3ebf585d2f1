/*
 * Converts text between UTF-8 and two single-byte code pages, whose tables give the Unicode
 * character of each byte from 128 up. Encode takes characters one by one from NextCodepoint and
 * searches the table for each; Decode goes the other way, indexing the table and letting
 * AppendUtf8 write the result. ToCodePage866 uses no table and moves bytes by fixed offsets.
 */
#include "base/text.h"

#include "base/codepage_tables.h"

namespace base {

// The caller must make sure that pos < text.size(). At least one byte is consumed on every path,
// so a loop over damaged text still ends.
char32_t NextCodepoint(std::string_view text, size_t& pos) {
    unsigned char b = static_cast<unsigned char>(text[pos++]);
    if (b < 0x80) return b;
    int extra = 0;
    char32_t c = 0;
    // The lead byte's high bits give the number of bytes to follow, its low bits the top of the
    // character: C3 BC gives (3 << 6) | 0x3C = U+00FC.
    if ((b & 0xE0) == 0xC0) {
        extra = 1;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        c = b & 0x07;
    } else
        return 0xFFFD;
    for (int i = 0; i < extra; i++) {
        if (pos >= text.size()) return 0xFFFD;
        unsigned char n = static_cast<unsigned char>(text[pos]);
        // The byte that breaks a sequence is not consumed, so it starts the next character: C3 41
        // gives U+FFFD and then "A".
        if ((n & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (n & 0x3F);
        pos++;
    }
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Bytes below 128 mean the same in both pages; for the rest the position in the table plus 128 is
// the byte.
static int FromCodepoint(const char32_t* upper, char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    for (int i = 0; i < 128; i++)
        if (upper[i] == c) return 128 + i;
    return -1;
}

int Cp1251FromCodepoint(char32_t c) { return FromCodepoint(kCp1251Upper, c); }
int Cp866FromCodepoint(char32_t c) { return FromCodepoint(kCp866Upper, c); }

// Latin letters with marks (U+00C0..U+017F), which the code pages lack,
// are shown as their plain letters, so that a name such as "Müller" stays
// readable; anything else outside the code page becomes '?'.
static char PlainLatin(char32_t c) {
    // One letter for each code from U+00C0 on, 192 in all, so an entry added or dropped would
    // shift all the later ones. U+00FC has index 60, a "u".
    static const char kLatin[] =
        "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo?ouuuuyty"
        "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiJjJjKkkLlLlLlL"
        "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
    return c >= 0xC0 && c <= 0x17F ? kLatin[c - 0xC0] : '?';
}

static std::string Encode(const char32_t* upper, std::string_view utf8) {
    std::string out;
    // Each character takes at least one byte of UTF-8 and gives exactly one here, so this is
    // enough.
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c = NextCodepoint(utf8, pos);
        int b = FromCodepoint(upper, c);
        out += b < 0 ? PlainLatin(c) : static_cast<char>(b);
    }
    return out;
}

static std::string Decode(const char32_t* upper, std::string_view text) {
    std::string out;
    // Two bytes are enough for a Cyrillic letter; the frame characters of page 866 take three, and
    // the string then grows by itself.
    out.reserve(text.size() * 2);
    for (char ch : text) {
        unsigned char b = static_cast<unsigned char>(ch);
        AppendUtf8(out, b < 0x80 ? b : upper[b - 128]);
    }
    return out;
}

std::string cp866(std::string_view utf8) { return Encode(kCp866Upper, utf8); }
std::string Cp866FromUtf8(std::string_view utf8) { return Encode(kCp866Upper, utf8); }
std::string Utf8FromCp866(std::string_view text) { return Decode(kCp866Upper, text); }
std::string Cp1251FromUtf8(std::string_view utf8) { return Encode(kCp1251Upper, utf8); }
std::string Utf8FromCp1251(std::string_view text) { return Decode(kCp1251Upper, text); }

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return out;
}

// The keyboard's and the DXF texts' code page 1251 to 866, the Cyrillic
// letters only: the rest stays as it is.
std::string ToCodePage866(const std::string& text) {
    std::string out = text;
    for (char& ch : out) {
        int b = static_cast<unsigned char>(ch);
        // The small letters are split in page 866: 240..255 go to 224..239, while 192..239 go to
        // 128..175. The upper range must be tested first, since the next test would take it too.
        // 168 and 184 are the two forms of Ё, which lie outside the alphabet's run.
        if (b >= 240)
            b -= 16;
        else if (b >= 192)
            b -= 64;
        else if (b == 168)
            b = 240;
        else if (b == 184)
            b = 241;
        ch = static_cast<char>(b);
    }
    return out;
}

}  // namespace base

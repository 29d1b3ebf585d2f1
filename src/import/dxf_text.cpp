// DXF texts: their code pages and special codes, TEXT and ATTRIB entities
// placed by their justification, and MTEXT made into one text for each of
// its lines.
//
// Texts of files before release 2007 are bytes of the code page that the
// header names ($DWGCODEPAGE: ANSI_1251, ANSI_1252, DOS866, ...; 1251 when
// it names none); from release 2007 on they are UTF-8. Either way they go
// through Unicode into the program's code page 866: \U+XXXX escapes and
// the codes %%d, %%p, %%c and %%% become their characters (°, ±, the
// diameter sign, %). Characters 866 lacks keep a likeness where they have
// one (± as "+-", the diameter sign as "O", Latin letters with marks as
// their plain letters) and become "?" otherwise.
//
// A text is 0.7 of its height wide per character times its width factor;
// a justified text is placed so that its alignment point (11) falls where
// the justification says on that width. MTEXT loses its formatting codes;
// its paragraphs (\P) become texts one below the other, 5/3 of the height
// apart times the line spacing factor, placed by the attachment point.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <numbers>

#include "base/text.h"
#include "import/dxf.h"

namespace importer {

namespace {

constexpr double kCharacterWidth = 0.7;   // text width per character, times the height
constexpr double kLinePitch = 5.0 / 3.0;  // MTEXT baselines apart, times the height
constexpr int kInvisibleAttribute = 1;
constexpr int kBackward = 2, kUpsideDown = 4;  // TEXT generation flags (71)

// The byte text in UTF-8, by the file's code page.
std::string DecodeBytes(DxfParse& p, std::string_view raw) {
    if (p.utf8) return std::string(raw);
    if (p.codePage == "CP1251") return base::Utf8FromCp1251(raw);
    if (p.codePage == "CP866") return base::Utf8FromCp866(raw);
    bool ascii = std::all_of(raw.begin(), raw.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii || p.converter == reinterpret_cast<iconv_t>(-1)) return std::string(raw);
    iconv(p.converter, nullptr, nullptr, nullptr, nullptr);
    std::string in(raw), out(raw.size() * 4 + 8, '\0');
    char* from = in.data();
    size_t left = in.size(), room = out.size();
    char* to = out.data();
    while (left > 0) {
        if (iconv(p.converter, &from, &left, &to, &room) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG || room == 0) break;
        // A byte the page lacks, or a character cut short at the end.
        from++;
        left--;
        *to++ = '?';
        room--;
    }
    out.resize(out.size() - room);
    return out;
}

// Four hexadecimal digits at text[at]; -1 when there are none.
long Hex4(std::string_view text, size_t at) {
    long code = -1;
    if (at + 4 > text.size()) return -1;
    auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 4, code, 16);
    return error == std::errc() && end == text.data() + at + 4 ? code : -1;
}

// \U+XXXX (a character) and \M+NXXXX (a character of an Asian code page,
// which the program cannot show) at text[i]; false when there is none.
bool Escape(std::string_view text, size_t& i, std::string& out) {
    if (text.compare(i, 3, "\\U+") == 0) {
        long code = Hex4(text, i + 3);
        if (code < 0) return false;
        base::AppendUtf8(out, static_cast<char32_t>(code));
        i += 6;
        return true;
    }
    if (text.compare(i, 3, "\\M+") == 0 && i + 8 <= text.size() && Hex4(text, i + 4) >= 0) {
        out += '?';
        i += 7;
        return true;
    }
    return false;
}

std::string UnicodeEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++)
        if (!(text[i] == '\\' && Escape(text, i, out))) out += text[i];
    return out;
}

// %%d, %%p, %%c, %%%, %%nnn; the underline and overline switches (%%u,
// %%o, %%k) draw nothing the program can show.
std::string SpecialCodes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        if (text.compare(i, 2, "%%") != 0 || i + 2 >= text.size()) {
            out += text[i];
            continue;
        }
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])));
        int code = 0;
        if (c == 'd') {
            base::AppendUtf8(out, U'\u00B0');
        } else if (c == 'p') {
            base::AppendUtf8(out, U'\u00B1');
        } else if (c == 'c') {
            base::AppendUtf8(out, U'\u2300');
        } else if (c == '%') {
            out += '%';
        } else if (c == 'u' || c == 'o' || c == 'k') {
        } else if (i + 5 <= text.size() &&
                   std::from_chars(text.data() + i + 2, text.data() + i + 5, code).ptr ==
                       text.data() + i + 5) {
            base::AppendUtf8(out, static_cast<char32_t>(code));
            i += 2;
        } else {
            out += "%%";
            i += 1;
            continue;
        }
        i += 2;
    }
    return out;
}

// Likenesses in 866 of characters it lacks.
const char* Likeness(char32_t c) {
    switch (c) {
        case U'\u00B1':
            return "+-";
        case U'\u2300':
        case U'\u2205':
            return "O";
        case U'\u00B2':
            return "2";
        case U'\u00B3':
            return "3";
        case U'\u00D7':
            return "x";
        case U'\u2013':
        case U'\u2014':
        case U'\u2212':
            return "-";
        case U'\u2018':
        case U'\u2019':
            return "'";
        case U'\u201C':
        case U'\u201D':
        case U'\u201E':
        case U'\u00AB':
        case U'\u00BB':
            return "\"";
        case U'\u2026':
            return "...";
        default:
            return nullptr;
    }
}

// UTF-8 to the program's text; control characters become blanks.
std::string ProgramText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        size_t start = pos;
        char32_t c = base::NextCodepoint(utf8, pos);
        int b = base::Cp866FromCodepoint(c);
        const char* like = Likeness(c);
        if (c < 0x20)
            out += ' ';
        else if (b >= 0)
            out += static_cast<char>(b);
        else if (like)
            out += like;
        else
            out += base::Cp866FromUtf8(utf8.substr(start, pos - start));
    }
    return out;
}

// A value up to the next ';' (skipped with it) of an MTEXT code at text[i].
std::string_view CodeValue(std::string_view text, size_t& i) {
    size_t end = text.find(';', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view value = text.substr(i, end - i);
    i = end;
    return value;
}

// The lines of an MTEXT value without its formatting: \P (and \N, \X) end
// a line, \~ is a blank, \\ \{ \} the characters themselves, \S stacks
// "a/b", the codes with a value up to ';' and the switches are dropped,
// and so are the braces of groups; ^I is a tab, ^J a line end.
std::vector<std::string> MtextLines(std::string_view text) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        std::string& line = lines.back();
        if (c == '{' || c == '}') continue;
        if (c == '^' && i + 1 < text.size()) {
            char n = text[++i];
            if (n == 'I') line += "    ";
            if (n == 'J' || n == 'M') lines.emplace_back();
            if (n == ' ') line += '^';
            continue;
        }
        if (c != '\\' || i + 1 >= text.size()) {
            line += c;
            continue;
        }
        if (Escape(text, i, line)) continue;
        char code = text[++i];
        if (code == 'P' || code == 'N' || code == 'X') {
            lines.emplace_back();
        } else if (code == '~') {
            line += ' ';
        } else if (code == '\\' || code == '{' || code == '}') {
            line += code;
        } else if (code == 'S') {
            i++;
            std::string_view stack = CodeValue(text, i);
            size_t cut = stack.find_first_of("^/#");
            line += std::string(stack.substr(0, cut));
            if (cut != std::string_view::npos) line += "/" + std::string(stack.substr(cut + 1));
        } else if (std::string_view("ACcFfHhQqTtWwp").find(code) != std::string_view::npos) {
            i++;
            CodeValue(text, i);
        }
        // The switches L l O o K k, and anything unknown, draw nothing.
    }
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

Point3 Scaled(const Point3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Point3 Plus(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 Minus(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Length(const Point3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

struct TextGroups {
    Point3 at, alignment;
    bool aligned = false;  // an alignment point is given
    double height = 0, rotation = 0, widthFactor = 1, oblique = 0;
    int generation = 0, horizontal = 0, vertical = 0, flags = 0;
    std::string_view text;
};

bool ReadTextGroups(DxfParse& p, const Entity& e, TextGroups& t) {
    bool attribute = Name(e.name) == "ATTRIB";
    for (const Pair& g : e.groups) {
        if (!Coordinate(p, g, 10, t.at) || !Coordinate(p, g, 11, t.alignment)) return false;
        if (g.code == 11) t.aligned = true;
        if (g.code == 40 && !Real(p, g, t.height)) return false;
        if (g.code == 41 && !Real(p, g, t.widthFactor)) return false;
        if (g.code == 50 && !Real(p, g, t.rotation)) return false;
        if (g.code == 51 && !Real(p, g, t.oblique)) return false;
        if (g.code == 70 && !Integer(p, g, t.flags)) return false;
        if (g.code == 71 && !Integer(p, g, t.generation)) return false;
        if (g.code == 72 && !Integer(p, g, t.horizontal)) return false;
        if (g.code == (attribute ? 74 : 73) && !Integer(p, g, t.vertical)) return false;
        if (g.code == 1) t.text = g.value;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Code pages and values

void SetCodePage(DxfParse& p, std::string_view dwgCodePage) {
    CloseCodePage(p);
    std::string upper = base::UpperAscii(dwgCodePage);
    std::string number;
    if (upper.rfind("ANSI_", 0) == 0) number = upper.substr(5);
    if (upper.rfind("DOS", 0) == 0) number = upper.substr(3);
    bool digits = !number.empty() && std::all_of(number.begin(), number.end(),
                                                 [](char c) { return c >= '0' && c <= '9'; });
    p.codePage = digits ? "CP" + number : "CP1251";
    if (p.codePage == "CP1251" || p.codePage == "CP866") return;
    p.converter = iconv_open("UTF-8", p.codePage.c_str());
    if (p.converter == reinterpret_cast<iconv_t>(-1)) p.codePage = "CP1251";
}

void CloseCodePage(DxfParse& p) {
    if (p.converter != reinterpret_cast<iconv_t>(-1)) iconv_close(p.converter);
    p.converter = reinterpret_cast<iconv_t>(-1);
}

std::string DxfText(DxfParse& p, std::string_view value) {
    return ProgramText(SpecialCodes(UnicodeEscapes(DecodeBytes(p, value))));
}

// ---------------------------------------------------------------------------
// TEXT and ATTRIB

// At its insertion point (10) along the rotation (50) in its plane, or by
// its justification (72, and 73 or for ATTRIB 74) about its alignment point
// (11): centred, right, middle, or between 10 and 11 (aligned: the height
// follows the width; fit: the height stays). Written backwards (71 bit 2)
// it runs the other way, upside down (bit 4) it hangs below its base line.
// An invisible attribute (70 bit 1) is not drawn.
bool ReadTextEntity(DxfParse& p, const Entity& e) {
    TextGroups t;
    if (!ReadTextGroups(p, e, t) || !UseObjectCoordinates(p, e)) return false;
    if (Name(e.name) == "ATTRIB" && (t.flags & kInvisibleAttribute)) return true;
    std::string text = DxfText(p, t.text);
    double a = t.rotation / kDegree, factor = t.widthFactor > 0 ? t.widthFactor : 1;
    Point3 d{std::cos(a), std::sin(a), 0};
    double height = t.height;
    double width = height * kCharacterWidth * factor * static_cast<double>(text.size());
    Point3 p0 = t.at;
    Point3 base = Minus(t.alignment, t.at);
    bool between = (t.horizontal == 3 || t.horizontal == 5) && t.aligned && Length(base) > 0;
    if (between) {
        d = Scaled(base, 1 / Length(base));
        if (t.horizontal == 3 && width > 0) height *= Length(base) / width;
        width = Length(base);
    }
    if (t.generation & kBackward) d = Scaled(d, -1);
    Point3 u{-d.y, d.x, 0};
    if (t.generation & kUpsideDown) u = Scaled(u, -1);
    if (!between && (t.horizontal != 0 || t.vertical != 0)) {
        double along = t.horizontal == 1 || t.horizontal == 4 ? 0.5 : t.horizontal == 2 ? 1 : 0;
        double up = t.horizontal == 4 || t.vertical == 2 ? 0.5 : t.vertical == 3 ? 1 : 0;
        Point3 anchor = t.aligned ? t.alignment : t.at;
        p0 = Minus(anchor, Plus(Scaled(d, along * width), Scaled(u, up * height)));
    }
    return Made(p, e, MakeText(p.maker, p0, height, width, t.oblique, d, u, 0, text));
}

// ---------------------------------------------------------------------------
// MTEXT

// The insertion point (10), the height (40), the text (3s then 1), the
// attachment point (71: 1..9, top left to bottom right), the direction
// (11, or the rotation 50 in the plane of the extrusion) and the line
// spacing factor (44).
bool ReadMtextEntity(DxfParse& p, const Entity& e) {
    Point3 at, direction, normal;
    double height = 0, rotation = 0, spacing = 1;
    int attachment = 1;
    bool directed = false;
    std::string raw;
    if (!Extrusion(p, e, normal)) return false;
    for (const Pair& g : e.groups) {
        if (!Coordinate(p, g, 10, at) || !Coordinate(p, g, 11, direction)) return false;
        if (g.code == 11) directed = true;
        if (g.code == 40 && !Real(p, g, height)) return false;
        if (g.code == 44 && !Real(p, g, spacing)) return false;
        if (g.code == 50 && !Real(p, g, rotation)) return false;
        if (g.code == 71 && !Integer(p, g, attachment)) return false;
        if (g.code == 3 || g.code == 1) raw += std::string(g.value);
    }
    Placement ocs = ObjectCoordinates(normal);
    double a = rotation / kDegree;
    Point3 d = directed && Length(direction) > 0 ? direction
                                                 : PlaceVector(ocs, {std::cos(a), std::sin(a), 0});
    d = Scaled(d, 1 / Length(d));
    Point3 n = PlaceVector(ocs, {0, 0, 1});
    Point3 u{n.y * d.z - n.z * d.y, n.z * d.x - n.x * d.z, n.x * d.y - n.y * d.x};
    if (Length(u) > 0) u = Scaled(u, 1 / Length(u));
    std::vector<std::string> lines = MtextLines(DecodeBytes(p, raw));
    attachment = std::clamp(attachment, 1, 9);
    int row = (attachment - 1) / 3, column = (attachment - 1) % 3;
    double pitch = height * kLinePitch * (spacing > 0 ? spacing : 1);
    double block = height + pitch * static_cast<double>(lines.size() - 1);
    Point3 top = Plus(at, Scaled(u, block * row / 2));
    for (size_t i = 0; i < lines.size(); i++) {
        std::string text = ProgramText(SpecialCodes(lines[i]));
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        double width = height * kCharacterWidth * static_cast<double>(text.size());
        Point3 base = Minus(top, Scaled(u, height + pitch * static_cast<double>(i)));
        Point3 p0 = Minus(base, Scaled(d, width * column / 2));
        if (!Made(p, e, MakeText(p.maker, p0, height, width, 0, d, u, 0, text))) return false;
    }
    return true;
}

}  // namespace importer

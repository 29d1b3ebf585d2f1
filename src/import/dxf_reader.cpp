// The DXF reader: group pairs, sections, blocks and the entity loop.
//
// An ASCII DXF file is a sequence of pairs of lines, a group code and its
// value. The reader skips to the ENTITIES section; on the way it takes the
// release from the HEADER ($ACADVER: texts are UTF-8 from AC1021 on) and
// notes where each block of the BLOCKS section starts, so that an INSERT
// can read the block's entities again from there, placed by the insertion.
// An entity is read whole, up to the next code 0; codes 62 (colour) and 8
// (layer, as a level number) of every entity set the colour and level of
// that entity and of the ones after it. The whole file is parsed into
// pieces before anything is made (pieces.h).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "base/parse.h"
#include "base/report.h"
#include "base/text.h"
#include "drawing/drawing.h"
#include "import/dxf.h"

namespace importer {

namespace {

constexpr int kMaxGroupCode = 1071;
constexpr int kUtf8Release = 1021;  // AC1021, release 2007
constexpr int kBylayerColour = 10;  // the colour of entities outside 1..15
constexpr int kMaxDxfColour = 15;

bool Is(std::string_view value, std::string_view name) { return Name(value) == name; }

// ---------------------------------------------------------------------------
// Sections before ENTITIES

// Pairs until the code-0 pair named name; an early end is a fault.
bool SkipTo(DxfParse& p, Pair& pair, std::string_view name) {
    while (ReadPair(p, pair))
        if (pair.code == 0 && Is(pair.value, name)) return true;
    return p.r.failed ? false : FailEnd(p.r);
}

bool ReadHeaderSection(DxfParse& p) {
    Pair pair;
    while (ReadPair(p, pair)) {
        if (pair.code == 0 && Is(pair.value, "ENDSEC")) return true;
        if (pair.code != 9 || !Is(pair.value, "$ACADVER")) continue;
        if (!ReadPair(p, pair)) break;
        std::string_view release = Name(pair.value);
        int number = 0;
        if (release.size() > 2 && base::ParseInt(release.substr(2), number))
            p.utf8 = number >= kUtf8Release;
    }
    return p.r.failed ? false : FailEnd(p.r);
}

// The (0, BLOCK) pair is p.next: the block header, then its entities up to ENDBLK.
bool ReadBlock(DxfParse& p) {
    Entity header;
    if (!ReadEntity(p, header)) return false;
    Block block;
    std::string name;
    for (const Pair& g : header.groups) {
        if (g.code == 2) name = base::UpperAscii(Name(g.value));
        if (!Coordinate(p, g, 10, block.base)) return false;
    }
    block.first = p.next;
    block.pos = p.r.pos;
    block.line = p.r.line;
    Entity e;
    while (!Is(p.next.value, "ENDBLK")) {
        if (Is(p.next.value, "ENDSEC") || Is(p.next.value, "BLOCK") || Is(p.next.value, "EOF"))
            return Fail(p.r, p.next.line, "блок без конца");
        if (!ReadEntity(p, e)) return false;
    }
    p.blocks.emplace(name, block);  // the first of two blocks of one name holds
    return true;
}

bool ReadBlocksSection(DxfParse& p) {
    Pair pair;
    while (ReadPair(p, pair)) {
        if (pair.code != 0) continue;
        if (Is(pair.value, "ENDSEC")) return true;
        if (!Is(pair.value, "BLOCK")) continue;
        p.next = pair;
        if (!ReadBlock(p)) return false;
    }
    return p.r.failed ? false : FailEnd(p.r);
}

// From the first code-0 pair of the section.
bool ReadEntitiesSection(DxfParse& p) {
    while (ReadPair(p, p.next))
        if (p.next.code == 0) return ReadEntities(p, "ENDSEC");
    return p.r.failed ? false : FailEnd(p.r);
}

// The sections up to and including ENTITIES; what follows it is not read.
bool ParseDxf(DxfParse& p) {
    Pair pair;
    while (ReadPair(p, pair)) {
        if (pair.code != 0 || !Is(pair.value, "SECTION")) continue;
        if (!ReadPair(p, pair)) break;
        if (pair.code != 2) continue;
        std::string_view section = Name(pair.value);
        bool ok = section == "HEADER"     ? ReadHeaderSection(p)
                  : section == "BLOCKS"   ? ReadBlocksSection(p)
                  : section == "ENTITIES" ? true
                                          : SkipTo(p, pair, "ENDSEC");
        if (!ok) return false;
        if (section == "ENTITIES") return ReadEntitiesSection(p);
    }
    if (p.r.failed) return false;
    return Fail(p.r, 0, "нет раздела ENTITIES");
}

// After each entity of the ENTITIES section the user may stop the import.
void AskAfterEntity(DxfParse& p, size_t piecesBefore) {
    std::vector<Piece>& pieces = p.maker.drawing.pieces;
    if (p.depth == 0 && pieces.size() > piecesBefore) pieces.back().question = Question::Entity;
}

bool ReadOneEntity(DxfParse& p, const Entity& e) {
    std::string_view n = Name(e.name);
    if (n == "POINT") return ReadPointEntity(p, e);
    if (n == "LINE") return ReadLineEntity(p, e);
    if (n == "CIRCLE") return ReadCircleEntity(p, e);
    if (n == "ARC") return ReadArcEntity(p, e);
    if (n == "TEXT") return ReadTextEntity(p, e);
    if (n == "POLYLINE") return ReadPolylineEntity(p, e);
    if (n == "LWPOLYLINE") return ReadLwPolylineEntity(p, e);
    if (n == "SPLINE") return ReadSplineEntity(p, e);
    if (n == "ELLIPSE") return ReadEllipseEntity(p, e);
    if (n == "INSERT") return ReadInsertEntity(p, e);
    return true;  // any other entity is left out
}

}  // namespace

// ---------------------------------------------------------------------------
// Pairs and entities

bool ReadPair(DxfParse& p, Pair& pair) {
    std::string_view line;
    if (!drawing::NextLine(p.r, line)) return false;
    int codeLine = p.r.tokenLine;
    std::string_view code = drawing::TrimBlanks(line);
    if (code.empty() && drawing::OnlyBlanksLeft(p.r)) return false;  // blank lines at the end
    if (!base::ParseInt(code, pair.code) || pair.code < 0 || pair.code > kMaxGroupCode)
        return Fail(p.r, codeLine, "неверный код группы");
    if (!drawing::NextLine(p.r, pair.value)) return FailEnd(p.r);
    pair.line = p.r.tokenLine;
    return true;
}

bool ReadEntity(DxfParse& p, Entity& e) {
    e.name = p.next.value;
    e.line = p.next.line;
    e.groups.clear();
    Pair pair;
    while (ReadPair(p, pair)) {
        if (pair.code == 0) {
            p.next = pair;
            return true;
        }
        e.groups.push_back(pair);
    }
    return p.r.failed ? false : FailEnd(p.r);
}

bool ReadEntities(DxfParse& p, std::string_view endName) {
    Entity e;
    while (!Is(p.next.value, endName) && !Is(p.next.value, "EOF")) {
        size_t piecesBefore = p.maker.drawing.pieces.size();
        if (!ReadEntity(p, e) || !ApplyColourAndLevel(p, e) || !ReadOneEntity(p, e)) return false;
        AskAfterEntity(p, piecesBefore);
    }
    return true;
}

std::string_view Name(std::string_view value) { return drawing::TrimBlanks(value); }

bool Real(DxfParse& p, const Pair& g, double& value) {
    float f = 0;
    if (!base::ParseFloat(drawing::TrimBlanks(g.value), f))
        return Fail(p.r, g.line, "неверное число");
    value = f;
    return true;
}

bool Integer(DxfParse& p, const Pair& g, int& value) {
    return base::ParseInt(drawing::TrimBlanks(g.value), value) ||
           Fail(p.r, g.line, "неверное число");
}

bool Coordinate(DxfParse& p, const Pair& g, int base, Point3& point) {
    if (g.code == base) return Real(p, g, point.x);
    if (g.code == base + 10) return Real(p, g, point.y);
    if (g.code == base + 20) return Real(p, g, point.z);
    return true;
}

bool Made(DxfParse& p, const Entity& e, bool ok) {
    return ok || Fail(p.r, e.line, p.maker.fault ? p.maker.fault : "неверный объект");
}

// ---------------------------------------------------------------------------
// Colour and level

bool ApplyColourAndLevel(DxfParse& p, const Entity& e) {
    for (const Pair& g : e.groups) {
        if (g.code == 62) {
            double colour = 0;
            if (!Real(p, g, colour)) return false;
            long rounded = std::lround(colour);
            p.maker.colour = rounded >= 1 && rounded <= kMaxDxfColour ? static_cast<int>(rounded)
                                                                      : kBylayerColour;
        } else if (g.code == 8) {
            // A layer named by a number is that level; any other name is level 0.
            double level = 0;
            if (!base::ParseDouble(drawing::TrimBlanks(g.value), level)) level = 0;
            level = std::clamp(std::round(level), 0.0, static_cast<double>(drawing::kMaxLevel));
            p.maker.level = static_cast<int>(level);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Insertions

namespace {

// The block placed at the insertion point, scaled and turned about it.
Placement InsertPlacement(const Block& b, const Point3& at, const double scale[3], double degrees) {
    double a = degrees / 57.295779, c = std::cos(a), s = std::sin(a);
    Placement local;
    local.m[0][0] = c * scale[0];
    local.m[0][1] = -s * scale[1];
    local.m[1][0] = s * scale[0];
    local.m[1][1] = c * scale[1];
    local.m[2][2] = scale[2];
    Point3 base = PlaceVector(local, b.base);
    local.t[0] = at.x - base.x;
    local.t[1] = at.y - base.y;
    local.t[2] = at.z - base.z;
    return local;
}

// Reads the block's entities again from where they start, then goes on
// behind the INSERT; the colour and level after the INSERT's own groups
// hold again behind it.
bool ExpandBlock(DxfParse& p, const std::string& name, const Block& b, const Placement& placement) {
    Maker& m = p.maker;
    Placement outer = m.placement;
    int colour = m.colour, level = m.level;
    Pair next = p.next;
    size_t pos = p.r.pos;
    int line = p.r.line;
    m.placement = Compose(outer, placement);
    p.next = b.first;
    p.r.pos = b.pos;
    p.r.line = b.line;
    p.depth++;
    p.inserting.push_back(name);
    bool ok = ReadEntities(p, "ENDBLK");
    p.inserting.pop_back();
    p.depth--;
    p.r.pos = pos;
    p.r.line = line;
    p.next = next;
    m.placement = outer;
    m.colour = colour;
    m.level = level;
    return ok;
}

}  // namespace

bool ReadInsertEntity(DxfParse& p, const Entity& e) {
    std::string name;
    Point3 at;
    double scale[3] = {1, 1, 1}, rotation = 0;
    for (const Pair& g : e.groups) {
        if (g.code == 2) name = base::UpperAscii(Name(g.value));
        if (g.code >= 41 && g.code <= 43 && !Real(p, g, scale[g.code - 41])) return false;
        if (g.code == 50 && !Real(p, g, rotation)) return false;
        if (!Coordinate(p, g, 10, at)) return false;
    }
    auto block = p.blocks.find(name);
    // An unknown block, one that would hold itself and nesting beyond the
    // limit add nothing; the nesting is reported when the file is read.
    if (block == p.blocks.end() ||
        std::find(p.inserting.begin(), p.inserting.end(), name) != p.inserting.end())
        return true;
    if (p.depth >= kMaxInsertDepth) {
        p.tooDeep = true;
        return true;
    }
    return ExpandBlock(p, name, block->second, InsertPlacement(block->second, at, scale, rotation));
}

// ---------------------------------------------------------------------------
// Texts

std::string DxfText(std::string_view value, bool utf8) {
    std::string text = utf8 ? base::Cp866FromUtf8(value) : base::ToCodePage866(std::string(value));
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        int code = 0;
        if (text.compare(i, 3, "\\U+") == 0 && i + 7 <= text.size() &&
            std::from_chars(text.data() + i + 3, text.data() + i + 7, code, 16).ptr ==
                text.data() + i + 7 &&
            code >= 0) {
            int c = base::Cp866FromCodepoint(static_cast<char32_t>(code));
            out += static_cast<char>(c < 0 ? '?' : c);
            i += 6;
            continue;
        }
        out += text[i];
    }
    return out;
}

// ---------------------------------------------------------------------------
// The reader

// The drawing was read, but not all of it: the user must know.
static void ReportDeepInsertions(const std::string& fileName866) {
    base::ReportError(" " + fileName866 + base::cp866(": вставки блоков глубже ") +
                          std::to_string(kMaxInsertDepth) + base::cp866(" уровней пропущены"),
                      base::cp866(" Остальной чертеж прочитан"));
}

bool ReadDxfFile(std::FILE* file, const std::string& fileName866, StopAnswer stop,
                 CirclePointsAnswer circlePoints) {
    DxfParse p;
    if (!LoadFile(file, fileName866, p.r)) return false;
    p.maker.colour = drawing::CurrentObjectColour();
    p.maker.level = drawing::CurrentObjectLevel();
    if (!ParseDxf(p)) {
        drawing::ReportReadError(fileName866, p.r.errorLine, p.r.what);
        return false;
    }
    if (TakeOver(p.maker.drawing, stop, circlePoints) == Outcome::Failed) return false;
    if (p.tooDeep) ReportDeepInsertions(fileName866);
    return true;
}

}  // namespace importer

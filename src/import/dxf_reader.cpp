// The DXF reader: group pairs, sections, layers, blocks and the entity loop.
//
// An ASCII DXF file is a sequence of pairs of lines, a group code and its
// value (a binary file is first turned into that form). The reader takes
// the release and the code page from the HEADER ($ACADVER: texts are UTF-8
// from AC1021 on; $DWGCODEPAGE before that), the colours and visibility of
// the layers from the LAYER table, and parses the entities of every block
// of the BLOCKS section into a list once. Then it reads the ENTITIES
// section entity by entity: an entity is read whole, up to the next code
// 0; entities of paper space (group 67 = 1) are left out. The colour of an
// entity is its own (62 or 420), its layer's (BYLAYER, and when it gives
// none) or its insertion's (BYBLOCK), always the nearest of the program's
// colours. The whole file is parsed into pieces before anything is made
// (pieces.h).
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/aci.h"
#include "base/parse.h"
#include "base/report.h"
#include "base/text.h"
#include "drawing/drawing.h"
#include "import/dxf.h"
#include "platform/device.h"

namespace importer {

namespace {

constexpr int kMaxGroupCode = 1071;
constexpr int kUtf8Release = 1021;  // AC1021, release 2007
constexpr int kAciWhite = 7;        // BYBLOCK outside any block is drawn white
constexpr int kByBlock = 0, kByLayer = 256;
constexpr int kFrozen = 1;  // LAYER flags

bool Is(std::string_view value, std::string_view name) { return Name(value) == name; }

// ---------------------------------------------------------------------------
// Sections before ENTITIES

// Pairs until the code-0 pair named name; an early end is a fault.
bool SkipTo(DxfParse& p, Pair& pair, std::string_view name) {
    while (ReadPair(p, pair))
        if (pair.code == 0 && Is(pair.value, name)) return true;
    return p.r.failed ? false : FailEnd(p.r);
}

void TakeRelease(DxfParse& p, std::string_view release) {
    int number = 0;
    if (release.size() > 2 && base::ParseInt(release.substr(2), number))
        p.utf8 = number >= kUtf8Release;
}

bool ReadHeaderSection(DxfParse& p) {
    Pair pair;
    while (ReadPair(p, pair)) {
        if (pair.code == 0 && Is(pair.value, "ENDSEC")) return true;
        if (pair.code != 9) continue;
        bool release = Is(pair.value, "$ACADVER"), page = Is(pair.value, "$DWGCODEPAGE");
        if (!release && !page) continue;
        if (!ReadPair(p, pair)) break;
        if (release) TakeRelease(p, Name(pair.value));
        if (page) SetCodePage(p, Name(pair.value));
    }
    return p.r.failed ? false : FailEnd(p.r);
}

// The LAYER entry e: its colour (a negative one: switched off) and flags.
bool ReadLayer(DxfParse& p, const Entity& e) {
    std::string name;
    Layer layer;
    double colour = kAciWhite;
    int flags = 0, rgb = -1;
    for (const Pair& g : e.groups) {
        if (g.code == 2) name = base::UpperAscii(Name(g.value));
        if (g.code == 62 && !Real(p, g, colour)) return false;
        if (g.code == 70 && !Integer(p, g, flags)) return false;
        if (g.code == 420 && !Integer(p, g, rgb)) return false;
    }
    long aci = std::lround(colour);
    layer.hidden = aci < 0 || (flags & kFrozen) != 0;
    layer.colour = rgb >= 0 ? ColourOfRgb(static_cast<uint32_t>(rgb))
                            : ColourOfAci(std::labs(aci) <= 255 ? static_cast<int>(std::labs(aci))
                                                                : kAciWhite);
    p.layers.emplace(name, layer);
    return true;
}

bool ReadTablesSection(DxfParse& p) {
    bool started = false;
    while (!started && ReadPair(p, p.next)) started = p.next.code == 0;
    if (!started) return p.r.failed ? false : FailEnd(p.r);
    Entity e;
    while (!Is(p.next.value, "ENDSEC")) {
        if (Is(p.next.value, "EOF")) return FailEnd(p.r);
        bool layer = Is(p.next.value, "LAYER");
        if (!ReadEntity(p, e) || (layer && !ReadLayer(p, e))) return false;
    }
    return true;
}

// The paper-space layouts are blocks too (*Paper_Space, *Paper_Space0, ...):
// nothing of them comes into the drawing, nor of external references,
// whose entities are not in the file.
bool ShownBlock(const std::string& upperName, int flags) {
    constexpr int kExternal = 4 | 32;
    return upperName.rfind("*PAPER_SPACE", 0) != 0 && (flags & kExternal) == 0;
}

// The (0, BLOCK) pair is p.next: the block header, then its entities up to ENDBLK.
bool ReadBlock(DxfParse& p) {
    Entity header;
    if (!ReadEntity(p, header)) return false;
    Block block;
    std::string name;
    int flags = 0;
    for (const Pair& g : header.groups) {
        if (g.code == 2) name = base::UpperAscii(Name(g.value));
        if (g.code == 70 && !Integer(p, g, flags)) return false;
        if (!Coordinate(p, g, 10, block.base)) return false;
    }
    block.shown = ShownBlock(name, flags);
    while (!Is(p.next.value, "ENDBLK")) {
        if (Is(p.next.value, "ENDSEC") || Is(p.next.value, "BLOCK") || Is(p.next.value, "EOF"))
            return Fail(p.r, p.next.line, "блок без конца");
        block.entities.emplace_back();
        if (!ReadEntity(p, block.entities.back())) return false;
    }
    p.blocks.emplace(name, std::move(block));  // the first of two blocks of one name holds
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
        if (p.next.code == 0) return ReadEntities(p);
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
                  : section == "TABLES"   ? ReadTablesSection(p)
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
    if (!InBlock(p) && pieces.size() > piecesBefore) pieces.back().question = Question::Entity;
}

bool InPaperSpace(DxfParse& p, const Entity& e, bool& paper) {
    paper = false;
    for (const Pair& g : e.groups) {
        int space = 0;
        if (g.code == 67 && !Integer(p, g, space)) return false;
        if (g.code == 67) paper = space == 1;
    }
    return true;
}

bool ReadOneEntity(DxfParse& p, const Entity& e) {
    std::string_view n = Name(e.name);
    if (n == "POINT") return ReadPointEntity(p, e);
    if (n == "LINE") return ReadLineEntity(p, e);
    if (n == "CIRCLE") return ReadCircleEntity(p, e);
    if (n == "ARC") return ReadArcEntity(p, e);
    if (n == "TEXT") return ReadTextEntity(p, e);
    if (n == "MTEXT") return ReadMtextEntity(p, e);
    if (n == "POLYLINE") return ReadPolylineEntity(p, e);
    if (n == "LWPOLYLINE") return ReadLwPolylineEntity(p, e);
    if (n == "SPLINE") return ReadSplineEntity(p, e);
    if (n == "ELLIPSE") return ReadEllipseEntity(p, e);
    if (n == "SOLID" || n == "TRACE" || n == "3DFACE") return ReadFaceEntity(p, e);
    if (n == "LEADER") return ReadLeaderEntity(p, e);
    if (n == "HATCH") return ReadHatchEntity(p, e);
    if (n == "INSERT" || n == "ACAD_TABLE") return ReadInsertEntity(p, e);
    if (n == "DIMENSION") return ReadDimensionEntity(p, e);
    return true;  // any other entity is left out
}

// An entity of paper space is read whole and left out, the VERTEXes of its
// polyline and the ATTRIBs of its insertion with it.
bool SkipFollowers(DxfParse& p) {
    Entity storage;
    while (NextEntityName(p) == "VERTEX" || NextEntityName(p) == "ATTRIB" ||
           NextEntityName(p) == "SEQEND") {
        bool last = NextEntityName(p) == "SEQEND";
        if (!NextEntity(p, storage)) return false;
        if (last) break;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pairs and entities

bool ReadPair(DxfParse& p, Pair& pair) {
    std::string_view line;
    if (!base::NextLine(p.r, line)) return false;
    int codeLine = p.r.tokenLine;
    std::string_view code = base::TrimBlanks(line);
    if (code.empty() && base::OnlyBlanksLeft(p.r)) return false;  // blank lines at the end
    if (!base::ParseInt(code, pair.code) || pair.code < 0 || pair.code > kMaxGroupCode)
        return Fail(p.r, codeLine, "неверный код группы");
    if (!base::NextLine(p.r, pair.value)) return FailEnd(p.r);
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

bool InBlock(const DxfParse& p) { return !p.building.empty(); }

std::string_view NextEntityName(const DxfParse& p) {
    if (!p.list) return Name(p.next.value);
    return p.listNext < p.list->size() ? Name((*p.list)[p.listNext].name) : std::string_view();
}

const Entity* NextEntity(DxfParse& p, Entity& storage) {
    if (p.list) return p.listNext < p.list->size() ? &(*p.list)[p.listNext++] : nullptr;
    return ReadEntity(p, storage) ? &storage : nullptr;
}

bool ReadEntities(DxfParse& p) {
    Entity storage;
    for (;;) {
        std::string_view name = NextEntityName(p);
        if (p.list ? p.listNext >= p.list->size() : name == "ENDSEC" || name == "EOF") return true;
        size_t piecesBefore = p.maker.drawing.pieces.size();
        const Entity* e = NextEntity(p, storage);
        bool paper = false;
        if (!e || !InPaperSpace(p, *e, paper)) return false;
        if (paper) {
            if (!SkipFollowers(p)) return false;
            continue;
        }
        bool ok = ApplyColourAndLevel(p, *e) && ReadOneEntity(p, *e);
        p.maker.placement = Placement{};
        if (!ok) return false;
        AskAfterEntity(p, piecesBefore);
    }
}

std::string_view Name(std::string_view value) { return base::TrimBlanks(value); }

bool Real(DxfParse& p, const Pair& g, double& value) {
    double v = 0;
    if (!base::ParseDouble(base::TrimBlanks(g.value), v) || !(std::fabs(v) <= FLT_MAX))
        return Fail(p.r, g.line, "неверное число");
    value = v;
    return true;
}

bool Integer(DxfParse& p, const Pair& g, int& value) {
    return base::ParseInt(base::TrimBlanks(g.value), value) || Fail(p.r, g.line, "неверное число");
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

int ColourOfRgb(uint32_t rgb) {
    int best = 1, bestDistance = base::RgbDistance(rgb, platform::ColourTable(1));
    for (int c = 2; c <= 15; c++) {
        int d = base::RgbDistance(rgb, platform::ColourTable(c));
        if (d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

int ColourOfAci(int aci) {
    static int colour[base::kAciCount] = {};
    if (aci < 1 || aci >= base::kAciCount) aci = kAciWhite;
    if (colour[aci] == 0) colour[aci] = ColourOfRgb(base::AciRgb(aci));
    return colour[aci];
}

bool ApplyColourAndLevel(DxfParse& p, const Entity& e) {
    std::string_view layerName = "0";
    double aci = kByLayer;
    int rgb = -1;
    for (const Pair& g : e.groups) {
        if (g.code == 62 && !Real(p, g, aci)) return false;
        if (g.code == 420 && !Integer(p, g, rgb)) return false;
        if (g.code == 8) layerName = Name(g.value);
    }
    std::string upper = base::UpperAscii(layerName);
    auto found = p.layers.find(upper);
    Layer layer = found != p.layers.end() ? found->second : Layer{};
    // Layer 0 within a block is the layer of the insertion.
    bool insertLayer = InBlock(p) && upper == "0";
    long index = std::lround(aci);
    Maker& m = p.maker;
    if (rgb >= 0)
        m.colour = ColourOfRgb(static_cast<uint32_t>(rgb) & 0xFFFFFF);
    else if (index == kByBlock)
        m.colour = InBlock(p) ? kColourByBlock : ColourOfAci(kAciWhite);
    else if (index >= 1 && index <= 255)
        m.colour = ColourOfAci(static_cast<int>(index));
    else
        m.colour = insertLayer ? kColourOfInsertLayer : layer.colour;
    m.hidden = !insertLayer && layer.hidden;
    if (insertLayer) {
        m.level = kLevelOfInsert;
        return true;
    }
    // A layer named by a number is that level; any other name is level 0.
    double level = 0;
    if (!base::ParseDouble(layerName, level)) level = 0;
    level = std::clamp(std::round(level), 0.0, static_cast<double>(drawing::kMaxLevel));
    m.level = static_cast<int>(level);
    return true;
}

// ---------------------------------------------------------------------------
// The reader

// The drawing was read, but not all of it: the user must know.
static void ReportDeepInsertions(const std::string& fileName866) {
    base::ReportError(" " + fileName866 + base::cp866(": вставки блоков глубже ") +
                          std::to_string(kMaxInsertDepth) + base::cp866(" уровней пропущены"),
                      base::cp866(" Остальной чертеж прочитан"));
}

bool ReadDxfFile(std::FILE* file, const std::string& fileName866, StopAnswer stop) {
    DxfParse p;
    if (!LoadFile(file, fileName866, p.r)) return false;
    if (IsBinaryDxf(p.r.text)) {
        std::string text;
        const char* fault = nullptr;
        if (!BinaryToText(p.r.text, text, fault)) {
            base::ReportReadError(fileName866, 0, std::string("двоичный DXF: ") + fault);
            return false;
        }
        p.r.text = std::move(text);
        p.binary = true;
    }
    p.maker.colour = drawing::CurrentObjectColour();
    p.maker.level = drawing::CurrentObjectLevel();
    bool parsed = ParseDxf(p);
    CloseCodePage(p);
    if (!parsed) {
        // Lines of a binary file's text are no lines of the file.
        if (p.binary)
            base::ReportReadError(fileName866, 0, "двоичный DXF: " + p.r.what);
        else
            base::ReportReadError(fileName866, p.r.errorLine, p.r.what);
        return false;
    }
    Outcome taken = TakeOver(p.maker.drawing, stop);
    if (taken != Outcome::Failed && p.tooDeep) ReportDeepInsertions(fileName866);
    return taken != Outcome::Failed;
}

}  // namespace importer

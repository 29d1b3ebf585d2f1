// What the files of the DXF reader share: group pairs, entities read whole
// up to the next code 0, layers and blocks, the parse state, and the
// entity readers.
//
// The ENTITIES section is read entity by entity from the text; the
// entities of each block are parsed once into a list, and a block is made
// into pieces (in its own coordinates) the first time it is inserted, so
// that every insertion only places a copy of those pieces. Entities that
// follow their owner (VERTEX, ATTRIB, SEQEND) are taken from the same
// source, text or list, as the owner.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/text_reader.h"
#include "import/pieces.h"

namespace importer {

// One group: its code and its value line (a view into the file's text).
struct Pair {
    int code = 0;
    std::string_view value;
    int line = 0;  // line of the value
};

// An entity: its name (the value of the code-0 group that starts it) and
// its groups up to the next code 0.
struct Entity {
    std::string_view name;
    int line = 0;
    std::vector<Pair> groups;
};

// A layer of the LAYER table: the colour its BYLAYER entities take, and
// whether CAD shows it (a layer switched off or frozen does not).
struct Layer {
    int colour = 15;
    bool hidden = false;
};

enum class BlockState { Parsed, Building, Built };

// A block of the BLOCKS section: its base point, its entities, and once
// it has been inserted, its pieces in its own coordinates with the store
// words they take.
struct Block {
    Point3 base;
    std::vector<Entity> entities;
    bool shown = true;  // false for the layouts of paper space and external references
    BlockState state = BlockState::Parsed;
    ImportedDrawing pieces;
    int64_t words = 0;
};

struct DxfParse {
    base::TextReader r;
    bool binary = false;  // the text is converted from a binary DXF file
    Maker maker;
    // Texts: UTF-8 from release 2007 on, else the header's code page (1251
    // when it names none); converter is open for a page other than 1251.
    bool utf8 = false;
    std::string codePage = "CP1251";
    iconv_t converter = reinterpret_cast<iconv_t>(-1);
    std::unordered_map<std::string, Layer> layers;  // by upper-case name
    std::unordered_map<std::string, Block> blocks;  // by upper-case name
    Pair next;  // reading the text: the code-0 pair that ended the entity read last
    // Reading a block's list instead of the text: the list and the next entity in it.
    const std::vector<Entity>* list = nullptr;
    size_t listNext = 0;
    // Blocks being made into pieces, outermost first; inside one, BYBLOCK
    // colours and layer 0 wait for the insertion.
    std::vector<const Block*> building;
    int64_t work = 0;      // pieces copied by insertions, held to the word limit as the words are
    bool tooDeep = false;  // insertions beyond kMaxInsertDepth were left out
};

// Insertions within insertions deeper than this are left out.
constexpr int kMaxInsertDepth = 16;
// Degrees per radian, as the files' angles are read.
constexpr double kDegree = 57.295779;

// ---------------------------------------------------------------------------
// Pairs and entities (dxf_reader.cpp)

// The next pair; false at the end of the text (no fault) or on a fault.
bool ReadPair(DxfParse& p, Pair& pair);
// The groups of the entity that p.next starts, up to the next code 0
// (which becomes p.next). An end of the text within is an early end.
bool ReadEntity(DxfParse& p, Entity& e);
// The name of the entity that would be read next ("" at the end of a list).
std::string_view NextEntityName(const DxfParse& p);
// The next entity of the current source: read into storage from the text,
// or the next of the list; nullptr on a fault.
const Entity* NextEntity(DxfParse& p, Entity& storage);
// Entities of the current source until ENDSEC (the text) or the end of the list.
bool ReadEntities(DxfParse& p);
bool InBlock(const DxfParse& p);

// Codes 62, 420 and 8 of an entity: the colour and level of the pieces made
// from it, and whether they are hidden (its layer is off or frozen).
bool ApplyColourAndLevel(DxfParse& p, const Entity& e);
// The program's colour (1..15) nearest to a colour index or an RGB colour.
int ColourOfAci(int aci);
int ColourOfRgb(uint32_t rgb);

// Values of groups; a malformed number is a fault at the value's line.
bool Real(DxfParse& p, const Pair& g, double& value);
bool Integer(DxfParse& p, const Pair& g, int& value);
// Sets x of base, y of base + 10, z of base + 20 when the group is one of them.
bool Coordinate(DxfParse& p, const Pair& g, int base, Point3& point);
// A maker's refusal as a fault at the entity.
bool Made(DxfParse& p, const Entity& e, bool ok);
std::string_view Name(std::string_view value);

// ---------------------------------------------------------------------------
// Coordinate systems and curves (dxf_entities.cpp)

// The entity's extrusion direction (210, 220, 230; (0, 0, 1) when absent).
bool Extrusion(DxfParse& p, const Entity& e, Point3& normal);
// The object coordinate system of a plane with this normal, by the
// arbitrary-axis rule: x along Wy × N when N is near the z axis (within
// 1/64 in x and y), else along Wz × N; y = N × x.
Placement ObjectCoordinates(const Point3& normal);
// Makes the pieces of the entity from now on in its object coordinates.
bool UseObjectCoordinates(DxfParse& p, const Entity& e);

// Chords of an arc of this radius and span (radians): none departs from the
// arc by more than a thousandth of the radius, nor of the arc's own extent.
int ArcChords(double radius, double span);

// A run of points that becomes polylines: a point within 0.0001 of the last
// one is not added again; past 1995 points the run becomes a polyline and
// goes on from its last point.
struct Run {
    std::vector<Point3> points;
    Question question = Question::None;  // asked after each polyline made
};
bool RunAdd(DxfParse& p, Run& run, const Point3& q);
// The points after a of the bulge arc from a to b (in the xy plane at b's z).
bool RunBulge(DxfParse& p, Run& run, const Point3& a, const Point3& b, double bulge);
// The points of the arc about centre in the plane of u and v, from angle a0
// to a1 (radians, either way round).
bool RunArc(DxfParse& p, Run& run, const Point3& centre, const Point3& u, const Point3& v,
            double ru, double rv, double a0, double a1);
// The run so far becomes a polyline (when it has two points or more) and is emptied.
bool RunEnd(DxfParse& p, Run& run);

// ---------------------------------------------------------------------------
// Entity readers; each makes its pieces in the maker.

bool ReadPointEntity(DxfParse& p, const Entity& e);
bool ReadLineEntity(DxfParse& p, const Entity& e);
bool ReadCircleEntity(DxfParse& p, const Entity& e);
bool ReadArcEntity(DxfParse& p, const Entity& e);
bool ReadEllipseEntity(DxfParse& p, const Entity& e);
bool ReadFaceEntity(DxfParse& p, const Entity& e);  // SOLID, TRACE, 3DFACE
bool ReadLeaderEntity(DxfParse& p, const Entity& e);
// Reads the VERTEX entities that follow the POLYLINE too.
bool ReadPolylineEntity(DxfParse& p, const Entity& e);
bool ReadLwPolylineEntity(DxfParse& p, const Entity& e);
bool ReadSplineEntity(DxfParse& p, const Entity& e);
bool ReadHatchEntity(DxfParse& p, const Entity& e);
bool ReadTextEntity(DxfParse& p, const Entity& e);  // TEXT, ATTRIB
bool ReadMtextEntity(DxfParse& p, const Entity& e);
// INSERT (with its ATTRIBs), ACAD_TABLE and DIMENSION: the pieces of a block.
bool ReadInsertEntity(DxfParse& p, const Entity& e);
bool ReadDimensionEntity(DxfParse& p, const Entity& e);

// ---------------------------------------------------------------------------
// Texts (dxf_text.cpp)

// Takes the code page from $DWGCODEPAGE (ANSI_1252, DOS850, ...).
void SetCodePage(DxfParse& p, std::string_view dwgCodePage);
void CloseCodePage(DxfParse& p);
// A text value in the program's code page: decoded from the file's code
// page (UTF-8 from release 2007 on), \U+XXXX escapes and the special codes
// %%d, %%p, %%c, %%% as their characters.
std::string DxfText(DxfParse& p, std::string_view value);

// ---------------------------------------------------------------------------
// Binary files (dxf_binary.cpp)

bool IsBinaryDxf(const std::string& data);
// The groups of a binary DXF file as the lines of an ASCII one; false with
// the fault (UTF-8) when the data end within a group.
bool BinaryToText(const std::string& data, std::string& text, const char*& fault);

}  // namespace importer

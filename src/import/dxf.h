// What the files of the DXF reader share: group pairs, entities read whole
// up to the next code 0, the parse state, and the entity readers.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "drawing/text_reader.h"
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

// A block of the BLOCKS section: its base point and where its entities
// start in the text (the first code-0 pair and the position behind it).
struct Block {
    Point3 base;
    Pair first;
    size_t pos = 0;
    int line = 0;
};

struct DxfParse {
    drawing::TextReader r;
    Maker maker;
    bool utf8 = false;                              // texts in UTF-8 (release 2007 and later)
    std::unordered_map<std::string, Block> blocks;  // by upper-case name
    Pair next;                           // the code-0 pair that ended the entity read last
    int depth = 0;                       // insertions being expanded
    std::vector<std::string> inserting;  // blocks being expanded, outermost first
    bool tooDeep = false;                // insertions beyond kMaxInsertDepth were left out
};

// Insertions within insertions deeper than this are left out.
constexpr int kMaxInsertDepth = 16;

// The next pair; false at the end of the text (no fault) or on a fault.
bool ReadPair(DxfParse& p, Pair& pair);
// The groups of the entity that p.next starts, up to the next code 0
// (which becomes p.next). An end of the text within is an early end.
bool ReadEntity(DxfParse& p, Entity& e);
// Entities from p.next until one named endName (the ENTITIES section's
// ENDSEC, or a block's ENDBLK).
bool ReadEntities(DxfParse& p, std::string_view endName);

// Codes 62 and 8 of an entity: the colour (1..15, any other 10) and the
// level (a layer named by a number; 0 for other names) of the pieces made
// from now on.
bool ApplyColourAndLevel(DxfParse& p, const Entity& e);

// Values of groups; a malformed number is a fault at the value's line.
bool Real(DxfParse& p, const Pair& g, double& value);
bool Integer(DxfParse& p, const Pair& g, int& value);
// Sets x of base, y of base + 10, z of base + 20 when the group is one of them.
bool Coordinate(DxfParse& p, const Pair& g, int base, Point3& point);
// A maker's refusal as a fault at the entity.
bool Made(DxfParse& p, const Entity& e, bool ok);
std::string_view Name(std::string_view value);

// Entity readers; each makes its pieces in the maker.
bool ReadPointEntity(DxfParse& p, const Entity& e);
bool ReadLineEntity(DxfParse& p, const Entity& e);
bool ReadCircleEntity(DxfParse& p, const Entity& e);
bool ReadArcEntity(DxfParse& p, const Entity& e);
bool ReadTextEntity(DxfParse& p, const Entity& e);
bool ReadSplineEntity(DxfParse& p, const Entity& e);
bool ReadEllipseEntity(DxfParse& p, const Entity& e);
// Reads the VERTEX entities that follow the POLYLINE too.
bool ReadPolylineEntity(DxfParse& p, const Entity& e);
bool ReadLwPolylineEntity(DxfParse& p, const Entity& e);
bool ReadInsertEntity(DxfParse& p, const Entity& e);

// A text value in the program's code page: from 1251, or from UTF-8 in
// files of release 2007 and later; \U+XXXX escapes become their character.
std::string DxfText(std::string_view value, bool utf8);

}  // namespace importer

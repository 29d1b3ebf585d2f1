// Insertions of blocks: INSERT (with rows and columns, and with its
// attributes), ACAD_TABLE (an insertion of its table's block) and
// DIMENSION (its anonymous block of lines, arrows and text).
//
// A block is made into pieces once, in its own coordinates, the first time
// it is inserted: its entities are read from the list parsed out of the
// BLOCKS section, its own insertions placing copies of their blocks. An
// insertion then copies those pieces placed by its transformation: the
// block's base point to the insertion point, scaled, turned about the
// insertion's extrusion direction and taken through its object coordinate
// system. The time of an import so grows with the pieces it makes, not
// with the depth of the nesting. Before any copy is made, the copies'
// words count against the word limit of the file, and so does their work
// (each copy its pieces and one more), so that neither a file of blocks
// that would make too much nor one of empty blocks inserted into each
// other a billion times runs on.
//
// A piece on layer 0 of a block takes the insertion's layer, a BYBLOCK
// colour the insertion's colour; an insertion within a block passes both
// on to its own insertion in turn.
#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "drawing/drawing.h"
#include "import/dxf.h"

namespace importer {

namespace {

// What an insertion hands its pieces: its colour, its layer's colour, its
// level and whether its layer is hidden (or those of its own insertion).
struct Inherited {
    int colour = 15, layerColour = 15, level = 0;
    bool hidden = false;
};

struct InsertGroups {
    std::string name;
    Point3 at;
    double scale[3] = {1, 1, 1}, rotation = 0;
    int columns = 1, rows = 1;
    double columnSpacing = 0, rowSpacing = 0;
};

// A table's own groups after its insertion's (100 AcDbTable) mean other
// things, and a table is no grid of copies.
bool ReadInsertGroups(DxfParse& p, const Entity& e, InsertGroups& g) {
    bool table = Name(e.name) == "ACAD_TABLE";
    for (const Pair& q : e.groups) {
        if (table && q.code == 100 && Name(q.value) == "AcDbTable") break;
        if (q.code == 2) g.name = base::UpperAscii(Name(q.value));
        if (q.code >= 41 && q.code <= 43 && !Real(p, q, g.scale[q.code - 41])) return false;
        if (q.code == 50 && !Real(p, q, g.rotation)) return false;
        if (q.code == 44 && !Real(p, q, g.columnSpacing)) return false;
        if (q.code == 45 && !Real(p, q, g.rowSpacing)) return false;
        if (q.code == 70 && !Integer(p, q, g.columns)) return false;
        if (q.code == 71 && !Integer(p, q, g.rows)) return false;
        if (!Coordinate(p, q, 10, g.at)) return false;
    }
    // Copies that fall on one place (a spacing of 0) are one copy.
    if (table || g.columnSpacing == 0 || g.columns < 1) g.columns = 1;
    if (table || g.rowSpacing == 0 || g.rows < 1) g.rows = 1;
    return true;
}

// The block's base point to the insertion point, scaled, turned by the
// rotation, all in the object coordinates of the insertion.
Placement InsertPlacement(const Block& b, const InsertGroups& g, const Placement& ocs) {
    double a = g.rotation / kDegree, c = std::cos(a), s = std::sin(a);
    Placement local;
    local.m[0][0] = c * g.scale[0];
    local.m[0][1] = -s * g.scale[1];
    local.m[1][0] = s * g.scale[0];
    local.m[1][1] = c * g.scale[1];
    local.m[2][2] = g.scale[2];
    Point3 base = PlaceVector(local, b.base);
    local.t[0] = g.at.x - base.x;
    local.t[1] = g.at.y - base.y;
    local.t[2] = g.at.z - base.z;
    return Compose(ocs, local);
}

Inherited FromMaker(const Maker& m) {
    Inherited h;
    h.colour = m.colour;
    h.level = m.level;
    h.hidden = m.hidden;
    // An insertion on layer 0 of a block passes the layer on; its own
    // BYLAYER colour is then the outer insertion's layer colour.
    h.layerColour = m.level == kLevelOfInsert ? kColourOfInsertLayer : m.colour;
    return h;
}

// The insertion's layer colour is its BYLAYER colour: the maker holds the
// entity's colour, which is the layer's unless the entity gives its own.
Inherited InsertAttributes(DxfParse& p, const Entity& e) {
    Inherited h = FromMaker(p.maker);
    std::string layerName = "0";
    for (const Pair& g : e.groups)
        if (g.code == 8) layerName = base::UpperAscii(Name(g.value));
    auto layer = p.layers.find(layerName);
    if (h.level != kLevelOfInsert)
        h.layerColour = layer != p.layers.end() ? layer->second.colour : 15;
    return h;
}

// A block on a hidden layer is hidden whole.
Piece Resolved(const Piece& piece, const Inherited& h) {
    Piece q = piece;
    q.question = Question::None;
    if (piece.colour == kColourByBlock) q.colour = h.colour;
    if (piece.colour == kColourOfInsertLayer) q.colour = h.layerColour;
    if (piece.level == kLevelOfInsert) q.level = h.level;
    q.hidden = piece.hidden || h.hidden;
    return q;
}

// Copies the pieces placed; the points of arcs after their centre are axes.
bool CopyPieces(DxfParse& p, const ImportedDrawing& from, const Placement& placement,
                const Inherited& h) {
    Maker& m = p.maker;
    Placement outer = m.placement;
    m.placement = Compose(outer, placement);
    bool ok = true;
    for (size_t i = 0; ok && i < from.pieces.size(); i++) {
        Piece q = Resolved(from.pieces[i], h);
        q.first = static_cast<int>(m.drawing.x.size());
        int n = PiecePoints(q);
        for (int k = 0; ok && k < n; k++) {
            int at = from.pieces[i].first + k;
            ok = AddPlacedPoint(m, {from.x[at], from.y[at], from.z[at]},
                                q.type == drawing::kArcType && k > 0);
        }
        if (q.text >= 0) {
            q.text = static_cast<int>(m.drawing.texts.size());
            m.drawing.texts.push_back(from.texts[from.pieces[i].text]);
        }
        m.drawing.pieces.push_back(q);
    }
    m.placement = outer;
    return ok;
}

// Makes the block into pieces once; false only on a fault of the file.
bool Build(DxfParse& p, Block& b) {
    Maker& m = p.maker;
    ImportedDrawing outerDrawing = std::move(m.drawing);
    m.drawing = ImportedDrawing{};
    int64_t outerWords = m.words;
    m.words = 0;
    int colour = m.colour, level = m.level;
    bool hidden = m.hidden;
    Placement outerPlacement = m.placement;
    m.placement = Placement{};
    const std::vector<Entity>* list = p.list;
    size_t listNext = p.listNext;
    p.list = &b.entities;
    p.listNext = 0;
    b.state = BlockState::Building;
    p.building.push_back(&b);
    bool ok = ReadEntities(p);
    p.building.pop_back();
    b.state = BlockState::Built;
    b.pieces = std::move(m.drawing);
    b.words = m.words;
    p.list = list;
    p.listNext = listNext;
    m.drawing = std::move(outerDrawing);
    m.words = outerWords;
    m.colour = colour;
    m.level = level;
    m.hidden = hidden;
    m.placement = outerPlacement;
    return ok;
}

// The block of that name ready to copy; nullptr for an unknown block, one
// being made (it would hold itself), one nested too deep, and the layouts
// and references that are not drawn.
Block* BlockToCopy(DxfParse& p, const std::string& name, bool& ok) {
    ok = true;
    auto found = p.blocks.find(name);
    if (found == p.blocks.end() || !found->second.shown) return nullptr;
    Block& b = found->second;
    if (b.state == BlockState::Building) return nullptr;
    if (b.state == BlockState::Parsed) {
        if (p.building.size() >= static_cast<size_t>(kMaxInsertDepth)) {
            p.tooDeep = true;
            return nullptr;
        }
        ok = Build(p, b);
        if (!ok) return nullptr;
    }
    return &b;
}

// Counts copies of so many pieces and words against the word limit
// before any is made.
bool CountCopies(DxfParse& p, const Entity& e, int64_t copies, int64_t pieces, int64_t words) {
    p.work += copies * (pieces + 1);
    bool fits = WithinWordLimit(p.work) && copies < (int64_t{1} << 40) / (words + 1) &&
                CountWords(p.maker, copies * words);
    if (!fits && !p.maker.fault) p.maker.fault = "файл слишком велик для чертежа";
    return Made(p, e, fits);
}

// The ATTRIB entities after an INSERT, made into texts, and its SEQEND.
bool ReadAttributes(DxfParse& p) {
    Entity storage;
    while (NextEntityName(p) == "ATTRIB") {
        const Entity* a = NextEntity(p, storage);
        if (!a || !ApplyColourAndLevel(p, *a) || !ReadTextEntity(p, *a)) return false;
        p.maker.placement = Placement{};
    }
    if (NextEntityName(p) == "SEQEND" && !NextEntity(p, storage)) return false;
    return true;
}

// The attributes' pieces again, moved by offset, for a further copy of a
// grid of insertions.
bool CopyAttributes(DxfParse& p, size_t first, size_t end, const Point3& offset) {
    ImportedDrawing attributes;
    const ImportedDrawing& d = p.maker.drawing;
    for (size_t i = first; i < end; i++) {
        Piece q = d.pieces[i];
        int from = q.first;
        q.first = static_cast<int>(attributes.x.size());
        for (int k = 0; k < PiecePoints(q); k++) {
            attributes.x.push_back(d.x[from + k]);
            attributes.y.push_back(d.y[from + k]);
            attributes.z.push_back(d.z[from + k]);
        }
        if (q.text >= 0) {
            attributes.texts.push_back(d.texts[q.text]);
            q.text = static_cast<int>(attributes.texts.size()) - 1;
        }
        attributes.pieces.push_back(q);
    }
    Placement moved;
    moved.t[0] = offset.x;
    moved.t[1] = offset.y;
    moved.t[2] = offset.z;
    // The attributes keep what they have, what waits for an insertion too.
    Inherited same{kColourByBlock, kColourOfInsertLayer, kLevelOfInsert, false};
    return CopyPieces(p, attributes, moved, same);
}

}  // namespace

// Every copy of a grid of rows (71) and columns (70), spaced by 45 and 44
// along the insertion's turned axes, then the attributes at each copy.
bool ReadInsertEntity(DxfParse& p, const Entity& e) {
    InsertGroups g;
    Point3 normal;
    if (!ReadInsertGroups(p, e, g) || !Extrusion(p, e, normal)) return false;
    Placement ocs = ObjectCoordinates(normal);
    Inherited h = InsertAttributes(p, e);
    size_t attributesFrom = p.maker.drawing.pieces.size();
    int64_t wordsBefore = p.maker.words;
    if (Name(e.name) != "ACAD_TABLE" && !ReadAttributes(p)) return false;
    size_t attributesEnd = p.maker.drawing.pieces.size();
    int64_t attributeWords = p.maker.words - wordsBefore;
    bool ok = true;
    Block* b = BlockToCopy(p, g.name, ok);
    if (!ok) return false;
    int64_t copies = static_cast<int64_t>(g.rows) * g.columns;
    int64_t attributes = static_cast<int64_t>(attributesEnd - attributesFrom);
    if (!b && attributes == 0) return true;
    int64_t pieces = (b ? static_cast<int64_t>(b->pieces.pieces.size()) : 0) + attributes;
    int64_t words = (b ? b->words : 0) + attributeWords;
    if (!CountCopies(p, e, copies, pieces, words)) return false;
    Placement placement = b ? InsertPlacement(*b, g, ocs) : Placement{};
    double a = g.rotation / kDegree, c = std::cos(a), s = std::sin(a);
    for (int row = 0; row < g.rows; row++) {
        for (int column = 0; column < g.columns; column++) {
            double dx = column * g.columnSpacing, dy = row * g.rowSpacing;
            Point3 offset = PlaceVector(ocs, {dx * c - dy * s, dx * s + dy * c, 0});
            Placement copy = placement;
            copy.t[0] += offset.x;
            copy.t[1] += offset.y;
            copy.t[2] += offset.z;
            if (b && !Made(p, e, CopyPieces(p, b->pieces, copy, h))) return false;
            if ((row > 0 || column > 0) && attributes > 0 &&
                !Made(p, e, CopyAttributes(p, attributesFrom, attributesEnd, offset)))
                return false;
        }
    }
    return true;
}

// The dimension's block (2), moved by its insertion point (12, 22, 32 in
// its object coordinates; the block is drawn where the dimension is).
bool ReadDimensionEntity(DxfParse& p, const Entity& e) {
    std::string name;
    Point3 at, normal;
    for (const Pair& g : e.groups) {
        if (g.code == 2) name = base::UpperAscii(Name(g.value));
        if (!Coordinate(p, g, 12, at)) return false;
    }
    if (!Extrusion(p, e, normal)) return false;
    Inherited h = InsertAttributes(p, e);
    bool ok = true;
    Block* b = BlockToCopy(p, name, ok);
    if (!ok) return false;
    if (!b) return true;
    if (!CountCopies(p, e, 1, static_cast<int64_t>(b->pieces.pieces.size()), b->words))
        return false;
    Point3 moved = PlaceVector(ObjectCoordinates(normal), at);
    Placement placement;
    placement.t[0] = moved.x;
    placement.t[1] = moved.y;
    placement.t[2] = moved.z;
    return Made(p, e, CopyPieces(p, b->pieces, placement, h));
}

}  // namespace importer

// What the readers of the import folder share: the objects a file will
// make, collected while it is parsed (pieces), the creation operations
// that collect them, and the taking over of a whole list into the drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/text_reader.h"
#include "import/import.h"

namespace importer {

struct Point3 {
    double x = 0, y = 0, z = 0;
};

// Where the entities of an inserted block go: world = m·p + t.
struct Placement {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};
};
Point3 Place(const Placement& placement, const Point3& p);
Point3 PlaceVector(const Placement& placement, const Point3& v);
// outer(inner(p)).
Placement Compose(const Placement& outer, const Placement& inner);

// The question asked after a piece while the pieces are taken over.
enum class Question { None, Entity, Vertex };

// The colour and level of a piece of a block whose insertion decides
// them: BYBLOCK takes the insertion's colour; an entity on layer 0 takes
// the insertion's layer (its level, its visibility and, for BYLAYER, its
// colour).
constexpr int kColourByBlock = -1;
constexpr int kColourOfInsertLayer = -2;
constexpr int kLevelOfInsert = -1;

// One object to make. Its points are first.. in the point arrays: a point
// one, a line two, an arc three (centre, axes U and V), a text three
// (corners P0, P1, P2), a polyline or spline |count|.
struct Piece {
    int type = 0;  // drawing::kPointType ...
    int colour = 15, level = 0;
    bool hidden = false;
    int first = 0;
    int count = 0;  // polylines: negative for line pairs
    float radius = 0, start = 0, end = 0;
    int arcPoints = 0;
    int text = -1;
    int style = 0;
    Question question = Question::None;
};

// The number of points of a piece in the point arrays.
int PiecePoints(const Piece& piece);

struct ImportedDrawing {
    std::vector<Piece> pieces;
    std::vector<float> x, y, z;
    std::vector<std::string> texts;  // code page 866
};

// The creation operations collect pieces in the colour and level current
// in the maker, placed by its placement. They refuse (false, fault set) a
// point that a float cannot hold and a file that would not fit into the
// drawing store.
struct Maker {
    ImportedDrawing drawing;
    int colour = 15, level = 0;
    bool hidden = false;
    Placement placement;
    int64_t words = 0;            // store words the pieces will take
    const char* fault = nullptr;  // UTF-8
};

bool MakePoint(Maker& maker, const Point3& p);
// Appends a point placed by the maker's placement (a vector when vector is
// set) to the point arrays; refuses one that a float cannot hold.
bool AddPlacedPoint(Maker& maker, const Point3& p, bool vector = false);
bool MakeLine(Maker& maker, const Point3& a, const Point3& b);
// Axes (1, 0, 0) and (0, 1, 0); a start angle not below the end angle is
// taken a full turn back; points (2..300) on the arc as its figure draws it.
bool MakeArc(Maker& maker, const Point3& centre, double radius, double start, double end,
             int points);
// A polyline through the points (count > 0) or line pairs (count < 0).
bool MakePolyline(Maker& maker, const std::vector<Point3>& points, bool linePairs = false);
// Splines (kind 0) are drawn in five steps a piece.
constexpr int kSplineSteps = 4;
// The corners: P0, P1 = P0 + width·d, P2 = P0 + height·(u + τ·d), τ from
// the slant in degrees.
bool MakeText(Maker& maker, const Point3& p0, double height, double width, double slantDegrees,
              const Point3& d, const Point3& u, int style, const std::string& text866);

// The point count of an arc by the drawing accuracy (2..300): the
// accuracy is the sagitta of its chords (SGB arcs).
constexpr int kMinArcPoints = 2;
constexpr int kMaxArcPoints = 300;
int ArcPointCount(double radius, double start, double end);

// Points closer than this in every coordinate are one.
constexpr double kDuplicateTolerance = 0.0001;
bool SamePoint(const Point3& a, const Point3& b);

// Makes the pieces in the drawing, each in its colour and level, asking
// the questions of the pieces. A store that fails takes every object of
// the list back (reported by the store).
enum class Outcome { Done, Stopped, Failed };
Outcome TakeOver(const ImportedDrawing& drawing, StopAnswer stop);

// Counts words against the limit of one file (the maker's fault when
// they do not fit); the DXF reader holds the copies of its blocks to it.
bool CountWords(Maker& maker, int64_t words);
bool WithinWordLimit(int64_t words);
// The words the maker may still take.
int64_t WordsLeft(const Maker& maker);

// Spline-fit polylines: the polyline pieces from that index on become splines.
bool TurnIntoSplines(Maker& maker, size_t firstPiece);

// The whole file into the reader's text; false (reported) when it cannot be read.
bool LoadFile(std::FILE* file, const std::string& fileName866, base::TextReader& reader);

}  // namespace importer

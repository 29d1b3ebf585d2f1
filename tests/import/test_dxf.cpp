// The DXF reader on small files: colours and levels, polylines (closed,
// repeated vertices, bulges, spline-fit, long ones, mesh rows), block
// insertions, text encodings, the user's answers, and the layout the
// program's own DXF writer produces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "import_test.h"

namespace {

using drawing_test::DrawingTest;
// Builds small DXF texts in memory, writes each to T.DXF, runs the reader on it and compares the
// objects of the drawing with expected ones. Vertex, Polyline, PointAt and Insert give lists of
// (code, value) pairs, Join puts them in file order, and DxfFile wraps them in an ENTITIES
// section, with HEADER or BLOCKS text ahead of it where a test needs that. Tests that read several
// files call InitDrawing before each, so that object counts cover one file only. Two tests replace
// the reader's callbacks with functions that work on file-level variables, which must be set
// before the read.
class Dxf : public DrawingTest {};
using import_test::DrawingObjects;
using import_test::DxfFile;
using import_test::ExpectPoint;
using import_test::Object;
using Pairs = std::vector<std::pair<int, std::string>>;

// The name is the same for each call, so a new text overwrites the file before it. The result is
// the reader's own; no question can stop this read.
bool ReadDxf(const std::string& text) {
    return import_test::ReadText(import_test::ReadDxfQuietly, "T.DXF", text);
}

// An empty bulge or flags leaves its group out instead of writing a zero. Coordinates get the six
// decimals of std::to_string, so 0.00005 still reaches the file as 0.000050.
Pairs Vertex(double x, double y, const std::string& bulge = "", const std::string& flags = "") {
    Pairs v = {{0, "VERTEX"}, {10, std::to_string(x)}, {20, std::to_string(y)}, {30, "0.0"}};
    if (!bulge.empty()) v.push_back({42, bulge});
    if (!flags.empty()) v.push_back({70, flags});
    return v;
}

// A POLYLINE with these flags and vertices, ended by SEQEND.
Pairs Polyline(const std::string& flags, const std::vector<Pairs>& vertices) {
    Pairs p = {{0, "POLYLINE"}, {66, "1"}, {70, flags}};
    for (const Pairs& v : vertices) p.insert(p.end(), v.begin(), v.end());
    p.push_back({0, "SEQEND"});
    return p;
}

// The extra groups stand between the entity's name and its coordinates. With none given the point
// has neither colour nor layer, which the carry-over test needs for its last case.
Pairs PointAt(double x, double y, const Pairs& more = {}) {
    Pairs p = {{0, "POINT"}};
    p.insert(p.end(), more.begin(), more.end());
    p.insert(p.end(), {{10, std::to_string(x)}, {20, std::to_string(y)}, {30, "0"}});
    return p;
}

Pairs Join(const std::vector<Pairs>& parts) {
    Pairs all;
    for (const Pairs& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A LAYER table of one layer "3" in cyan (colour index 4).
const std::string kLayerTable =
    "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n  0\nLAYER\n  2\n3\n 62\n4\n"
    "  0\nENDTAB\n  0\nENDSEC\n";

TEST_F(Dxf, ColourAndLevelOfEachEntity) {
    struct Case {
        Pairs groups;
        int colour, level;
    };
    // Nothing an entity gives holds for the ones after it: no colour is
    // BYLAYER, no layer is layer 0.
    const std::vector<Case> cases = {
        {{{8, "3"}}, 11, 3},                  // a layer named 3 is level 3, and cyan
        {{{62, "0"}}, 15, 0},                 // BYBLOCK outside a block: white
        {{{62, "5"}, {8, "WALLS"}}, 9, 0},    // blue; a layer name is level 0
        {{{62, "256"}}, 15, 0},               // BYLAYER of a layer the table lacks: white
        {{{62, "-7"}, {8, " 2.6 "}}, 15, 3},  // not a colour: BYLAYER; a number rounds
        {{{8, "300"}}, 15, 255},              // beyond the levels: the last one
        {{}, 15, 0},
        {{{62, "1"}}, 12, 0},                  // red
        {{{62, "3"}}, 10, 0},                  // light green
        {{{62, "14"}}, 4, 0},                  // dark red: maroon
        {{{62, "1"}, {420, "65535"}}, 11, 0},  // a true colour before the index
    };
    std::vector<Pairs> points;
    for (size_t i = 0; i < cases.size(); i++) points.push_back(PointAt(i, 0, cases[i].groups));
    ASSERT_TRUE(ReadDxf(DxfFile(Join(points), kLayerTable)));
    std::vector<Object> objects = DrawingObjects();
    ASSERT_EQ(objects.size(), cases.size());
    for (size_t i = 0; i < cases.size(); i++) {
        EXPECT_EQ(objects[i].colour, cases[i].colour) << "point " << i;
        EXPECT_EQ(objects[i].level, cases[i].level) << "point " << i;
    }
}

// The points of a half circle from (0, 0) to (2, 0) below the x axis.
std::vector<drawing_test::Point> HalfCircle(int chords) {
    std::vector<drawing_test::Point> points;
    for (int k = 0; k <= chords; k++) {
        float a = 3.14159265f * k / chords;
        points.push_back({1 - std::cos(a), -std::sin(a), 0});
    }
    return points;
}

TEST_F(Dxf, PolylinesClosedRepeatedAndBulged) {
    struct Case {
        const char* what;
        Pairs polyline;
        std::vector<drawing_test::Point> points;
    };
    const std::vector<Case> cases = {
        {"flags 1 close the square",
         Polyline("1", {Vertex(0, 0), Vertex(1, 0), Vertex(1, 1), Vertex(0, 1)}),
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}},
        {"flags 9 close it: the bit",
         Polyline("9", {Vertex(0, 0), Vertex(1, 0), Vertex(1, 1), Vertex(0, 1)}),
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}},
        {"flags 129 close it",
         Polyline("129", {Vertex(0, 0), Vertex(1, 0), Vertex(1, 1)}),
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}},
        {"flags 8 do not",
         Polyline("8", {Vertex(0, 0), Vertex(1, 0), Vertex(1, 1)}),
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
        {"a repeated vertex adds no point",
         Polyline("0", {Vertex(0, 0), Vertex(1, 0), Vertex(1, 0.00005), Vertex(2, 0)}),
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
        // 36 chords of 5 degrees: each within a thousandth of the radius.
        {"a bulge of 1 is a counterclockwise half circle",
         Polyline("0", {Vertex(0, 0, "1"), Vertex(2, 0)}), HalfCircle(36)},
        {"a spline frame's control point (16) is not drawn",
         Polyline("0", {Vertex(0, 0), Vertex(5, 5, "", "16"), Vertex(2, 0)}),
         {{0, 0, 0}, {2, 0, 0}}},
        {"a vertex of flags 48 takes the point before it away",
         Polyline("0", {Vertex(0, 0), Vertex(1, 0), Vertex(5, 5, "", "48"), Vertex(2, 0)}),
         {{0, 0, 0}, {2, 0, 0}}},
    };
    for (const Case& k : cases) {
        drawing::InitDrawing();
        ASSERT_TRUE(ReadDxf(DxfFile(k.polyline))) << k.what;
        std::vector<Object> objects = DrawingObjects();
        ASSERT_EQ(objects.size(), 1u) << k.what;
        EXPECT_EQ(objects[0].type, drawing::kPolylineType) << k.what;
        ASSERT_EQ(objects[0].points.size(), k.points.size()) << k.what;
        for (size_t i = 0; i < k.points.size(); i++)
            if (i < 3 || i + 1 == k.points.size()) ExpectPoint(objects[0], i, k.points[i], k.what);
    }
}

TEST_F(Dxf, BulgeArcPointsLieOnTheirCircle) {
    ASSERT_TRUE(ReadDxf(DxfFile(Polyline("0", {Vertex(0, 0, "1"), Vertex(2, 0)}))));
    std::vector<Object> objects = DrawingObjects();
    ASSERT_EQ(objects.size(), 1u);
    for (const drawing_test::Point& p : objects[0].points) {
        // The circle's centre is (1, 0). This covers the middle points too, which the table of the
        // test above leaves empty.
        EXPECT_NEAR(std::hypot(p[0] - 1, p[1]), 1, 1e-5);
        // A positive bulge from left to right curves below the chord, so y is at most zero; the
        // slack is for rounding at the two ends.
        EXPECT_LE(p[1], 1e-6);
    }
}

// Vertices of a long polyline, 1000 apart along x.
std::vector<Pairs> Vertices(int n, const std::string& flags = "") {
    std::vector<Pairs> v;
    // Vertex i lies at (i, 0) for even i and (i, 0.5) for odd i. Neighbours are thus never close
    // enough to be dropped as repeats, and x tells which vertex a point came from.
    for (int i = 0; i < n; i++) v.push_back(Vertex(i, (i % 2) * 0.5, "", flags));
    return v;
}

TEST_F(Dxf, LongPolylinesAreSplitIntoJoinedPieces) {
    struct Case {
        const char* what;
        Pairs polyline;
        int type;
        std::vector<int> counts;  // stored points of each piece
    };
    // A piece holds at most 1996 points here, and each join is stored twice, as the end of one
    // piece and the start of the next. So 5000 vertices give 1996 + 1996 + 1010 = 5002 points, and
    // 3000 give 1996 + 1005 = 3001.
    const std::vector<Case> cases = {
        {"polyline", Polyline("0", Vertices(5000)), drawing::kPolylineType, {1996, 1996, 1010}},
        {"spline-fit", Polyline("0", Vertices(3000, "40")), drawing::kSplineType, {1996, 1005}},
    };
    for (const Case& k : cases) {
        drawing::InitDrawing();
        ASSERT_TRUE(ReadDxf(DxfFile(k.polyline))) << k.what;
        std::vector<Object> objects = DrawingObjects();
        ASSERT_EQ(objects.size(), k.counts.size()) << k.what;
        int p = 0;
        drawing::FirstObject(p);
        // p steps through the store in the same order in which DrawingObjects collected the
        // objects, so p and objects[i] stay on the same piece. The count is the first integer
        // behind the object's header.
        for (size_t i = 0; i < objects.size(); i++, drawing::NextObject(p)) {
            EXPECT_EQ(objects[i].type, k.type) << k.what;
            EXPECT_EQ(drawing::StoreGetInt(p + drawing::kHeaderWords), k.counts[i]) << k.what;
            if (i > 0) ExpectPoint(objects[i], 0, objects[i - 1].points.back(), k.what);
        }
        // The first letter of the case name selects the expected end: vertex 4999 or 2999, both
        // odd and so at y = 0.5.
        ExpectPoint(objects.back(), -1, {k.what[0] == 'p' ? 4999.0f : 2999.0f, 0.5f, 0}, k.what);
    }
}

// The vertices a CAD program fitted a spline through, 2-D (8) or 3-D (40),
// make a spline through them; the frame's control points (16) are left out.
TEST_F(Dxf, SplineFitPolylinesBecomeSplines) {
    const std::vector<std::pair<const char*, Pairs>> cases = {
        {"3-D",
         Polyline("8", {Vertex(0, 0, "", "40"), Vertex(1, 1, "", "40"), Vertex(2, 0, "", "40")})},
        {"2-D with its frame",
         Polyline("4", {Vertex(0, 0, "", "8"), Vertex(9, 9, "", "16"), Vertex(1, 1, "", "8"),
                        Vertex(9, -9, "", "16"), Vertex(2, 0, "", "8")})},
    };
    for (const auto& [what, polyline] : cases) {
        drawing::InitDrawing();
        ASSERT_TRUE(ReadDxf(DxfFile(polyline))) << what;
        std::vector<Object> objects = DrawingObjects();
        ASSERT_EQ(objects.size(), 1u) << what;
        EXPECT_EQ(objects[0].type, drawing::kSplineType) << what;
        int p = 0;
        drawing::FirstObject(p);
        EXPECT_EQ(drawing::StoreGetInt(p + drawing::kHeaderWords), 3) << what;
        ExpectPoint(objects[0], 0, {0, 0, 0}, what);
        ExpectPoint(objects[0], -1, {2, 0, 0}, what);
        for (const drawing_test::Point& q : objects[0].points) EXPECT_LE(q[1], 1.2f) << what;
    }
}

TEST_F(Dxf, MeshesDrawBothDirections) {
    struct Case {
        const char* what;
        std::string flags;
        std::vector<std::vector<drawing_test::Point>> lines;
    };
    // Six vertices (i, (i % 2) / 2) in rows of three (72 = 3).
    const std::vector<Case> cases = {
        {"a polygon mesh: its two rows, then its three columns",
         "16",
         {{{0, 0, 0}, {1, 0.5f, 0}, {2, 0, 0}},
          {{3, 0.5f, 0}, {4, 0, 0}, {5, 0.5f, 0}},
          {{0, 0, 0}, {3, 0.5f, 0}},
          {{1, 0.5f, 0}, {4, 0, 0}},
          {{2, 0, 0}, {5, 0.5f, 0}}}},
        {"closed in N (32): each row back to its start",
         "48",
         {{{0, 0, 0}, {1, 0.5f, 0}, {2, 0, 0}, {0, 0, 0}},
          {{3, 0.5f, 0}, {4, 0, 0}, {5, 0.5f, 0}, {3, 0.5f, 0}},
          {{0, 0, 0}, {3, 0.5f, 0}},
          {{1, 0.5f, 0}, {4, 0, 0}},
          {{2, 0, 0}, {5, 0.5f, 0}}}},
        {"a polyline of no mesh keeps its rows apart",
         "0",
         {{{0, 0, 0}, {1, 0.5f, 0}, {2, 0, 0}}, {{3, 0.5f, 0}, {4, 0, 0}, {5, 0.5f, 0}}}},
    };
    for (const Case& k : cases) {
        drawing::InitDrawing();
        Pairs mesh = Polyline(k.flags, Vertices(6));
        mesh.insert(mesh.begin() + 1, {{71, "2"}, {72, "3"}});
        ASSERT_TRUE(ReadDxf(DxfFile(mesh))) << k.what;
        std::vector<Object> objects = DrawingObjects();
        ASSERT_EQ(objects.size(), k.lines.size()) << k.what;
        for (size_t i = 0; i < objects.size(); i++) {
            ASSERT_EQ(objects[i].points.size(), k.lines[i].size()) << k.what << ", line " << i;
            for (size_t j = 0; j < k.lines[i].size(); j++)
                ExpectPoint(objects[i], j, k.lines[i][j], k.what);
        }
    }
}

// A BLOCKS section of blocks given as (name, base x, entity pairs).
std::string Blocks(const std::vector<std::pair<std::string, Pairs>>& blocks) {
    std::string text = "  0\nSECTION\n  2\nBLOCKS\n";
    for (const auto& [name, pairs] : blocks) {
        // The base point of each block is (1, 0, 0), so a point at x = 1 inside a block lands
        // exactly on the place of insertion.
        text += "  0\nBLOCK\n  8\n0\n  2\n" + name + "\n 10\n1.0\n 20\n0.0\n 30\n0.0\n";
        for (const auto& [code, value] : pairs) text += std::to_string(code) + "\n" + value + "\n";
        text += "  0\nENDBLK\n";
    }
    return text + "  0\nENDSEC\n";
}

// Height, scale and rotation groups are left out; the expected points rest on the reader taking z
// = 0, full size and no turn.
Pairs Insert(const std::string& name, double x, double y) {
    return {{0, "INSERT"}, {2, name}, {10, std::to_string(x)}, {20, std::to_string(y)}};
}

TEST_F(Dxf, InsertionsStopAtSelfReferenceAndDepthWhichIsReported) {
    // SELF holds a point and itself; CHAINk holds a point and CHAINk+1.
    std::vector<std::pair<std::string, Pairs>> blocks = {
        {"SELF", Join({PointAt(1, 0), Insert("self", 0, 0)})}};
    for (int k = 1; k <= 20; k++)
        blocks.push_back({"CHAIN" + std::to_string(k),
                          Join({PointAt(1, 0), Insert("CHAIN" + std::to_string(k + 1), 1, 0)})});
    Pairs entities = Join({Insert("SELF", 0, 0), Insert("CHAIN1", 0, 10), Insert("NONE", 0, 0)});
    ASSERT_TRUE(ReadDxf(DxfFile(entities, Blocks(blocks))));
    // What the depth left out is reported once, after the rest was read.
    EXPECT_EQ(errors.count(), 1u) << errors.last();
    EXPECT_TRUE(errors.saw("вставки блоков глубже 16 уровней пропущены")) << errors.last();
    std::vector<Object> objects = DrawingObjects();
    // SELF once; the chain to the depth of 16; the unknown block not at all.
    ASSERT_EQ(objects.size(), 1u + 16u);
    ExpectPoint(objects[0], 0, {0, 0, 0}, "SELF");
    // Each level moves the next by 1 - 1 (base 1, insertion at 1): all on one spot.
    ExpectPoint(objects[16], 0, {0, 10, 0}, "CHAIN16");
}

TEST_F(Dxf, TextsBy1251Utf8AndEscapes) {
    struct Case {
        const char* release;
        std::string raw;  // bytes of the file
        const char* text;
    };
    // The first two releases hold code page 1251 bytes and the last two UTF-8, while the \U+
    // escapes are read in both. Texts are compared by way of code page 866, which has no Ω and no
    // U+263A, so these become question marks.
    const std::vector<Case> cases = {
        {"AC1009", base::Cp1251FromUtf8("Ёлка и ёж"), "Ёлка и ёж"},
        {"AC1018", base::Cp1251FromUtf8("Ж") + "\\U+0416\\U+0401 \\U+263A", "ЖЖЁ ?"},
        {"AC1021", "Ёлка и ёж", "Ёлка и ёж"},
        {"AC1032", "Ω и \\U+0451", "? и ё"},
    };
    for (const Case& k : cases) {
        drawing::InitDrawing();
        std::string header = std::string("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n") +
                             k.release + "\n  0\nENDSEC\n";
        Pairs text = {{0, "TEXT"}, {10, "0"}, {20, "0"}, {40, "1"}, {1, k.raw}};
        ASSERT_TRUE(ReadDxf(DxfFile(text, header))) << k.release;
        std::vector<Object> objects = DrawingObjects();
        ASSERT_EQ(objects.size(), 1u) << k.release;
        EXPECT_EQ(objects[0].text, k.text) << k.release;
    }
}

// Arcs and circles of any size are cut into chords none of which strays
// from the curve by more than a thousandth of the radius; a short arc, by
// no more than a thousandth of its chord, takes few. Nobody is asked.
TEST_F(Dxf, ArcChordsKeepWithinAThousandthOfTheRadius) {
    struct Case {
        const char* what;
        Pairs entity;
        double radius;
        int points;
    };
    auto arc = [](const char* r, const char* from, const char* to) {
        return Pairs{{0, "ARC"}, {10, "0"}, {20, "0"}, {40, r}, {50, from}, {51, to}};
    };
    const std::vector<Case> cases = {
        {"a hole of an inch drawing",
         {{0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "0.0625"}},
         0.0625,
         72},
        {"a circle of a site plan", {{0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "5000"}}, 5000, 72},
        {"a quarter arc", arc("1", "0", "90"), 1, 19},
        {"20 degrees across 0", arc("2", "350", "10"), 2, 8},
        {"a degree of a large radius", arc("1000", "0", "1"), 1000, 3},
    };
    for (const Case& k : cases) {
        drawing::InitDrawing();
        ASSERT_TRUE(ReadDxf(DxfFile(k.entity))) << k.what;
        std::vector<Object> objects = DrawingObjects();
        ASSERT_EQ(objects.size(), 2u) << k.what;  // the arc and its centre
        const std::vector<drawing_test::Point>& p = objects[0].points;
        EXPECT_EQ(static_cast<int>(p.size()), k.points) << k.what;
        for (size_t i = 0; i + 1 < p.size(); i++) {
            double mx = (p[i][0] + p[i + 1][0]) / 2.0, my = (p[i][1] + p[i + 1][1]) / 2.0;
            EXPECT_GE(std::hypot(mx, my), k.radius * (1 - 1e-3)) << k.what << ", chord " << i;
        }
    }
}

// The special codes of texts, and the formatting of paragraph texts: their
// lines as texts one below the other.
TEST_F(Dxf, SpecialCodesAndParagraphs) {
    Pairs entities = {{0, "TEXT"},
                      {10, "0"},
                      {20, "0"},
                      {40, "1"},
                      {1, "%%c20 %%P0.1 %%d 5%%%"},
                      {0, "MTEXT"},
                      {10, "0"},
                      {20, "10"},
                      {40, "2"},
                      {1, "\\A1;{\\C1;red} word\\Pnext\\~one\\P\\S1/4;^Iend"}};
    ASSERT_TRUE(ReadDxf(DxfFile(entities)));
    std::vector<Object> objects = DrawingObjects();
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0].text, "O20 +-0.1 ° 5%");
    const char* lines[3] = {"red word", "next one", "1/4    end"};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(objects[1 + i].text, lines[i]);
        // The first line hangs from the insertion point; 5/3 of the height apart.
        float baseline = 10 - 2 - 2 * 5.0f / 3 * i;
        EXPECT_TRUE(import_test::Near(objects[1 + i].corners[0], {0, baseline, 0})) << lines[i];
    }
}

// Stops at the answer asked for, counting the questions.
int questions = 0, stopAt = 0;
std::vector<std::string> asked;
// The count goes up before it is compared, so stopAt = 3 answers yes to the third question. The
// counter and the list outlive a read, and the test must reset them first.
bool StopAtAnswer(const std::string& question866) {
    asked.push_back(base::Utf8FromCp866(question866));
    return ++questions == stopAt;
}

TEST_F(Dxf, ImportStoppedByTheUserKeepsWhatItMade) {
    Pairs entities = Join(
        {PointAt(0, 0, {{62, "3"}}), Polyline("0", Vertices(4000)), PointAt(1, 0), PointAt(2, 0)});
    drawing::SetCurrentObjectColour(6);
    questions = 0;
    stopAt = 3;
    asked.clear();
    ASSERT_TRUE(import_test::ReadText(
        [](std::FILE* f, const std::string& name) {
            return importer::ReadDxfFile(f, name, StopAtAnswer);
        },
        "T.DXF", DxfFile(entities)));
    // The point, then the polyline's first two pieces; the third answer stops.
    EXPECT_EQ(drawing::ObjectCount(), 3);
    std::vector<std::string> expected = {" Прервать ввод (Y/N) ?", " Прервать расчет? (Y/N)",
                                         " Прервать расчет? (Y/N)"};
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(drawing::CurrentObjectColour(), 6);
    EXPECT_EQ(errors.count(), 0u);
}

// The layout of the program's own DXF writer: fixed header with its code
// page, the layers of the picture's parts, group codes in a field of 2,
// reals with three decimals in a field of 6, colour indices, CR LF.
TEST_F(Dxf, OfTheProgramsOwnWriterReadsBack) {
    std::vector<std::string> lines = {
        "999", "DXF created from CAD/CAM Pelora", "0", "SECTION", "2", "HEADER", "9", "$ACADVER",
        "1", "AC1006", "9", "$DWGCODEPAGE", "3", "ANSI_1251", "9", "$INSBASE", "10", "0.0", "20",
        "0.0", "30", "0.0", "0", "ENDSEC", "0", "SECTION", "2", "TABLES", "0", "TABLE", "2",
        "LAYER", "70", "2", "0", "LAYER", "2", "0", "70", "64", "62", "7", "6", "CONTINUOUS", "0",
        "LAYER", "2", "SCHEME", "70", "64", "62", "7", "6", "CONTINUOUS", "0", "ENDTAB", "0",
        "ENDSEC", "0", "SECTION", "2", "BLOCKS", "0", "ENDSEC", " 0", "SECTION", " 2", "ENTITIES",
        // A point, a line, a polyline of three points, a text.
        " 0", "POINT", "62", "1", " 8", "SCHEME", "10", "12.500", "20", " 0.000", "30", "-3.250",
        " 0", "LINE", "62", "3", " 8", "SCHEME", "10", " 0.000", "20", " 0.000", "30", " 0.000",
        "11", "999.500", "21", " 1.000", "31", " 0.000", " 0", "POLYLINE", "62", "8", " 8",
        "SCHEME", "66", "1", " 0", "VERTEX", " 8", "SCHEME", "10", " 0.000", "20", " 0.000", "30",
        " 0.000", " 0", "VERTEX", " 8", "SCHEME", "10", " 1.000", "20", " 0.000", "30", " 0.000",
        " 0", "VERTEX", " 8", "SCHEME", "10", " 1.000", "20", " 1.000", "30", " 0.000", " 0",
        "SEQEND", " 0", "TEXT", "62", "2", " 8", "SCHEME", "10", " 1.000", "20", " 2.000", "30",
        " 0.000", "40", " 5.000", "50", "270.000", " 1", base::Cp1251FromUtf8("Узел 1"), " 0",
        "ENDSEC", " 0", "EOF"};
    ASSERT_TRUE(ReadDxf(import_test::Lines(lines)));
    std::vector<Object> objects = DrawingObjects();
    ASSERT_EQ(objects.size(), 4u);
    // The colour indices of red, light green, grey and yellow.
    EXPECT_EQ(objects[0].colour, 12);
    EXPECT_EQ(objects[1].colour, 10);
    EXPECT_EQ(objects[2].colour, 7);
    EXPECT_EQ(objects[3].colour, 14);
    EXPECT_EQ(objects[0].level, 0);
    ExpectPoint(objects[0], 0, {12.5f, 0, -3.25f}, "point");
    ExpectPoint(objects[1], 1, {999.5f, 1, 0}, "line");
    EXPECT_EQ(objects[2].points.size(), 3u);
    EXPECT_EQ(objects[3].text, "Узел 1");
    // Along -y: the base line runs down, the text stands to its right.
    EXPECT_TRUE(import_test::Near(objects[3].corners[1], {1, 2 - 5 * 0.7f * 6, 0}));
    EXPECT_TRUE(import_test::Near(objects[3].corners[2], {6, 2, 0}));
}

}  // namespace

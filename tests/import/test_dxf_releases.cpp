// DXF files written by ezdxf, an independent DXF library, in releases R12,
// R2000 and R2018 (tests/import/make_dxf.py writes them at test time): the
// same drawing of points, lines, arcs, circles, a polyline with a bulge,
// lightweight polylines, a spline, an ellipse, a Cyrillic text and block
// insertions, one of them nested, is read into the expected objects, in
// the program's colours nearest to the files' colour indices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "import_test.h"

namespace {

using drawing_test::DrawingTest;
using import_test::ExpectPoint;
using import_test::Object;
using import_test::Point;

// A python that has ezdxf, or "" when none has.
std::string PythonWithEzdxf() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        std::string command = std::string(python) + " -c 'import ezdxf' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) return python;
    }
    return "";
}

struct Expected {
    int type, colour, level;
    int points;  // of the figure (texts: 0; -1: as many as the curve takes)
    std::vector<std::pair<int, Point>> at;
};

constexpr int kPoint = drawing::kPointType, kLine = drawing::kLineType, kArc = drawing::kArcType,
              kPolyline = drawing::kPolylineType;

const float kCos10 = std::cos(10 / 57.295779f), kSin10 = std::sin(10 / 57.295779f);
const float kPi = 3.14159265f;
// Point k of the half circles of the bulges, in 36 chords of 5 degrees.
const float kCos3 = std::cos(3 * kPi / 36), kSin3 = std::sin(3 * kPi / 36);

// The colours come in as the nearest of the program's: colour index 1 red
// (12), 2 yellow (14), 3 light green (10), 4 cyan (11), 5 blue (9), 6
// magenta (13), 7 white (15), 8 grey (7), 9 silver (8), 11 pink (8), 12 and
// 14 dark red (4), 13 brown (7).
const std::vector<Expected> kFirst = {
    {kPoint, 12, 2, 1, {{0, {1, 2, 3}}}},
    {kLine, 14, 3, 2, {{0, {0, 0, 0}}, {1, {10, 5, 0}}}},
    // 350 to 10 degrees of radius 2: 7 chords, each within a thousandth of its chord.
    {kArc,
     10,
     0,
     8,
     {{0, {5 + 2 * kCos10, 5 - 2 * kSin10, 0}}, {-1, {5 + 2 * kCos10, 5 + 2 * kSin10, 0}}}},
    {kPoint, 10, 0, 1, {{0, {5, 5, 0}}}},
    // Radius 4: 71 chords of 5.07 degrees; a layer name is level 0.
    {kArc,
     11,
     0,
     72,
     {{0, {24, 0, 0}},
      {18, {20 + 4 * std::cos(18 * 2 * kPi / 71), 4 * std::sin(18 * 2 * kPi / 71), 0}},
      {-1, {24, 0, 0}}}},
    {kPoint, 11, 0, 1, {{0, {20, 0, 0}}}},
    // The closed square whose first edge bulges by 1: a half circle below
    // it, the other corners, the start again.
    {kPolyline,
     15,
     5,
     40,
     {{0, {0, 0, 0}},
      {3, {1 - kCos3, -kSin3, 0}},
      {36, {2, 0, 0}},
      {38, {0, 2, 0}},
      {39, {0, 0, 0}}}},
};

// Lightweight polylines, the spline and the ellipse (R2000 and later).
const std::vector<Expected> kModern = {
    // A bulge of -1 from (32, 0) to (34, 0): a half circle above, clockwise.
    {kPolyline,
     7,
     6,
     38,
     {{0, {30, 0, 0}}, {1, {32, 0, 0}}, {4, {33 - kCos3, kSin3, 0}}, {37, {34, 0, 0}}}},
    {kPolyline, 8, 6, 4, {{0, {40, 0, 0}}, {2, {44, 3, 0}}, {3, {40, 0, 0}}}},
    // The cubic B-spline of four control points from (50, 0) to (54, 0).
    {kPolyline, 8, 7, -1, {{0, {50, 0, 0}}, {-1, {54, 0, 0}}}},
    // 71 chords of the whole ellipse; a quarter round at (0, 23).
    {kPolyline,
     4,
     7,
     72,
     {{0, {6, 20, 0}},
      {18, {6 * std::cos(18 * 2 * kPi / 71), 20 + 3 * std::sin(18 * 2 * kPi / 71), 0}},
      {-1, {6, 20, 0}}}},
    {kPoint, 4, 7, 1, {{0, {0, 20, 0}}}},
};

// The insertions: DOOR (a line and a quarter arc about its base point
// (1, 1)) at (100, 50), twice as large and turned by 90 degrees; WINDOW (a
// point and DOOR at (10, 0)) at (200, 0).
const std::vector<Expected> kInserted = {
    {kLine, 9, 4, 2, {{0, {100, 50, 0}}, {1, {100, 52, 0}}}},
    {kArc, 9, 4, 19, {{0, {100, 52, 0}}, {-1, {98, 50, 0}}}},
    {kPoint, 9, 4, 1, {{0, {100, 50, 0}}}},
    {kPoint, 13, 4, 1, {{0, {200, 0, 0}}}},
    {kLine, 9, 4, 2, {{0, {210, 0, 0}}, {1, {211, 0, 0}}}},
    {kArc, 9, 4, 19, {{0, {211, 0, 0}}, {-1, {210, 1, 0}}}},
    {kPoint, 9, 4, 1, {{0, {210, 0, 0}}}},
};

void ExpectObject(const Object& o, const Expected& e, const std::string& what) {
    EXPECT_EQ(o.type, e.type) << what;
    EXPECT_EQ(o.colour, e.colour) << what;
    EXPECT_EQ(o.level, e.level) << what;
    EXPECT_EQ(o.status, drawing::kStatusShown) << what;
    if (e.points >= 0) {
        EXPECT_EQ(static_cast<int>(o.points.size()), e.points) << what;
    }
    for (const auto& [index, point] : e.at) ExpectPoint(o, index, point, what);
}

void ExpectText(const Object& o) {
    EXPECT_EQ(o.type, drawing::kTextType);
    EXPECT_EQ(o.colour, 7);
    EXPECT_EQ(o.level, 8);
    EXPECT_EQ(o.text, "Привет, мир");
    // Height 2.5 at 30 degrees, 0.7 of the height wide per character.
    float c = std::cos(30 / 57.295779f), s = std::sin(30 / 57.295779f), w = 2.5f * 0.7f * 11;
    EXPECT_TRUE(import_test::Near(o.corners[0], {1, 30, 0}));
    EXPECT_TRUE(import_test::Near(o.corners[1], {1 + w * c, 30 + w * s, 0}));
    EXPECT_TRUE(import_test::Near(o.corners[2], {1 - 2.5f * s, 30 + 2.5f * c, 0}));
}

// The files are written once, into a directory of their own.
class DxfReleases : public DrawingTest, public ::testing::WithParamInterface<const char*> {
protected:
    static void SetUpTestSuite() {
        std::string python = PythonWithEzdxf();
        if (python.empty()) return;
        files_ = new testsupport::TempDirectory("pelora-ezdxf");
        std::string script = PELORA_SOURCE_DIR "/tests/import/make_dxf.py";
        written_ = std::system((python + " " + script + " .").c_str()) == 0;
    }
    static void TearDownTestSuite() {
        delete files_;
        files_ = nullptr;
    }
    static inline testsupport::TempDirectory* files_ = nullptr;
    static inline bool written_ = false;
};

TEST_P(DxfReleases, EzdxfFilesReadIntoTheExpectedObjects) {
    if (!files_) GTEST_SKIP() << "ezdxf is not installed (scripts/install-deps installs it)";
    ASSERT_TRUE(written_) << "make_dxf.py failed";
    std::string release = GetParam();
    std::string path = (files_->path() / (release + ".DXF")).string();
    ASSERT_TRUE(import_test::ReadFile(import_test::ReadDxfQuietly, path));
    EXPECT_EQ(errors.count(), 0u) << errors.last();

    std::vector<Expected> expected = kFirst;
    bool modern = release != "R12";
    if (modern) expected.insert(expected.end(), kModern.begin(), kModern.end());
    size_t text = expected.size();
    expected.push_back({});
    expected.insert(expected.end(), kInserted.begin(), kInserted.end());

    std::vector<Object> objects = import_test::DrawingObjects();
    ASSERT_EQ(objects.size(), expected.size());
    for (size_t i = 0; i < objects.size(); i++) {
        if (i == text)
            ExpectText(objects[i]);
        else
            ExpectObject(objects[i], expected[i], release + " object " + std::to_string(i + 1));
    }
    // The reader leaves the current colour and level as they were.
    EXPECT_EQ(drawing::CurrentObjectColour(), 15);
    EXPECT_EQ(drawing::CurrentObjectLevel(), 0);
}

INSTANTIATE_TEST_SUITE_P(Import, DxfReleases, ::testing::Values("R12", "R2000", "R2018"));

}  // namespace

// Hatching of plane boundaries: line positions, cross-hatching, lines
// through vertices, and hatched plane objects bounded by other objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "drawing/figures.h"
#include "drawing_test.h"

namespace {

using drawing::PlanePoint;
using drawing::PlanePolyline;
using drawing_test::DrawingTest;

struct Stroke {
    float x1, y1, x2, y2;
};

std::vector<Stroke> Strokes(const std::vector<PlanePoint>& points) {
    EXPECT_EQ(points.size() % 2, 0u);
    std::vector<Stroke> out;
    for (size_t i = 0; i + 1 < points.size(); i += 2)
        out.push_back({points[i].x, points[i].y, points[i + 1].x, points[i + 1].y});
    return out;
}

PlanePolyline Closed(std::vector<PlanePoint> points) {
    points.push_back(points.front());
    return points;
}

const PlanePolyline kSquare = Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}});

TEST(Hatching, ASquareGetsThreeStrokesAcrossIt) {
    std::vector<Stroke> s = Strokes(drawing::HatchBoundary({kSquare}, 3, 0));
    ASSERT_EQ(s.size(), 3u);  // the line at y = -1 crosses nothing
    float ys[] = {2, 5, 8};
    for (int i = 0; i < 3; i++) {
        EXPECT_FLOAT_EQ(s[i].y1, ys[i]);
        EXPECT_FLOAT_EQ(s[i].y2, ys[i]);
        EXPECT_FLOAT_EQ(std::min(s[i].x1, s[i].x2), 0);
        EXPECT_FLOAT_EQ(std::max(s[i].x1, s[i].x2), 10);
    }
}

TEST(Hatching, ANegativeStepAddsStrokesAtRightAngles) {
    std::vector<Stroke> s = Strokes(drawing::HatchBoundary({kSquare}, -3, 0));
    ASSERT_EQ(s.size(), 6u);
    for (int i = 3; i < 6; i++) {
        EXPECT_NEAR(s[i].x1, s[i].x2, 1e-5) << i;  // vertical
        EXPECT_NEAR(std::fabs(s[i].y2 - s[i].y1), 10, 1e-5) << i;
    }
    std::vector<float> xs = {s[3].x1, s[4].x1, s[5].x1};
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[0], 2, 1e-5);
    EXPECT_NEAR(xs[1], 5, 1e-5);
    EXPECT_NEAR(xs[2], 8, 1e-5);
}

// A step that is no number (a damaged file) hatches as a step of zero does:
// one stroke through the middle, and a second across it for a negative one.
TEST(Hatching, AStepThatIsNoNumberGivesTheMiddleStroke) {
    struct Case {
        float step;
        size_t strokes;
    } cases[] = {{NAN, 1}, {INFINITY, 1}, {-INFINITY, 2}};
    for (const Case& c : cases) {
        std::vector<Stroke> s = Strokes(drawing::HatchBoundary({kSquare}, c.step, 0));
        ASSERT_EQ(s.size(), c.strokes) << c.step;
        EXPECT_FLOAT_EQ(s[0].y1, 5) << c.step;
    }
    // A boundary point without a place gets no hatching at all.
    PlanePolyline far = Closed({{0, 0}, {10, 0}, {INFINITY, 10}});
    EXPECT_TRUE(drawing::HatchBoundary({far}, 3, 0).empty());
}

// Even-odd test of a closed polygon.
bool Inside(const PlanePolyline& polygon, float x, float y) {
    bool in = false;
    for (size_t i = 0; i + 1 < polygon.size(); i++) {
        const PlanePoint &a = polygon[i], &b = polygon[i + 1];
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
    return in;
}

// Lines through vertices (with step 3 over a span of 10 the lines lie at
// 2, 5 and 8 above the lowest point): strokes stay paired, so every stroke
// runs inside the polygon and the outside stays clear.
TEST(Hatching, LinesThroughVerticesKeepTheirCrossingsPaired) {
    struct Case {
        const char* name;
        PlanePolyline polygon;
        float step, angle;
        size_t strokes;
    } cases[] = {
        // y = 5 touches the notch's vertex (5, 5): counted twice.
        {"notch touching a line", Closed({{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}), 3, 0, 5},
        // y = 5 passes through a vertex in the middle of a side: counted once.
        {"vertex inside a side", Closed({{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}), 3, 0, 3},
        // y = 5 runs along an inner horizontal edge.
        {"edge on a line", Closed({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}), 3, 0, 3},
        // y = 0 passes through the two side corners of a diamond.
        {"diamond corners", Closed({{0, -5}, {5, 0}, {0, 5}, {-5, 0}}), 3, 0, 3},
        // At 45 degrees the middle line runs through two opposite corners.
        {"square corners at 45", kSquare, static_cast<float>(10 * std::sqrt(2.0) / 3), 45, 3},
    };
    for (const Case& c : cases) {
        std::vector<Stroke> strokes = Strokes(drawing::HatchBoundary({c.polygon}, c.step, c.angle));
        EXPECT_EQ(strokes.size(), c.strokes) << c.name;
        for (const Stroke& s : strokes) {
            float length = std::hypot(s.x2 - s.x1, s.y2 - s.y1);
            if (length < 1e-4f) continue;  // a touching vertex pairs with itself
            for (float r : {0.1f, 0.5f, 0.9f}) {
                float x = s.x1 + r * (s.x2 - s.x1), y = s.y1 + r * (s.y2 - s.y1);
                EXPECT_TRUE(Inside(c.polygon, x, y)) << c.name << " at " << x << ", " << y;
            }
        }
    }
}

TEST(Hatching, AnOpenBoundaryDropsAnUnpairedCrossing) {
    // Three sides of a square: each line crosses once.
    PlanePolyline open = {{10, 0}, {0, 0}, {0, 10}, {10, 10}};
    EXPECT_TRUE(drawing::HatchBoundary({open}, 3, 0).empty());
}

TEST(Hatching, ATinyStepIsWidenedAndAFlatBoundaryGivesNothing) {
    EXPECT_LE(drawing::HatchBoundary({kSquare}, 1e-9f, 0).size(),
              2u * (drawing::kMaxHatchLines + 2));
    EXPECT_TRUE(drawing::HatchBoundary({{{0, 0}, {10, 0}}}, 3, 0).empty());
    EXPECT_TRUE(drawing::HatchBoundary({}, 3, 0).empty());
}

// A plane object: O, U, V, the sizes, step and angle, then the numbers of
// the objects that bound it.
int Plane(const std::vector<int>& boundary, float step, float angle, float z = 0) {
    int p = drawing::NewObject(13, static_cast<int>(boundary.size()), 0);
    float words[13] = {0, 0, z, 1, 0, 0, 0, 1, 0, 40, 20, step, angle};
    for (int i = 0; i < 13; i++) drawing::StorePut(p + 9 + i, words[i]);
    for (size_t i = 0; i < boundary.size(); i++)
        drawing::StorePut(p + 22 + static_cast<int>(i), static_cast<float>(boundary[i]));
    EXPECT_TRUE(drawing::FinishObject(drawing::kPlaneType));
    return p;
}

int NumberOf(int address) { return drawing::StoreGetInt(address + 4); }

using PlaneObjects = DrawingTest;

TEST_F(PlaneObjects, WithoutBoundaryTheOutlineAndTheNormal) {
    int p = Plane({}, 3, 0);
    auto segments = drawing_test::ObjectFigure(p);
    ASSERT_EQ(segments.size(), 2u);
    ASSERT_EQ(segments[0].points.size(), 2u);
    EXPECT_EQ(segments[0].points[1], (drawing_test::Point{0, 0, 20}));  // half the size along U
    std::vector<drawing_test::Point> outline = {
        {0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}, {0, 0, 0}};
    EXPECT_EQ(segments[1].points, outline);
}

TEST_F(PlaneObjects, HatchingOfASquareMadeOfFourLines) {
    // The square lies 5 above the plane: its points are taken into it.
    int a = drawing_test::Line(0, 0, 10, 0), b = drawing_test::Line(10, 0, 10, 10),
        c = drawing_test::Line(10, 10, 0, 10), d = drawing_test::Line(0, 10, 0, 0);
    for (int line : {a, b, c, d}) {
        drawing::StorePut(line + 11, 5);
        drawing::StorePut(line + 14, 5);
    }
    int p = Plane({NumberOf(a), NumberOf(b), NumberOf(c), NumberOf(d)}, 3, 0);
    auto segments = drawing_test::ObjectFigure(p);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].kind, picture::kLinePairs);
    ASSERT_EQ(segments[0].points.size(), 6u);
    EXPECT_EQ(segments[0].points[0], (drawing_test::Point{0, 2, 0}));
    EXPECT_EQ(segments[0].points[1], (drawing_test::Point{10, 2, 0}));
}

TEST_F(PlaneObjects, APlaneNamingItselfOrAnotherPlaneIsLeftOutOfItsBoundary) {
    int square = drawing_test::Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    int first = Plane({NumberOf(square)}, 3, 0);
    // The next object's number is known before it is made.
    int self = drawing::LastObjectNumber() + 1;
    int p = Plane({NumberOf(square), NumberOf(first), self}, 3, 0);
    EXPECT_EQ(NumberOf(p), self);
    auto segments = drawing_test::ObjectFigure(p);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].points.size(), 6u);
}

}  // namespace

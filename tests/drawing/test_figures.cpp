// The figure builders of the object types, cached figures, drawing
// objects on the screen and into the extents, and the redraw.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "drawing_test.h"

namespace {

using drawing_test::DrawingTest;
using drawing_test::Point;
using drawing_test::Segment;

using Figures = DrawingTest;

// Keeps four decimals, so that errors in the last bits do not fail an exact comparison: 10 + 2 *
// r2 = 11.414214 becomes 11.4142.
float Round4(float v) { return std::round(v * 1e4f) / 1e4f; }

std::vector<Point> Rounded(std::vector<Point> points) {
    for (Point& p : points)
        for (float& c : p) c = Round4(c) + 0.0f;  // -0 reads as 0
    return points;
}

// The cases share one drawing, but each figure is built from its object's address, so earlier
// objects do not show in it. The lambdas capture nothing, as they must to convert to the plain
// function pointer.
TEST_F(Figures, EachTypeBuildsItsFigureFromItsWords) {
    const float r2 = std::numbers::sqrt2_v<float> / 2;
    struct Case {
        const char* name;
        int (*make)();
        std::vector<Segment> figure;
    } cases[] = {
        {"point",
         [] {
             drawing::StackPush3(1, 2, 3);
             int p = drawing::NewPointObject();
             drawing::FinishObject(drawing::kPointType);
             return p;
         },
         {{picture::kPolyline, {{1, 2, 3}}}}},
        {"line",
         [] { return drawing_test::Line(1, 2, 3, 4); },
         {{picture::kPolyline, {{1, 2, 0}, {3, 4, 0}}}}},
        {"arc of 3 points",
         [] { return drawing_test::Arc(10, 0, 2, 0, std::numbers::pi_v<float> / 2, 3); },
         {{picture::kPolyline, {{12, 0, 0}, {10 + 2 * r2, 2 * r2, 0}, {10, 2, 0}}}}},
        {"polyline",
         [] {
             return drawing_test::Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
         },
         {{picture::kPolyline, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}}},
        {"line pairs",
         [] {
             return drawing_test::Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
         },
         {{picture::kLinePairs, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}}},
        {"Bézier of 3 points",
         [] {
             // Half way along, the curve takes a quarter of each end point and half of the middle
             // one: y = 0.5 * 2 = 1. It therefore passes through (1, 1), not through the control
             // point (1, 2).
             float x[] = {0, 1, 2}, y[] = {0, 2, 0}, z[] = {0, 0, 0};
             int p = drawing::NewSplineObject(3, 1, 3, x, y, z, nullptr, nullptr, nullptr, 0);
             drawing::FinishObject(drawing::kSplineType);
             return p;
         },
         {{picture::kPolyline, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}}}},
    };
    for (const auto& c : cases) {
        int p = c.make();
        ASSERT_GT(p, 0) << c.name;
        std::vector<Segment> got = drawing_test::ObjectFigure(p);
        ASSERT_EQ(got.size(), c.figure.size()) << c.name;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].kind, c.figure[i].kind) << c.name;
            EXPECT_EQ(Rounded(got[i].points), Rounded(c.figure[i].points)) << c.name;
        }
    }
}

// Four points in pairs make 2 moves and 2 lines, and the same number as a polyline makes 1 move
// and 3 lines, which gives the totals of 3 and 5.
TEST_F(Figures, APolylineOfCountMinusFourIsTwoSeparateLines) {
    drawing_test::Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    drawing_test::Polyline({{0, 20}, {10, 20}, {10, 30}, {0, 30}});
    device.rec.calls.clear();
    drawing::DrawAllObjects();
    auto moves = device.Only('m'), lines = device.Only('l');
    ASSERT_EQ(moves.size(), 3u);  // two pairs, then one polyline
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(moves[1].x, 510);  // the second pair starts at (10, 10)
    EXPECT_EQ(moves[1].y, 290);
}

TEST_F(Figures, ATextObjectAddsItsTextWithItsCorners) {
    const float p0[3] = {0, 0, 0}, p1[3] = {30, 0, 0}, p2[3] = {0, 5, 0};
    int p = drawing::NewTextObject(base::cp866("Ось А"), p0, p1, p2, 1);
    ASSERT_TRUE(drawing::FinishObject(drawing::kTextType));
    drawing::BuildFigure(p);
    // Texts are kept apart from segments, so a text object adds none; code that looks for an empty
    // figure has to ask for both counts.
    EXPECT_EQ(picture::SegCount(), 0);
    ASSERT_EQ(picture::TextCount(), 1);
    picture::PictureText text;
    picture::GetText(1, text);
    EXPECT_EQ(base::Utf8FromCp866(text.text), "Ось А");
    EXPECT_EQ(text.p1[0], 30);
    EXPECT_EQ(text.p2[1], 5);
    EXPECT_EQ(text.style, 1);
}

TEST_F(Figures, CachedTypesDrawFromTheirCacheTheFigureTheirBuilderMakes) {
    int arc = drawing_test::Arc(0, 0, 50, 0, 3, 0);  // the point count from the tolerance
    drawing::ObjectHeader h;
    drawing::ReadHeader(arc, h);
    // Makes sure that the arc has a cache; without one the comparison below would set the
    // builder's figure against itself.
    ASSERT_NE(h.link, arc);
    auto cached = drawing_test::ObjectFigure(arc);
    // The same object without its cache.
    drawing::StorePut(arc + 1, 0);
    auto built = drawing_test::ObjectFigure(arc);
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached[0].points, built[0].points);
    // An arc of n steps has n + 1 points, both ends included.
    EXPECT_EQ(static_cast<int>(cached[0].points.size()), picture::ArcSteps(50, 0, 3, 0.5f, 0) + 1);
    // A cache pointing beyond the store is not trusted.
    drawing::StorePut(arc + 1, 1e6f);
    // Address 1000000 lies far past the end of this small store, so the figure has to come from
    // the builder again.
    EXPECT_EQ(drawing_test::ObjectFigure(arc)[0].points, built[0].points);
}

TEST_F(Figures, RedrawDrawsShownObjectsInTheirColoursDashedBelowEight) {
    // Static because the device hook is a plain function pointer and its lambda cannot capture a
    // local. It outlives the test, hence the clearing before use.
    static std::vector<int> styles;
    styles.clear();
    platform::Device.SetLineStyle = [](int style, int, int) { styles.push_back(style); };
    drawing::SetCurrentObjectColour(3);
    drawing_test::Line(0, 0, 10, 0);
    drawing::SetCurrentObjectColour(12);
    drawing_test::Line(0, 5, 10, 5);
    int hidden = drawing_test::Line(0, 9, 10, 9);
    drawing::SetObjectFields(hidden, drawing::kStatusHidden, 12, 0);
    // Drops whatever was recorded while the objects were made, so that only the redraw is counted.
    device.rec.calls.clear();
    styles.clear();
    drawing::DrawAllObjects();
    auto lines = device.Only('l');
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].colour, 3);
    EXPECT_EQ(lines[1].colour, 12);
    ASSERT_FALSE(styles.empty());
    EXPECT_EQ(styles.front(), 1);  // dashed for colour 3
    // Style 1 is set once, for the line of colour 3; the line of colour 12 must not be dashed, and
    // the hidden one is not drawn. Afterwards the device is back at colour 15.
    EXPECT_EQ(std::count(styles.begin(), styles.end(), 1), 1);
    EXPECT_EQ(device.rec.colour, 15);
}

TEST_F(Figures, AWaitingKeyStopsTheRedraw) {
    for (int i = 0; i < 10; i++) drawing_test::Line(0, i, 10, i);
    device.rec.calls.clear();
    // The recorder reports a waiting key once three lines are drawn, so the redraw must give up
    // with seven of the ten objects left.
    device.rec.keyAfterLines = 3;
    drawing::DrawAllObjects();
    EXPECT_EQ(device.Count('l'), 3);
    // Leaves no key behind that could stop a redraw in a later test.
    platform::ClearKeyQueue();
}

TEST_F(Figures, TheExtentsTakeInEveryObject) {
    drawing_test::Line(-5, 2, 10, 2);
    // Nine points over half a turn put the fifth exactly at the top, y = 20; with eight the
    // highest would reach only about 19.5. The arc spans x from 80 to 120, so the line sets the
    // left edge at -5 and the arc the right one.
    drawing_test::Arc(100, 0, 20, 0, std::numbers::pi_v<float>, 9);
    // PictureExtents reaches the objects through this callback. TearDown puts the saved host back.
    picture::InstallPictureHost({drawing::DrawAllObjects});
    device.rec.calls.clear();
    float x1, y1, x2, y2;
    picture::PictureExtents(x1, y1, x2, y2);
    EXPECT_FLOAT_EQ(x1, -5);
    EXPECT_FLOAT_EQ(x2, 120);
    EXPECT_NEAR(y1, 0, 1e-5);
    EXPECT_NEAR(y2, 20, 1e-5);
    // Measuring runs the same drawing routine as a redraw but must put no line on the screen.
    EXPECT_EQ(device.Count('l'), 0);
}

}  // namespace

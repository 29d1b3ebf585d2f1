// The cursor's steps, the grid density limit and the picking distances.
#include <gtest/gtest.h>

#include <cmath>

#include "../picture/recording_device.h"
#include "console/console.h"
#include "menu/menu.h"
#include "picture/picture.h"
#include "view/cursor.h"
#include "view/view.h"

namespace {

using testing_device::RecordingDevice;

void NoRedraw() {}

class Cursor : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = picture::InstalledPictureHost();
        picture::InstallPictureHost({NoRedraw});
        view::ResetViewState();  // window 1, plan view, plane and cursor as at start
    }
    void TearDown() override { picture::InstallPictureHost(saved_); }

    // Runs the cursor from a remembered point with the given keys (Esc ends).
    char Run(float x, float y, std::initializer_list<uint8_t> keys, float out[3]) {
        const float start[3] = {x, y, 0};
        view::SetRememberedPoint(start);
        device.rec.keys = keys;
        char key = 0;
        view::CursorInput(out[0], out[1], out[2], key);
        return key;
    }

    RecordingDevice device;
    picture::PictureHost saved_;
};

TEST(CursorSteps, ArrowsMoveToTheNearestMultipleOfTheStep) {
    struct Case {
        float value, step;
        int direction;
        float expected;
    } cases[] = {
        {3.3f, 10, 1, 10}, {3.3f, 10, -1, -10}, {15, 10, 1, 20},  // 2.5 rounds to even
        {25, 10, 1, 40},   {0, 10, -1, -10},    {7, 0, 1, 7},     // no step: no move
    };
    for (const Case& c : cases)
        EXPECT_EQ(view::StepCoordinate(c.value, c.step, c.direction), c.expected)
            << c.value << " " << c.direction;
}

TEST_F(Cursor, ArrowKeysStepInTheDrawingPlaneAndEscStillGivesThePoint) {
    float p[3];
    char key = Run(3.3f, 3.3f, {0, 72, 0, 77, 27}, p);
    EXPECT_EQ(key, 27);
    EXPECT_FLOAT_EQ(p[0], 10);
    EXPECT_FLOAT_EQ(p[1], 10);
    EXPECT_FLOAT_EQ(view::RememberedPoint()[1], 10);
    EXPECT_FLOAT_EQ(view::LastViewPosition()[0], 10);

    // A step that would leave the window is not taken (the window is 1000 pixels wide).
    view::SetCursorStep(600);
    key = Run(0, 0, {0, 77, ']'}, p);
    EXPECT_EQ(key, ']');
    EXPECT_FLOAT_EQ(p[0], 0);
}

// In the front view the plan plane is seen edge-on: the arrows move the point
// up and across the screen, it keeps its depth on the line of sight, and
// the plan plane is the drawing plane again afterwards.
TEST_F(Cursor, AnEdgeOnPlaneGivesPointsOnTheLineOfSight) {
    view::LoadView(0, 3);  // front view: screen x = X, screen y = Z, depth along -Y
    const float start[3] = {3.3f, 7, 3.3f};
    view::SetRememberedPoint(start);
    device.rec.keys = {0, 72, 0, 77, 27};
    float p[3];
    char key = 0;
    view::CursorInput(p[0], p[1], p[2], key);
    EXPECT_FLOAT_EQ(p[0], 10);
    EXPECT_FLOAT_EQ(p[1], 7);
    EXPECT_FLOAT_EQ(p[2], 10);
    EXPECT_EQ(view::Plane().rotation[2][2], 1);
    EXPECT_EQ(view::Plane().rotation[1][1], 1);
}

TEST_F(Cursor, StepKeysAndTheStepPrompt) {
    float p[3];
    Run(0, 0, {'+', '+', 27}, p);
    EXPECT_EQ(view::CursorStep(1), 160);
    Run(0, 0, {'-', 27}, p);
    EXPECT_EQ(view::CursorStep(0), 40);
    EXPECT_EQ(view::CursorStep(3), 40);

    // Zero typed as the step: the movement keeps its step of 40 ...
    Run(0, 0, {'X', '0', 13, 0, 72, 27}, p);
    EXPECT_FLOAT_EQ(p[1], 40);
    EXPECT_EQ(view::CursorStep(2), 40);
    // ... and the next input starts again with 10.
    Run(0, 0, {0, 72, 27}, p);
    EXPECT_FLOAT_EQ(p[1], 10);
}

// While an anchor is set the crosshair carries a line from it (drawn and
// erased in exclusive-or with the crosshair); cleared, the line is gone.
TEST_F(Cursor, AnAnchorDrawsARubberLineToTheCrosshair) {
    auto movesToAnchor = [this] {
        int count = 0;
        for (const auto& c : device.rec.calls)
            if (c.op == 'M' && c.x == 400 && c.y == 250) ++count;
        return count;
    };
    const float anchor[3] = {-100, 50, 0};
    view::SetAnchor(anchor);
    float p[3];
    Run(20, 30, {0, 72, 27}, p);
    EXPECT_EQ(movesToAnchor(), 4);  // at the start, and twice for the step, erased at the end
    view::ClearAnchor();
    device.rec.calls.clear();
    Run(20, 30, {27}, p);
    EXPECT_EQ(movesToAnchor(), 0);
}

TEST_F(Cursor, AStartOutsideTheWindowTakesTheWindowCentre) {
    float p[3];
    Run(5000, 0, {27}, p);
    // Pixel (501, 301) of a window centred on (500, 300) at one unit per pixel.
    EXPECT_FLOAT_EQ(p[0], 1);
    EXPECT_FLOAT_EQ(p[1], -1);
}

TEST_F(Cursor, GridIsDrawnOnlyWhenItsColumnsAreAtLeastEightPixelsApart) {
    struct Case {
        float step;
        bool drawn;
    } cases[] = {
        {10, true},     // 120 columns in a window of 1002 pixels: 1002 / 8 = 125 allowed
        {9, false},     // 134 columns
        {1.1f, false},  // knots closer than 1.2 pixels
        {0, false},
    };
    for (const Case& c : cases) {
        view::SetGridStep(c.step);
        device.rec.calls.clear();
        view::DrawGrid(15);
        EXPECT_EQ(device.Count('P') > 0, c.drawn) << c.step;
    }
    view::SetGridStep(100);
    device.rec.calls.clear();
    view::DrawGrid(15);
    EXPECT_EQ(device.Count('P'), 12 * 7);  // round(12.02) by round(7.22) knots
    view::SetGridOn(0);
    device.rec.calls.clear();
    view::DrawGrid(15);
    EXPECT_EQ(device.Count('P'), 0);
    view::SetGridOn(1);
}

TEST(Picking, SegmentDistances) {
    struct Case {
        float p[2], a[2], b[2], d2;
    } cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, 9},    // perpendicular foot inside
        {{-3, 4}, {0, 0}, {10, 0}, 25},  // beyond the first end
        {{14, 3}, {0, 0}, {10, 0}, 25},  // beyond the last end
        {{3, 4}, {1, 1}, {1, 1}, 13},    // a point
        {{2, 2}, {0, 0}, {4, 4}, 0},     // on the line
    };
    for (const Case& c : cases)
        EXPECT_NEAR(view::SegmentDistance2(c.p[0], c.p[1], c.a[0], c.a[1], c.b[0], c.b[1]), c.d2,
                    1e-4)
            << c.p[0] << "," << c.p[1];
}

class PickingFigure : public ::testing::Test {
protected:
    void SetUp() override {
        view::LoadView(0, 1);
        picture::ResetFigure();
        picture::BeginSegment(picture::kPolyline);
        picture::AddPoint(0, 0, 0);
        picture::AddPoint(10, 0, 0);
        picture::BeginSegment(picture::kPolyline);
        picture::AddPoint(20, 0, 0);
        picture::AddPoint(20, 10, 0);
        picture::AddPoint(20, 20, 0);
        const float p0[3] = {50, 50, 0}, p1[3] = {70, 50, 0}, p2[3] = {50, 60, 0};
        picture::AddText("AB", p0, p1, p2, 0);
        picture::EndFigure();
    }
    RecordingDevice device;
};

TEST_F(PickingFigure, NearestPointEdgeAndEnd) {
    float best = 1e30f, point[3];
    int id = 0, segment = 0, index = 0;
    view::NearestFigurePoint(15, 0, 7, best, id, segment, index, point);
    // (10, 0) and (20, 0) are equally near: the later one wins.
    EXPECT_EQ(best, 25);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(segment, 2);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(point[0], 20);

    best = 1e30f;
    int edge = 0;
    view::NearestFigureEdge(22, 15, 3, best, id, segment, edge);
    EXPECT_EQ(best, 4);
    EXPECT_EQ(segment, 2);
    EXPECT_EQ(edge, 4);  // the edge from point 4 to point 5
    best = 1e30f;
    view::NearestFigureEdge(71, 58, 3, best, id, segment, edge);  // by the text's right side
    EXPECT_EQ(segment, -1);
    EXPECT_EQ(edge, 2);
    EXPECT_NEAR(best, 1, 1e-5);

    int which = 0;
    view::NearerSegmentEnd(20, 10, 2, which, point);  // equally near both ends
    EXPECT_EQ(which, 1);
    view::NearerSegmentEnd(20, 11, 2, which, point);
    EXPECT_EQ(which, 2);
    EXPECT_EQ(point[1], 20);
}

TEST_F(PickingFigure, ABoxTouchedOnlyByAnEdgeBetweenPoints) {
    EXPECT_TRUE(view::FigureTouchesBox(4, -1, 6, 1));     // across the first segment
    EXPECT_TRUE(view::FigureTouchesBox(19, 4, 21, 6));    // across the second
    EXPECT_TRUE(view::FigureTouchesBox(55, 40, 56, 52));  // across the text's base line
    EXPECT_FALSE(view::FigureTouchesBox(4, 1, 6, 3));
    EXPECT_FALSE(view::FigureTouchesBox(30, 30, 40, 40));
}

}  // namespace

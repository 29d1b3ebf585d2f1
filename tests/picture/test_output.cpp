// Figure output: the renderer's segment kinds, markers, shading colours,
// interruption by a waiting key, and the extents.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "picture/output.h"
#include "picture/picture.h"
#include "recording_device.h"
#include "support/error_recorder.h"

namespace {

using testing_device::Call;
using testing_device::RecordingDevice;

class Renderer : public ::testing::Test {
protected:
    void SetUp() override {
        picture::ClearPictureError();
        picture::SetShading(false);
        picture::SetSink(picture::kScreenSink);
        const double plan[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        picture::SetProjection(plan);
    }
    void TearDown() override { picture::SetShading(false); }
    RecordingDevice device;
};

// Points of the plan view map to pixel (500 + x, 300 - y).
struct Seg {
    int kind;
    std::vector<std::array<float, 2>> points;
};

void Segment(const Seg& s) {
    picture::BeginSegment(s.kind);
    for (const auto& p : s.points) picture::AddPoint(p[0], p[1], 0);
}

// One figure of these segments, drawn on the screen.
void Render(const std::vector<Seg>& segments) {
    picture::ResetFigure();
    for (const Seg& s : segments) Segment(s);
    picture::EndFigure();
    picture::RenderFigure();
}

TEST_F(Renderer, ASinglePointIsADiamondMarker) {
    Render({{picture::kPolyline, {{10, 20}}}});
    const int x = 510, y = 280;
    std::vector<Call> expected = {{'M', x - 3, y}, {'L', x, y - 3}, {'L', x + 3, y},
                                  {'L', x, y + 3}, {'L', x - 3, y}, {'M', x, y}};
    std::vector<Call> got;
    for (const Call& c : device.rec.calls)
        if (c.op == 'M' || c.op == 'L') got.push_back(c);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].op, expected[i].op) << i;
        EXPECT_EQ(got[i].x, expected[i].x) << i;
        EXPECT_EQ(got[i].y, expected[i].y) << i;
    }
    EXPECT_EQ(device.Count('l'), 0);
}

TEST_F(Renderer, LinePairsDrawWholePairsOnly) {
    Render({{picture::kLinePairs, {{0, 0}, {10, 0}, {20, 0}}},
            {picture::kLinePairs, {{0, 5}, {10, 5}, {20, 5}, {30, 5}}}});
    auto moves = device.Only('m'), lines = device.Only('l');
    ASSERT_EQ(moves.size(), 3u);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(moves[0].x, 500);
    EXPECT_EQ(lines[0].x, 510);
    EXPECT_EQ(moves[2].x, 520);
    EXPECT_EQ(lines[2].x, 530);
}

TEST_F(Renderer, AStripOfSixPointsIsTwoShrunkQuadrilaterals) {
    // Corners of two unit-100 squares side by side: (0,0) (0,100) (100,0) (100,100) ...
    Render({{picture::kQuadStrip, {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {200, 100}, {200, 0}}}});
    auto moves = device.Only('m'), lines = device.Only('l');
    ASSERT_EQ(moves.size(), 2u);
    ASSERT_EQ(lines.size(), 8u);
    // First quad: corners 1-4 pulled 10 % towards (50, 50): (5, 5) first.
    EXPECT_EQ(moves[0].x, 505);
    EXPECT_EQ(moves[0].y, 295);
    EXPECT_EQ(lines[3].x, 505);  // closed back to the first corner
    EXPECT_EQ(lines[3].y, 295);
    // Second quad: points 3-6, (100,100) (100,0) (200,100) (200,0), centroid (150, 50).
    EXPECT_EQ(moves[1].x, 605);
    EXPECT_EQ(moves[1].y, 300 - 95);
}

TEST_F(Renderer, ShadedTrianglesAreFilledFromTheColoursRamp) {
    picture::SetShading(true);
    console::SetColour(12);  // red: ramp 4
    const float a[3] = {0, 0, 0}, b[3] = {40, 0, 0}, c[3] = {0, 20, 0};
    // Facing the viewer: n = (0, 0, 1), light 0.9, level 45.
    EXPECT_EQ(picture::ShadeColour(a, b, c), 64 * 4 + 45 + 27);
    console::SetColour(0);
    EXPECT_EQ(picture::ShadeColour(a, b, c), -1);

    console::SetColour(12);
    Render({{picture::kTriangle, {{0, 0}, {40, 0}, {0, 20}}}});
    auto spans = device.Only('d');
    ASSERT_EQ(spans.size(), 21u);  // rows 280..300
    for (const Call& s : spans) EXPECT_EQ(s.y, s.y2);
    EXPECT_EQ(device.Count('P'), 42);
    EXPECT_EQ(device.rec.colour, 12);  // the drawing colour is back
}

// Zoomed in 100,000 times, a line reaching 10^10 pixels out is cut near
// the window in floating point and keeps its slope of 1/2; a line wholly
// off the window draws nothing, and the next one starts with a move.
TEST_F(Renderer, ZoomedInLinesKeepTheirSlope) {
    console::SetWorldView(1e-5, 1e-5, 0, 0);
    picture::MoveTo3D(0, 0, 0);
    picture::LineTo3D(100000, 50000, 0);
    auto lines = device.Only('l');
    ASSERT_EQ(lines.size(), 1u);
    double slope = static_cast<double>(300 - lines[0].y) / (lines[0].x - 500);
    EXPECT_NEAR(slope, 0.5, 1e-6);
    EXPECT_LT(lines[0].x, 1 << 22);

    device.rec.calls.clear();
    picture::LineTo3D(100000, 60000, 0);  // off the window all along
    picture::LineTo3D(0, 0, 0);           // back: cut, then drawn from a move
    ASSERT_EQ(device.rec.calls.size(), 2u);
    EXPECT_EQ(device.rec.calls[0].op, 'm');
    EXPECT_EQ(device.rec.calls[1].op, 'l');
    EXPECT_EQ(device.rec.calls[1].x, 500);
    EXPECT_EQ(device.rec.calls[1].y, 300);
    double back = static_cast<double>(300 - device.rec.calls[0].y) / (device.rec.calls[0].x - 500);
    EXPECT_NEAR(back, 0.6, 1e-6);
}

TEST_F(Renderer, AWaitingKeyStopsTheDrawingBeforeTheNextSegment) {
    device.rec.keyAfterLines = 3;
    Render(std::vector<Seg>(50, {picture::kPolyline, {{0, 0}, {100, 0}}}));
    EXPECT_EQ(device.Count('l'), 3);
    EXPECT_EQ(platform::KeyQueueCount(), 1);  // left for the menu

    // Into the extents nothing is cut short.
    picture::SetSink(picture::kExtentsSink);
    EXPECT_FALSE(picture::DrawingInterrupted());
    picture::SetSink(picture::kScreenSink);
}

TEST_F(Renderer, ExtentsOfAPictureOfTextsReachTheFarCorner) {
    picture::ResetFigure();
    const float p0[3] = {10, 10, 0}, p1[3] = {50, 30, 0}, p2[3] = {0, 40, 0};
    picture::AddText("AB", p0, p1, p2, 0);
    picture::EndFigure();
    picture::ResetExtents();
    picture::ExtentsBox box = picture::Extents();
    picture::AccumulateExtents(box.xmin, box.ymin, box.xmax, box.ymax);
    EXPECT_FALSE(picture::Extents().first);
    EXPECT_EQ(box.xmin, 0);
    EXPECT_EQ(box.ymin, 10);
    EXPECT_EQ(box.xmax, 50);
    EXPECT_EQ(box.ymax, 60);  // P1 + P2 - P0 = (40, 60)
}

TEST_F(Renderer, PictureExtentsRunTheRedrawIntoTheBox) {
    static int redraws = 0;
    picture::PictureHost saved = picture::InstalledPictureHost();
    picture::InstallPictureHost({[] {
        redraws++;
        EXPECT_TRUE(picture::CollectingExtents());
    }});
    float x1, y1, x2, y2;
    picture::PictureExtents(x1, y1, x2, y2);  // nothing drawn: the default box
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(x2, 420);
    EXPECT_EQ(y2, 300);
    EXPECT_EQ(&picture::CurrentSink(), &picture::kScreenSink);

    picture::InstallPictureHost({[] {
        picture::ResetFigure();
        Segment({picture::kPolyline, {{-5, 7}, {15, 9}}});
        picture::EndFigure();
        picture::OutputFigure();
    }});
    picture::PictureExtents(x1, y1, x2, y2);
    EXPECT_EQ(x1, -5);
    EXPECT_EQ(y1, 7);
    EXPECT_EQ(x2, 15);
    EXPECT_EQ(y2, 9);
    EXPECT_EQ(device.Count('l'), 0);  // nothing reached the screen
    picture::InstallPictureHost(saved);
}

// Until the shell installs the redraw, WID_RIS says it is not defined.
TEST(PictureHost, TheRedrawNamesItselfUntilInstalled) {
    testsupport::ErrorRecorder errors;
    picture::WID_RIS();
    EXPECT_TRUE(errors.saw("Не определена процедура WID_RIS")) << errors.last();
}

}  // namespace

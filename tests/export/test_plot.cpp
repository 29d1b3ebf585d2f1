// The plotter output: dashes, passes and mitred offsets, markers, texts,
// long segments, and the plotter and coordinate files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "export/plot.h"
#include "export_test.h"

namespace {

using export_test::ExportTest;
using export_test::Lines;
using export_test::OutputSegment;
using export_test::PenCall;
using export_test::penCalls;

// Sends figures to the recording plotter, so each test draws with OutputSegment or AddText and
// then checks the strokes in penCalls. A call with a non-zero pen starts a stroke in that colour,
// and pen 0 draws on to the point.
class Plot : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        picture::SetSink(export_test::kRecordingPlotter);
    }
};

// Compares call by call, coordinates within 1e-5 and pens exactly. The size check comes first
// because the loop indexes both lists by expected.size(); when it fails, it leaves only this
// helper, and the calling test runs on.
void ExpectCalls(const std::vector<PenCall>& expected) {
    ASSERT_EQ(penCalls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_NEAR(penCalls[i].x, expected[i].x, 1e-5) << "call " << i;
        EXPECT_NEAR(penCalls[i].y, expected[i].y, 1e-5) << "call " << i;
        EXPECT_EQ(penCalls[i].pen, expected[i].pen) << "call " << i;
    }
}

TEST_F(Plot, DashedColoursAreCutSolidOnesAreNot) {
    struct Case {
        int pen;
        std::vector<PenCall> calls;
    } cases[] = {
        // Boundaries at 2, 4 and 8: pieces 0-2 and 4-8; 2-4 and 8-9 are gaps.
        {3, {{0, 0, 3}, {2, 0, 0}, {4, 0, 3}, {8, 0, 0}}},
        {9, {{0, 0, 9}, {9, 0, 0}}},
    };
    for (const Case& c : cases) {
        // Calls pile up across figures, so each case has to start from an empty list.
        penCalls.clear();
        OutputSegment(picture::kPolyline, {0, 0, 0, 9, 0, 0}, c.pen);
        ExpectCalls(c.calls);
    }
}

TEST_F(Plot, DashesRunOnAroundCorners) {
    // 3 along x, then 6 up: boundaries at 2, 4 and 8 of the walk.
    OutputSegment(picture::kPolyline, {0, 0, 0, 3, 0, 0, 3, 6, 0}, 1);
    // The gap from 2 to 4 spans the corner at 3, so the next dash starts 1 up the second edge, at
    // (3, 1). The boundary at 8 lies 5 up, and the last unit of the 9 falls in a gap.
    ExpectCalls({{0, 0, 1}, {2, 0, 0}, {3, 1, 1}, {3, 5, 0}});
}

TEST_F(Plot, ThickLinesGetPassesOnBothSides) {
    // Two passes a side make five strokes: the line itself, then offsets of +0.25, -0.25, +0.5 and
    // -0.5, each with its own move and draw.
    exporter::SetPasses(9, 2);
    OutputSegment(picture::kPolyline, {0, 0, 0, 9, 0, 0}, 9);
    ExpectCalls({{0, 0, 9},
                 {9, 0, 0},
                 {0, 0.25f, 9},
                 {9, 0.25f, 0},
                 {0, -0.25f, 9},
                 {9, -0.25f, 0},
                 {0, 0.5f, 9},
                 {9, 0.5f, 0},
                 {0, -0.5f, 9},
                 {9, -0.5f, 0}});
}

TEST_F(Plot, LinePairsGetNoPasses) {
    exporter::SetPasses(9, 2);
    // Five points make two pairs; the fifth, (7, 7), has no partner and must not appear in the
    // calls.
    OutputSegment(picture::kLinePairs, {0, 0, 0, 1, 0, 0, 5, 5, 0, 5, 6, 0, 7, 7, 0}, 9);
    ExpectCalls({{0, 0, 9}, {1, 0, 0}, {5, 5, 9}, {5, 6, 0}});
}

// A move carries the colour as its pen, so with colour 0 the first call looks the same as a draw.
TEST_F(Plot, ColourZeroStartsWithADraw) {
    OutputSegment(picture::kPolyline, {0, 0, 0, 1, 0, 0}, 0);
    ASSERT_FALSE(penCalls.empty());
    EXPECT_EQ(penCalls[0].pen, 0);
}

TEST_F(Plot, SinglePointIsADiamond) {
    // Size 1 is the distance from the point to each tip: around (2, 3) the outline runs left,
    // bottom, right, top and back to the left tip. The depth of 7 plays no part.
    exporter::SetMarkerSize(1.0f);
    OutputSegment(picture::kPolyline, {2, 3, 7}, 12);
    ExpectCalls({{1, 3, 12}, {2, 2, 0}, {3, 3, 0}, {2, 4, 0}, {1, 3, 0}});
}

TEST_F(Plot, PointsAreInViewUnits) {
    // Turned a quarter about the depth axis: model x shows along screen y.
    const double turned[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    // Each row of the matrix gives one view coordinate: for (9, 0, 5) the first row gives x = 0
    // and the second gives y = -9.
    picture::SetProjection(turned);
    OutputSegment(picture::kPolyline, {0, 0, 5, 9, 0, 5}, 9);
    ExpectCalls({{0, 0, 9}, {0, -9, 0}});
}

TEST_F(Plot, LongSegmentsArePlottedWhole) {
    // More points than the scratch array holds: chunks that share their ends.
    std::vector<float> xyz;
    for (int i = 0; i < 4500; i++) xyz.insert(xyz.end(), {static_cast<float>(i), 0, 0});
    OutputSegment(picture::kPolyline, xyz, 9);
    int moves = 0;
    float reached = 0;
    for (const PenCall& c : penCalls) {
        if (c.pen != 0) moves++;
        reached = std::max(reached, c.x);
    }
    // Three moves mean three chunks. Their two joints are each plotted twice, as the end of one
    // chunk and the start of the next, which gives 4500 + 2 calls.
    EXPECT_EQ(moves, 3);
    EXPECT_EQ(penCalls.size(), 4500u + 2u);
    EXPECT_EQ(reached, 4499.0f);
}

TEST_F(Plot, TextStrokesGetThePassesOfTheirPen) {
    // Draws the same text in the same 10 by 10 box each time, so the two runs differ only in the
    // passes set for pen 14.
    auto plotText = [] {
        platform::Device.SetColor(14);
        picture::ResetFigure();
        const float p0[3] = {0, 0, 0}, p1[3] = {10, 0, 0}, p2[3] = {0, 10, 0};
        picture::AddText("A1", p0, p1, p2, 0);
        picture::EndFigure();
        picture::OutputFigure();
    };
    plotText();
    size_t plain = penCalls.size();
    ASSERT_GT(plain, 4u);
    // The bounds are checked on the run without passes, as offset strokes may reach past the box.
    for (const PenCall& c : penCalls) {
        EXPECT_GE(c.x, -0.01f);
        EXPECT_LE(c.x, 10.01f);
        EXPECT_GE(c.y, -0.01f);
        EXPECT_LE(c.y, 10.01f);
    }
    penCalls.clear();
    exporter::SetPasses(14, 1);
    plotText();
    // One pass a side draws every stroke three times: once in place and once on either side.
    EXPECT_EQ(penCalls.size(), 3 * plain);
}

// A positive d shifts to the left of the direction of travel, a negative one to the right. At a
// corner the shifted edges are met: for (10, 0) with d = 1, the lines y = 1 and x = 9 give (9, 1).
TEST(OffsetPolyline, MitresAndEnds) {
    struct Case {
        const char* what;
        std::vector<float> x, y;
        float d;
        std::vector<float> outX, outY;
    } cases[] = {
        {"closed square, corner at the first point too",
         {0, 10, 10, 0, 0},
         {0, 0, 10, 10, 0},
         1,
         {1, 9, 9, 1, 1},
         {1, 1, 9, 9, 1}},
        {"open corner: ends beside their edges", {0, 10, 10}, {0, 0, 10}, 1, {0, 9, 9}, {1, 1, 10}},
        {"straight on: beside the edge", {0, 5, 10}, {0, 0, 0}, -2, {0, 5, 10}, {-2, -2, -2}},
        {"a point repeated gives no vertex of its own",
         {0, 5, 5, 5},
         {0, 0, 0, 5},
         1,
         {0, 4, 4},
         {1, 1, 5}},
    };
    for (const Case& c : cases) {
        float ox[8], oy[8];
        int n = exporter::OffsetPolyline(c.x.data(), c.y.data(), static_cast<int>(c.x.size()), c.d,
                                         ox, oy);
        // The count can be smaller than the number of input points, as with the repeated point:
        // four in, three out. It must match before the loop indexes the expected lists.
        ASSERT_EQ(n, static_cast<int>(c.outX.size())) << c.what;
        for (int i = 0; i < n; i++) {
            EXPECT_NEAR(ox[i], c.outX[i], 1e-4) << c.what << ", point " << i;
            EXPECT_NEAR(oy[i], c.outY[i], 1e-4) << c.what << ", point " << i;
        }
    }
}

// Coinciding points leave no edge to take a direction from, so the result is a count of 0.
TEST(OffsetPolyline, NoDirectionNoPoints) {
    float x[3] = {1, 1, 1}, y[3] = {2, 2, 2}, ox[3], oy[3];
    EXPECT_EQ(exporter::OffsetPolyline(x, y, 3, 1, ox, oy), 0);
}

class PlotFiles : public ExportTest {
protected:
    void SetUp() override { ExportTest::SetUp(); }
};

TEST_F(PlotFiles, UgfOfAnEmptyPictureHoldsHeaderAndEnd) {
    ASSERT_TRUE(exporter::WriteUgfFile(file_, exporter::kUgfHeader));
    // The end record has pen -1, and lines end in CR LF.
    EXPECT_EQ(Written(), "     X     Y  PenNo\r\n 0.00  0.00 -1\r\n");
    // The writer must put the screen sink back; comparing addresses checks that it is the very
    // same object.
    EXPECT_EQ(&picture::CurrentSink(), &picture::kScreenSink);
}

TEST_F(PlotFiles, UgfLinesWidenForLargeCoordinates) {
    export_test::drawPicture = [] {
        OutputSegment(picture::kPolyline, {-1.5f, 2, 0, 12345.678f, -0.004f, 0}, 10);
    };
    ASSERT_TRUE(exporter::WriteUgfFile(file_, "H"));
    // Coordinates are padded to five characters with two decimals: -1.50 just fills the field,
    // while 12345.68 widens it rather than being cut. -0.004 rounds to zero but keeps its sign,
    // and depth is not written.
    EXPECT_EQ(Lines(Written()), (std::vector<std::string>{"H", "-1.50  2.00 10", "12345.68 -0.00 0",
                                                          " 0.00  0.00 -1"}));
    // The preview drew the plotted line on the screen.
    EXPECT_GT(device.Count('L'), 0);
}

TEST_F(PlotFiles, GeoLinesCarryTheColourOnFirstPoints) {
    export_test::drawPicture = [] {
        OutputSegment(picture::kPolyline, {0, 0, 0, 1.5f, 2, 3, 4, 5, 6}, 4);
        OutputSegment(picture::kLinePairs, {7, 8, 9, 10, 11, 12, 13, 14, 15}, 11);
    };
    ASSERT_TRUE(exporter::WriteGeoFile(file_, exporter::kGeoHeader));
    // Later points of a figure carry 0 in place of the colour, and the odd fifth point of the line
    // pairs is left out.
    EXPECT_EQ(Lines(Written()), (std::vector<std::string>{
                                    "     X     Y    Z  PenNo",
                                    "0.000 0.000 0.000 4",
                                    "1.500 2.000 3.000 0",
                                    "4.000 5.000 6.000 0",
                                    "7.000 8.000 9.000 11",
                                    "10.000 11.000 12.000 0",
                                    " 0 0 0 -1",
                                }));
    // The last figure used 11, so 15 here shows that the writer sets pen and device colour itself
    // when it ends.
    EXPECT_EQ(exporter::CurrentPen(), 15);
    EXPECT_EQ(platform::Device.GetColor(), 15);
}

}  // namespace

namespace {

// A plotter or coordinate file that grows without bound stops at its size
// limit, and the redraw and a dashed line of any length stop with it.
TEST_F(PlotFiles, AnOutputThatRunsAwayStopsAtItsLimit) {
    exporter::SetOutputSizeLimit(64 << 10);
    // Static, because a lambda without captures cannot use an ordinary local variable; it is reset
    // by hand as it keeps its value between runs.
    static int figures = 0;
    figures = 0;
    export_test::drawPicture = [] {
        // A dashed line a hundred million units long, then many more.
        OutputSegment(picture::kPolyline, {0, 0, 0, 1e8f, 0, 0}, 3);
        for (; figures < 100000 && !picture::DrawingInterrupted(); ++figures)
            OutputSegment(picture::kPolyline, {0, 0, 0, 1, 1, 0}, 10);
    };
    EXPECT_FALSE(exporter::WriteUgfFile(file_, exporter::kUgfHeader));
    EXPECT_EQ(exporter::LastOutputStop(), exporter::OutputStop::kSizeLimit);
    EXPECT_LE(Written().size(), 64u << 10);
    // The lower bound shows that the file filled up to nearly 64 KB instead of stopping early.
    EXPECT_GT(Written().size(), 60u << 10);
    EXPECT_EQ(figures, 0);  // the redraw stopped with the file

    figures = 0;
    export_test::drawPicture = [] {
        for (; figures < 100000 && !picture::DrawingInterrupted(); ++figures)
            OutputSegment(picture::kPolyline, {0, 0, 0, 1, 1, 0, 2, 0, 0}, 4);
    };
    EXPECT_FALSE(exporter::WriteGeoFile(file_, exporter::kGeoHeader));
    EXPECT_EQ(exporter::LastOutputStop(), exporter::OutputStop::kSizeLimit);
    // Each figure writes three lines of about twenty characters, so 64 KB is reached after roughly
    // a thousand figures.
    EXPECT_LT(figures, 100000);
    // Keeps the small limit from carrying over into later tests.
    exporter::SetOutputSizeLimit(0);
}

// The watch sees the size grow and can stop the output (Esc in the window).
TEST_F(PlotFiles, TheWatchStopsTheOutput) {
    static std::vector<int64_t> seen;
    seen.clear();
    export_test::drawPicture = [] {
        for (int i = 0; i < 100000 && !picture::DrawingInterrupted(); ++i)
            OutputSegment(picture::kPolyline, {0, 0, 0, 1, 1, 0}, 10);
    };
    // Returns true for the first two reports and false for the third, which asks the writer to
    // stop.
    auto watch = [](int64_t bytes) {
        seen.push_back(bytes);
        return seen.size() < 3;
    };
    EXPECT_FALSE(exporter::WriteUgfFile(file_, exporter::kUgfHeader, watch));
    EXPECT_EQ(exporter::LastOutputStop(), exporter::OutputStop::kCancelled);
    // Exactly three, so the watch is not called again once it has refused.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_GE(seen[0], 256 << 10);
    EXPECT_GT(seen[1], seen[0]);
    // All 100000 figures would take about 3 MB at some 31 bytes each, so a file under 1 MB proves
    // that the output was cut short.
    EXPECT_LT(Written().size(), 1u << 20);
}

}  // namespace

#include <vector>

#include "headless.h"

using platform::Device;
using platform::PixelAt;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

// Viewport (10, 10)-(110, 90) on a black screen, solid white copy-mode lines.
class Raster : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartHeadlessOnce());
        Device.SetBackground(0);
        Device.SetWriteMode(0);
        Device.SetLineStyle(0, 0, 0);
        Device.EnablePixelPlot();
        // The viewport covers the whole screen for the clearing; with the small one, marks of an
        // earlier test outside it would remain.
        Device.SetViewport(0, 0, kTestWidth + 1, kTestHeight + 1);
        Device.ClearViewport();
        Device.SetViewport(10, 10, 110, 90);
        // Set after the background, because SetColor translates the number according to the
        // current scheme.
        Device.SetColor(15);
    }

    // x positions (absolute) lit in row y between x0 and x1.
    static std::vector<int> LitInRow(int y, int x0, int x1) {
        std::vector<int> lit;
        for (int x = x0; x <= x1; x++)
            if (PixelAt(x, y) != kBlack) lit.push_back(x);
        return lit;
    }

    // Both ends are included; from > to gives an empty vector.
    static std::vector<int> Range(int from, int to) {
        std::vector<int> r;
        for (int x = from; x <= to; x++) r.push_back(x);
        return r;
    }

    // Returns a copy, as the framebuffer itself changes with the next drawing call.
    static std::vector<uint32_t> Snapshot() {
        const uint32_t* p = platform::FramebufferPixels();
        return std::vector<uint32_t>(p, p + kTestWidth * kTestHeight);
    }
};

TEST(ColourTable, BaseColoursAndRamps) {
    EXPECT_EQ(platform::ColourTable(7), 0x808080u);
    EXPECT_EQ(platform::ColourTable(8), 0xC0C0C0u);
    EXPECT_EQ(platform::ColourTable(14), 0xFFFF00u);
    // Ramp r, shade s is entry 16 + 64r + s. A component runs from 63 in steps of 3 per shade, so
    // shade 10 is 93 (0x5D) and shade 63 is 252 (0xFC).
    EXPECT_EQ(platform::ColourTable(16), 0x3F3F3Fu);                // grey ramp, shade 0
    EXPECT_EQ(platform::ColourTable(16 + 64 * 1 + 63), 0x3F3FFCu);  // blue ramp, shade 63
    EXPECT_EQ(platform::ColourTable(16 + 64 * 6 + 10), 0x5D5D3Fu);  // yellow ramp, v = 93
    EXPECT_EQ(platform::ColourTable(527), 0xFCFCFCu);
}

TEST_F(Raster, LineEndpointsBelongToMoves) {
    Device.DrawLine(0, 0, 10, 0);
    // DrawLine leaves out both of its end points: 0 to 10 lights 11 to 19 on the screen. Below,
    // the move lights the start and LineToPoint the end, which gives 10 to 20.
    EXPECT_EQ(LitInRow(10, 0, 40), Range(11, 19));
    Device.MoveToPoint(0, 5);
    Device.LineToPoint(10, 5);
    EXPECT_EQ(LitInRow(15, 0, 40), Range(10, 20));
    Device.DrawLine(50, 30, 50, 20);  // steep, drawn upwards
    std::vector<int> column;
    for (int y = 0; y < kTestHeight; y++)
        if (PixelAt(60, y) != kBlack) column.push_back(y);
    EXPECT_EQ(column, Range(31, 39));
}

TEST_F(Raster, DashedLineSkipsEverySeventhPoint) {
    Device.SetLineStyle(1, 0, 0);
    Device.DrawLine(0, 0, 21, 0);
    std::vector<int> expected;
    // Points are counted from the start as 0, and 7 and 14 are the gaps. Points 0 and 21 are
    // missing because they are the ends.
    for (int k : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20})
        expected.push_back(10 + k);
    EXPECT_EQ(LitInRow(10, 0, 60), expected);
}

TEST_F(Raster, XorPolylineTwiceRestoresTheScreen) {
    const int triangle[] = {0, 0, 60, 10, 10, 50, 0, 0};
    Device.SetColor(12);
    Device.FillPolygon(3, triangle);
    for (int style : {0, 1}) {
        // Taken anew for each style, after the first style has restored the picture.
        std::vector<uint32_t> before = Snapshot();
        Device.SetWriteMode(1);
        Device.SetLineStyle(style, 0, 0);
        Device.SetColor(14);
        for (int pass = 0; pass < 2; pass++) {
            Device.MoveToPoint(5, 5);
            Device.LineToPoint(80, 30);
            Device.LineToPoint(30, 95);  // steep and clipped at the bottom
            Device.LineToPoint(90, 75);
            Device.LineToPoint(5, 5);
            // Without this check a line that drew nothing would pass as well.
            if (pass == 0) {
                EXPECT_NE(Snapshot(), before) << "style " << style;
            }
        }
        EXPECT_EQ(Snapshot(), before) << "style " << style;
    }
}

TEST_F(Raster, ClipsToViewportWithoutRightAndBottomEdges) {
    Device.DrawLine(-20, 20, 50, 20);  // starts left of the viewport: lit from its first column
    EXPECT_EQ(LitInRow(30, 0, 80), Range(10, 59));
    Device.DrawLine(50, 40, 300, 40);  // ends right of it
    EXPECT_EQ(LitInRow(50, 0, 199), Range(61, 109));
    Device.MoveToPoint(100, 0);    // x = xmax: outside the clip region
    Device.PutPixel(100, 60, 15);  // passes the inclusive test, still clipped
    Device.MoveToPoint(99, 0);
    EXPECT_EQ(PixelAt(110, 10), kBlack);
    EXPECT_EQ(PixelAt(110, 70), kBlack);
    EXPECT_EQ(PixelAt(109, 10), kWhite);
}

TEST_F(Raster, RejectedLineKeepsCurrentPosition) {
    Device.MoveToPoint(30, 30);
    std::vector<uint32_t> before = Snapshot();
    Device.DrawLine(-50, 5, -20, 40);  // both ends left of the viewport
    EXPECT_EQ(Snapshot(), before);
    // Continues from (30, 30), so the rejected line has not moved the current position; the lit
    // row starts at 40.
    Device.LineToPoint(40, 30);
    EXPECT_EQ(LitInRow(40, 0, 80), Range(40, 50));
}

TEST_F(Raster, DepthTestKeepsNearerPoints) {
    Device.ClearDepthBuffer();
    Device.MoveToPoint3D(5, 5, -1000000000);  // the farthest depth drawn: the empty cell is behind
    EXPECT_EQ(PixelAt(15, 15), kWhite);
    Device.SetColor(12);
    Device.MoveToPoint3D(5, 5, -1000000001);  // farther: hidden
    EXPECT_EQ(PixelAt(15, 15), kWhite);
    Device.MoveToPoint3D(5, 5, 100);  // nearer: drawn
    EXPECT_EQ(PixelAt(15, 15), 0xFF0000u);
    Device.ClearDepthBuffer();
    Device.SetColor(14);
    Device.MoveToPoint3D(5, 5, -1000000000);
    EXPECT_EQ(PixelAt(15, 15), 0xFFFF00u);
}

// A line cut at the viewport's edge takes its depth at the cut: the line
// from x = -1000 (depth -1000) to x = 90 (depth 90) has depth x inside, so
// it passes in front of a line at depth 0 from x = 1 on.
TEST_F(Raster, ClippedLinesKeepTheirDepthAlongThem) {
    Device.ClearDepthBuffer();
    Device.DrawLine3D(0, 20, 0, 99, 20, 0);
    Device.SetColor(12);
    Device.DrawLine3D(-1000, 20, -1000, 90, 20, 90);
    EXPECT_EQ(PixelAt(10 + 5, 30), 0xFF0000u);
    EXPECT_EQ(PixelAt(10 + 50, 30), 0xFF0000u);
    Device.DrawLine3D(20, -1000, -1000, 20, 70, 70);  // the same cut at the top edge
    Device.SetColor(14);
    Device.DrawLine3D(0, 40, 0, 99, 40, 0);
    EXPECT_EQ(PixelAt(10 + 20, 50), 0xFF0000u);
}

TEST_F(Raster, SetColorRemapsForLightBackgrounds) {
    struct Case {
        int scheme, colour, current;
    };
    const Case cases[] = {
        {0, 0, 0},
        {0, 15, 15},
        {1, 7, 7},
        {2, 0, 7},
        {2, 7, 0},
        {2, 15, 0},
        {2, 8, 8},
        {3, 0, 8},
        {3, 8, 0},
        {3, 15, 0},
        {3, 7, 7},
        {4, 0, 15},
        {4, 15, 0},
        {4, 7, 7},
        {4, 3, 3},
        // The light colours that would fade on light grey and white are
        // drawn in their darker kin there, and kept on the dark schemes.
        {4, 8, 7},
        {4, 10, 2},
        {4, 11, 3},
        {4, 14, 6},
        {4, 12, 12},
        {3, 10, 2},
        {3, 11, 3},
        {3, 14, 6},
        {2, 11, 11},
        {0, 14, 14},
        {1, 8, 8},
    };
    for (const Case& c : cases) {
        Device.SetBackground(c.scheme);
        Device.SetColor(c.colour);
        EXPECT_EQ(Device.GetColor(), c.current) << "scheme " << c.scheme << " colour " << c.colour;
    }
    Device.SetBackground(4);
    Device.SetColor(0);  // background colour on white is drawn in white
    Device.MoveToPoint(1, 1);
    EXPECT_EQ(PixelAt(11, 11), kWhite);
}

TEST_F(Raster, FillPolygonErasesRectangle) {
    Device.SetBackground(4);
    Device.SetColor(12);
    // The first corner is repeated at the end of the array but not counted, so five pairs go with
    // a count of 4.
    const int block[] = {0, 0, 50, 0, 50, 40, 0, 40, 0, 0};
    Device.FillPolygon(4, block);
    EXPECT_EQ(PixelAt(30, 30), 0xFF0000u);
    Device.SetColor(0);  // the background colour on white: pen and brush white
    const int rect[] = {5, 5, 20, 5, 20, 15, 5, 15, 5, 5};
    // A negative count fills the rectangle with all its edges: 5 to 20 by 5 to 15 becomes 15 to 30
    // by 15 to 25 on the screen, both ends included.
    Device.FillPolygon(-4, rect);
    for (int y = 15; y <= 25; y++)
        for (int x = 15; x <= 30; x++) ASSERT_EQ(PixelAt(x, y), kWhite) << x << "," << y;
    EXPECT_EQ(PixelAt(14, 20), 0xFF0000u);
    EXPECT_EQ(PixelAt(31, 20), 0xFF0000u);
    EXPECT_EQ(PixelAt(20, 26), 0xFF0000u);
}

TEST_F(Raster, FillPolygonScanFillsTriangle) {
    const int triangle[] = {10, 10, 30, 10, 10, 30, 10, 10};
    Device.FillPolygon(3, triangle);
    // Rows 10..29 from x = 10 to x = 40 - y; the bottom vertex row stays empty.
    int lit = 0;
    for (int y = 0; y < kTestHeight; y++)
        for (int x = 0; x < kTestWidth; x++) {
            // The same triangle in screen coordinates: row 20 reaches x = 40 and row 39 reaches x
            // = 21.
            bool inside = y >= 20 && y <= 39 && x >= 20 && x <= 50 - (y - 10);
            ASSERT_EQ(PixelAt(x, y) != kBlack, inside) << x << "," << y;
            lit += inside;
        }
    // The rows hold 21, 20, and so on down to 2 pixels: 20 rows of 11.5 on average make 230.
    EXPECT_EQ(lit, 230);
}

TEST_F(Raster, ClearViewportFillsWithSchemeBrushAndPenOutline) {
    Device.SetBackground(2);
    Device.SetColor(12);  // the pen of the outline
    Device.ClearViewport();
    EXPECT_EQ(PixelAt(50, 50), 0x808080u);
    EXPECT_EQ(PixelAt(10, 50), 0xFF0000u);   // left edge
    EXPECT_EQ(PixelAt(109, 50), 0xFF0000u);  // right edge, one inside xmax
    EXPECT_EQ(PixelAt(110, 50), kBlack);
    // The limits are those of the screen and not of the viewport, and they equal the full width
    // and height, not one less.
    EXPECT_EQ(Device.GetMaxX(), kTestWidth);
    EXPECT_EQ(Device.GetMaxY(), kTestHeight);
}

}  // namespace

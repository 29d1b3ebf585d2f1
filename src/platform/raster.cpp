// The device table's defaults and the screen implementation of its drawing
// slots: our own raster engine writing straight into the platform framebuffer.
// Lines are rasterised here, point by point, so that endpoints, XOR drawing,
// dashing and the depth buffer behave exactly the same on every backend.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "platform/colour.h"
#include "platform/internal.h"

namespace platform {

namespace {

// ---- defaults: what every slot does before StartPlatform ----

void DefaultDelay(int) {}
uint8_t DefaultReadKey() { return 32; }
uint8_t DefaultReadRawKey() { return 0; }
bool DefaultFalse() { return false; }
void DefaultPointer(int&, int&, int&) {}
void DefaultSetPointer(int, int) {}
void DefaultClientOrigin(int, int, int&, int&) {}
void DefaultNothing() {}
int DefaultZero() { return 0; }
void DefaultFour(int, int, int, int) {}
void DefaultOne(int) {}
void DefaultThree(int, int, int) {}
void DefaultTwo(int, int) {}
void DefaultSix(int, int, int, int, int, int) {}
void DefaultFill(int, const int*) {}
void DefaultFindFirst(int, const std::string&, FoundFile&) {}
void DefaultFindNext(FoundFile&) {}

// ---- module state of the screen implementation ----

constexpr int kDepthBlockCells = 32761;
constexpr int kDepthCellsUsed = 32760;
// Depths of the 3-D drawing stay within a billion steps either way; the
// empty cell lies behind them all and the 2-D operations in front.
constexpr int32_t kDepthEmpty = -2000000000;
constexpr int32_t kDepthFront = 2000000000;

struct RasterState {
    std::vector<uint32_t> frame;  // 0xRRGGBB, row by row
    int frameWidth = 0, frameHeight = 0;
    bool frameDirty = false;

    int currentColour = 15;
    uint32_t currentRgb = 0xFFFFFF;
    // The pen lines are drawn with in copy mode. A new viewport gets a fresh
    // drawing context whose pen is black until the next SetColor.
    uint32_t penRgb = 0xFFFFFF;
    int backgroundScheme = 0;
    int16_t writeMode = 0;
    int16_t lineStyle = 0;
    int viewXMin = 0, viewYMin = 0, viewXMax = 639, viewYMax = 479;
    // Clip region: the viewport without its right and bottom edges, cut to the
    // framebuffer. Pixels are written only inside it: [clipX0, clipX1) x [clipY0, clipY1).
    int regionX0 = 0, regionY0 = 0, regionX1 = INT_MAX, regionY1 = INT_MAX;
    int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
    int currentX = 0, currentY = 0, currentZ = 0;
    bool pixelPlotOn = false;
    bool depthTest = false;

    bool depthEnabled = false;
    std::vector<std::unique_ptr<int32_t[]>> depthBlocks;

    // Colour numbers to RGB; built once when the program loads.
    uint32_t colourTable[kColourCount];
};

RasterState raster;

void BuildColourTable() {
    static const uint32_t base[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                      0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                      0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    for (int i = 0; i < 16; i++) raster.colourTable[i] = base[i];
    // Eight shading ramps; each channel is either the ramp value or a fixed 63.
    static const int hasRed[8] = {1, 0, 0, 0, 1, 1, 1, 1};
    static const int hasGreen[8] = {1, 0, 1, 1, 0, 0, 1, 1};
    static const int hasBlue[8] = {1, 1, 0, 1, 0, 1, 0, 1};
    for (int k = 0; k < 8; k++) {
        for (int i = 0; i < 64; i++) {
            uint32_t v = 3 * i + 63;
            uint32_t r = hasRed[k] ? v : 63, g = hasGreen[k] ? v : 63, b = hasBlue[k] ? v : 63;
            raster.colourTable[16 + 64 * k + i] = (r << 16) | (g << 8) | b;
        }
    }
}

struct ColourTableInit {
    ColourTableInit() { BuildColourTable(); }
} colourTableInit;

void UpdateClip() {
    raster.clipX0 = std::max(raster.regionX0, 0);
    raster.clipY0 = std::max(raster.regionY0, 0);
    raster.clipX1 = std::min(raster.regionX1, raster.frameWidth);
    raster.clipY1 = std::min(raster.regionY1, raster.frameHeight);
}

inline bool Visible(int64_t x, int64_t y) {
    return x >= raster.clipX0 && x < raster.clipX1 && y >= raster.clipY0 && y < raster.clipY1;
}

inline uint32_t PresentColour(int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= raster.frameWidth || y >= raster.frameHeight) return 0;
    return raster.frame[static_cast<size_t>(y) * raster.frameWidth + x];
}

// a*b/d truncated towards zero, without overflow for any int32-derived input;
// far-off results (only for points that end up outside anyway) are capped.
int64_t MulDiv(int64_t a, int64_t b, int64_t d) {
    constexpr int64_t small = int64_t(1) << 31;
    if (a > -small && a < small && b > -small && b < small) return a * b / d;
    __int128 q = static_cast<__int128>(a) * b / d;
    constexpr int64_t cap = int64_t(1) << 40;
    if (q > cap) return cap;
    if (q < -cap) return -cap;
    return static_cast<int64_t>(q);
}

// Plots one point at client position (x, y): the depth test first (when on),
// then the pixel itself. In copy mode the pen colour is used unless the
// caller's colour is explicit (PutPixel). Points nobody can see are skipped
// before they touch the depth buffer, so they cannot shadow a visible cell.
void PlotPoint(int64_t x, int64_t y, int32_t z, uint32_t rgb, bool explicitColour) {
    if (!Visible(x, y)) return;
    if (raster.depthTest) {
        int64_t i = static_cast<int64_t>(raster.viewXMax - raster.viewXMin + 1) * y + x;
        if (i < 0) return;
        int64_t block = i / kDepthCellsUsed;
        if (block >= static_cast<int64_t>(raster.depthBlocks.size())) return;
        int32_t& cell = raster.depthBlocks[block][i % kDepthCellsUsed];
        if (z < cell) return;
        cell = z;
    }
    if (!raster.pixelPlotOn) return;
    uint32_t colour = (raster.writeMode != 0 || explicitColour) ? rgb : raster.penRgb;
    raster.frame[static_cast<size_t>(y) * raster.frameWidth + x] = colour & 0xFFFFFF;
}

// A point as moves plot it: current colour, or in XOR mode the current
// colour xor what is there.
void PlotMovePoint(int64_t x, int64_t y, int32_t z) {
    uint32_t rgb =
        raster.writeMode != 0 ? raster.currentRgb ^ PresentColour(x, y) : raster.currentRgb;
    PlotPoint(x, y, z, rgb, false);
}

inline bool DashDraws(int64_t k) {
    if (raster.lineStyle == 0) return true;
    if (raster.writeMode != 0) return k % 2 == 0;
    return k % 7 != 0;
}

// The line from (x1, y1, z1) to (x2, y2, z2) in viewport coordinates,
// interior points only (the endpoints belong to moves). It is walked from
// its own ends over the stretch that can reach the clip region, so a line
// running off the viewport keeps its pixels, its depths and its dashes
// exactly where the whole line has them.
void RasterLine(int64_t x1, int64_t y1, int64_t z1, int64_t x2, int64_t y2, int64_t z2) {
    const int64_t xmin = raster.viewXMin, ymin = raster.viewYMin, xmax = raster.viewXMax,
                  ymax = raster.viewYMax;
    x1 += xmin;
    x2 += xmin;
    y1 += ymin;
    y2 += ymin;
    if ((x1 < xmin && x2 < xmin) || (x1 > xmax && x2 > xmax) || (y1 < ymin && y2 < ymin) ||
        (y1 > ymax && y2 > ymax))
        return;

    int64_t dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    if (dx == 0 && dy == 0) {
        PlotMovePoint(x1, y1, static_cast<int32_t>(std::max(z1, z2)));
        return;
    }
    bool alongX = (dy < 0 ? -dy : dy) <= (dx < 0 ? -dx : dx);
    if (!alongX) {  // step along y: the same walk with x and y exchanged
        std::swap(x1, y1);
        std::swap(x2, y2);
        std::swap(dx, dy);
    }
    if (dx < 0) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        std::swap(z1, z2);
        dx = -dx;
        dy = -dy;
        dz = -dz;
    }
    // Only the stretch that can reach the framebuffer is walked; the point
    // index k keeps the dash pattern where it would be.
    int64_t from = x1 + 1, to = x2 - 1;
    from = std::max<int64_t>(from, alongX ? raster.clipX0 : raster.clipY0);
    to = std::min<int64_t>(to, (alongX ? raster.clipX1 : raster.clipY1) - 1);
    for (int64_t s = from; s <= to; s++) {
        int64_t k = s - x1;
        if (!DashDraws(k)) continue;
        int64_t t = MulDiv(k, dy, dx) + y1;
        int32_t z = static_cast<int32_t>(MulDiv(k, dz, dx) + z1);
        PlotMovePoint(alongX ? s : t, alongX ? t : s, z);
    }
}

void MoveTo(int x, int y, int z) {
    PlotMovePoint(static_cast<int64_t>(x) + raster.viewXMin,
                  static_cast<int64_t>(y) + raster.viewYMin, z);
    raster.currentX = x;
    raster.currentY = y;
    raster.currentZ = z;
}

void LineTo(int x, int y, int z) {
    RasterLine(raster.currentX, raster.currentY, raster.currentZ, x, y, z);
    MoveTo(x, y, z);
}

// Plain copy-mode writes used by the fills (clipped to the region).
void FillSpan(int64_t y, int64_t xa, int64_t xb, uint32_t rgb) {
    if (y < raster.clipY0 || y >= raster.clipY1) return;
    xa = std::max<int64_t>(xa, raster.clipX0);
    xb = std::min<int64_t>(xb, raster.clipX1 - 1);
    if (xa > xb) return;
    uint32_t* row = &raster.frame[static_cast<size_t>(y) * raster.frameWidth];
    std::fill(row + xa, row + xb + 1, rgb);
}

void SolidLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t rgb) {
    // Bresenham with both ends; only the outlines of filled shapes use it.
    int64_t dx = x2 > x1 ? x2 - x1 : x1 - x2, dy = y2 > y1 ? y1 - y2 : y2 - y1;
    int64_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1, err = dx + dy;
    for (int64_t guard = 0; guard < 100000; guard++) {
        if (Visible(x1, y1)) raster.frame[static_cast<size_t>(y1) * raster.frameWidth + x1] = rgb;
        if (x1 == x2 && y1 == y2) break;
        int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

// Scan-line fill of the closed polygon pts[0..count] (pts[count] == pts[0]),
// client coordinates. A row counts an edge when it cuts it strictly between
// its ends, or passes through one end while the other end lies below.
void ScanFill(const std::vector<int64_t>& xs, const std::vector<int64_t>& ys, int count,
              int64_t rowMin, int64_t rowMax, int64_t colMin, int64_t colMax, uint32_t rgb) {
    int64_t top = ys[0], bottom = ys[0];
    for (int k = 0; k < count; k++) {
        top = std::min(top, ys[k]);
        bottom = std::max(bottom, ys[k]);
    }
    top = std::max({top, rowMin, static_cast<int64_t>(raster.clipY0)});
    bottom = std::min({bottom, rowMax, static_cast<int64_t>(raster.clipY1) - 1});
    std::vector<int64_t> crossings;
    for (int64_t y = top; y <= bottom; y++) {
        crossings.clear();
        for (int k = 0; k < count; k++) {
            int64_t ya = ys[k], yb = ys[k + 1];
            if (ya == yb) continue;
            bool between = (y > ya && y < yb) || (y > yb && y < ya);
            bool atEnd = (y == ya && yb > y) || (y == yb && ya > y);
            if (!between && !atEnd) continue;
            crossings.push_back(MulDiv(y - ya, xs[k + 1] - xs[k], yb - ya) + xs[k]);
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t c = 0; c + 1 < crossings.size(); c += 2)
            FillSpan(y, std::max(crossings[c], colMin), std::min(crossings[c + 1], colMax), rgb);
    }
}

// On the light grey and white backgrounds the light colours (light grey,
// light green, light cyan, yellow) would fade into the background: they
// are drawn in their darker kin instead.
int LegibleOnLight(int colour) {
    switch (colour) {
        case kDarkGrey:
            return kLightGrey;
        case kLightGreen:
            return kGreen;
        case kLightCyan:
            return kCyan;
        case kYellow:
            return kBrown;
        default:
            return colour;
    }
}

uint32_t SchemeBrush(int scheme) {
    switch (scheme) {
        case 0:
            return 0x000000;
        case 1:
            return 0x404040;
        case 2:
            return 0x808080;
        case 3:
            return 0xC0C0C0;
        default:
            return 0xFFFFFF;
    }
}

// ---- the screen slots ----

// Depth blocks for a screen of w by h pixels, added to those there are.
void GrowDepthBuffer(int64_t w, int64_t h) {
    int64_t needed = (w + 1) * (h + 25);
    while (static_cast<int64_t>(raster.depthBlocks.size()) * kDepthCellsUsed < needed) {
        int32_t* block = new (std::nothrow) int32_t[kDepthBlockCells];
        if (!block) {
            std::fprintf(stderr,
                         "pelora: not enough memory for the depth buffer "
                         "(%zu blocks); hidden lines may be drawn incompletely\n",
                         raster.depthBlocks.size());
            break;
        }
        std::fill(block, block + kDepthBlockCells, kDepthEmpty);
        raster.depthBlocks.emplace_back(block);
    }
}

void ScreenInitDevice() {
    Device.SetViewport(0, 0, raster.frameWidth, raster.frameHeight);
    raster.currentRgb = raster.colourTable[15];
    raster.penRgb = raster.currentRgb;
    raster.depthBlocks.clear();
    if (!raster.depthEnabled) return;
    // Sized from the screen (off screen: the framebuffer itself), or from the
    // framebuffer when that is larger (a window stretched over two displays),
    // and with no block limit, so that every pixel has its cell.
    int screenWidth = 0, screenHeight = 0;
    ActiveBackend().screenSize(screenWidth, screenHeight);
    GrowDepthBuffer(std::max(screenWidth, raster.frameWidth),
                    std::max(screenHeight, raster.frameHeight));
}

int ScreenGetMaxX() { return std::max(raster.frameWidth, 1); }
int ScreenGetMaxY() { return std::max(raster.frameHeight, 1); }

void ScreenSetViewport(int x1, int y1, int x2, int y2) {
    raster.viewXMin = x1;
    raster.viewYMin = y1;
    raster.viewXMax = x2;
    raster.viewYMax = y2;
    raster.penRgb = 0x000000;
    raster.regionX0 = x1;
    raster.regionY0 = y1;
    raster.regionX1 = x2;
    raster.regionY1 = y2;
    UpdateClip();
}

void ScreenClearViewport() {
    raster.frameDirty = true;
    int64_t left = raster.viewXMin, top = raster.viewYMin, right = int64_t(raster.viewXMax) - 1,
            bottom = int64_t(raster.viewYMax) - 1;
    if (right < left || bottom < top) return;
    uint32_t brush = SchemeBrush(raster.backgroundScheme);
    for (int64_t y = std::max<int64_t>(top, raster.clipY0);
         y <= std::min<int64_t>(bottom, raster.clipY1 - 1); y++)
        FillSpan(y, left, right, brush);
    SolidLine(left, top, right, top, raster.penRgb);
    SolidLine(right, top, right, bottom, raster.penRgb);
    SolidLine(right, bottom, left, bottom, raster.penRgb);
    SolidLine(left, bottom, left, top, raster.penRgb);
}

void ScreenSetBackground(int scheme) { raster.backgroundScheme = scheme; }

void ScreenSetColor(int colour) {
    if (colour < 0 || colour >= kColourCount) return;  // no such colour: keep the current one
    int c = colour;
    switch (raster.backgroundScheme) {
        case 2:
            c = colour == 0 ? 7 : (colour == 7 || colour == 15) ? 0 : colour;
            break;
        case 3:
            c = colour == 0 ? 8 : (colour == 8 || colour == 15) ? 0 : LegibleOnLight(colour);
            break;
        case 4:
            c = colour == 0 ? 15 : colour == 15 ? 0 : LegibleOnLight(colour);
            break;
        default:
            break;
    }
    raster.currentColour = c;
    raster.currentRgb = raster.colourTable[c];
    raster.penRgb = raster.currentRgb;
}

int ScreenGetColor() { return static_cast<int16_t>(raster.currentColour); }
void ScreenSetWriteMode(int mode) { raster.writeMode = static_cast<int16_t>(mode); }
void ScreenSetLineStyle(int style, int, int) { raster.lineStyle = static_cast<int16_t>(style); }
void ScreenEnablePixelPlot() { raster.pixelPlotOn = true; }
void ScreenDisablePixelPlot() { raster.pixelPlotOn = false; }

void ScreenMoveToPoint(int x, int y) {
    raster.frameDirty = true;
    raster.depthTest = false;
    MoveTo(x, y, kDepthFront);
}

void ScreenLineToPoint(int x, int y) {
    raster.frameDirty = true;
    raster.depthTest = false;
    LineTo(x, y, kDepthFront);
}

void ScreenDrawLine(int x1, int y1, int x2, int y2) {
    raster.frameDirty = true;
    raster.depthTest = false;
    RasterLine(x1, y1, kDepthFront, x2, y2, kDepthFront);
}

void ScreenMoveToPoint3D(int x, int y, int z) {
    raster.frameDirty = true;
    raster.depthTest = raster.depthEnabled;
    MoveTo(x, y, z);
}

void ScreenLineToPoint3D(int x, int y, int z) {
    raster.frameDirty = true;
    raster.depthTest = raster.depthEnabled;
    LineTo(x, y, z);
}

void ScreenDrawLine3D(int x1, int y1, int z1, int x2, int y2, int z2) {
    raster.frameDirty = true;
    raster.depthTest = raster.depthEnabled;
    RasterLine(x1, y1, z1, x2, y2, z2);
}

void ScreenPutPixel3D(int x, int y, int z, int colour) {
    raster.frameDirty = true;
    int64_t px = static_cast<int64_t>(x) + raster.viewXMin,
            py = static_cast<int64_t>(y) + raster.viewYMin;
    if (px < raster.viewXMin || px > raster.viewXMax || py < raster.viewYMin ||
        py > raster.viewYMax)
        return;
    if (colour < 0 || colour >= kColourCount) return;
    uint32_t rgb = raster.colourTable[colour];
    if (raster.writeMode != 0) rgb ^= PresentColour(px, py);
    PlotPoint(px, py, z, rgb, true);
}

void ScreenPutPixel(int x, int y, int colour) { ScreenPutPixel3D(x, y, 0, colour); }

void ScreenFillPolygon(int n, const int* points) {
    raster.frameDirty = true;
    if (n == 0 || !points) return;
    int count = n < 0 ? -n : n;
    std::vector<int64_t> xs(count + 1), ys(count + 1);
    for (int k = 0; k < count; k++) {
        xs[k] = static_cast<int64_t>(points[2 * k]) + raster.viewXMin;
        ys[k] = static_cast<int64_t>(points[2 * k + 1]) + raster.viewYMin;
    }
    if (n > 0) {
        // n + 1 points given, the last equal to the first.
        xs[count] = static_cast<int64_t>(points[2 * count]) + raster.viewXMin;
        ys[count] = static_cast<int64_t>(points[2 * count + 1]) + raster.viewYMin;
        ScanFill(xs, ys, count, raster.viewYMin, raster.viewYMax, raster.viewXMin, raster.viewXMax,
                 raster.currentRgb);
        return;
    }
    // Erasing shape: a stock-brush fill outlined with the pen, closed here.
    xs[count] = xs[0];
    ys[count] = ys[0];
    uint32_t brush;
    if (raster.currentColour == 7)
        brush = 0x808080;
    else if (raster.currentColour == 8)
        brush = 0x404040;
    else if (raster.backgroundScheme < 0 || raster.backgroundScheme > 4)
        brush = 0x404040;
    else
        brush = SchemeBrush(raster.backgroundScheme);
    ScanFill(xs, ys, count, INT64_MIN, INT64_MAX, INT64_MIN, INT64_MAX, brush);
    for (int k = 0; k < count; k++) SolidLine(xs[k], ys[k], xs[k + 1], ys[k + 1], raster.penRgb);
}

void ScreenClearDepthBuffer() {
    for (auto& block : raster.depthBlocks)
        std::fill(block.get(), block.get() + kDepthBlockCells, kDepthEmpty);
}

bool ScreenPointerAvailable() { return true; }
void ScreenResetPointerRange() {}
void ScreenCloseDevice() { ExitProgram(0); }

}  // namespace

DeviceTable Device = {
    .Delay = DefaultDelay,
    .ReadKey = DefaultReadKey,
    .ReadRawKey = DefaultReadRawKey,
    .KeyPressed = DefaultFalse,
    .PointerAvailable = DefaultFalse,
    .GetPointerPos = DefaultPointer,
    .GetPointerScreenPos = DefaultPointer,
    .SetPointerScreenPos = DefaultSetPointer,
    .GetClientOrigin = DefaultClientOrigin,
    .ShowPointer = DefaultNothing,
    .HidePointer = DefaultNothing,
    .ResetPointerRange = DefaultNothing,
    .InitDevice = DefaultNothing,
    .CloseDevice = DefaultNothing,
    .GetMaxX = DefaultZero,
    .GetMaxY = DefaultZero,
    .SetViewport = DefaultFour,
    .ClearViewport = DefaultNothing,
    .SetBackground = DefaultOne,
    .SetColor = DefaultOne,
    .GetColor = DefaultZero,
    .SetWriteMode = DefaultOne,
    .SetLineStyle = DefaultThree,
    .EnablePixelPlot = DefaultNothing,
    .DisablePixelPlot = DefaultNothing,
    .MoveToPoint = DefaultTwo,
    .LineToPoint = DefaultTwo,
    .DrawLine = DefaultFour,
    .MoveToPoint3D = DefaultThree,
    .LineToPoint3D = DefaultThree,
    .DrawLine3D = DefaultSix,
    .PutPixel3D = DefaultFour,
    .PutPixel = DefaultThree,
    .FillPolygon = DefaultFill,
    .ClearDepthBuffer = DefaultNothing,
    .FindFirstFile = DefaultFindFirst,
    .FindNextFile = DefaultFindNext,
};

void EnableDepthBuffer(bool enabled) { raster.depthEnabled = enabled; }

uint32_t ColourTable(int colour) {
    return colour >= 0 && colour < kColourCount ? raster.colourTable[colour] : 0;
}

void ResizeFramebuffer(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == raster.frameWidth && height == raster.frameHeight) return;
    std::vector<uint32_t> resized(static_cast<size_t>(width) * height, 0);
    int keepW = std::min(width, raster.frameWidth), keepH = std::min(height, raster.frameHeight);
    for (int y = 0; y < keepH; y++)
        std::copy(&raster.frame[static_cast<size_t>(y) * raster.frameWidth],
                  &raster.frame[static_cast<size_t>(y) * raster.frameWidth] + keepW,
                  &resized[static_cast<size_t>(y) * width]);
    raster.frame.swap(resized);
    raster.frameWidth = width;
    raster.frameHeight = height;
    raster.frameDirty = true;
    UpdateClip();
    // A framebuffer grown past the screen it was sized for gets its cells.
    if (raster.depthEnabled && !raster.depthBlocks.empty()) GrowDepthBuffer(width, height);
}

namespace {

// One saved screen: the framebuffer and the drawing state, without the
// depth buffer (which the 2-D drawing of a question does not touch).
struct SavedScreen {
    std::vector<uint32_t> frame;
    int width = 0, height = 0;
    int currentColour = 15;
    uint32_t currentRgb = 0, penRgb = 0;
    int backgroundScheme = 0;
    int16_t writeMode = 0, lineStyle = 0;
    int viewXMin = 0, viewYMin = 0, viewXMax = 0, viewYMax = 0;
    int currentX = 0, currentY = 0, currentZ = 0;
    bool pixelPlotOn = false, depthTest = false;
};

SavedScreen saved;

}  // namespace

void SaveScreenState() {
    saved.frame = raster.frame;
    saved.width = raster.frameWidth;
    saved.height = raster.frameHeight;
    saved.currentColour = raster.currentColour;
    saved.currentRgb = raster.currentRgb;
    saved.penRgb = raster.penRgb;
    saved.backgroundScheme = raster.backgroundScheme;
    saved.writeMode = raster.writeMode;
    saved.lineStyle = raster.lineStyle;
    saved.viewXMin = raster.viewXMin;
    saved.viewYMin = raster.viewYMin;
    saved.viewXMax = raster.viewXMax;
    saved.viewYMax = raster.viewYMax;
    saved.currentX = raster.currentX;
    saved.currentY = raster.currentY;
    saved.currentZ = raster.currentZ;
    saved.pixelPlotOn = raster.pixelPlotOn;
    saved.depthTest = raster.depthTest;
}

void RestoreScreenState() {
    if (saved.width == raster.frameWidth && saved.height == raster.frameHeight)
        raster.frame = saved.frame;
    ScreenSetViewport(saved.viewXMin, saved.viewYMin, saved.viewXMax, saved.viewYMax);
    raster.currentColour = saved.currentColour;
    raster.currentRgb = saved.currentRgb;
    raster.penRgb = saved.penRgb;
    raster.backgroundScheme = saved.backgroundScheme;
    raster.writeMode = saved.writeMode;
    raster.lineStyle = saved.lineStyle;
    raster.currentX = saved.currentX;
    raster.currentY = saved.currentY;
    raster.currentZ = saved.currentZ;
    raster.pixelPlotOn = saved.pixelPlotOn;
    raster.depthTest = saved.depthTest;
    raster.frameDirty = true;
    saved.frame.clear();
}

uint32_t* FramebufferData() { return raster.frame.data(); }
bool FramebufferDirty() { return raster.frameDirty; }
void MarkFramebufferDirty() { raster.frameDirty = true; }
void ClearFramebufferDirty() { raster.frameDirty = false; }

int FramebufferWidth() { return raster.frameWidth; }
int FramebufferHeight() { return raster.frameHeight; }
const uint32_t* FramebufferPixels() { return raster.frame.data(); }

uint32_t PixelAt(int x, int y) { return PresentColour(x, y); }

void InstallScreenDrawing() {
    Device.PointerAvailable = ScreenPointerAvailable;
    Device.ResetPointerRange = ScreenResetPointerRange;
    Device.InitDevice = ScreenInitDevice;
    Device.CloseDevice = ScreenCloseDevice;
    Device.GetMaxX = ScreenGetMaxX;
    Device.GetMaxY = ScreenGetMaxY;
    Device.SetViewport = ScreenSetViewport;
    Device.ClearViewport = ScreenClearViewport;
    Device.SetBackground = ScreenSetBackground;
    Device.SetColor = ScreenSetColor;
    Device.GetColor = ScreenGetColor;
    Device.SetWriteMode = ScreenSetWriteMode;
    Device.SetLineStyle = ScreenSetLineStyle;
    Device.EnablePixelPlot = ScreenEnablePixelPlot;
    Device.DisablePixelPlot = ScreenDisablePixelPlot;
    Device.MoveToPoint = ScreenMoveToPoint;
    Device.LineToPoint = ScreenLineToPoint;
    Device.DrawLine = ScreenDrawLine;
    Device.MoveToPoint3D = ScreenMoveToPoint3D;
    Device.LineToPoint3D = ScreenLineToPoint3D;
    Device.DrawLine3D = ScreenDrawLine3D;
    Device.PutPixel3D = ScreenPutPixel3D;
    Device.PutPixel = ScreenPutPixel;
    Device.FillPolygon = ScreenFillPolygon;
    Device.ClearDepthBuffer = ScreenClearDepthBuffer;
}

}  // namespace platform

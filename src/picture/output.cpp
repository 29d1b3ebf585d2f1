// Figure output and the screen renderer.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/report.h"
#include "base/text.h"
#include "console/console.h"
#include "picture/output.h"
#include "picture/picture.h"
#include "picture/vector3.h"
#include "platform/colour.h"
#include "platform/device.h"
#include "platform/platform.h"

namespace picture {

namespace {

void NameUndefinedRedraw() { base::ReportError(base::cp866("Не определена процедура WID_RIS")); }

struct OutputState {
    const Sink* sink = &kScreenSink;
    PictureHost host = {NameUndefinedRedraw};
    bool shadingOn = false;
    int lineStyleValue = 0;
    double projection[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    ExtentsBox extents;
    std::chrono::steady_clock::time_point lastPoll;  // of the window system, while drawing
    // The pen of the 3-D line drawing as projected, before rounding: pixel
    // offsets from the window centre (y up) and the depth; penOnDevice
    // when the device's current point is the pen itself.
    double penX = 0, penY = 0, penZ = 0;
    bool penOnDevice = false;
    // Depth is measured from this model point, the centre of the picture
    // when it was last fitted, so that a model far from the origin keeps
    // small depths and their order.
    double depthCentre[3] = {0, 0, 0};
    // The model box of what the extents have seen.
    double boxMin[3] = {0, 0, 0}, boxMax[3] = {0, 0, 0};
    bool boxEmpty = true;
};

OutputState state;

// Pixel coordinates far off the window are pinned so that the raster's
// clipping still sees them on the right side.
int Pixel(double v) {
    if (!(v == v)) return 0;
    v = std::clamp(v, -1.0e8, 1.0e8);
    return static_cast<int>(std::lrint(v));
}

// Depths are pinned well inside the depth buffer's range (its empty cell and
// the depth of the 2-D operations lie beyond): pinning keeps the order of
// everything nearer than a billion depth steps from the picture's centre.
constexpr double kDepthLimit = 1.0e9;

int Depth(double v) {
    if (!(v == v)) return 0;
    v = std::clamp(v, -kDepthLimit, kDepthLimit);
    return static_cast<int>(std::lrint(v));
}

struct ScreenPoint {
    int x, y, z;
};

ScreenPoint Project(const float p[3]) {
    ScreenPoint s;
    ProjectToScreen(p[0], p[1], p[2], s.x, s.y, s.z);
    return s;
}

void GetPoint(int index, float p[3]) { BUF_GET(index, p[0], p[1], p[2]); }

// The view depth of the picture's centre.
double CentreDepth() {
    const double* c = state.depthCentre;
    const double* row = state.projection[2];
    return row[0] * c[0] + row[1] * c[1] + row[2] * c[2];
}

// The device colour number to give SetColor so that it shows `shown` again:
// the inverse of the device's remapping for light backgrounds.
int LogicalColour(int shown) {
    switch (console::ScreenScheme()) {
        case 2:
            return shown == 7 ? 0 : shown == 0 ? 7 : shown;
        case 3:
            return shown == 8 ? 0 : shown == 0 ? 8 : shown;
        case 4:
            return shown == 15 ? 0 : shown == 0 ? 15 : shown;
        default:
            return shown;
    }
}

// A model point in pixel offsets from the window centre (y up) and depth,
// not yet rounded.
void ProjectExact(float x, float y, float z, double& px, double& py, double& pz) {
    const console::WorldMapping& w = console::World();
    const ProjectionRows& P = state.projection;
    double vx = P[0][0] * x + P[0][1] * y + P[0][2] * z;
    double vy = P[1][0] * x + P[1][1] * y + P[1][2] * z;
    double vz = P[2][0] * x + P[2][1] * y + P[2][2] * z;
    px = (vx - w.cx) / w.kx;
    py = (vy - w.cy) / w.ky;
    pz = (vz - CentreDepth()) / w.kz;
}

// A triangle corner on the screen: pixel column, pixel row and depth.
struct Corner {
    double x, y, z;
};

// Corners near the window are rounded to whole pixels and depth steps as
// the ends of lines are, so that a face meets its outline; corners far off
// (a face seen zoomed in) keep their exact place, so that the part of the
// face on the screen keeps its slope and depth.
constexpr double kExactBeyond = 1.0e7;

Corner ProjectCorner(const float p[3]) {
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    double px, py, pz;
    ProjectExact(p[0], p[1], p[2], px, py, pz);
    if (std::fabs(px) < kExactBeyond && std::fabs(py) < kExactBeyond) {
        px = std::nearbyint(px);
        py = std::nearbyint(py);
    }
    return Corner{g.centreX + px, g.centreY - py, static_cast<double>(Depth(pz))};
}

// The point of a span at column x, by its ends (a, za) and (b, zb).
double SpanDepth(double a, double za, double b, double zb, double x) {
    return b == a ? za : za + (zb - za) * (x - a) / (b - a);
}

// Span fill of one triangle, depth-tested, in colour number `colour`. Each
// row's ends step from the corners as whole pixels (the division truncates
// as in integers); a span reaching far off the window is cut there first,
// its depth taken at the cut.
void FillTriangle(const float a[3], const float b[3], const float c[3]) {
    int fill = ShadeColour(a, b, c);
    int shown = platform::Device.GetColor();
    if (fill >= 0) platform::Device.SetColor(fill);
    int pixelColour = fill >= 0 ? fill : shown;

    Corner v[3] = {ProjectCorner(a), ProjectCorner(b), ProjectCorner(c)};
    std::sort(v, v + 3, [](const Corner& p, const Corner& q) { return p.y < q.y; });
    const double h02 = std::max(v[2].y - v[0].y, 1.0);
    const double h01 = std::max(v[1].y - v[0].y, 1.0);
    const double h12 = std::max(v[2].y - v[1].y, 1.0);
    auto along = [](double from, double to, double step, double height) {
        return from + std::trunc((to - from) * step / height);
    };
    // Only the rows that can reach the window are walked.
    double top = std::max(std::ceil(v[0].y), -1.0);
    double bottom = std::min(std::floor(v[2].y), platform::Device.GetMaxY() + 1.0);
    for (double y = top; y <= bottom; y++) {
        double xa = along(v[0].x, v[2].x, y - v[0].y, h02);
        double za = along(v[0].z, v[2].z, y - v[0].y, h02);
        double xb, zb;
        if (y < v[1].y) {
            xb = along(v[0].x, v[1].x, y - v[0].y, h01);
            zb = along(v[0].z, v[1].z, y - v[0].y, h01);
        } else {
            xb = along(v[1].x, v[2].x, y - v[1].y, h12);
            zb = along(v[1].z, v[2].z, y - v[1].y, h12);
        }
        double ca = std::clamp(xa, -kExactBeyond, kExactBeyond);
        double cb = std::clamp(xb, -kExactBeyond, kExactBeyond);
        int iza = static_cast<int>(std::nearbyint(SpanDepth(xa, za, xb, zb, ca)));
        int izb = static_cast<int>(std::nearbyint(SpanDepth(xa, za, xb, zb, cb)));
        int ixa = static_cast<int>(ca), ixb = static_cast<int>(cb), iy = static_cast<int>(y);
        platform::Device.DrawLine3D(ixa, iy, iza, ixb, iy, izb);
        platform::Device.PutPixel3D(ixa, iy, iza, pixelColour);
        platform::Device.PutPixel3D(ixb, iy, izb, pixelColour);
    }
    if (fill >= 0) platform::Device.SetColor(LogicalColour(shown));
}

// Outline of a face with its corners pulled 10 % towards the centroid, so
// that neighbouring faces show a gap.
void DrawShrunkOutline(const float* const corners[], int n) {
    float centre[3] = {0, 0, 0};
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 3; k++) centre[k] += corners[i][k] / n;
    for (int i = 0; i <= n; i++) {
        const float* c = corners[i % n];
        float p[3];
        for (int k = 0; k < 3; k++) p[k] = 0.9f * c[k] + 0.1f * centre[k];
        if (i == 0)
            MoveTo3D(p[0], p[1], p[2]);
        else
            LineTo3D(p[0], p[1], p[2]);
    }
}

void DrawPolyline(int first, int last) {
    float p[3];
    GetPoint(first, p);
    MoveTo3D(p[0], p[1], p[2]);
    for (int j = first + 1; j <= last; j++) {
        GetPoint(j, p);
        LineTo3D(p[0], p[1], p[2]);
    }
}

}  // namespace

const Sink& CurrentSink() { return *state.sink; }
void SetSink(const Sink& sink) { state.sink = &sink; }
bool CollectingExtents() { return state.sink == &kExtentsSink; }

void InstallPictureHost(const PictureHost& host) { state.host = host; }
const PictureHost& InstalledPictureHost() { return state.host; }
void WID_RIS() { state.host.redrawAll(); }

bool RedrawInto(const Sink& sink) {
    ClearPictureError();
    SetSink(sink);
    WID_RIS();
    SetSink(kScreenSink);
    return !PictureFailed();
}

void SetDrawingColour(int colour) {
    platform::SetColour(colour);
    SetLineStyleValue(platform::CurrentHue());
}
bool ShadingOn() { return state.shadingOn; }
void SetShading(bool on) { state.shadingOn = on; }
int LineStyleValue() { return state.lineStyleValue; }
void SetLineStyleValue(int value) { state.lineStyleValue = value; }

const ProjectionRows& Projection() { return state.projection; }

void SetProjection(const double rows[3][3]) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) state.projection[i][j] = rows[i][j];
}

const ExtentsBox& Extents() { return state.extents; }
void ResetExtents() { state.extents = ExtentsBox{}; }

void ProjectToScreen(float x, float y, float z, int& sx, int& sy, int& sz) {
    const console::WorldMapping& w = console::World();
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    const ProjectionRows& P = state.projection;
    double vx = P[0][0] * x + P[0][1] * y + P[0][2] * z;
    double vy = P[1][0] * x + P[1][1] * y + P[1][2] * z;
    double vz = P[2][0] * x + P[2][1] * y + P[2][2] * z;
    sx = Pixel((vx - w.cx) / w.kx) + g.centreX;
    sy = g.centreY - Pixel((vy - w.cy) / w.ky);
    sz = Depth((vz - CentreDepth()) / w.kz);
}

void ProjectToView(float x, float y, float z, float& vx, float& vy) {
    const ProjectionRows& P = state.projection;
    vx = static_cast<float>(P[0][0] * x + P[0][1] * y + P[0][2] * z);
    vy = static_cast<float>(P[1][0] * x + P[1][1] * y + P[1][2] * z);
}

namespace {

void MoveDeviceTo(double px, double py, double pz) {
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    platform::Device.MoveToPoint3D(Pixel(px) + g.centreX, g.centreY - Pixel(py), Depth(pz));
}

void LineDeviceTo(double px, double py, double pz) {
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    platform::Device.LineToPoint3D(Pixel(px) + g.centreX, g.centreY - Pixel(py), Depth(pz));
}

// Liang-Barsky: narrows t0..t1 of p + t d to the side p + t d <= limit
// (sign +1) or >= limit (sign -1); false when nothing is left.
bool ClipSide(double p, double d, double limit, int sign, double& t0, double& t1) {
    double q = sign * (limit - p), r = sign * d;
    if (r == 0) return q >= 0;
    double t = q / r;
    if (r > 0) {
        if (t < t1) t1 = t;
    } else if (t > t0) {
        t0 = t;
    }
    return t0 <= t1;
}

// Lines are cut to the window and a wide margin round it before they are
// rounded to pixels, so that a zoomed-in line keeps its slope; the margin
// keeps the cut ends out of sight and leaves the lines that stay near the
// window exactly as they were.
constexpr double kClipMargin = 1 << 20;

}  // namespace

void MoveTo3D(float x, float y, float z) {
    ProjectExact(x, y, z, state.penX, state.penY, state.penZ);
    MoveDeviceTo(state.penX, state.penY, state.penZ);
    state.penOnDevice = true;
}

void LineTo3D(float x, float y, float z) {
    double ax = state.penX, ay = state.penY, az = state.penZ;
    double bx, by, bz;
    ProjectExact(x, y, z, bx, by, bz);
    state.penX = bx;
    state.penY = by;
    state.penZ = bz;
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    double dx = bx - ax, dy = by - ay, dz = bz - az;
    double t0 = 0, t1 = 1;
    bool seen = dx == dx && dy == dy && ClipSide(ax, dx, -g.centreX - kClipMargin, -1, t0, t1) &&
                ClipSide(ax, dx, g.width - g.centreX + kClipMargin, 1, t0, t1) &&
                ClipSide(ay, dy, g.centreY - g.height - kClipMargin, -1, t0, t1) &&
                ClipSide(ay, dy, g.centreY + kClipMargin, 1, t0, t1);
    if (!seen) {
        state.penOnDevice = false;
        return;
    }
    if (t0 > 0 || !state.penOnDevice) MoveDeviceTo(ax + t0 * dx, ay + t0 * dy, az + t0 * dz);
    if (t1 < 1)
        LineDeviceTo(ax + t1 * dx, ay + t1 * dy, az + t1 * dz);
    else
        LineDeviceTo(bx, by, bz);
    state.penOnDevice = t1 >= 1;
}

bool DrawingInterrupted() {
    if (state.sink != &kScreenSink) return state.sink->stopped && state.sink->stopped();
    if (platform::KeyQueueCount() > 0) return true;
    // Asking the window system costs far more than drawing a rod; a few
    // milliseconds between the questions are not noticed by a person.
    auto now = std::chrono::steady_clock::now();
    if (now - state.lastPoll < std::chrono::milliseconds(2)) return false;
    state.lastPoll = now;
    return platform::Device.KeyPressed();
}

void DrawMarker(int style, float x, float y, float z) {
    int sx, sy, sz;
    ProjectToScreen(x, y, z, sx, sy, sz);
    platform::DeviceTable& d = platform::Device;
    if (style == 2) {
        d.MoveToPoint(sx - 3, sy - 3);
        d.LineToPoint(sx + 3, sy - 3);
        d.LineToPoint(sx + 3, sy + 3);
        d.LineToPoint(sx - 3, sy + 3);
        d.LineToPoint(sx - 3, sy - 3);
    } else if (style == 1) {
        d.MoveToPoint(sx - 3, sy - 3);
        d.LineToPoint(sx + 3, sy + 3);
        d.MoveToPoint(sx - 3, sy + 3);
        d.LineToPoint(sx + 3, sy - 3);
    } else {
        d.MoveToPoint(sx - 3, sy);
        d.LineToPoint(sx, sy - 3);
        d.LineToPoint(sx + 3, sy);
        d.LineToPoint(sx, sy + 3);
        d.LineToPoint(sx - 3, sy);
    }
    d.MoveToPoint(sx, sy);
}

int ShadeColour(const float a[3], const float b[3], const float c[3]) {
    int ramp = platform::CurrentHue();  // 0: colour 0 or a shade, no ramp
    if (ramp <= 0 || ramp > 7) return -1;
    double u[3], v[3];
    for (int k = 0; k < 3; k++) {
        u[k] = static_cast<double>(b[k]) - a[k];
        v[k] = static_cast<double>(c[k]) - a[k];
    }
    double n[3];
    Cross(u, v, n);
    Normalize(n);
    double r[3];
    const ProjectionRows& P = state.projection;
    for (int i = 0; i < 3; i++) r[i] = P[i][0] * n[0] + P[i][1] * n[1] + P[i][2] * n[2];
    double light = 0.3 * r[0] + 0.3 * r[1] + 0.9 * r[2];
    // 50 levels on a ramp of 64 colours starting 27 above the ramp's base.
    long level = std::lrint(50 * std::fabs(light));
    return 64 * ramp + static_cast<int>(level) + 27;
}

void DrawTriangle(const float a[3], const float b[3], const float c[3]) {
    if (!state.shadingOn) {
        const float* corners[3] = {a, b, c};
        DrawShrunkOutline(corners, 3);
        return;
    }
    FillTriangle(a, b, c);
}

void DrawQuad(const float a[3], const float b[3], const float c[3], const float d[3]) {
    if (!state.shadingOn) {
        const float* corners[4] = {a, b, c, d};
        DrawShrunkOutline(corners, 4);
        return;
    }
    auto dist2 = [](const float p[3], const float q[3]) {
        double s = 0;
        for (int k = 0; k < 3; k++) s += (static_cast<double>(p[k]) - q[k]) * (p[k] - q[k]);
        return s;
    };
    // Split along the shorter diagonal.
    if (dist2(d, b) <= dist2(c, a)) {
        FillTriangle(a, b, d);
        FillTriangle(b, c, d);
    } else {
        FillTriangle(a, b, c);
        FillTriangle(a, c, d);
    }
}

void RenderFigure() {
    for (int i = 1; i <= SegCount(); i++) {
        if (DrawingInterrupted()) break;
        int start = 0, last = -1, kind = 0, colour = 0;
        GetSegment(i, start, last, kind, colour);
        int first = std::abs(start);
        if (last < first) continue;  // an empty segment
        int count = last - first + 1;
        float p[4][3];
        if (count == 1) {
            GetPoint(first, p[0]);
            DrawMarker(0, p[0][0], p[0][1], p[0][2]);
        } else if (start > 0 && kind <= kPolyline) {
            DrawPolyline(first, last);
        } else if (start < 0 || kind == kLinePairs) {
            for (int j = first; j + 1 <= last; j += 2) {
                GetPoint(j, p[0]);
                GetPoint(j + 1, p[1]);
                MoveTo3D(p[0][0], p[0][1], p[0][2]);
                LineTo3D(p[1][0], p[1][1], p[1][2]);
            }
        } else if (kind == kTriangle && count >= 3) {
            for (int k = 0; k < 3; k++) GetPoint(first + k, p[k]);
            DrawTriangle(p[0], p[1], p[2]);
        } else if (kind == kQuadStrip && count >= 4) {
            for (int j = first; j + 3 <= last; j += 2) {
                for (int k = 0; k < 4; k++) GetPoint(j + k, p[k]);
                DrawQuad(p[0], p[1], p[2], p[3]);
            }
        } else if (kind != kTriangle && kind != kQuadStrip && count >= 4) {
            for (int k = 0; k < 4; k++) GetPoint(first + k, p[k]);
            DrawQuad(p[0], p[1], p[2], p[3]);
        } else {
            // A face short of corners is shown by the corners it has.
            DrawPolyline(first, last);
        }
    }
    platform::Device.SetLineStyle(0, 0, 1);
    for (int t = 1; t <= TextCount(); t++) {
        if (DrawingInterrupted()) break;
        PictureText text;
        GetText(t, text);
        ScreenPoint a = Project(text.p0), b = Project(text.p1), c = Project(text.p2);
        console::DrawText(text.text, a.x, a.y, b.x, b.y, c.x, c.y, text.style == 1 ? 1 : 0);
    }
    platform::Device.SetLineStyle(0, 0, 1);
}

void AccumulateExtents(float& xmin, float& ymin, float& xmax, float& ymax) {
    auto widen = [&](const float p[3]) {
        for (int k = 0; k < 3; k++) {
            state.boxMin[k] = state.boxEmpty ? p[k] : std::min<double>(state.boxMin[k], p[k]);
            state.boxMax[k] = state.boxEmpty ? p[k] : std::max<double>(state.boxMax[k], p[k]);
        }
        state.boxEmpty = false;
        float vx, vy;
        ProjectToView(p[0], p[1], p[2], vx, vy);
        xmin = std::min(xmin, vx);
        xmax = std::max(xmax, vx);
        ymin = std::min(ymin, vy);
        ymax = std::max(ymax, vy);
    };
    if (state.extents.first) {
        float p[3];
        bool have = false;
        if (SegCount() > 0 && BufCount() > 0) {
            GetPoint(1, p);
            have = true;
        } else if (TextCount() > 0) {
            PictureText text;
            GetText(1, text);
            std::copy(text.p0, text.p0 + 3, p);
            have = true;
        }
        if (!have) return;
        ProjectToView(p[0], p[1], p[2], xmin, ymin);
        xmax = xmin;
        ymax = ymin;
        state.extents.first = false;
    }
    float p[3];
    for (int j = 1; j <= BufCount(); j++) {
        GetPoint(j, p);
        widen(p);
    }
    for (int t = 1; t <= TextCount(); t++) {
        PictureText text;
        GetText(t, text);
        float corner[3];
        for (int k = 0; k < 3; k++) corner[k] = text.p1[k] + text.p2[k] - text.p0[k];
        widen(text.p0);
        widen(text.p1);
        widen(text.p2);
        widen(corner);
    }
}

void PictureExtents(float& xmin, float& ymin, float& xmax, float& ymax) {
    state.extents = ExtentsBox{};
    state.boxEmpty = true;
    const Sink* previous = state.sink;
    state.sink = &kExtentsSink;
    WID_RIS();
    state.sink = previous == &kExtentsSink ? &kScreenSink : previous;
    if (!state.boxEmpty)
        for (int k = 0; k < 3; k++) state.depthCentre[k] = (state.boxMin[k] + state.boxMax[k]) / 2;
    xmin = state.extents.xmin;
    ymin = state.extents.ymin;
    xmax = state.extents.xmax;
    ymax = state.extents.ymax;
}

namespace {

void ExtentsFigure(int) {
    ExtentsBox& e = state.extents;
    AccumulateExtents(e.xmin, e.ymin, e.xmax, e.ymax);
}

void ScreenFigure(int) { RenderFigure(); }

}  // namespace

const Sink kScreenSink = {ScreenFigure};
const Sink kExtentsSink = {ExtentsFigure};

void OutputFigure() { state.sink->figure(platform::Device.GetColor()); }

void MoveToView(float x, float y) {
    int px = 0, py = 0;
    console::WorldToPixel(x, y, px, py);
    platform::Device.MoveToPoint(px, py);
}

void LineToView(float x, float y) {
    int px = 0, py = 0;
    console::WorldToPixel(x, y, px, py);
    platform::Device.LineToPoint(px, py);
}

}  // namespace picture

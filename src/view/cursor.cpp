// The graphics cursor: a crosshair moving in the drawing plane by arrow
// keys in steps or by the mouse, with the coordinates shown in the panel;
// and the grid of the drawing plane.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <string>

#include "base/numbers.h"
#include "base/text.h"
#include "console/console.h"
#include "console/prompts.h"
#include "menu/menu.h"
#include "picture/output.h"
#include "platform/device.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "view/internal.h"

namespace view {

using platform::Device;
using namespace platform::keys;

namespace {

// Delays are skipped where nothing but key reads can move the pointer (off
// screen), and there the mouse is not polled between keys.
bool DelaysTakeTime() {
    static int known = -1;  // measured once: the device does not change
    if (known < 0) {
        auto t0 = std::chrono::steady_clock::now();
        Device.Delay(2);
        known = std::chrono::steady_clock::now() - t0 >= std::chrono::milliseconds(1) ? 1 : 0;
    }
    return known == 1;
}

}  // namespace

bool PointerTracking() { return DelaysTakeTime() && !platform::ScriptActive(); }

const Point3& RememberedPoint() { return state.rememberedPoint; }
void SetRememberedPoint(const float point[3]) {
    std::copy(point, point + 3, state.rememberedPoint);
}
const float (&LastViewPosition())[2] { return state.lastViewPosition; }
float CursorStep(int which) { return which >= 0 && which <= 3 ? state.cursorStep[which] : 0; }

void SetAnchor(const float point[3]) {
    state.anchorOn = 1;
    std::copy(point, point + 3, state.anchorPoint);
}

void ClearAnchor() { state.anchorOn = 0; }
float GridStep(int which) { return which >= 0 && which <= 2 ? state.gridStep[which] : 0; }
void SetGridOn(int on) { state.gridOn = on; }

namespace {

void ScreenOfModel(const float model[3], int& sx, int& sy) {
    int sz;
    ProjectToScreen(model[0], model[1], model[2], sx, sy, sz);
}

// A line between two model points with the 2-D operations (no depth test).
void ModelLine(const float a[3], const float b[3]) {
    int ax, ay, bx, by;
    ScreenOfModel(a, ax, ay);
    ScreenOfModel(b, bx, by);
    Device.MoveToPoint(ax, ay);
    Device.LineToPoint(bx, by);
}

void LocalLine(const float a[3], const float b[3]) {
    float ma[3], mb[3];
    ModelFromLocal(a, ma);
    ModelFromLocal(b, mb);
    ModelLine(ma, mb);
}

// The view keys that work while the cursor runs (the crosshair is taken
// off the screen around them).
bool IsCursorViewKey(unsigned char k) {
    static const unsigned char kKeys[] = {
        kKeyCtrlB, kKeyCtrlD, kKeyCtrlE, kKeyTab, kKeyCtrlK, kKeyCtrlN, kKeyCtrlQ, kKeyCtrlR,
        kKeyCtrlS, kKeyCtrlV, '!',       '$',     '@',       '#',       'B',       'R',
        'V',       'Z',       'b',       'r',     'v',       'z'};
    return std::find(std::begin(kKeys), std::end(kKeys), k) != std::end(kKeys);
}

// Window pixel of the inner viewport under client pixel (px, py).
void WindowPixel(int px, int py, int& wx, int& wy) {
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    wx = std::clamp(px - g.x - g.border, 1, g.width);
    wy = std::clamp(py - g.y - g.border, 1, g.height);
}

}  // namespace

void LocalToScreen(const float local[3], int& sx, int& sy) {
    float m[3];
    ModelFromLocal(local, m);
    ScreenOfModel(m, sx, sy);
}

bool InsideWindow(int sx, int sy) {
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    return sx >= 0 && sy >= 0 && sx < g.width - 2 * g.border && sy < g.height - 2 * g.border;
}

float StepCoordinate(float value, float step, int direction) {
    if (!(step > 0)) return value;
    return static_cast<float>(
        std::nearbyint((static_cast<double>(value) + direction * step) / step) * step);
}

void SetCursorStep(float step) {
    if (!(step > 0)) return;
    for (float& s : state.cursorStep) s = step;
}

void SetGridStep(float step) {
    state.gridStep[0] = state.gridStep[1] = state.gridStep[2] = step;
    SetCursorStep(step);
}

void UnprojectToPlane(int sx, int sy, float& x, float& y, float& z) {
    const console::WorldMapping& w = console::World();
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    double vx = (sx - g.centreX) * w.kx + w.cx;
    double vy = w.cy - (sy - g.centreY) * w.ky;
    double q[3], e[3];
    const double* n = state.plane.rotation[2];
    for (int j = 0; j < 3; j++) {
        q[j] = state.rotation[0][j] * vx + state.rotation[1][j] * vy;
        e[j] = state.rotation[2][j];
    }
    double level = state.plane.depth + z;  // the plane raised by the cursor's height
    double ne = n[0] * e[0] + n[1] * e[1] + n[2] * e[2];
    double nq = n[0] * q[0] + n[1] * q[1] + n[2] * q[2];
    double p[3];
    if (std::fabs(ne) > 0.01) {
        double t = (level - nq) / ne;
        for (int j = 0; j < 3; j++) p[j] = q[j] + t * e[j];
    } else {
        // The plane seen edge-on: the point of sight moved onto the plane.
        for (int j = 0; j < 3; j++) p[j] = q[j] + (level - nq) * n[j];
    }
    float model[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
    float local[3];
    LocalFromModel(model, local);
    x = local[0];
    y = local[1];
    z = local[2];
}

void DrawCrosshair(float x, float y, float z) {
    state.pointerHidden = 1;
    console::SetColour(console::XorColour(platform::kDarkGrey));
    Device.SetWriteMode(1);
    Device.SetLineStyle(1, 0x7777, 1);
    float p[3] = {x, y, z};
    if (z != 0) {
        float foot[3] = {x, y, 0};
        LocalLine(foot, p);
    }
    if (state.anchorOn) {
        float m[3];
        ModelFromLocal(p, m);
        ModelLine(state.anchorPoint, m);
    }
    float L = static_cast<float>(console::GraphicsWindow().width * console::World().kx);
    float c = static_cast<float>(state.offsetCos), s = static_cast<float>(state.offsetSin);
    float a[3] = {x - L * c, y - L * s, z}, b[3] = {x + L * c, y + L * s, z};
    LocalLine(a, b);
    float d[3] = {x + L * s, y - L * c, z}, e[3] = {x - L * s, y + L * c, z};
    LocalLine(d, e);
    Device.SetLineStyle(0, 0, 1);
    Device.SetWriteMode(0);
    console::SetColour(platform::kWhite);
}

// A line of the box: "Xr", 9 characters, " X", 9 characters.
constexpr int kCoordinateColumns = 22;

int CoordinatesLeft() {
    const console::ScreenMetrics& m = console::Metrics();
    return menu::PointKeypadLeft() + m.columnWidth - kCoordinateColumns * m.charWidth - 4;
}

void ShowCursorCoordinates(float x, float y, float z) {
    const console::ScreenMetrics& m = console::Metrics();
    float local[3] = {x, y, z}, model[3];
    ModelFromLocal(local, model);
    static const char* const kLocal[3] = {"Xr", "Yr", "Zr"};
    static const char* const kModel[3] = {" X", " Y", " Z"};
    Device.SetViewport(0, m.graphicsHeight, m.screenWidth, m.screenHeight);
    // Below the keypad's letters, left of its view pad.
    int x0 = CoordinatesLeft();
    console::Bar(x0, m.rowHeight + 1, menu::PointKeypadLeft() + m.columnWidth - 1, m.panelHeight);
    for (int k = 0; k < 3; k++) {
        std::string line = std::string(kLocal[k]) + base::FormatFixed(local[k], 9, 4) + kModel[k] +
                           base::FormatFixed(model[k], 9, 4);
        console::TextOut(line, x0 + 1, (m.rowHeight + 1) * (k + 1) + m.rowHeight, m.charHeight,
                         m.charWidth);
    }
    console::SetInnerViewport();
}

namespace {

// One run of CursorInput: the crosshair's local point and the pointer that
// moves it.
struct CursorRun {
    CursorShape shape = DrawCrosshair;
    float local[3] = {0, 0, 0};
    int originX = 0, originY = 0;  // the client area's origin on the screen
    bool mouse = false;
    int lastPx = -1, lastPy = -1, button = 0;  // where the pointer was last seen
    // The drawing plane put aside while the cursor runs in the screen's plane.
    DrawingPlane keptPlane;
    bool onScreenPlane = false;
};

// A drawing plane seen edge-on (a plan plane in a front or side view) has no
// point under the pointer. While the cursor runs it is replaced by the
// screen's plane through the drawing plane's origin: the crosshair follows
// the pointer, the arrows move it up, down and across the screen, and the
// point given lies on the line of sight. The crosshair's local point is
// carried over each way, and the drawing plane is back whenever the window
// is redrawn (grid and plane marker) and when the input ends.
bool DrawingPlaneEdgeOn() {
    const double* n = state.plane.rotation[2];
    const double* e = state.rotation[2];
    return std::fabs(n[0] * e[0] + n[1] * e[1] + n[2] * e[2]) <= 0.01;
}

void SwapPlaneKeepingPoint(CursorRun& run, const DrawingPlane& to) {
    float model[3];
    ModelFromLocal(run.local, model);
    state.plane = to;
    LocalFromModel(model, run.local);
}

void EnterScreenPlane(CursorRun& run) {
    if (run.onScreenPlane || !DrawingPlaneEdgeOn()) return;
    run.keptPlane = state.plane;
    DrawingPlane screen = state.plane;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) screen.rotation[i][j] = state.rotation[i][j];
    const double* e = state.rotation[2];
    screen.depth = static_cast<float>(screen.origin[0] * e[0] + screen.origin[1] * e[1] +
                                      screen.origin[2] * e[2]);
    SwapPlaneKeepingPoint(run, screen);
    run.onScreenPlane = true;
}

void LeaveScreenPlane(CursorRun& run) {
    if (!run.onScreenPlane) return;
    SwapPlaneKeepingPoint(run, run.keptPlane);
    run.onScreenPlane = false;
}

// A redraw or a view key between leaving and entering the screen's plane.
void WithDrawingPlane(CursorRun& run, void (*action)(char), char key) {
    LeaveScreenPlane(run);
    action(key);
    EnterScreenPlane(run);
}

void RedrawForKey(char) { RedrawWindow(); }

void DrawShape(const CursorRun& run) { run.shape(run.local[0], run.local[1], run.local[2]); }

void TakeOffsetAngle() {
    state.offsetSin = std::sin(static_cast<double>(state.offsetAngle));
    state.offsetCos = std::cos(static_cast<double>(state.offsetAngle));
}

// Starts at the remembered point, or at the window centre when that point is
// off the window, and draws the crosshair there.
void StartRun(CursorRun& run) {
    EnterScreenPlane(run);
    TakeOffsetAngle();
    if (state.cursorStep[0] == 0) SetCursorStep(10);
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    LocalFromModel(state.rememberedPoint, run.local);
    int sx, sy;
    LocalToScreen(run.local, sx, sy);
    if (!InsideWindow(sx, sy))
        UnprojectToPlane(g.width / 2, g.height / 2, run.local[0], run.local[1], run.local[2]);
    Device.GetClientOrigin(g.width, g.height, run.originX, run.originY);
    menu::DrawPointKeypad();
    if (state.pointerHidden) Device.HidePointer();
    DrawShape(run);
    run.mouse = Device.PointerAvailable();
    if (run.mouse) Device.GetPointerPos(run.lastPx, run.lastPy, run.button);
}

// Erases the crosshair, moves it and draws it again.
void MoveCrosshair(CursorRun& run, const float to[3]) {
    DrawShape(run);
    std::copy(to, to + 3, run.local);
    DrawShape(run);
}

// Follows the pointer to where it went since the cursor last put it.
bool FollowPointer(CursorRun& run) {
    if (!run.mouse) return false;
    int px, py;
    Device.GetPointerPos(px, py, run.button);
    if (px == run.lastPx && py == run.lastPy) return false;
    // Gone down to the panel (to click a key there): the crosshair stays.
    if (py >= console::Metrics().graphicsHeight) {
        run.lastPx = px;
        run.lastPy = py;
        return false;
    }
    int wx, wy;
    WindowPixel(px, py, wx, wy);
    float to[3] = {run.local[0], run.local[1], run.local[2]};
    UnprojectToPlane(wx, wy, to[0], to[1], to[2]);
    MoveCrosshair(run, to);
    run.lastPx = px;
    run.lastPy = py;
    return true;
}

// Puts the pointer on the crosshair and shows its coordinates.
void ShowPosition(CursorRun& run) {
    int sx, sy;
    LocalToScreen(run.local, sx, sy);
    if (run.mouse && InsideWindow(sx, sy)) {
        const console::GraphicsWindowRect& g = console::GraphicsWindow();
        Device.SetPointerScreenPos(run.originX + g.x + g.border + sx,
                                   run.originY + g.y + g.border + sy);
        Device.GetPointerPos(run.lastPx, run.lastPy, run.button);
    }
    ShowCursorCoordinates(run.local[0], run.local[1], run.local[2]);
}

// Where the mouse is followed: waits until a key comes or the pointer moves;
// true when it moved.
bool PointerMovedBeforeKey(CursorRun& run) {
    if (!run.mouse || !PointerTracking()) return false;
    while (!Device.KeyPressed()) {
        if (FollowPointer(run)) return true;
        Device.Delay(10);
    }
    return false;
}

// An arrow key steps one local coordinate to the next step multiple (Shift
// arrows the height, End drops to the plane); a step off the window is not
// taken. False for the other keys.
bool StepKey(CursorRun& run, int code) {
    const float* l = run.local;
    float to[3] = {l[0], l[1], l[2]};
    switch (code) {
        case kExtUp:
            to[1] = StepCoordinate(l[1], state.cursorStep[2], 1);
            break;
        case kExtDown:
            to[1] = StepCoordinate(l[1], state.cursorStep[2], -1);
            break;
        case kExtRight:
            to[0] = StepCoordinate(l[0], state.cursorStep[1], 1);
            break;
        case kExtLeft:
            to[0] = StepCoordinate(l[0], state.cursorStep[1], -1);
            break;
        case kExtShiftUp:
            to[2] = StepCoordinate(l[2], state.cursorStep[3], 1);
            break;
        case kExtShiftDown:
            to[2] = StepCoordinate(l[2], state.cursorStep[3], -1);
            break;
        case kExtEnd:
            to[2] = 0;
            break;
        default:
            return false;
    }
    int sx, sy;
    LocalToScreen(to, sx, sy);
    if (InsideWindow(sx, sy)) MoveCrosshair(run, to);
    return true;
}

// The Ctrl-arrows shift the window here whatever the arrow mode; Page Up
// and Page Down scale it. The window is redrawn under the crosshair.
void ShiftOrScaleKey(CursorRun& run, int code) {
    const console::WorldMapping& w = console::World();
    switch (code) {
        case kExtCtrlLeft:
            console::PanWorld(state.shiftStepX * w.kx, 0);
            break;
        case kExtCtrlRight:
            console::PanWorld(-state.shiftStepX * w.kx, 0);
            break;
        case kExtCtrlUp:
            console::PanWorld(0, -state.shiftStepY * w.ky);
            break;
        case kExtCtrlDown:
            console::PanWorld(0, state.shiftStepY * w.ky);
            break;
        default:
            ScaleStep(code);
            break;
    }
    WithDrawingPlane(run, RedrawForKey, 0);
    DrawShape(run);
}

// The keys the cursor keeps for itself: the crosshair's angle, the step and
// the view keys. False for a key that ends the input.
bool OwnKey(CursorRun& run, unsigned char k) {
    if (k == ',' || k == '.' || k == '<' || k == '>') {
        DrawShape(run);
        double degrees = k == ',' ? 15 : k == '.' ? -15 : k == '<' ? 1 : -1;
        state.offsetAngle = static_cast<float>(state.offsetAngle + degrees * M_PI / 180);
        TakeOffsetAngle();
        DrawShape(run);
        return true;
    }
    if (k == '+' || k == '=') {
        for (float& s : state.cursorStep) s *= 4;
        return true;
    }
    if (k == '-' || k == '_') {
        for (float& s : state.cursorStep) s /= 4;
        return true;
    }
    if (k == 'X' || k == 'x') {
        // A step of zero or less stays in the general step only: the next
        // input starts again with 10.
        console::NumberEntry(base::cp866("Шаг курсора"), state.cursorStep[0]);
        SetCursorStep(state.cursorStep[0]);
        return true;
    }
    if (IsCursorViewKey(k)) {
        DrawShape(run);
        WithDrawingPlane(run, ViewKey, static_cast<char>(k));
        DrawShape(run);
        return true;
    }
    return false;
}

// What a key that came from a mouse button means, where the click was made
// (however long it waited in the queue): in the picture the crosshair goes
// there and the key stays; on a key of the panel's keypad the click is
// that key (k, and code for an extended one); elsewhere on the panel it
// means nothing.
enum class Click { None, Taken, Nothing };

Click TakeClick(CursorRun& run, unsigned char& k, int& code) {
    int px = 0, py = 0;
    if (!platform::LastKeyWasClick(px, py)) return Click::None;
    if (py < console::Metrics().graphicsHeight) {
        int wx, wy;
        WindowPixel(px, py, wx, wy);
        float to[3] = {run.local[0], run.local[1], run.local[2]};
        UnprojectToPlane(wx, wy, to[0], to[1], to[2]);
        MoveCrosshair(run, to);
        run.lastPx = px;
        run.lastPy = py;
        return Click::Taken;
    }
    if (k != kKeySpace) return Click::Taken;  // Enter, the right button, ends wherever it is
    char key = 0, extKey = 0;
    if (!menu::PanelKeyAt(px, py, key, extKey)) return Click::Nothing;
    k = static_cast<unsigned char>(key);
    code = static_cast<unsigned char>(extKey);
    return Click::Taken;
}

// Erases the crosshair and hands its model point back; it becomes the
// remembered point.
void FinishRun(CursorRun& run, float& x, float& y, float& z) {
    DrawShape(run);
    float m[3];
    ModelFromLocal(run.local, m);
    LeaveScreenPlane(run);
    x = m[0];
    y = m[1];
    z = m[2];
    std::copy(m, m + 3, state.rememberedPoint);
    ProjectToView(m[0], m[1], m[2], state.lastViewPosition[0], state.lastViewPosition[1]);
    Device.SetWriteMode(0);
    Device.SetLineStyle(0, 0, 1);
    if (state.pointerHidden) Device.ShowPointer();
}

}  // namespace

void CursorInput(float& x, float& y, float& z, char& key, CursorShape shape) {
    CursorRun run;
    run.shape = shape;
    StartRun(run);
    unsigned char k = 0;
    for (;;) {
        ShowPosition(run);
        if (PointerMovedBeforeKey(run)) continue;
        k = Device.ReadKey();
        int code = 0;
        Click click = TakeClick(run, k, code);
        if (click == Click::Nothing) continue;
        if (click == Click::None) {
            FollowPointer(run);  // a pointer move replayed from a key script
            if (k == kKeyExtended) code = Device.ReadRawKey();
        }
        if (k == kKeyExtended) {
            if (!StepKey(run, code)) ShiftOrScaleKey(run, code);
            continue;
        }
        if (!OwnKey(run, k)) break;
    }
    FinishRun(run, x, y, z);
    key = static_cast<char>(k);
}

void DrawGrid(int colour) {
    if (!state.gridOn) return;
    const console::WorldMapping& w = console::World();
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    float spacingX = state.gridStep[1], spacingY = state.gridStep[2];
    if (!(spacingX > 1.2 * w.kx && spacingY > 1.2 * w.kx)) return;
    float c[3] = {0, 0, 0};
    UnprojectToPlane(g.width / 2, g.height / 2, c[0], c[1], c[2]);
    long nx = base::RoundHalfEven(1.2 * g.width * w.kx / spacingX);
    long ny = base::RoundHalfEven(1.2 * g.height * w.ky / spacingY);
    if (nx > g.width / state.gridDensityLimit) return;
    double knot = state.gridStep[0] != 0 ? state.gridStep[0] : spacingX;
    double x0 = (base::RoundHalfEven(c[0] / knot) - nx / 2) * static_cast<double>(spacingX);
    double y0 = (base::RoundHalfEven(c[1] / knot) - ny / 2) * static_cast<double>(spacingY);
    int pixel = console::XorPixelColour(colour);
    Device.SetWriteMode(1);
    for (long i = 1; i <= nx; i++) {
        for (long j = 1; j <= ny; j++) {
            float l[3] = {static_cast<float>(x0 + i * spacingX),
                          static_cast<float>(y0 + j * spacingY), 0};
            int sx, sy;
            LocalToScreen(l, sx, sy);
            Device.PutPixel(sx, sy, pixel);
        }
        if (picture::DrawingInterrupted()) break;
    }
    Device.SetWriteMode(0);
}

void GridStepCommand() {
    float value = state.gridStep[0];
    if (console::NumberEntry(base::cp866("Шаг сетки"), value) != console::Entry::Refused) {
        console::MessageLine(0, "SETKA");
        DrawGrid(platform::kWhite);
        console::MessageLine(1, "SETKA 0");
        SetGridStep(value);
        state.gridOn = 1;
        console::MessageLine(2, "SETKA 0");
        DrawGrid(platform::kWhite);
    }
    menu::DrawMenu();
}

}  // namespace view

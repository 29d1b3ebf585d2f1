// The graphics cursor: a crosshair moving in the drawing plane by arrow
// keys in steps or by the mouse, with the coordinates shown in the panel;
// and the grid of the drawing plane.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "base/numbers.h"
#include "base/text.h"
#include "console/console.h"
#include "console/prompts.h"
#include "menu/menu.h"
#include "picture/output.h"
#include "platform/device.h"
#include "view/cursor.h"
#include "view/view.h"

namespace view {

using platform::Device;

float RememberedPoint[3] = {0, 0, 0};
float LastViewPosition[2] = {0, 0};
float CursorStep[4] = {10, 10, 10, 10};
float OffsetAngle = 0;
int AnchorOn = 0;
float AnchorPoint[3] = {0, 0, 0};
int PointerHidden = 0;
int CursorActive = 0;
void (*CursorShapeHook)(float, float, float) = DrawCrosshair;

float GridStep[3] = {10, 10, 10};
int GridOn = 1;
int GridDensityLimit = 8;

namespace {

double offsetSin = 0, offsetCos = 1;

// Delays are skipped where nothing but key reads can move the pointer (off
// screen): there the mouse is not polled between keys.
bool DelaysTakeTime() {
    static int known = -1;
    if (known < 0) {
        auto t0 = std::chrono::steady_clock::now();
        Device.Delay(2);
        known = std::chrono::steady_clock::now() - t0 >= std::chrono::milliseconds(1) ? 1 : 0;
    }
    return known == 1;
}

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

bool IsCursorViewKey(unsigned char k) {
    static const char kKeys[] = "\x02\x04\x05\x09\x0b\x0e\x11\x12\x13\x16!$@BRVZbrvz";
    return k != 0 && std::string(kKeys).find(static_cast<char>(k)) != std::string::npos;
}

// Window pixel of the inner viewport under client pixel (px, py).
void WindowPixel(int px, int py, int& wx, int& wy) {
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    wx = std::clamp(px - g.x - g.border, 1, g.width);
    wy = std::clamp(py - g.y - g.border, 1, g.height);
}

}  // namespace

bool (*PointerTrackingHook)() = DelaysTakeTime;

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
    for (float& s : CursorStep) s = step;
}

void SetGridStep(float step) {
    GridStep[0] = GridStep[1] = GridStep[2] = step;
    SetCursorStep(step);
}

void UnprojectToPlane(int sx, int sy, float& x, float& y, float& z) {
    const console::WorldMapping& w = console::World();
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    double vx = (sx - g.centreX) * w.kx + w.cx;
    double vy = w.cy - (sy - g.centreY) * w.ky;
    double q[3], e[3];
    const double* n = PlaneRotation[2];
    for (int j = 0; j < 3; j++) {
        q[j] = W[0][j] * vx + W[1][j] * vy;
        e[j] = W[2][j];
    }
    double level = PlaneDepth + z;  // the plane raised by the cursor's height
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
    PointerHidden = 1;
    console::SetColour(8);
    Device.SetWriteMode(1);
    Device.SetLineStyle(1, 0x7777, 1);
    float p[3] = {x, y, z};
    if (z != 0) {
        float foot[3] = {x, y, 0};
        LocalLine(foot, p);
    }
    if (AnchorOn) {
        float m[3];
        ModelFromLocal(p, m);
        ModelLine(AnchorPoint, m);
    }
    float L = static_cast<float>(console::GraphicsWindow().width * console::World().kx);
    float c = static_cast<float>(offsetCos), s = static_cast<float>(offsetSin);
    float a[3] = {x - L * c, y - L * s, z}, b[3] = {x + L * c, y + L * s, z};
    LocalLine(a, b);
    float d[3] = {x + L * s, y - L * c, z}, e[3] = {x - L * s, y + L * c, z};
    LocalLine(d, e);
    Device.SetLineStyle(0, 0, 1);
    Device.SetWriteMode(0);
    console::SetColour(15);
}

void ShowCursorCoordinates(float x, float y, float z) {
    const console::ScreenMetrics& m = console::Metrics();
    float local[3] = {x, y, z}, model[3];
    ModelFromLocal(local, model);
    static const char* const kLocal[3] = {"Xr", "Yr", "Zr"};
    static const char* const kModel[3] = {" X", " Y", " Z"};
    Device.SetViewport(0, m.graphicsHeight, m.screenWidth, m.screenHeight);
    int x0 = m.screenWidth - 20 * (m.charWidth + 1);
    console::Bar(x0, 0, m.screenWidth, m.panelHeight);
    for (int k = 0; k < 3; k++) {
        std::string line = std::string(kLocal[k]) + base::FormatFixed(local[k], 9, 4) + kModel[k] +
                           base::FormatFixed(model[k], 9, 4);
        console::TextOut(line, x0 + 1, (m.rowHeight + 1) * (k + 1) + m.rowHeight, m.charHeight,
                         m.charWidth);
    }
    console::SetInnerViewport();
}

void CursorInput(float& x, float& y, float& z, char& key) {
    CursorActive++;
    offsetSin = std::sin(static_cast<double>(OffsetAngle));
    offsetCos = std::cos(static_cast<double>(OffsetAngle));
    if (CursorStep[0] == 0) SetCursorStep(10);
    const console::GraphicsWindowRect& g = console::GraphicsWindow();

    float l[3];
    LocalFromModel(RememberedPoint, l);
    int sx, sy;
    LocalToScreen(l, sx, sy);
    if (!InsideWindow(sx, sy)) UnprojectToPlane(g.width / 2, g.height / 2, l[0], l[1], l[2]);

    int ox = 0, oy = 0;
    Device.GetClientOrigin(g.width, g.height, ox, oy);
    if (PointerHidden) Device.HidePointer();
    CursorShapeHook(l[0], l[1], l[2]);
    bool mouse = Device.PointerAvailable();
    int lastPx = -1, lastPy = -1, button = 0;
    if (mouse) Device.GetPointerPos(lastPx, lastPy, button);

    auto moveTo = [&](const float n[3]) {
        CursorShapeHook(l[0], l[1], l[2]);
        std::copy(n, n + 3, l);
        CursorShapeHook(l[0], l[1], l[2]);
    };
    // Follows the pointer to where it went since the cursor last put it.
    auto followPointer = [&]() {
        if (!mouse) return false;
        int px, py;
        Device.GetPointerPos(px, py, button);
        if (px == lastPx && py == lastPy) return false;
        int wx, wy;
        WindowPixel(px, py, wx, wy);
        float n[3] = {l[0], l[1], l[2]};
        UnprojectToPlane(wx, wy, n[0], n[1], n[2]);
        moveTo(n);
        lastPx = px;
        lastPy = py;
        return true;
    };

    unsigned char k = 0;
    for (;;) {
        LocalToScreen(l, sx, sy);
        if (mouse && InsideWindow(sx, sy)) {
            Device.SetPointerScreenPos(ox + g.x + g.border + sx, oy + g.y + g.border + sy);
            Device.GetPointerPos(lastPx, lastPy, button);
        }
        ShowCursorCoordinates(l[0], l[1], l[2]);

        if (mouse && PointerTrackingHook()) {
            bool moved = false;
            while (!Device.KeyPressed()) {
                if (followPointer()) {
                    moved = true;
                    break;
                }
                Device.Delay(10);
            }
            if (moved) continue;
        }

        k = Device.ReadKey();
        // A click or a pointer move replayed from a key script is seen here.
        followPointer();
        if (k == 0) {
            int code = Device.ReadRawKey();
            float n[3] = {l[0], l[1], l[2]};
            bool step = true;
            switch (code) {
                case 72:
                    n[1] = StepCoordinate(l[1], CursorStep[2], 1);
                    break;
                case 80:
                    n[1] = StepCoordinate(l[1], CursorStep[2], -1);
                    break;
                case 77:
                    n[0] = StepCoordinate(l[0], CursorStep[1], 1);
                    break;
                case 75:
                    n[0] = StepCoordinate(l[0], CursorStep[1], -1);
                    break;
                case 152:
                    n[2] = StepCoordinate(l[2], CursorStep[3], 1);
                    break;
                case 160:
                    n[2] = StepCoordinate(l[2], CursorStep[3], -1);
                    break;
                case 79:
                    n[2] = 0;
                    break;
                default:
                    step = false;
                    break;
            }
            if (step) {
                int nx, ny;
                LocalToScreen(n, nx, ny);
                if (InsideWindow(nx, ny)) moveTo(n);
                continue;
            }
            // The Ctrl-arrows shift here whatever the arrow mode.
            const console::WorldMapping& w = console::World();
            switch (code) {
                case 115:
                    console::PanWorld(ShiftStepX * w.kx, 0);
                    break;
                case 116:
                    console::PanWorld(-ShiftStepX * w.kx, 0);
                    break;
                case 141:
                    console::PanWorld(0, -ShiftStepY * w.ky);
                    break;
                case 145:
                    console::PanWorld(0, ShiftStepY * w.ky);
                    break;
                default:
                    ScaleStep(code);
                    break;
            }
            RedrawWindow();
            CursorShapeHook(l[0], l[1], l[2]);
            continue;
        }
        if (k == ',' || k == '.' || k == '<' || k == '>') {
            CursorShapeHook(l[0], l[1], l[2]);
            double degrees = k == ',' ? 15 : k == '.' ? -15 : k == '<' ? 1 : -1;
            OffsetAngle = static_cast<float>(OffsetAngle + degrees * M_PI / 180);
            offsetSin = std::sin(static_cast<double>(OffsetAngle));
            offsetCos = std::cos(static_cast<double>(OffsetAngle));
            CursorShapeHook(l[0], l[1], l[2]);
            continue;
        }
        if (k == '+' || k == '=') {
            for (float& s : CursorStep) s *= 4;
            continue;
        }
        if (k == '-' || k == '_') {
            for (float& s : CursorStep) s /= 4;
            continue;
        }
        if (k == 'X' || k == 'x') {
            int status = 0;
            console::NumberEntry(base::cp866("Шаг курсора"), CursorStep[0], status);
            SetCursorStep(CursorStep[0]);
            continue;
        }
        if (IsCursorViewKey(k)) {
            CursorShapeHook(l[0], l[1], l[2]);
            ViewKey(static_cast<char>(k));
            CursorShapeHook(l[0], l[1], l[2]);
            continue;
        }
        break;
    }

    CursorShapeHook(l[0], l[1], l[2]);
    float m[3];
    ModelFromLocal(l, m);
    x = m[0];
    y = m[1];
    z = m[2];
    std::copy(m, m + 3, RememberedPoint);
    ProjectToView(m[0], m[1], m[2], LastViewPosition[0], LastViewPosition[1]);
    key = static_cast<char>(k);
    Device.SetWriteMode(0);
    Device.SetLineStyle(0, 0, 1);
    if (PointerHidden) Device.ShowPointer();
    CursorActive--;
}

void DrawGrid(int colour) {
    if (!GridOn) return;
    const console::WorldMapping& w = console::World();
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    float spacingX = GridStep[1], spacingY = GridStep[2];
    if (!(spacingX > 1.2 * w.kx && spacingY > 1.2 * w.kx)) return;
    float c[3] = {0, 0, 0};
    UnprojectToPlane(g.width / 2, g.height / 2, c[0], c[1], c[2]);
    long nx = base::RoundHalfEven(1.2 * g.width * w.kx / spacingX);
    long ny = base::RoundHalfEven(1.2 * g.height * w.ky / spacingY);
    if (nx > g.width / GridDensityLimit) return;
    double knot = GridStep[0] != 0 ? GridStep[0] : spacingX;
    double x0 = (base::RoundHalfEven(c[0] / knot) - nx / 2) * static_cast<double>(spacingX);
    double y0 = (base::RoundHalfEven(c[1] / knot) - ny / 2) * static_cast<double>(spacingY);
    Device.SetWriteMode(1);
    for (long i = 1; i <= nx; i++) {
        for (long j = 1; j <= ny; j++) {
            float l[3] = {static_cast<float>(x0 + i * spacingX),
                          static_cast<float>(y0 + j * spacingY), 0};
            int sx, sy;
            LocalToScreen(l, sx, sy);
            Device.PutPixel(sx, sy, colour);
        }
        if (picture::DrawingInterrupted()) break;
    }
    Device.SetWriteMode(0);
}

void GridStepCommand() {
    float value = GridStep[0];
    int status = 0;
    console::NumberEntry(base::cp866("Шаг сетки"), value, status);
    if (status >= 0) {
        console::MessageLine(0, "SETKA");
        DrawGrid(15);
        console::MessageLine(1, "SETKA 0");
        SetGridStep(value);
        GridOn = 1;
        console::MessageLine(2, "SETKA 0");
        DrawGrid(15);
    }
    menu::DrawMenu();
}

}  // namespace view

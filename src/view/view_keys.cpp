// The view keys: rotation, shift and scale by the extended keys, and the
// dispatcher of the other view keys with its commands (windows, zoom,
// saved and standard views, drawing plane, colour scheme, shading).
#include <algorithm>
#include <cmath>
#include <string>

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

namespace {

constexpr char kCtrlB = 2, kCtrlD = 4, kCtrlE = 5, kTab = 9, kCtrlK = 11, kCtrlN = 14, kCtrlQ = 17,
               kCtrlR = 18, kCtrlS = 19, kCtrlV = 22;

void PanUp() { console::PanWorld(0, -ShiftStepY * console::World().ky); }
void PanDown() { console::PanWorld(0, ShiftStepY * console::World().ky); }
void PanLeft() { console::PanWorld(ShiftStepX * console::World().kx, 0); }
void PanRight() { console::PanWorld(-ShiftStepX * console::World().kx, 0); }

// Each window of the current layout in turn, then the current one again.
void ForEachLayoutWindow(void (*action)()) {
    int current = CurrentWindow;
    int windows[4];
    int n = LayoutWindows(current, windows);
    if (n > 1) {
        for (int i = 0; i < n; i++) {
            SelectWindow(windows[i]);
            action();
        }
    }
    SelectWindow(current);
    action();
}

// The whole graphics area, cleared and framed as one window.
void ClearGraphicsArea() {
    console::SetupGraphicsScreen();
    Device.EnablePixelPlot();
}

void RotateStep(int axis, int sign) { RotateView(axis, sign * RotationSin, RotationCos); }

// Prompt in the first panel row and the nine view previews under it.
void ViewPrompt(const char* promptUtf8, int kind) {
    console::MessageLine(0, base::cp866(promptUtf8));
    const console::ScreenMetrics& m = console::Metrics();
    Device.SetViewport(0, m.graphicsHeight, m.screenWidth, m.screenHeight);
    double keep[3][3];
    std::copy(&W[0][0], &W[0][0] + 9, &keep[0][0]);
    int digitY = m.rowHeight + m.charHeight + 4, triadY = digitY + 16;
    for (int i = 1; i <= 9; i++) {
        console::SetColour(console::PanelTextColour());
        console::TextOut(std::string(1, static_cast<char>('0' + i)), 70 * i - 50, digitY,
                         m.charHeight, m.charWidth);
        if (kind == 0) {
            StandardView(i, W);
        } else {
            for (int k = 0; k < 9; k++) W[k / 3][k % 3] = SavedViews[i].rotation[k];
        }
        DrawAxesTriad(70 * i - 50 + m.charWidth / 2, triadY, 12, false);
    }
    std::copy(&keep[0][0], &keep[0][0] + 9, &W[0][0]);
    console::SetInnerViewport();
}

// A digit 1..9 read for a view prompt; 0 for "0"; -1 for anything else.
int ReadViewDigit() {
    unsigned char k = Device.ReadKey();
    if (k == 0) {
        Device.ReadRawKey();  // an extended key is read whole and means nothing here
        return -1;
    }
    if (k >= '0' && k <= '9') return k - '0';
    return -1;
}

// Zoom window corners: the first with a crosshair across the whole window,
// the second with a rectangle from the first.
float zoomCorner[3];

void WindowCrosshair(float x, float y, float z) {
    float local[3] = {x, y, z};
    int sx, sy;
    LocalToScreen(local, sx, sy);
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    console::SetColour(15);
    Device.SetWriteMode(1);
    Device.SetLineStyle(1, 0x7777, 1);
    Device.MoveToPoint(0, sy);
    Device.LineToPoint(g.width, sy);
    Device.MoveToPoint(sx, 0);
    Device.LineToPoint(sx, g.height);
    Device.SetLineStyle(0, 0, 1);
    Device.SetWriteMode(0);
}

void ZoomRectangle(float x, float y, float z) {
    float local[3] = {x, y, z};
    int sx, sy, ax, ay, az;
    LocalToScreen(local, sx, sy);
    ProjectToScreen(zoomCorner[0], zoomCorner[1], zoomCorner[2], ax, ay, az);
    console::SetColour(15);
    Device.SetWriteMode(1);
    Device.SetLineStyle(1, 0x7777, 1);
    Device.MoveToPoint(ax, ay);
    Device.LineToPoint(sx, ay);
    Device.LineToPoint(sx, sy);
    Device.LineToPoint(ax, sy);
    if (ay != sy)
        Device.LineToPoint(ax, ay + (sy > ay ? 1 : -1));  // the corner pixel is the move's
    Device.SetLineStyle(0, 0, 1);
    Device.SetWriteMode(0);
}

bool EndsZoom(char key) { return key == 13 || key == 27 || key == '[' || key == ']'; }

}  // namespace

void ScaleStep(int code) {
    if (code == 73 && console::World().kx > 0.00001)
        console::ZoomWorldIn(1.5);
    else if (code == 81)
        console::ZoomWorldOut(1.5);
}

void ExtendedViewKey(int code) {
    bool rotate = ArrowMode == 1;
    switch (code) {
        case 72:
            if (rotate)
                RotateStep(1, -1);
            else
                PanUp();
            break;
        case 80:
            if (rotate)
                RotateStep(1, 1);
            else
                PanDown();
            break;
        case 75:
            if (rotate)
                RotateStep(2, 1);
            else
                PanLeft();
            break;
        case 77:
            if (rotate)
                RotateStep(2, -1);
            else
                PanRight();
            break;
        case 141:
            if (rotate)
                PanUp();
            else
                RotateStep(1, -1);
            break;
        case 145:
            if (rotate)
                PanDown();
            else
                RotateStep(1, 1);
            break;
        case 115:
            if (rotate)
                PanLeft();
            else
                RotateStep(2, 1);
            break;
        case 116:
            if (rotate)
                PanRight();
            else
                RotateStep(2, -1);
            break;
        case 152:
        case 155:
            RotateStep(3, 1);
            break;
        case 157:
        case 160:
            RotateStep(3, -1);
            break;
        default:
            ScaleStep(code);
            break;
    }
    StoreView(2, CurrentWindow);
    RedrawWindow();
}

void ViewKey(char key) {
    switch (key) {
        case '<':
            ArrowMode = 1;
            RotationSin = std::sin(5 * M_PI / 180);
            RotationCos = std::cos(5 * M_PI / 180);
            break;
        case ',':
            ArrowMode = 1;
            RotationSin = std::sin(15 * M_PI / 180);
            RotationCos = std::cos(15 * M_PI / 180);
            break;
        case '>':
            ArrowMode = 0;
            ShiftStepX = console::GraphicsWindow().width / 8;
            ShiftStepY = console::GraphicsWindow().height / 8;
            break;
        case '.':
            ArrowMode = 0;
            ShiftStepX = console::GraphicsWindow().width / 4;
            ShiftStepY = console::GraphicsWindow().height / 4;
            break;
        case 'B':
        case 'b':
            ZoomAll();
            break;
        case kCtrlB:
            ForEachLayoutWindow(ZoomAll);
            break;
        case 'R':
        case 'r':
            RedrawWindow();
            break;
        case kCtrlR:
            ForEachLayoutWindow(RedrawWindow);
            break;
        case 'Z':
        case 'z':
            ZoomWindow();
            break;
        case 'V':
        case 'v':
            RecallView();
            break;
        case kCtrlV:
            SaveView();
            break;
        case 'G':
        case 'g':
            PlaneDepthCommand();
            break;
        case 'E':
        case 'e':
        case kCtrlE:
            SetPlaneFromView();
            RedrawWindow();
            break;
        case '!':
            StoreView(2, CurrentWindow);
            SelectWindow(1);
            RedrawWindow();
            break;
        case '@':
            ClearGraphicsArea();
            StoreView(2, CurrentWindow);
            for (int w = 2; w <= 3; w++) {
                SelectWindow(w);
                RedrawWindow();
            }
            SelectWindow(2);
            break;
        case '$':
            ClearGraphicsArea();
            StoreView(2, CurrentWindow);
            for (int w = 4; w <= 6; w++) {
                double rows[3][3];
                StandardView(w - 3, rows);
                for (int k = 0; k < 9; k++)
                    WindowSlots[w].rotation[k] = static_cast<float>(rows[k / 3][k % 3]);
            }
            for (int w = 4; w <= 7; w++) {
                SelectWindow(w);
                RedrawWindow();
            }
            SelectWindow(4);
            break;
        case kTab: {
            if (CurrentWindow == 1) break;
            static const int kNext[8] = {1, 1, 3, 2, 5, 6, 7, 4};
            StoreView(2, CurrentWindow);
            SelectWindow(kNext[CurrentWindow]);
            RedrawWindow();
            break;
        }
        case ';':
            NextColourScheme();
            ForEachLayoutWindow(RedrawWindow);
            break;
        case kCtrlK:
            console::SetLanguageIndex(console::LanguageIndex() >= 3 ? 1
                                                                    : console::LanguageIndex() + 1);
            RedrawWindow();
            break;
        case kCtrlQ:
            picture::SetShading(!picture::ShadingOn());
            RefreshDrawingHook();
            RedrawWindow();
            break;
        case kCtrlN:
            RefreshDrawingHook();
            RedrawWindow();
            break;
        case kCtrlS:
            SolidView = SolidView > 0 ? 0 : 1;
            RedrawWindow();
            break;
        case kCtrlD:
            menu::WID_DELLAST();
            break;
        default:  // Ctrl+Z and the rest: nothing here
            break;
    }
}

void ZoomWindow() {
    float x, y, z;
    char key = 0;
    void (*shape)(float, float, float) = CursorShapeHook;
    console::MessageLine(0, base::cp866("Окно. Укажите угол"));
    CursorShapeHook = WindowCrosshair;
    CursorInput(x, y, z, key);
    if (EndsZoom(key)) {
        CursorShapeHook = shape;
        return;
    }
    zoomCorner[0] = x;
    zoomCorner[1] = y;
    zoomCorner[2] = z;
    console::MessageLine(0, base::cp866("Окно. Укажите другой угол"));
    CursorShapeHook = ZoomRectangle;
    CursorInput(x, y, z, key);
    CursorShapeHook = shape;
    if (EndsZoom(key)) return;
    float ax, ay, bx, by;
    ProjectToView(zoomCorner[0], zoomCorner[1], zoomCorner[2], ax, ay);
    ProjectToView(x, y, z, bx, by);
    console::SetWorldWindow(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
    StoreView(2, CurrentWindow);
    RedrawWindow();
}

void RecallView() {
    ViewPrompt("Вызвать вид (0-Стандартный, 1...9) :", 1);
    int d = ReadViewDigit();
    if (d >= 1) {
        LoadView(1, d);
    } else if (d == 0) {
        ViewPrompt("Вызвать стандартный вид (1...9) :", 0);
        int s = ReadViewDigit();
        if (s >= 1) LoadView(0, s);
    }
    StoreView(2, CurrentWindow);
    RedrawWindow();
}

void SaveView() {
    ViewPrompt("Запомнить вид (1...9) :", 1);
    int d = ReadViewDigit();
    if (d < 1) return;
    StoreView(1, d);
    if (d <= 7) StoreView(2, d);
}

void SetPlaneFromView() {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) PlaneRotation[i][j] = W[i][j];
    for (float& o : PlaneOrigin) o = 0;
    PlaneDepth = 0;
    ProjectOntoPlane(RememberedPoint);
}

void PlaneDepthCommand() {
    float depth = PlaneDepth;
    int status = 0;
    console::NumberEntry(base::cp866("Глубина ="), depth, status);
    DrawGrid(15);
    if (status >= 0) {
        if (status == 1) PlaneDepth = depth;
        for (int j = 0; j < 3; j++)
            PlaneOrigin[j] = static_cast<float>(PlaneDepth * PlaneRotation[2][j]);
        ProjectOntoPlane(RememberedPoint);
    }
    DrawGrid(15);
}

}  // namespace view

// The view keys: rotation, shift and scale by the extended keys, and the
// dispatcher of the other view keys with its commands (windows, zoom,
// saved and standard views, drawing plane, colour scheme, shading).
#include <algorithm>
#include <cmath>
#include <string>

#include "base/text.h"
#include "console/console.h"
#include "console/prompts.h"
#include "drawing/drawing.h"
#include "menu/menu.h"
#include "picture/output.h"
#include "platform/device.h"
#include "platform/keys.h"
#include "view/internal.h"

namespace view {

using platform::Device;
using namespace platform::keys;

namespace {

void PanUp() { console::PanWorld(0, -state.shiftStepY * console::World().ky); }
void PanDown() { console::PanWorld(0, state.shiftStepY * console::World().ky); }
void PanLeft() { console::PanWorld(state.shiftStepX * console::World().kx, 0); }
void PanRight() { console::PanWorld(-state.shiftStepX * console::World().kx, 0); }

// Each window of the current layout in turn, then the current one again.
void ForEachLayoutWindow(void (*action)()) {
    int current = state.currentWindow;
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

void RotateStep(int axis, int sign) {
    RotateView(axis, sign * state.rotationSin, state.rotationCos);
}

// Prompt in the first panel row and the nine view previews under it.
void ViewPrompt(const char* promptUtf8, int kind) {
    console::MessageLine(0, base::cp866(promptUtf8));
    const console::ScreenMetrics& m = console::Metrics();
    Device.SetViewport(0, m.graphicsHeight, m.screenWidth, m.screenHeight);
    double keep[3][3];
    std::copy(&state.rotation[0][0], &state.rotation[0][0] + 9, &keep[0][0]);
    int digitY = m.rowHeight + m.charHeight + 4, triadY = digitY + 16;
    for (int i = 1; i <= 9; i++) {
        console::SetColour(console::PanelTextColour());
        console::TextOut(std::string(1, static_cast<char>('0' + i)), 70 * i - 50, digitY,
                         m.charHeight, m.charWidth);
        if (kind == 0) {
            StandardView(i, state.rotation);
        } else {
            for (int k = 0; k < 9; k++)
                state.rotation[k / 3][k % 3] = state.savedViews[i].rotation[k];
        }
        DrawAxesTriad(70 * i - 50 + m.charWidth / 2, triadY, 12, false);
    }
    std::copy(&keep[0][0], &keep[0][0] + 9, &state.rotation[0][0]);
    console::SetInnerViewport();
}

// A digit 1..9 read for a view prompt; 0 for "0"; -1 for anything else.
int ReadViewDigit() {
    unsigned char k = Device.ReadKey();
    if (k == kKeyExtended) {
        Device.ReadRawKey();  // an extended key is read whole and means nothing here
        return -1;
    }
    if (k >= '0' && k <= '9') return k - '0';
    return -1;
}

// Zoom window corners: the first with a crosshair across the whole window,
// the second with a rectangle from the first.

void WindowCrosshair(float x, float y, float z) {
    float local[3] = {x, y, z};
    int sx, sy;
    LocalToScreen(local, sx, sy);
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    console::SetColour(console::XorColour(platform::kWhite));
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
    ProjectToScreen(state.zoomCorner[0], state.zoomCorner[1], state.zoomCorner[2], ax, ay, az);
    console::SetColour(console::XorColour(platform::kWhite));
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

bool EndsZoom(char key) {
    return key == kKeyEnter || key == kKeyEscape || key == '[' || key == ']';
}

}  // namespace

void ScaleStep(int code) {
    if (code == kExtPageUp && console::World().kx > 0.00001)
        console::ZoomWorldIn(1.5);
    else if (code == kExtPageDown)
        console::ZoomWorldOut(1.5);
}

namespace {

// An arrow key either rotates about a screen axis or shifts the window,
// depending on the arrow mode; its Ctrl form does the other. Shift arrows
// turn about the viewing direction.
struct ArrowKey {
    uint8_t plain, ctrl;
    int axis, sign;  // the rotation
    void (*pan)();   // the shift
};

const ArrowKey kArrowKeys[4] = {
    {kExtUp, kExtCtrlUp, 1, -1, PanUp},
    {kExtDown, kExtCtrlDown, 1, 1, PanDown},
    {kExtLeft, kExtCtrlLeft, 2, 1, PanLeft},
    {kExtRight, kExtCtrlRight, 2, -1, PanRight},
};

void TurnOrShift(int code) {
    bool rotate = state.arrowMode == 1;
    for (const ArrowKey& a : kArrowKeys) {
        if (code != a.plain && code != a.ctrl) continue;
        if (rotate == (code == a.plain))
            RotateStep(a.axis, a.sign);
        else
            a.pan();
        return;
    }
    if (code == kExtShiftUp || code == kExtShiftLeft)
        RotateStep(3, 1);
    else if (code == kExtShiftRight || code == kExtShiftDown)
        RotateStep(3, -1);
    else
        ScaleStep(code);
}

// < and , make the arrows rotate by 5 or 15 degrees; > and . make them
// shift by an eighth or a quarter of the window.
bool ArrowModeKey(char key) {
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    switch (key) {
        case '<':
        case ',': {
            double degrees = key == '<' ? 5 : 15;
            state.arrowMode = 1;
            state.rotationSin = std::sin(degrees * M_PI / 180);
            state.rotationCos = std::cos(degrees * M_PI / 180);
            return true;
        }
        case '>':
            state.arrowMode = 0;
            SetShiftSteps(g.width / 8, g.height / 8);
            return true;
        case '.':
            state.arrowMode = 0;
            SetShiftSteps(g.width / 4, g.height / 4);
            return true;
        default:
            return false;
    }
}

void BackToOneWindow() {
    StoreView(2, state.currentWindow);
    SelectWindow(1);
    RedrawWindow();
}

void ShowTwoWindows() {
    ClearGraphicsArea();
    StoreView(2, state.currentWindow);
    for (int w = 2; w <= 3; w++) {
        SelectWindow(w);
        RedrawWindow();
    }
    SelectWindow(2);
}

// Four windows: plan, side and front views in 4..6 at the scale they had,
// window 7 as it was left.
void ShowFourWindows() {
    ClearGraphicsArea();
    StoreView(2, state.currentWindow);
    for (int w = 4; w <= 6; w++) {
        double rows[3][3];
        StandardView(w - 3, rows);
        for (int k = 0; k < 9; k++)
            state.windowSlots[w].rotation[k] = static_cast<float>(rows[k / 3][k % 3]);
    }
    for (int w = 4; w <= 7; w++) {
        SelectWindow(w);
        RedrawWindow();
    }
    SelectWindow(4);
}

void NextWindow() {
    if (state.currentWindow == 1) return;
    static const int kNext[8] = {1, 1, 3, 2, 5, 6, 7, 4};
    StoreView(2, state.currentWindow);
    SelectWindow(kNext[state.currentWindow]);
    RedrawWindow();
}

// Fitting, redrawing and the window layouts.
bool WindowKey(char key) {
    switch (key) {
        case 'B':
        case 'b':
            ZoomAll();
            return true;
        case kKeyCtrlB:
            ForEachLayoutWindow(ZoomAll);
            return true;
        case 'R':
        case 'r':
            RedrawWindow();
            return true;
        case kKeyCtrlR:
            ForEachLayoutWindow(RedrawWindow);
            return true;
        case 'Z':
        case 'z':
            ZoomWindow();
            return true;
        case '!':
            BackToOneWindow();
            return true;
        case '@':
            ShowTwoWindows();
            return true;
        case '$':
            ShowFourWindows();
            return true;
        case kKeyTab:
            NextWindow();
            return true;
        default:
            return false;
    }
}

// Saved views and the drawing plane.
bool ViewAndPlaneKey(char key) {
    switch (key) {
        case 'V':
        case 'v':
            RecallView();
            return true;
        case kKeyCtrlV:
            SaveView();
            return true;
        case 'G':
        case 'g':
            PlaneDepthCommand();
            return true;
        case 'E':
        case 'e':
        case kKeyCtrlE:
            SetPlaneFromView();
            RedrawWindow();
            return true;
        default:
            return false;
    }
}

// What is shown and how: colour scheme, language, shading, solids; and the
// delete-last command of the drawing.
bool DisplayKey(char key) {
    switch (key) {
        case ';':
            NextColourScheme();
            ForEachLayoutWindow(RedrawWindow);
            return true;
        case kKeyCtrlK:
            console::SetLanguageIndex(console::LanguageIndex() >= 3 ? 1
                                                                    : console::LanguageIndex() + 1);
            RedrawWindow();
            return true;
        case kKeyCtrlQ:
            picture::SetShading(!picture::ShadingOn());
            drawing::RegenerateAll();
            RedrawWindow();
            return true;
        case kKeyCtrlN:
            drawing::RegenerateAll();
            RedrawWindow();
            return true;
        case kKeyCtrlS:
            state.solidView = state.solidView > 0 ? 0 : 1;
            RedrawWindow();
            return true;
        case kNumbersKey:
            state.numbersShown = state.numbersShown > 0 ? 0 : 1;
            ForEachLayoutWindow(RedrawWindow);
            return true;
        case kKeyCtrlD:
            drawing::DeleteLast();
            return true;
        default:
            return false;
    }
}

}  // namespace

void ExtendedViewKey(int code) {
    TurnOrShift(code);
    StoreView(2, state.currentWindow);
    RedrawWindow();
}

// Ctrl+Z and the keys no group takes do nothing here.
void ViewKey(char key) {
    ArrowModeKey(key) || WindowKey(key) || ViewAndPlaneKey(key) || DisplayKey(key);
}

void ZoomWindow() {
    float x, y, z;
    char key = 0;
    console::MessageLine(0, base::cp866("Окно. Укажите угол"));
    CursorInput(x, y, z, key, WindowCrosshair);
    if (EndsZoom(key)) return;
    state.zoomCorner[0] = x;
    state.zoomCorner[1] = y;
    state.zoomCorner[2] = z;
    console::MessageLine(0, base::cp866("Окно. Укажите другой угол"));
    CursorInput(x, y, z, key, ZoomRectangle);
    if (EndsZoom(key)) return;
    float ax, ay, bx, by;
    ProjectToView(state.zoomCorner[0], state.zoomCorner[1], state.zoomCorner[2], ax, ay);
    ProjectToView(x, y, z, bx, by);
    console::SetWorldWindow(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
    StoreView(2, state.currentWindow);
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
    StoreView(2, state.currentWindow);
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
        for (int j = 0; j < 3; j++) state.plane.rotation[i][j] = state.rotation[i][j];
    for (float& o : state.plane.origin) o = 0;
    state.plane.depth = 0;
    ProjectOntoPlane(state.rememberedPoint);
}

void PlaneDepthCommand() {
    float depth = state.plane.depth;
    console::Entry entry = console::NumberEntry(base::cp866("Глубина ="), depth);
    DrawGrid(platform::kWhite);
    if (entry != console::Entry::Refused) {
        if (entry == console::Entry::Accepted) state.plane.depth = depth;
        for (int j = 0; j < 3; j++)
            state.plane.origin[j] =
                static_cast<float>(state.plane.depth * state.plane.rotation[2][j]);
        ProjectOntoPlane(state.rememberedPoint);
    }
    DrawGrid(platform::kWhite);
}

}  // namespace view

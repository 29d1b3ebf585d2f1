// View state, windows, the redraw of a window with its overlays, colour
// schemes and the view records of drawing files.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/numbers.h"
#include "console/console.h"
#include "drawing/drawing_file.h"
#include "menu/menu.h"
#include "picture/output.h"
#include "platform/device.h"
#include "view/internal.h"

namespace view {

using platform::Device;

// The shared state of the view module, on which the functions here and the view keys work. A view
// is split in two while in use: the rotation lives here in double, the scales and shifts in the
// console's world mapping; a ViewSlot joins both as floats, written by StoreView and read back by
// LoadView. SelectWindow moves to another window and takes its view from its slot, so a changed
// view has to be stored before its window is left. A redraw runs the picture first and then the
// overlays, which read the rotation and the drawing plane directly.
ViewState state;

namespace {

// Rows of the standard views; 0.7071 = sqrt(2)/2, 0.866 = sqrt(3)/2, 0.433 = sqrt(3)/4.
const double kStandardViews[10][3][3] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{0.7071, 0, 0.7071}, {0.5, 0.7071, -0.5}, {-0.5, 0.7071, 0.5}},
    {{0.866, 0, 0.5}, {0.25, 0.866, -0.433}, {-0.433, 0.5, 0.75}},
    {{0.866, 0, -0.5}, {-0.25, 0.866, -0.433}, {0.433, 0.5, 0.75}},
    {{0.7071, 0.7071, 0}, {-0.5, 0.5, 0.7071}, {0.5, -0.5, 0.7071}},
    {{0.866, 0.5, 0}, {-0.25, 0.433, 0.866}, {0.433, -0.75, 0.5}},
    {{0.866, -0.5, 0}, {0.25, 0.433, 0.866}, {-0.433, -0.75, 0.5}},
};

void LayOutWindow(int number) {
    int x, y, w, h;
    WindowRect(number, x, y, w, h);
    console::SetGraphicsWindow(x, y, w, h);
}

int Round(double v) { return static_cast<int>(base::RoundHalfEven(v)); }

// Saved view 1..9 (kind 1) or window slot 1..7 (kind 2); null for others.
ViewSlot* Slot(int kind, int number) {
    // Numbers index the arrays directly from 1, so element 0 of each is out of reach here. A null
    // result is how StoreView and LoadView come to ignore other numbers.
    if (kind == 1 && number >= 1 && number <= 9) return &state.savedViews[number];
    if (kind == 2 && number >= 1 && number <= 7) return &state.windowSlots[number];
    return nullptr;
}

}  // namespace

// Has to follow every lasting change of state.rotation, otherwise the picture is still projected
// with the old rows while the triad already shows the new ones. The previews of ViewPrompt do
// without it because they put the old rotation back.
void RefreshProjection() { picture::SetProjection(state.rotation); }

const Rows3& ViewRotation() { return state.rotation; }
int CurrentWindow() { return state.currentWindow; }
void SetArrowMode(int mode) { state.arrowMode = mode; }
double RotationSin() { return state.rotationSin; }
double RotationCos() { return state.rotationCos; }

// Steps are kept in pixels and multiplied by the units per pixel when an arrow shifts, so a step
// looks equally long at any scale. SelectWindow sets them to a quarter of the window again.
void SetShiftSteps(int x, int y) {
    state.shiftStepX = x;
    state.shiftStepY = y;
}

int SolidView() { return state.solidView; }
void SetSolidView(int on) { state.solidView = on; }
int NumbersShown() { return state.numbersShown; }
void SetNumbersShown(int on) { state.numbersShown = on; }

const ViewSlot& SavedViews(int number) {
    // Static, so that the reference handed out stays valid. For a real slot the caller sees later
    // StoreView calls through the same reference.
    static const ViewSlot kNone;
    return number >= 1 && number <= 9 ? state.savedViews[number] : kNone;
}

const ViewSlot& WindowSlots(int number) {
    static const ViewSlot kNone;
    return number >= 1 && number <= 7 ? state.windowSlots[number] : kNone;
}

const DrawingPlane& Plane() { return state.plane; }

void StandardView(int number, double rows[3][3]) {
    // Other numbers fall back to the plan view here, whereas LoadView ignores them before it gets
    // this far.
    if (number < 1 || number > 9) number = 1;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) rows[i][j] = kStandardViews[number][i][j];
}

void WindowRect(int number, int& x, int& y, int& width, int& height) {
    int X = Device.GetMaxX();
    // Height left above the panel, so the metrics must be up to date. Integer division cuts off:
    // with X = 639 window 2 is 399 - 2 = 397 wide and window 3 starts at 399 with width 239. The 2
    // pixels taken off keep the neighbouring frames apart.
    int G = Device.GetMaxY() - console::Metrics().panelHeight;
    switch (number) {
        case 2:
            x = 0;
            y = 0;
            width = 5 * X / 8 - 2;
            height = G - 1;
            break;
        case 3:
            x = 5 * X / 8;
            y = 0;
            width = 3 * X / 8;
            height = G - 1;
            break;
        case 4:
            x = 0;
            y = 0;
            width = X / 2 - 2;
            height = G / 2 - 2;
            break;
        case 5:
            x = X / 2;
            y = 0;
            width = X / 2;
            height = G / 2 - 2;
            break;
        case 6:
            x = 0;
            y = G / 2;
            width = X / 2 - 2;
            height = G / 2;
            break;
        case 7:
            x = X / 2;
            y = G / 2;
            width = X / 2;
            height = G / 2;
            break;
        default:
            x = 0;
            y = 0;
            width = X;
            height = G;
            break;  // as the console lays it out
    }
}

// Fills only as many entries as it returns; with one window the other three stay unset, so callers
// must loop by the count.
int LayoutWindows(int current, int windows[4]) {
    if (current == 2 || current == 3) {
        windows[0] = 2;
        windows[1] = 3;
        return 2;
    }
    if (current >= 4 && current <= 7) {
        for (int i = 0; i < 4; i++) windows[i] = 4 + i;
        return 4;
    }
    windows[0] = 1;
    return 1;
}

void SetupViewScreen() {
    // First, because WindowRect takes the panel height from the metrics.
    console::ComputeMetrics();
    if (state.currentWindow == 1) {
        console::SetupGraphicsScreen();
    } else {
        LayOutWindow(state.currentWindow);
        console::ClearAndFrameWindow();
    }
    Device.EnablePixelPlot();
}

void InitViews() {
    // Must come before ResetViewState, which derives the shift steps from the size of the graphics
    // window.
    console::InitScreen();  // the world mapping starts at one unit per pixel
    Device.EnablePixelPlot();
    ResetViewState();
}

void ResetViewState() {
    // Drops saved views, window slots, the plane and the modes all at once; what needs a value
    // other than its default is set below. The console's world mapping is not touched.
    state = ViewState{};
    // Window 7 of the four-window layout shows the first axonometric view.
    double axonometric[3][3];
    StandardView(4, axonometric);
    for (int i = 0; i < 9; i++)
        state.windowSlots[7].rotation[i] = static_cast<float>(axonometric[i / 3][i % 3]);
    StandardView(1, state.rotation);
    RefreshProjection();
    SetShiftSteps(console::GraphicsWindow().width / 4, console::GraphicsWindow().height / 4);
    state.rotationSin = std::sin(15 * M_PI / 180);
    state.rotationCos = std::cos(15 * M_PI / 180);
}

void SetStartValues() {
    state.gridOn = 1;
    state.triadShown = 1;
    state.planeMarkerShown = 1;
    SetGridStep(100);
}

// Multiplies the step from the left, so the turn is about the axes of the screen and not of the
// model. s and c must belong to one angle, or the rows lose their unit length and the picture is
// distorted. From the plan view, axis 1 with s = -0.2588 and c = 0.9659 (Up, 15 degrees) makes row
// 2 (0, 0.9659, 0.2588) and row 3 (0, -0.2588, 0.9659).
void RotateView(int axis, double s, double c) {
    if (axis < 1 || axis > 3) return;
    double r[3][3] = {{c, 0, 0}, {0, c, 0}, {0, 0, c}};
    int a = axis - 1;
    r[a][a] = 1;
    switch (axis) {
        case 1:
            r[1][2] = -s;
            r[2][1] = s;
            break;
        case 2:
            r[0][2] = -s;
            r[2][0] = s;
            break;
        default:
            r[0][1] = -s;
            r[1][0] = s;
            break;
    }
    // Built apart, since each new row still needs the old ones.
    double out[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            out[i][j] = r[i][0] * state.rotation[0][j] + r[i][1] * state.rotation[1][j] +
                        r[i][2] * state.rotation[2][j];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) state.rotation[i][j] = out[i][j];
    RefreshProjection();
}

// Takes the view in use now, whichever number is given: storing into the slot of another window
// replaces that window's view by the current one.
void StoreView(int kind, int number) {
    ViewSlot* slot = Slot(kind, number);
    if (!slot) return;
    slot->scaleX = static_cast<float>(console::World().kx);
    slot->scaleY = static_cast<float>(console::World().ky);
    slot->panX = static_cast<float>(console::World().cx);
    slot->panY = static_cast<float>(console::World().cy);
    for (int i = 0; i < 9; i++)
        slot->rotation[i] = static_cast<float>(state.rotation[i / 3][i % 3]);
}

void LoadView(int kind, int number) {
    // Standard views change the rotation only; scale and shift stay as they are.
    if (kind == 0) {
        if (number < 1 || number > 9) return;
        StandardView(number, state.rotation);
        RefreshProjection();
        return;
    }
    const ViewSlot* slot = Slot(kind, number);
    if (!slot) return;
    console::SetWorldView(slot->scaleX, slot->scaleY, slot->panX, slot->panY);
    for (int i = 0; i < 9; i++) state.rotation[i / 3][i % 3] = slot->rotation[i];
    RefreshProjection();
}

void SelectWindow(int number) {
    if (number < 1 || number > 7) return;
    // The status mark belongs to the current window only. The box reaches
    // over the level number too, which grows with the character size.
    int c = console::Metrics().charHeight;
    // Done before the new window is laid out, while the window being left is still the current
    // one.
    console::SetColour(platform::kBlack);
    // With a character height of 8 the box is 25 by 11, with 16 it is 36 by 19.
    console::FillRows(2, 2, std::max(25, 2 * c + 4), std::max(10, c + 3));
    LayOutWindow(number);
    SetShiftSteps(console::GraphicsWindow().width / 4, console::GraphicsWindow().height / 4);
    console::SetInnerViewport();
    // Window 1 keeps the view at hand instead of loading its slot, so on the way back from a split
    // layout it shows what the last window showed. The view being left is not stored here; that is
    // the caller's part.
    if (number != 1) LoadView(2, number);
    state.currentWindow = number;
    console::SetColour(platform::kWhite);
}

bool FittingScheme() { return state.fittingScheme; }

void FitWholePicture() {
    // Start box, kept when there is nothing to measure.
    float x1 = 0, y1 = 0, x2 = 420, y2 = 300;
    state.fittingScheme = true;
    picture::PictureExtents(x1, y1, x2, y2);
    // Lowered at once, so that the redraw after the fit draws the arrows and numbers again.
    state.fittingScheme = false;
    LayOutWindow(state.currentWindow);  // the redraw of the extents may have re-laid the screen
    // A margin all round, so that nothing of the picture touches the frame;
    // the empty picture keeps its box.
    if (!picture::Extents().first) {
        float margin = kFitMargin * std::max(x2 - x1, y2 - y1);
        x1 -= margin;
        y1 -= margin;
        x2 += margin;
        y2 += margin;
    }
    console::SetWorldWindow(x1, y1, x2, y2);
}

void ZoomAll() {
    FitWholePicture();
    // Stored after the fit, so that coming back to this window through SelectWindow finds the
    // fitted view.
    StoreView(2, state.currentWindow);
    RedrawWindow();
}

void RedrawWindow() {
    Device.HidePointer();
    picture::WID_RIS();
    DrawOverlays();
    Device.ShowPointer();
}

void RedrawLayout() {
    int current = state.currentWindow;
    int windows[4];
    int n = LayoutWindows(current, windows);
    console::ComputeMetrics();
    if (n > 1) {
        // SelectWindow at the end loads the current window from its slot, so the view in use must
        // be there before the others are loaded over it. A single window needs no store, as window
        // 1 is not loaded.
        StoreView(2, current);
        console::SetupGraphicsScreen();  // the whole graphics area, between the windows too
        Device.EnablePixelPlot();
        for (int i = 0; i < n; i++) {
            if (windows[i] == current) continue;
            SelectWindow(windows[i]);
            RedrawWindow();
        }
    }
    SelectWindow(current);
    RedrawWindow();
}

// Column k of the rotation is model axis k as seen in the view; its first two rows give the screen
// direction, and y is subtracted because pixels count downwards. In the plan view with size 40, X
// ends 40 to the right, Y 40 up, and Z shrinks to a point. Letters sit at 1.25 of the length.
void DrawAxesTriad(int x, int y, int size, bool labels) {
    static const int kColours[3] = {11, 10, 14};
    static const char* const kNames[3] = {"X", "Y", "Z"};
    const console::ScreenMetrics& m = console::Metrics();
    for (int k = 0; k < 3; k++) {
        double ax = state.rotation[0][k], ay = state.rotation[1][k];
        console::SetColour(kColours[k]);
        Device.MoveToPoint(x, y);
        Device.LineToPoint(x + Round(size * ax), y - Round(size * ay));
        if (labels) {
            int lx = x + Round(1.25 * size * ax) - 2, ly = y - Round(1.25 * size * ay) + 3;
            console::TextOut(kNames[k], lx, ly, m.charHeight * 2 / 3, m.charWidth * 2 / 3);
        }
    }
    console::SetColour(platform::kWhite);
}

void DrawPlaneMarker() {
    static const char* const kNames[3] = {"Xr", "Yr", "Zr"};
    const console::ScreenMetrics& m = console::Metrics();
    int ox, oy, oz;
    ProjectToScreen(state.plane.origin[0], state.plane.origin[1], state.plane.origin[2], ox, oy,
                    oz);
    console::SetColour(console::XorColour(platform::kWhite));
    int pixel = console::XorPixelColour(platform::kWhite);
    // Combines the marker with the pixels under it; the mode must go back to 0 at the end, or
    // later drawing would be combined too.
    Device.SetWriteMode(1);
    Device.PutPixel(ox, oy, pixel);
    for (int k = 0; k < 3; k++) {
        // The local axis k seen on the screen, 20 pixels for an axis in the screen plane.
        double sx = 0, sy = 0;
        // Dot products of the plane's axis with the screen rows. For an unrotated plane in
        // standard view 4, Zr gives 0.7071 and -0.5, so its end lies 14 pixels right of the origin
        // and 10 below.
        for (int j = 0; j < 3; j++) {
            sx += state.rotation[0][j] * state.plane.rotation[k][j];
            sy += state.rotation[1][j] * state.plane.rotation[k][j];
        }
        int ex = ox + Round(20 * sx), ey = oy - Round(20 * sy);
        if (ex == ox && ey == oy) continue;  // seen end-on
        Device.DrawLine(ox, oy, ex, ey);
        Device.PutPixel(ex, ey, pixel);
        console::TextOut(kNames[k], ex + 2, ey + 3, m.charHeight * 2 / 3, m.charWidth * 2 / 3);
    }
    Device.SetWriteMode(0);
    console::SetColour(platform::kWhite);
}

void DrawOverlays() {
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    if (state.triadShown) DrawAxesTriad(50, g.height - 50, 40, true);
    DrawGrid(platform::kWhite);
    if (state.planeMarkerShown) DrawPlaneMarker();
}

void ApplyColourScheme(int scheme) {
    // Panel text, panel back, frame, bevel light, bevel dark.
    static const console::PanelColours kSchemes[5] = {
        {15, 0, 9, 9, 9},  {15, 0, 9, 9, 9},   {15, 8, 8, 0, 15},
        {15, 7, 8, 0, 15}, {15, 15, 15, 7, 8},
    };
    if (scheme < 0 || scheme > 4) scheme = 0;
    console::SetColourScheme(scheme, kSchemes[scheme]);
    // The scheme number itself also goes to the device as its background.
    Device.SetBackground(scheme);
}

void NextColourScheme() {
    int next = console::ScreenScheme() + 1;
    // Scheme 4 is the last, so it wraps to 0.
    if (console::ScreenScheme() > 3) next = 0;
    ApplyColourScheme(next);
}

// Sums the plane's rows weighted by the local coordinates. With rows (1,0,0), (0,0,1), (0,-1,0)
// and depth 50 the origin is (0,-50,0), and local (10,20,0) becomes model (10,-50,20).
void ModelFromLocal(const float local[3], float model[3]) {
    for (int j = 0; j < 3; j++) {
        double v = state.plane.origin[j];
        for (int i = 0; i < 3; i++) v += state.plane.rotation[i][j] * local[i];
        model[j] = static_cast<float>(v);
    }
}

// Undoes ModelFromLocal: origin off first, then the rows applied. This relies on the rows being
// perpendicular and of unit length, so that the transpose is the inverse.
void LocalFromModel(const float model[3], float local[3]) {
    double d[3];
    for (int j = 0; j < 3; j++) d[j] = static_cast<double>(model[j]) - state.plane.origin[j];
    for (int i = 0; i < 3; i++)
        local[i] = static_cast<float>(state.plane.rotation[i][0] * d[0] +
                                      state.plane.rotation[i][1] * d[1] +
                                      state.plane.rotation[i][2] * d[2]);
}

// Moves the point along the normal by its signed distance s. With origin (0,0,50) and normal
// (0,0,1), the point (1,2,80) has s = 30 and lands on (1,2,50). Called when the plane changes, to
// bring the remembered point onto it.
void ProjectOntoPlane(float point[3]) {
    const double* n = state.plane.rotation[2];
    double s = 0;
    for (int j = 0; j < 3; j++) s += (static_cast<double>(point[j]) - state.plane.origin[j]) * n[j];
    for (int j = 0; j < 3; j++) point[j] = static_cast<float>(point[j] - s * n[j]);
}

void ApplyViewRecord(const drawing::ViewRecord& record) {
    if (record.kind == 2) {
        state.gridStep[0] = state.gridStep[1] = state.gridStep[2] =
            static_cast<float>(record.gridStep);
        SetCursorStep(static_cast<float>(record.cursorStep));
        return;
    }
    if (record.kind != 0) return;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) state.rotation[i][j] = record.rows[i][j];
    // The stored aspect is that of the screen the file was made on; ours stays.
    console::SetWorldView(record.scaleX, record.scaleY, record.panX, record.panY);
    RefreshProjection();
    // Last, because StoreView copies the view in use. With another b the view is still taken over
    // as the current one, but no saved view changes; a c outside 1..9 is ignored.
    if (record.b == 0) StoreView(1, record.c);
}

}  // namespace view

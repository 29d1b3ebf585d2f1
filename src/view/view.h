// Projection and views: the rotation, scales and shifts of up to seven
// graphics windows (one, two or four on the screen), the view keys that act
// while a menu waits, saved and standard views, the drawing plane, colour
// schemes and the overlays drawn after every redraw of a window.
//
// The scales and shifts of the current window are the world mapping of the
// console (console::World: kx, ky, kz model units per pixel; cx, cy the
// view point at the window centre); the projection itself lives with the
// picture output (picture::Projection, ProjectToScreen, ProjectToView).
#pragma once

#include "picture/output.h"

namespace drawing {
struct ViewRecord;
}

namespace view {

using picture::ProjectToScreen;
using picture::ProjectToView;

// View rotation of the current window: row 1 screen x, row 2 screen y,
// row 3 depth towards the viewer. picture's projection is kept a copy of it.
using Rows3 = double[3][3];
const Rows3& ViewRotation();
int CurrentWindow();  // 1..7
// 1: arrows rotate, Ctrl-arrows shift; 0: the other way (the keys < , > .).
void SetArrowMode(int mode);
double RotationSin();  // the rotation step of the arrows
double RotationCos();
void SetShiftSteps(int x, int y);  // the shift step of the arrows, pixels
// Rods drawn as solid prisms (Ctrl+S).
int SolidView();
void SetSolidView(int on);
// Node and element numbers beside the nodes and at the elements' middles,
// in every window ("#" switches them; off at start). Kept for the run.
constexpr char kNumbersKey = '#';
int NumbersShown();
void SetNumbersShown(int on);

struct ViewSlot {
    float scaleX = 1, scaleY = 1, panX = 0, panY = 0;
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};
const ViewSlot& SavedViews(int number);   // 1..9; an empty slot for others
const ViewSlot& WindowSlots(int number);  // 1..7; an empty slot for others

// Drawing plane: rows of rotation are the local x axis, the local y axis
// and the normal; a local point l is the model point Rt*l + origin.
struct DrawingPlane {
    double rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float origin[3] = {0, 0, 0};
    float depth = 0;
};
const DrawingPlane& Plane();

// The view initialisation of start-up: the screen, then every view,
// cursor and grid value to its start value.
void InitViews();
// The start values alone (InitViews without the screen): window 1 in the
// plan view, the axonometric view in window slot 7, a fresh drawing plane,
// the cursor and the grid as at program start.
void ResetViewState();
// Start values of start-up step 10: grid on, grid and cursor step 100.
void SetStartValues();
// The screen set-up of the views, before a banner or a redraw of the picture:
// lays out, clears and frames the current window, pixel plotting on.
void SetupViewScreen();

void StandardView(int number, double rows[3][3]);
void RotateView(int axis, double s, double c);
// kind 1 saved view 1..9, kind 2 window slot 1..7; other numbers are ignored.
void StoreView(int kind, int number);
// kind 0 standard view (rotation only), 1 saved view, 2 window slot.
void LoadView(int kind, int number);
void WindowRect(int number, int& x, int& y, int& width, int& height);
void SelectWindow(int number);
// The windows shown with the current one: {1}, {2, 3} or {4, 5, 6, 7}.
int LayoutWindows(int current, int windows[4]);

// Fits the whole picture (WID_GRAN) into the window with a margin of
// kFitMargin of its larger side all round. The scheme counts by itself:
// its load and reaction arrows, deformed shape, force diagrams and numbers
// are not measured (FittingScheme is true meanwhile), so that arrows that
// reach far beyond it do not shrink it.
constexpr float kFitMargin = 0.05f;
void FitWholePicture();
bool FittingScheme();
// FitWholePicture, stored into the window slot, redrawn (the "B" key).
void ZoomAll();
// Hides the pointer, runs WID_RIS, draws the overlays, shows the pointer.
void RedrawWindow();
// Every window of the current layout laid out for the screen as it is now
// (after a resize) and redrawn, the current one last.
void RedrawLayout();
void DrawOverlays();
// Model axes drawn from pixel (x, y) of the current viewport, size pixels
// long for an axis parallel to the screen.
void DrawAxesTriad(int x, int y, int size, bool labels);
void DrawPlaneMarker();

// The extended view keys (second code) and the other view keys.
void ExtendedViewKey(int code);
void ViewKey(char key);
// Page Up / Page Down: the scales of the current window divided (down to a
// smallest scale) or multiplied by 1.5; other codes do nothing.
void ScaleStep(int code);
void ZoomWindow();
void RecallView();
void SaveView();
void SetPlaneFromView();
void PlaneDepthCommand();
void NextColourScheme();
void ApplyColourScheme(int scheme);

// A view record of a drawing file that was read and taken over
// (drawing::ReadDrawingFile hands them over): kind 0 the view, stored as saved view c
// when b is 0; kind 2 the grid step and the cursor step; other kinds carry
// nothing for the views. The object colour and level of kind 0 and the
// file version of kind 1 are the drawing's own.
void ApplyViewRecord(const drawing::ViewRecord& record);

// Drawing-plane coordinates.
void ModelFromLocal(const float local[3], float model[3]);
void LocalFromModel(const float model[3], float local[3]);
void ProjectOntoPlane(float point[3]);

}  // namespace view

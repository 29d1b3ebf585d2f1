// Projection and views: the rotation, scales and shifts of up to seven
// graphics windows (one, two or four on the screen), the view keys that act
// while a menu waits, saved and standard views, the drawing plane, colour
// schemes and the overlays drawn after every redraw of a window.
//
// The scales and shifts of the current window are the world mapping of the
// console (console::World: kx, ky, kz model units per pixel; cx, cy the
// view point at the window centre); the projection itself lives with the
// picture output (picture::P, ProjectToScreen, ProjectToView).
#pragma once

#include <cstdio>

#include "picture/output.h"

namespace view {

using picture::ProjectToScreen;
using picture::ProjectToView;

// View rotation of the current window: row 1 screen x, row 2 screen y,
// row 3 depth towards the viewer. picture::P is kept a copy of it.
extern double W[3][3];
extern int CurrentWindow;  // 1..7
extern int ArrowMode;      // 1: arrows rotate, Ctrl-arrows shift; 0: the other way
extern double RotationSin, RotationCos;
extern int ShiftStepX, ShiftStepY;  // pixels
extern int SolidView;               // rods drawn as solid prisms (Ctrl+S)

struct ViewSlot {
    float scaleX = 1, scaleY = 1, panX = 0, panY = 0;
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};
extern ViewSlot SavedViews[10];  // 1..9
extern ViewSlot WindowSlots[8];  // 1..7

// Drawing plane: rows of PlaneRotation are the local x axis, the local y
// axis and the normal; a local point l is the model point Rt*l + O.
extern double PlaneRotation[3][3];
extern float PlaneOrigin[3];
extern float PlaneDepth;

extern int TriadShown;          // axes triad overlay
extern int PlaneMarkerShown;    // drawing-plane marker overlay
extern int DrawingFileVersion;  // set by a view record of a drawing file

// Tolerances kept here for the drawing commands and the geometry routines.
extern float DrawingAccuracy;       // chord tolerance of arcs, model units
extern float CoincidenceTolerance;  // points closer than this count as one

// Refreshes the drawing objects (Ctrl+Q, Ctrl+N); nothing until the drawing
// database installs its own.
extern void (*RefreshDrawingHook)();

// The view initialisation of start-up: screen, view state, the screen set-up
// hook, the menu's view, grid and extents hooks and the picture's redraw.
void InitViews();
// Start values of start-up step 10: grid on, grid and cursor step 100.
void SetStartValues();
// The screen set-up of the views (console::ScreenSetupHook): lays out,
// clears and frames the current window and switches pixel plotting on.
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

// Fits the whole picture (WID_GRAN) into the window, stores it, redraws.
void ZoomAll();
// Hides the pointer, runs WID_RIS, draws the overlays, shows the pointer.
void RedrawWindow();
void DrawOverlays();
// Model axes drawn from pixel (x, y) of the current viewport, size pixels
// long for an axis parallel to the screen.
void DrawAxesTriad(int x, int y, int size, bool labels);
void DrawPlaneMarker();

// The extended view keys (second code) and the other view keys.
void ExtendedViewKey(int code);
void ViewKey(char key);
// Page Up (73) / Page Down (81): the scales of the current window divided
// (down to a smallest scale) or multiplied by 1.5; other codes do nothing.
void ScaleStep(int code);
void ZoomWindow();
void RecallView();
void SaveView();
void SetPlaneFromView();
void PlaneDepthCommand();
void NextColourScheme();
void ApplyColourScheme(int scheme);

// One view record of a drawing file (after its "  0" line); false when the
// numbers cannot be read (nothing is changed then).
bool ReadViewRecord(std::FILE* file);

// Drawing-plane coordinates.
void ModelFromLocal(const float local[3], float model[3]);
void LocalFromModel(const float model[3], float local[3]);
void ProjectOntoPlane(float point[3]);

}  // namespace view

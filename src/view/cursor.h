// The graphics cursor, the grid of the drawing plane and the picking
// primitives over the current figure of the picture buffer.
#pragma once

namespace view {

// Cursor state.
using Point3 = float[3];
const Point3& RememberedPoint();  // model point of the last result
void SetRememberedPoint(const float point[3]);
const float (&LastViewPosition())[2];  // the same in view units
// 0 general, 1 local x, 2 local y, 3 local z.
float CursorStep(int which);
// A rubber line from a model point to the crosshair until cleared (a rod
// drawn from its first node while the second is picked).
void SetAnchor(const float point[3]);
void ClearAnchor();
// Draws the cursor at a local point in XOR; drawing twice erases.
using CursorShape = void (*)(float x, float y, float z);
// Whether CursorInput follows the mouse between keys: not where the pointer
// can only move through key reads (off screen, where delays are skipped, or
// a replayed key script, which moves the pointer itself).
bool PointerTracking();

// Grid state: 0 knot rounding, 1 local x spacing, 2 local y spacing.
float GridStep(int which);
void SetGridOn(int on);

// Point input: the crosshair moves in the drawing plane until a key that is
// not its own ends it; returns the model point and that key.
void DrawCrosshair(float x, float y, float z);
void CursorInput(float& x, float& y, float& z, char& key, CursorShape shape = DrawCrosshair);
// The coordinates on panel rows 1 to 3, in a box left of the view pad.
void ShowCursorCoordinates(float x, float y, float z);
// Where that box begins: the hints of a point input end before it.
int CoordinatesLeft();
// The drawing-plane point (raised by local z) under pixel (sx, sy).
void UnprojectToPlane(int sx, int sy, float& x, float& y, float& z);
// Screen pixel of a local point.
void LocalToScreen(const float local[3], int& sx, int& sy);
bool InsideWindow(int sx, int sy);
// The arrow-key move of one local coordinate: to the nearest step multiple.
float StepCoordinate(float value, float step, int direction);
void SetCursorStep(float step);
void SetGridStep(float step);
void DrawGrid(int colour);
void GridStepCommand();

// Picking, in view units over the current figure.
void NearestFigurePoint(float vx, float vy, int id, float& best, int& bestId, int& segment,
                        int& pointIndex, float point[3]);
// segment > 0 a segment (edge = index of the nearer end's first point),
// segment < 0 the text -segment (edge 1..4 the side of its box).
void NearestFigureEdge(float vx, float vy, int id, float& best, int& bestId, int& segment,
                       int& edge);
// which: 1 the first point, 2 the last (only when strictly nearer).
void NearerSegmentEnd(float vx, float vy, int segment, int& which, float point[3]);
bool FigureTouchesBox(float xmin, float ymin, float xmax, float ymax);
float SegmentDistance2(float px, float py, float ax, float ay, float bx, float by);

}  // namespace view

// Figure output: the projection of model points, the screen renderer of the
// picture buffer (polylines, line pairs, markers, faces with optional
// shading, texts), the extents collector and the routing of a finished
// figure to the current output target.
#pragma once

namespace picture {

// Where every finished figure goes: the screen, the extents collector, or
// an exporter's sink, which draws the figure on the screen and then writes
// it to its file. A sink's figure procedure gets the drawing colour the
// figure was output in; a sink whose output can stop half way (a file that
// reached its size limit) says so, and the redraw stops.
struct Sink {
    void (*figure)(int colour);
    bool (*stopped)() = nullptr;
};
extern const Sink kScreenSink;
extern const Sink kExtentsSink;
const Sink& CurrentSink();
void SetSink(const Sink& sink);
bool CollectingExtents();

// What redraws the whole picture (the shell's RedrawAll: the drawing, then
// the scheme): installed once at start-up. Until then WID_RIS names itself
// as a procedure that is not defined.
struct PictureHost {
    void (*redrawAll)();
};
void InstallPictureHost(const PictureHost& host);
const PictureHost& InstalledPictureHost();
// The picture redraw into the current sink.
void WID_RIS();
// The picture redrawn whole into sink, then the screen's sink again; false
// when the picture could not be regenerated whole (a picture file failed).
bool RedrawInto(const Sink& sink);

// Shaded faces (Ctrl+Q); off at start.
bool ShadingOn();
void SetShading(bool on);

// The line-style value of the graphics state (0..7): setting a drawing
// colour makes it the colour's hue; the scheme drawing sets it per rod.
// Output devices may render it; the screen draws every line solid.
int LineStyleValue();
void SetLineStyleValue(int value);

// The projection matrix: a copy of the view rotation (rows: screen x,
// screen y, depth), which the views set. The scales, the shifts and the
// pixel centre are the world mapping of the graphics window
// (console::World, GraphicsWindow).
using ProjectionRows = double[3][3];
const ProjectionRows& Projection();
void SetProjection(const double rows[3][3]);
// Model point to integer pixel coordinates of the graphics viewport and
// depth (larger is nearer; kept within the depth buffer's range).
void ProjectToScreen(float x, float y, float z, int& sx, int& sy, int& sz);
// Rows 1 and 2 of the projection only: view units without shift or scale.
void ProjectToView(float x, float y, float z, float& vx, float& vy);

// The pen of the screen drawing in model coordinates: projected and drawn
// depth-tested.
void MoveTo3D(float x, float y, float z);
void LineTo3D(float x, float y, float z);
// The same in view units (no depth), as the plotter preview draws.
void MoveToView(float x, float y);
void LineToView(float x, float y);
// The drawing colour of the picture: the colour, and the line style value of its hue.
void SetDrawingColour(int colour);

// Hands the current figure to the current sink.
void OutputFigure();
// Draws the current figure on the screen; stops early when a key waits.
void RenderFigure();
// Point symbol, half-size 3 pixels: 2 square, 1 cross, other diamond.
void DrawMarker(int style, float x, float y, float z);
void DrawTriangle(const float a[3], const float b[3], const float c[3]);
void DrawQuad(const float a[3], const float b[3], const float c[3], const float d[3]);
// Fill colour of a shaded face in the current drawing colour; -1 when that
// colour has no shading ramp (the face is then filled in the colour itself).
int ShadeColour(const float a[3], const float b[3], const float c[3]);

// Extents in view units, widened by every figure while the extents are collected.
struct ExtentsBox {
    float xmin = 0, ymin = 0, xmax = 420, ymax = 300;
    bool first = true;  // the next point starts the box afresh
};
const ExtentsBox& Extents();
void ResetExtents();
// Widens the box by the current figure; the first point of the first figure
// after ResetExtents starts the box.
void AccumulateExtents(float& xmin, float& ymin, float& xmax, float& ymax);
// The WID_GRAN command: runs the picture redraw (WID_RIS) into the extents;
// an empty picture gives 0, 0, 420, 300.
void PictureExtents(float& xmin, float& ymin, float& xmax, float& ymax);

// True when a screen drawing should stop because a key is waiting (the key
// stays in the queue). Drawing into extents or files is cut short only when
// their sink has stopped.
bool DrawingInterrupted();

}  // namespace picture

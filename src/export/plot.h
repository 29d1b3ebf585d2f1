// Plotter and coordinate output. The plotter output turns every figure
// into pen calls in view units (the view rotation applied, no shift or
// scale): dashes for the colours 0..7, extra parallel passes for thick
// lines, a diamond for a single point, texts in the stroke font. The pen
// calls go to the plot pen of the output: PlotToUgf writes the ".UGF"
// plotter file and previews the plot on the screen; the printer has a pen
// of its own. The coordinate output writes the model coordinates of every
// point to a ".GEO" file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "files/safe_output.h"
#include "picture/output.h"

namespace exporter {

// pen > 0: move to (x, y) with that pen raised and select it; pen = 0: draw
// a line there; pen = -1 ends the file.
using PlotPenProcedure = void (*)(float x, float y, int pen);

// Line thickness and marker values, kept for the whole run.
constexpr int kPenColours = 16;
int Passes(int colour);  // extra lines on each side; 0 outside 0..15
void SetPasses(int colour, int passes);
float PassOffset();  // distance between passes, view units (mm when printing)
void SetPassOffset(float offset);
void SetMarkerSize(float size);
int CurrentPen();  // the drawing colour of the figure being plotted
void SetCurrentPen(int pen);
// The dash table: the lengths of dash and gap, cycled (4, 2 at start).
constexpr int kMaxDashes = 8;

// The current figure in pen colour through the plot pen.
void PlotFigure(int colour, PlotPenProcedure pen);
// Plots points (view units) as a polyline, dashed for pens 0..7, solid
// from 8 up; pairs: the points are line pairs (1-2, 3-4, ...).
void PlotPolyline(const float* x, const float* y, int count, bool pairs, int pen);
// One piece through the plot pen, then (unless it is made of pairs) its
// passes at +-k pass offsets, k = 1..Passes(pen).
void EmitPiece(const float* x, const float* y, int count, bool pairs, int pen);
// Every edge moved sideways by d along its left normal, the vertices
// mitred; a polyline whose ends meet (within 0.0001) is treated as closed.
// out must hold count points; returns the number of points written.
int OffsetPolyline(const float* x, const float* y, int count, float d, float* outX, float* outY);

// The default plot pen: one ".UGF" line and a screen preview of the move
// or line. No file open: the preview alone.
void PlotToUgf(float x, float y, int pen);
void WriteUgfPoint(float x, float y, int pen);

// The sinks of the two outputs: each figure drawn on the screen, then
// plotted with PlotToUgf, or its points written to the ".GEO" file.
extern const picture::Sink kPlotterSink;
extern const picture::Sink kCoordinateSink;

// A plotter or coordinate file can grow without bound (a dashed line a
// hundred million units long, coordinates from a broken file): its writer
// tells a watch the bytes written every quarter of a megabyte, and stops
// when the watch says so (the user cancelled) or the file would pass its
// size limit. The redraw then stops too.
using OutputWatch = bool (*)(int64_t bytes);
constexpr int64_t kMostOutputBytes = int64_t{256} << 20;
enum class OutputStop { kNone, kSizeLimit, kCancelled };
// Why the last plotter or coordinate output stopped.
OutputStop LastOutputStop();
// Tests: a smaller limit (0 puts back kMostOutputBytes).
void SetOutputSizeLimit(int64_t bytes);
// True while a plotter file is written and its output has stopped: the
// dash walk of a long line ends at once.
bool PlotOutputStopped();

// The ".UGF" file: the header line, the picture plotted (the redraw into
// kPlotterSink), the end call (0, 0, -1). False when a write failed, the
// picture could not be regenerated whole, or the output stopped.
bool WriteUgfFile(std::FILE* file, const std::string& header, OutputWatch watch = nullptr);
// The ".GEO" file: the header line, the points of every figure (the redraw
// into kCoordinateSink), the line " 0 0 0 -1".
bool WriteGeoFile(std::FILE* file, const std::string& header, OutputWatch watch = nullptr);
// The points of the current figure into the ".GEO" file.
void WriteGeoFigure(int colour);

// Header lines offered for editing.
extern const char* const kUgfHeader;
extern const char* const kGeoHeader;

}  // namespace exporter

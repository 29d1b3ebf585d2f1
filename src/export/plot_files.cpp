// The plotter file (".UGF") and the coordinate file (".GEO").
#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/numbers.h"
#include "base/text.h"
#include "export/fixed_point.h"
#include "export/plot.h"
#include "picture/output.h"
#include "picture/picture.h"
#include "platform/colour.h"

namespace exporter {

// Writes the picture as lines of coordinates and pen numbers into a file that the caller passes in
// and keeps open. WriteUgfFile and WriteGeoFile reset the shared state, set their file pointer and
// run the redraw with a sink whose figure callback sends the points on to PutLine, which does all
// the writing. PutLine also counts the bytes and records why an output stopped, and the sinks
// report that back to the redraw. Both outputs share one state, so only one can run at a time.
const char* const kUgfHeader = "     X     Y  PenNo";
const char* const kGeoHeader = "     X     Y    Z  PenNo";

namespace {

// The watch is told every kWatchBytes.
constexpr int64_t kWatchBytes = 256 << 10;

struct PlotFileState {
    std::FILE* ugf = nullptr;
    std::FILE* geo = nullptr;
    // The output under way: its size, what watches it, and why it stopped.
    int64_t written = 0;
    int64_t nextWatch = kWatchBytes;
    int64_t sizeLimit = kMostOutputBytes;
    OutputWatch watch = nullptr;
    OutputStop stop = OutputStop::kNone;
};

PlotFileState state;

// Leaves sizeLimit alone, so a limit set beforehand holds for every later output. The stop reason
// is cleared here and not at the end, so LastOutputStop can still be asked after the output is
// over.
void StartOutput(OutputWatch watch) {
    state.written = 0;
    state.nextWatch = kWatchBytes;
    state.watch = watch;
    state.stop = OutputStop::kNone;
}

// DOS text files end their lines with CR LF; readers accept both. A line
// that would take the file past its limit is not written, and the output
// stops there, as it does when the watch says so.
void PutLine(std::FILE* file, const std::string& text) {
    if (!file || state.stop != OutputStop::kNone) return;
    // The 2 counts the CR LF written after the text.
    int64_t size = static_cast<int64_t>(text.size()) + 2;
    if (state.written + size > state.sizeLimit) {
        state.stop = OutputStop::kSizeLimit;
        return;
    }
    std::fputs(text.c_str(), file);
    std::fputs("\r\n", file);
    state.written += size;
    if (state.written < state.nextWatch) return;
    // Counted from the bytes actually written: if a line takes the total to 262150, the next call
    // comes at 524294 or just above.
    state.nextWatch = state.written + kWatchBytes;
    if (state.watch && !state.watch(state.written)) state.stop = OutputStop::kCancelled;
}

// The file outputs stop the redraw once they have stopped.
bool FileOutputStopped() { return state.stop != OutputStop::kNone; }

void WriteGeoPoint(const float p[3], int pen) {
    PutLine(state.geo, FixedPoint(p[0], 5, 3) + " " + FixedPoint(p[1], 5, 3) + " " +
                           FixedPoint(p[2], 5, 3) + " " + std::to_string(pen));
}

void GetPoint(int index, float p[3]) { picture::BUF_GET(index, p[0], p[1], p[2]); }

void PlotterFigure(int colour) {
    picture::RenderFigure();
    PlotFigure(colour, PlotToUgf);
}

void CoordinateFigure(int colour) {
    picture::RenderFigure();
    WriteGeoFigure(colour);
}

}  // namespace

const picture::Sink kPlotterSink = {PlotterFigure, FileOutputStopped};
const picture::Sink kCoordinateSink = {CoordinateFigure, FileOutputStopped};

// The stop reason outlives its output, so without the test of ugf a stopped file would also cut
// short later plotting that writes no file.
bool PlotOutputStopped() { return state.ugf && state.stop != OutputStop::kNone; }
OutputStop LastOutputStop() { return state.stop; }
void SetOutputSizeLimit(int64_t bytes) { state.sizeLimit = bytes > 0 ? bytes : kMostOutputBytes; }

void WriteUgfPoint(float x, float y, int pen) {
    PutLine(state.ugf, FixedPoint(x, 5, 2) + " " + FixedPoint(y, 5, 2) + " " + std::to_string(pen));
}

void PlotToUgf(float x, float y, int pen) {
    WriteUgfPoint(x, y, pen);
    // The end call belongs to the file alone and moves nothing on the screen.
    if (pen < 0) return;
    if (pen > 0)
        picture::MoveToView(x, y);
    else
        picture::LineToView(x, y);
}

bool WriteUgfFile(std::FILE* file, const std::string& header, OutputWatch watch) {
    StartOutput(watch);
    state.ugf = file;
    PutLine(file, header);
    bool whole = picture::RedrawInto(kPlotterSink);
    // After a stop PutLine drops this line too, so a cut-off file has no end call.
    WriteUgfPoint(0, 0, -1);
    state.ugf = nullptr;
    return whole && state.stop == OutputStop::kNone && std::ferror(file) == 0;
}

void WriteGeoFigure(int colour) {
    platform::SetColour(colour);
    for (int i = 1; i <= picture::SegCount(); i++) {
        // With last below start, a segment whose values are left unset gives no points.
        int start = 0, last = -1, kind = 0, segmentColour = 0;
        picture::GetSegment(i, start, last, kind, segmentColour);
        // A negative start marks line pairs; its absolute value is the first point's index.
        int first = std::abs(start);
        float p[3];
        bool pairs = start < 0 || kind == picture::kLinePairs;
        for (int j = first; j <= last; j++) {
            bool begins = pairs ? (j - first) % 2 == 0 : j == first;
            // Points 5 to 9 as pairs give 5-6 and 7-8; 9 would begin a pair without an end and is
            // dropped.
            if (pairs && begins && j == last) break;  // an incomplete pair
            GetPoint(j, p);
            WriteGeoPoint(p, begins ? colour : 0);
            if (begins)
                picture::MoveTo3D(p[0], p[1], p[2]);
            else
                picture::LineTo3D(p[0], p[1], p[2]);
        }
    }
    platform::SetColour(platform::kWhite);
}

bool WriteGeoFile(std::FILE* file, const std::string& header, OutputWatch watch) {
    StartOutput(watch);
    state.geo = file;
    PutLine(file, header);
    bool whole = picture::RedrawInto(kCoordinateSink);
    platform::SetColour(platform::kWhite);
    SetCurrentPen(platform::kWhite);
    PutLine(file, " 0 0 0 -1");
    state.geo = nullptr;
    return whole && state.stop == OutputStop::kNone && std::ferror(file) == 0;
}

}  // namespace exporter

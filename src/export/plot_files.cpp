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

const char* const kUgfHeader = "     X     Y  PenNo";
const char* const kGeoHeader = "     X     Y    Z  PenNo";

namespace {

struct PlotFileState {
    std::FILE* ugf = nullptr;
    std::FILE* geo = nullptr;
};

PlotFileState state;

// DOS text files end their lines with CR LF; readers accept both.
void PutLine(std::FILE* file, const std::string& text) {
    if (!file) return;
    std::fputs(text.c_str(), file);
    std::fputs("\r\n", file);
}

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

const picture::Sink kPlotterSink = {PlotterFigure};
const picture::Sink kCoordinateSink = {CoordinateFigure};

void WriteUgfPoint(float x, float y, int pen) {
    PutLine(state.ugf, FixedPoint(x, 5, 2) + " " + FixedPoint(y, 5, 2) + " " + std::to_string(pen));
}

void PlotToUgf(float x, float y, int pen) {
    WriteUgfPoint(x, y, pen);
    if (pen < 0) return;
    if (pen > 0)
        picture::MoveToView(x, y);
    else
        picture::LineToView(x, y);
}

bool WriteUgfFile(std::FILE* file, const std::string& header) {
    state.ugf = file;
    PutLine(file, header);
    bool whole = picture::RedrawInto(kPlotterSink);
    WriteUgfPoint(0, 0, -1);
    state.ugf = nullptr;
    return whole && std::ferror(file) == 0;
}

void WriteGeoFigure(int colour) {
    platform::SetColour(colour);
    for (int i = 1; i <= picture::SegCount(); i++) {
        int start = 0, last = -1, kind = 0, segmentColour = 0;
        picture::GetSegment(i, start, last, kind, segmentColour);
        int first = std::abs(start);
        float p[3];
        bool pairs = start < 0 || kind == picture::kLinePairs;
        for (int j = first; j <= last; j++) {
            bool begins = pairs ? (j - first) % 2 == 0 : j == first;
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

bool WriteGeoFile(std::FILE* file, const std::string& header) {
    state.geo = file;
    PutLine(file, header);
    bool whole = picture::RedrawInto(kCoordinateSink);
    platform::SetColour(platform::kWhite);
    SetCurrentPen(platform::kWhite);
    PutLine(file, " 0 0 0 -1");
    state.geo = nullptr;
    return whole && std::ferror(file) == 0;
}

}  // namespace exporter

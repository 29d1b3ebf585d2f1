// The plotter output of one figure. Each segment is projected to view units
// into the scratch array ContourPoints and plotted as a polyline (line pairs
// keep their pairs). Pens 0..7 are dashed: walking along the polyline, the
// dash boundaries lie at T1/2 and then one table length further each time
// (T2, T1, T2, ...); the pen starts on and toggles at every boundary, and
// every stretch walked with the pen on becomes one piece. Pens from 8 up
// are one piece. A piece goes to the plot pen as a move and draws, then,
// for thick pens, as copies offset to both sides: each edge moved along its
// left normal and neighbouring edges meeting at the intersection of their
// moved lines (a mitre). A single point is a diamond; texts are plotted
// stroke by stroke in the stroke font, every stroke a solid piece.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/geometry.h"
#include "base/stroke_font.h"
#include "export/plot.h"
#include "picture/output.h"
#include "picture/picture.h"
#include "platform/colour.h"

namespace exporter {

namespace {

constexpr int kPieceCapacity = picture::kContourPoints + 2;

struct PlotState {
    PlotPenProcedure pen = PlotToUgf;
    int currentPen = platform::kWhite;
    int passes[kPenColours] = {};
    float passOffset = 0.25f;
    float markerSize = 1.0f;
    float dashes[kMaxDashes] = {4.0f, 2.0f};
    int dashCount = 2;
    // The piece being emitted and its offset copy.
    float pieceX[kPieceCapacity], pieceY[kPieceCapacity];
    float offsetX[kPieceCapacity], offsetY[kPieceCapacity];
    int pieceCount = 0;
};

PlotState state;

void SendPiece(const float* x, const float* y, int count, bool pairs, int pen) {
    if (pairs) {
        for (int j = 0; j + 1 < count; j += 2) {
            state.pen(x[j], y[j], pen);
            state.pen(x[j + 1], y[j + 1], 0);
        }
        return;
    }
    for (int j = 0; j < count; j++) state.pen(x[j], y[j], j == 0 ? pen : 0);
}

void AddToPiece(float x, float y) {
    if (state.pieceCount >= kPieceCapacity) return;
    state.pieceX[state.pieceCount] = x;
    state.pieceY[state.pieceCount] = y;
    state.pieceCount++;
}

void FlushPiece(bool pairs, int pen) {
    if (state.pieceCount >= 2) EmitPiece(state.pieceX, state.pieceY, state.pieceCount, pairs, pen);
    state.pieceCount = 0;
}

// The dash walk over one polyline; pieces are emitted as pairs when the
// polyline is one pair of a line-pairs segment.
void DashPolyline(const float* x, const float* y, int count, bool asPair, int pen) {
    double walked = 0;
    double boundary = state.dashes[0] / 2.0;
    int next = 1;
    bool on = true;
    state.pieceCount = 0;
    AddToPiece(x[0], y[0]);
    for (int i = 0; i + 1 < count && !PlotOutputStopped(); i++) {
        double dx = static_cast<double>(x[i + 1]) - x[i], dy = static_cast<double>(y[i + 1]) - y[i];
        double length = std::hypot(dx, dy);
        while (length > 0 && boundary <= walked + length && !PlotOutputStopped()) {
            double t = (boundary - walked) / length;
            float bx = static_cast<float>(x[i] + t * dx), by = static_cast<float>(y[i] + t * dy);
            if (on) {
                AddToPiece(bx, by);
                FlushPiece(asPair, pen);
            } else {
                state.pieceCount = 0;
                AddToPiece(bx, by);
            }
            on = !on;
            boundary += state.dashes[next % state.dashCount];
            next++;
        }
        walked += length;
        if (on) AddToPiece(x[i + 1], y[i + 1]);
    }
    if (on) FlushPiece(asPair, pen);
    state.pieceCount = 0;
}

// The left normal of the edge from point i to i + 1 and the edge's line
// a*x - b*y + c = 0; false for an edge of no length.
bool EdgeLine(const float* x, const float* y, int i, float& a, float& b, float& c) {
    float length = 0;
    base::LineThroughPoints(x[i], y[i], x[i + 1], y[i + 1], a, b, c, length);
    return length > 0;
}

struct EdgeLineRecord {
    float a = 0, b = 0, c = 0;
};

// The first edge from `from` on that has a length (edges when none has).
int NextRealEdge(const float* x, const float* y, int from, int edges, EdgeLineRecord& line) {
    while (from < edges && !EdgeLine(x, y, from, line.a, line.b, line.c)) from++;
    return from;
}

// The point moved by d along the left normal (-a, b) of the line.
void Beside(float px, float py, const EdgeLineRecord& line, float d, float& ox, float& oy) {
    ox = px - d * line.a;
    oy = py + d * line.b;
}

// The vertex between two edges moved by d (a moved line keeps a and b and
// gets c + d); edges parallel to working precision leave it beside the
// first.
void Mitre(float px, float py, const EdgeLineRecord& in, const EdgeLineRecord& out, float d,
           float& ox, float& oy) {
    double sine = static_cast<double>(in.b) * out.a - static_cast<double>(in.a) * out.b;
    if (std::fabs(sine) > 1e-6 &&
        base::IntersectLines(in.a, in.b, in.c + d, out.a, out.b, out.c + d, ox, oy))
        return;
    Beside(px, py, in, d, ox, oy);
}

// The points of one text's strokes, in view units, plotted as solid pieces.
struct StrokeFrame {
    double x1, y1, bx, by, ux, uy;
};

void StrokePoint(const StrokeFrame& f, double along, double up, bool move, int pen) {
    if (move) FlushPiece(false, pen);
    AddToPiece(static_cast<float>(f.x1 + along * f.bx + up * f.ux),
               static_cast<float>(f.y1 + along * f.by + up * f.uy));
}

// The diacritical mark that a "~" puts under or over the next character.
void PlotMark(const StrokeFrame& f, double a, double o, double s, int next, int pen) {
    struct Mark {
        const char* after;
        int x1, y1, x2, y2, x3, y3;
        bool hook;
    };
    static const Mark kMarks[] = {
        {"AEae", 20, 0, 20, -20, 30, -20, true}, {"cnos", 20, 55, 30, 70, 0, 0, false},
        {"CNOS", 20, 75, 30, 90, 0, 0, false},   {"Ll", 20, 20, 40, 40, 0, 0, false},
        {"z", 20, 70, 20, 71, 0, 0, false},      {"Z", 30, 75, 30, 76, 0, 0, false},
    };
    Mark m{"", 0, 0, 50, 70, 0, 0, false};
    for (const Mark& candidate : kMarks)
        if (next > 0 && std::strchr(candidate.after, next)) m = candidate;
    double k = 70.0 / s;
    StrokePoint(f, a + k * m.x1, o + k * m.y1, true, pen);
    StrokePoint(f, a + k * m.x2, o + k * m.y2, false, pen);
    if (m.hook) StrokePoint(f, a + k * m.x3, o + k * m.y3, false, pen);
}

void PlotText(const picture::PictureText& text, int pen) {
    float x1, y1, x2, y2, x3, y3;
    picture::ProjectToView(text.p0[0], text.p0[1], text.p0[2], x1, y1);
    picture::ProjectToView(text.p1[0], text.p1[1], text.p1[2], x2, y2);
    picture::ProjectToView(text.p2[0], text.p2[1], text.p2[2], x3, y3);
    int n = static_cast<int>(text.text.size());
    double length = n > 0 ? 70.0 * n : 70.0;
    StrokeFrame f{
        x1, y1, (x2 - x1) / length, (y2 - y1) / length, (x3 - x1) / 70.0, (y3 - y1) / 70.0};
    const base::StrokeFontTable& font = base::StrokeFont();
    int base = text.style == 1 ? 256 : 0;
    double a = 0, o = 0, s = 70;
    state.pieceCount = 0;
    for (int i = 0; i < n; ++i) {
        unsigned char ch = static_cast<unsigned char>(text.text[i]);
        if ((ch == '\\' || ch == '|') && base::TextEscapeMode() != 2) {
            bool normal = s == 70;
            s = normal ? 100 : 70;
            o = !normal ? 0 : ch == '\\' ? -17.5 : 52.5;
            continue;
        }
        if (ch == '~') {
            PlotMark(f, a, o, s, i + 1 < n ? static_cast<unsigned char>(text.text[i + 1]) : -1,
                     pen);
            continue;
        }
        int code = base + ch;
        for (int p = font.first[code]; p < font.first[code] + font.count[code]; ++p)
            StrokePoint(f, a + 70.0 * font.x[p] / s, o + 70.0 * font.y[p] / s, font.pen[p] == 1,
                        pen);
        a += font.advance[code] * 70.0 / s;
    }
    FlushPiece(false, pen);
}

void PlotDiamond(float x, float y) {
    float r = state.markerSize;
    platform::SetColour(state.currentPen);
    state.pen(x - r, y, state.currentPen);
    state.pen(x, y - r, 0);
    state.pen(x + r, y, 0);
    state.pen(x, y + r, 0);
    state.pen(x - r, y, 0);
}

// One segment, in chunks that fit ContourPoints: a polyline's chunks share
// their end points, a line-pairs chunk holds whole pairs.
void PlotSegment(int first, int last, bool pairs) {
    picture::ContourPointArray& contour = picture::ContourPoints();
    const int chunk = picture::kContourPoints;
    for (int from = first;;) {
        int to = std::min(last, from + chunk - 1);
        int count = to - from + 1;
        for (int j = 0; j < count; j++) {
            float p[3];
            picture::BUF_GET(from + j, p[0], p[1], p[2]);
            picture::ProjectToView(p[0], p[1], p[2], contour.x[j], contour.y[j]);
        }
        contour.count = pairs ? -count : count;
        PlotPolyline(contour.x, contour.y, count, pairs, state.currentPen);
        if (to >= last) break;
        from = pairs ? to + 1 : to;
    }
}

}  // namespace

int Passes(int colour) { return colour >= 0 && colour < kPenColours ? state.passes[colour] : 0; }
void SetPasses(int colour, int passes) {
    if (colour >= 0 && colour < kPenColours) state.passes[colour] = std::max(passes, 0);
}
float PassOffset() { return state.passOffset; }
void SetPassOffset(float offset) { state.passOffset = offset; }
void SetMarkerSize(float size) { state.markerSize = size; }
int CurrentPen() { return state.currentPen; }
void SetCurrentPen(int pen) { state.currentPen = pen; }

int OffsetPolyline(const float* x, const float* y, int count, float d, float* outX, float* outY) {
    if (count < 2) return 0;
    const int edges = count - 1;
    EdgeLineRecord first, last;
    int firstIndex = NextRealEdge(x, y, 0, edges, first);
    if (firstIndex == edges) return 0;  // every point in one place: no direction
    for (int i = edges - 1; i >= 0; i--)
        if (EdgeLine(x, y, i, last.a, last.b, last.c)) break;
    bool closed =
        count > 2 && std::fabs(x[0] - x[edges]) < 0.0001f && std::fabs(y[0] - y[edges]) < 0.0001f;
    if (closed)
        Mitre(x[0], y[0], last, first, d, outX[0], outY[0]);
    else
        Beside(x[0], y[0], first, d, outX[0], outY[0]);
    int n = 1;
    for (int i = 1; i < edges; i++) {
        EdgeLineRecord previous, next;
        if (!EdgeLine(x, y, i - 1, previous.a, previous.b, previous.c)) continue;
        if (NextRealEdge(x, y, i, edges, next) == edges) next = previous;
        Mitre(x[i], y[i], previous, next, d, outX[n], outY[n]);
        n++;
    }
    if (closed) {
        outX[n] = outX[0];
        outY[n] = outY[0];
    } else {
        Beside(x[edges], y[edges], last, d, outX[n], outY[n]);
    }
    return n + 1;
}

void EmitPiece(const float* x, const float* y, int count, bool pairs, int pen) {
    SendPiece(x, y, count, pairs, pen);
    if (pairs) return;
    for (int k = 1; k <= Passes(pen); k++) {
        for (int side : {1, -1}) {
            float d = side * k * state.passOffset;
            int n = OffsetPolyline(x, y, std::min(count, kPieceCapacity), d, state.offsetX,
                                   state.offsetY);
            SendPiece(state.offsetX, state.offsetY, n, false, pen);
        }
    }
}

void PlotPolyline(const float* x, const float* y, int count, bool pairs, int pen) {
    platform::SetColour(pen);
    if (count < 2) return;
    if (pen >= 8 || pen < 0) {
        EmitPiece(x, y, count, pairs, pen);
        return;
    }
    if (!pairs) {
        DashPolyline(x, y, count, false, pen);
        return;
    }
    for (int j = 0; j + 1 < count; j += 2) DashPolyline(x + j, y + j, 2, true, pen);
}

void PlotFigure(int colour, PlotPenProcedure pen) {
    state.pen = pen;
    state.currentPen = colour;
    for (int i = 1; i <= picture::SegCount(); i++) {
        int start = 0, last = -1, kind = 0, segmentColour = 0;
        picture::GetSegment(i, start, last, kind, segmentColour);
        int first = std::abs(start);
        if (last < first) continue;
        if (last == first) {
            float p[3], vx, vy;
            picture::BUF_GET(first, p[0], p[1], p[2]);
            picture::ProjectToView(p[0], p[1], p[2], vx, vy);
            PlotDiamond(vx, vy);
            continue;
        }
        PlotSegment(first, last, start < 0 || kind == picture::kLinePairs);
    }
    for (int t = 1; t <= picture::TextCount(); t++) {
        picture::PictureText text;
        picture::GetText(t, text);
        platform::SetColour(state.currentPen);
        PlotText(text, state.currentPen);
    }
}

}  // namespace exporter

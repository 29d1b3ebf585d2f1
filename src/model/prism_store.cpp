// The prism store: cross-section outlines of rods drawn as solids.
#include "model/prism_store.h"

#include <algorithm>
#include <cstdlib>

#include "base/report.h"
#include "base/text.h"
#include "model/scheme.h"
#include "model/store.h"

namespace model {

namespace {

// StoreOutlines fills the table and the point count, SetPrismFrame the frame; the drawing
// functions read them together, so both must have been called for the same rod before a figure is
// drawn.
struct PrismState {
    // Entry 0 the number of outlines m, entries 1..m + 1 the first point of
    // each outline (m + 1 closes the last); entries may be negative, their
    // magnitude is the index.
    int outlineTable[kMaxOutlines + 2] = {0};
    int pointCount = 0;
    PrismFrame frame;
};

PrismState prism;

// One slot more than kPrismMemoryPoints, so that index 400 itself still lies in memory and point
// 401 is the first in the file.
float memoryU[kPrismMemoryPoints + 1], memoryV[kPrismMemoryPoints + 1];
base::RecordFile prismFile;
bool prismFileReady = false;

// The file is described on first use but not created here; PRZ_PUT creates it when a point beyond
// memory arrives. A record is 4 bytes, one float, so a point takes two records.
base::RecordFile& PrismFile() {
    if (!prismFileReady) {
        base::RecordFileInit(prismFile, "PRZ.TMP", 4, 1024, 2);
        prismFileReady = true;
    }
    return prismFile;
}

// File record of u for point i; v follows it.
int64_t RecordOf(int index) { return 2 * static_cast<int64_t>(index - kPrismMemoryPoints) + 1; }

// The count is cut to kMaxOutlines so that a loop over it can also read the closing entry k + 1
// without leaving the table.
int Outlines() {
    int m = std::abs(prism.outlineTable[0]);
    return m > kMaxOutlines ? kMaxOutlines : m;
}

// Has to come before the EmitPoint calls of a segment: first is the number of points so far, and
// EmitPoint counts into the last segment.
void BeginSegment(PrismFigure& figure, int kind) {
    PrismFigure::Segment segment;
    segment.kind = kind;
    segment.first = static_cast<int>(figure.points.size());
    figure.segments.push_back(segment);
}

// The point is moved along the rod's axis onto the chosen end plane: with the plane {10, 0.5, 0}
// and u = 4, w is 10 + 0.5 * 4 = 12.
void EmitPoint(PrismFigure& figure, float u, float v, int plane) {
    const float* p = prism.frame.endPlanes[plane];
    float w = p[0] + p[1] * u + p[2] * v;
    float x, y, z;
    ToWorld(u, v, w, x, y, z);
    figure.points.push_back({x, y, z});
    figure.segments.back().count++;
}

void StartFigure(PrismFigure& figure) {
    figure.segments.clear();
    figure.points.clear();
}

}  // namespace

// On an error u and v stay as the caller set them, which is why the drawing loops start them at 0.
void PRZ_GET(int index, float& u, float& v) {
    if (index < 0) {
        ReportStoreError("PRZ_GET", "Номер записи вне границ");
        return;
    }
    if (index <= kPrismMemoryPoints) {
        u = memoryU[index];
        v = memoryV[index];
        return;
    }
    float uv[2];
    // Point 401 takes records 3 and 4, point 402 records 5 and 6.
    if (!StoreFileRead(PrismFile(), RecordOf(index), 2, uv, "PRZ_GET")) return;
    u = uv[0];
    v = uv[1];
}

void PRZ_PUT(int index, float u, float v) {
    if (index < 0) {
        ReportStoreError("PRZ_PUT", "Номер записи вне границ");
        return;
    }
    if (index <= kPrismMemoryPoints) {
        memoryU[index] = u;
        memoryV[index] = v;
        return;
    }
    base::RecordFile& file = PrismFile();
    // The first point beyond memory creates the file. After a store failure this is not tried, so
    // the notice does not appear again for every further point.
    if (!base::RecordFileIsOpen(file)) {
        if (StoreFailed()) return;
        base::Notice(base::cp866("PRZ_PUT-Открытие файла"), base::kStoreNoticeMs);
        if (!StoreFileCreate(file, "PRZ_PUT")) return;
    }
    float uv[2] = {u, v};
    StoreFileWrite(file, RecordOf(index), 2, uv, "PRZ_PUT");
}

void StoreOutlines(const PrismOutlines& outlines) {
    // The last start closes the last outline, so m is one less than the entries: starts {1, 5, 9}
    // are two outlines. An empty list gives -1, raised to 0 below.
    int m = static_cast<int>(outlines.starts.size()) - 1;
    if (m > kMaxOutlines) {
        ReportStoreError("StoreOutlines", "Слишком много контуров");
        m = kMaxOutlines;
    }
    if (m < 0) m = 0;
    prism.outlineTable[0] = m;
    for (int k = 1; k <= m + 1; k++)
        prism.outlineTable[k] =
            k <= static_cast<int>(outlines.starts.size()) ? outlines.starts[k - 1] : 0;
    // The closing entry is one past the last point: 9 in the example gives 8 points. If outlines
    // were cut off, this is the end of the last one kept.
    int total = m > 0 ? std::abs(prism.outlineTable[m + 1]) - 1 : 0;
    // Points the caller did not supply in both u and v are not read.
    total = std::min(total, static_cast<int>(std::min(outlines.u.size(), outlines.v.size())));
    for (int j = 1; j <= total; j++) PRZ_PUT(j, outlines.u[j - 1], outlines.v[j - 1]);
    prism.pointCount = total;
}

int OutlineCount() { return prism.outlineTable[0]; }
int PrismPointCount() { return prism.pointCount; }
void SetPrismFrame(const PrismFrame& frame) { prism.frame = frame; }

// Starts {1, 5, 9} give 5..8 for outline 2. Out of range, first and last keep the caller's values;
// callers preset 1 and 0, which makes their loops empty.
void GetOutlineRange(int outline, int& first, int& last) {
    if (outline < 1 || outline > Outlines()) {
        ReportStoreError("GetOutlineRange", "Номер записи вне границ");
        return;
    }
    first = std::abs(prism.outlineTable[outline]);
    last = std::abs(prism.outlineTable[outline + 1]) - 1;
}

// Projects the offset from the origin on the rows of axes. This undoes ToWorld only while the rows
// are orthogonal unit vectors.
void ToLocal(float x, float y, float z, float& u, float& v, float& w) {
    const float* o = prism.frame.origin;
    const float(&axes)[3][3] = prism.frame.axes;
    float d[3] = {x - o[0], y - o[1], z - o[2]};
    float out[3];
    for (int i = 0; i < 3; i++) out[i] = axes[i][0] * d[0] + axes[i][1] * d[1] + axes[i][2] * d[2];
    u = out[0];
    v = out[1];
    w = out[2];
}

void ToWorld(float u, float v, float w, float& x, float& y, float& z) {
    const float* o = prism.frame.origin;
    const float(&axes)[3][3] = prism.frame.axes;
    float out[3];
    for (int j = 0; j < 3; j++) out[j] = o[j] + u * axes[0][j] + v * axes[1][j] + w * axes[2][j];
    x = out[0];
    y = out[1];
    z = out[2];
}

// An outline of 5 points gives a polyline of 5 points on each end plane and adds 10 points, 5
// pairs, to the one segment of connecting lines.
void DrawPrismEdges(PrismFigure& figure) {
    StartFigure(figure);
    int m = Outlines();
    for (int plane = 0; plane < 2; plane++) {
        for (int k = 1; k <= m; k++) {
            int first = 1, last = 0;
            GetOutlineRange(k, first, last);
            BeginSegment(figure, 1);
            for (int j = first; j <= last; j++) {
                float u = 0, v = 0;
                PRZ_GET(j, u, v);
                EmitPoint(figure, u, v, plane);
            }
        }
    }
    if (m > 0) {
        BeginSegment(figure, 2);
        for (int k = 1; k <= m; k++) {
            int first = 1, last = 0;
            GetOutlineRange(k, first, last);
            for (int j = first; j <= last; j++) {
                float u = 0, v = 0;
                PRZ_GET(j, u, v);
                EmitPoint(figure, u, v, 0);
                EmitPoint(figure, u, v, 1);
            }
        }
    }
}

// An outline of n points gives n - 1 faces, so a closed one must repeat its first point at the
// end.
void DrawPrismFaces(PrismFigure& figure) {
    StartFigure(figure);
    int m = Outlines();
    for (int k = 1; k <= m; k++) {
        int first = 1, last = 0;
        GetOutlineRange(k, first, last);
        float u0 = 0, v0 = 0;
        if (first <= last) PRZ_GET(first, u0, v0);
        for (int j = first; j < last; j++) {
            float u1 = 0, v1 = 0;
            PRZ_GET(j + 1, u1, v1);
            BeginSegment(figure, 4);
            // The corners go round the face: along the rod at the first point, across to the
            // second, and back. Another order would make the quadrilateral cross itself.
            EmitPoint(figure, u0, v0, 0);
            EmitPoint(figure, u0, v0, 1);
            EmitPoint(figure, u1, v1, 1);
            EmitPoint(figure, u1, v1, 0);
            // The end of this edge is the start of the next, which saves reading each inner point
            // twice.
            u0 = u1;
            v0 = v1;
        }
    }
}

bool PrismFileOpen() { return base::RecordFileIsOpen(PrismFile()); }

void FlushPrismStore() { StoreFileFlush(PrismFile(), "PRZ_PUT"); }

}  // namespace model

// The prism store: cross-section outlines of rods drawn as solids.
#include "model/prism_store.h"

#include <cstdlib>

#include "base/text.h"
#include "console/console.h"
#include "model/scheme.h"
#include "model/store.h"
#include "platform/device.h"

namespace model {

namespace {

// Defaults that stand behind PrismPicture until the scheme drawing installs its own: drawing calls
// do nothing, and a segment count of 0 makes StoreOutlines store an empty table.
void NoReset() {}
void NoSegment(int) {}
void NoPoint(float, float, float) {}
int NoCount() { return 0; }
int NoStart(int) { return 0; }
void NoGetPoint(int, float& x, float& y, float& z) { x = y = z = 0; }

float memoryU[kPrismMemoryPoints + 1], memoryV[kPrismMemoryPoints + 1];
base::RecordFile prismFile;
bool prismFileReady = false;

// One record is a single 4-byte float, so a point takes two. The setup runs on first use; reads,
// writes, the open check and the flush all come through here, so the file is described before they
// touch it.
base::RecordFile& PrismFile() {
    if (!prismFileReady) {
        base::RecordFileInit(prismFile, "PRZ.TMP", 4, 1024, 2);
        prismFileReady = true;
    }
    return prismFile;
}

// File record of u for point i; v follows it.
int64_t RecordOf(int index) { return 2 * static_cast<int64_t>(index - kPrismMemoryPoints) + 1; }

// Table entries may be negative, hence the magnitude. The cap of 99 keeps outline + 1 inside
// OutlineTable, whose last index is 100.
int Outlines() {
    int m = std::abs(OutlineTable[0]);
    return m > kMaxOutlines ? kMaxOutlines : m;
}

// The end plane gives w at (u, v), so b and c slant the cut: with the plane (100, 0.5, 0) the
// point u = 20, v = 0 gets w = 110.
void EmitPoint(float u, float v, int plane) {
    const float* p = EndPlanes[plane];
    float w = p[0] + p[1] * u + p[2] * v;
    float x, y, z;
    ToWorld(u, v, w, x, y, z);
    PrismPicture.AddPoint(x, y, z);
}

}  // namespace

PrismPictureHooks PrismPicture = {NoReset, NoSegment, NoPoint,   NoReset,
                                  NoCount, NoStart,   NoGetPoint};

int OutlineTable[kMaxOutlines + 2] = {0};
int PrismPointCount = 0;
float FrameOrigin[3] = {0, 0, 0};
float FrameAxes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
float EndPlanes[2][3] = {{0, 0, 0}, {0, 0, 0}};

// A negative index or a failed read leaves u and v as the caller set them, which is why the
// drawing loops start them at 0.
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
    if (!base::RecordFileIsOpen(file)) {
        // The file is created by the first point beyond 400. With a store error pending nothing is
        // tried, so a failed creation does not repeat its message and delay for each further
        // point.
        if (StoreFailed()) return;
        console::MessageLine(0, base::cp866("PRZ_PUT-Открытие файла"));
        platform::Device.Delay(500);
        if (!StoreFileCreate(file, "PRZ_PUT")) return;
    }
    float uv[2] = {u, v};
    StoreFileWrite(file, RecordOf(index), 2, uv, "PRZ_PUT");
}

void StoreOutlines() {
    int m = PrismPicture.SegmentCount();
    if (m > kMaxOutlines) {
        ReportStoreError("StoreOutlines", "Слишком много контуров");
        m = kMaxOutlines;
    }
    if (m < 0) m = 0;
    OutlineTable[0] = m;
    // The entry after the last outline is copied too, as it closes that outline. Starts 1, 6 and
    // 11 mean two outlines of five points, and total becomes 10. If the count was cut to 99, the
    // start of segment 100 is the end.
    for (int k = 1; k <= m + 1; k++) OutlineTable[k] = PrismPicture.SegmentStart(k);
    int total = m > 0 ? std::abs(OutlineTable[m + 1]) - 1 : 0;
    for (int j = 1; j <= total; j++) {
        float x, y, z;
        PrismPicture.GetPoint(j, x, y, z);
        PRZ_PUT(j, x, y);
    }
    PrismPointCount = total;
}

// A bad number leaves first and last untouched; the callers here preset 1 and 0, so their loops
// then make no pass.
void GetOutlineRange(int outline, int& first, int& last) {
    if (outline < 1 || outline > Outlines()) {
        ReportStoreError("GetOutlineRange", "Номер записи вне границ");
        return;
    }
    first = std::abs(OutlineTable[outline]);
    last = std::abs(OutlineTable[outline + 1]) - 1;
}

// Each result is the dot product with one row of FrameAxes. This undoes ToWorld as long as the
// rows are orthogonal unit vectors.
void ToLocal(float x, float y, float z, float& u, float& v, float& w) {
    float d[3] = {x - FrameOrigin[0], y - FrameOrigin[1], z - FrameOrigin[2]};
    float out[3];
    for (int i = 0; i < 3; i++)
        out[i] = FrameAxes[i][0] * d[0] + FrameAxes[i][1] * d[1] + FrameAxes[i][2] * d[2];
    u = out[0];
    v = out[1];
    w = out[2];
}

void ToWorld(float u, float v, float w, float& x, float& y, float& z) {
    float out[3];
    for (int j = 0; j < 3; j++)
        out[j] = FrameOrigin[j] + u * FrameAxes[0][j] + v * FrameAxes[1][j] + w * FrameAxes[2][j];
    x = out[0];
    y = out[1];
    z = out[2];
}

void DrawPrismEdges() {
    PrismPicture.ResetFigure();
    int m = Outlines();
    for (int plane = 0; plane < 2; plane++) {
        for (int k = 1; k <= m; k++) {
            int first = 1, last = 0;
            GetOutlineRange(k, first, last);
            PrismPicture.BeginSegment(1);
            for (int j = first; j <= last; j++) {
                float u = 0, v = 0;
                PRZ_GET(j, u, v);
                EmitPoint(u, v, plane);
            }
        }
    }
    // The lines between the end planes share one segment whose points go in pairs: the same (u, v)
    // on plane 0, then on plane 1. Without outlines no empty segment is begun.
    if (m > 0) {
        PrismPicture.BeginSegment(2);
        for (int k = 1; k <= m; k++) {
            int first = 1, last = 0;
            GetOutlineRange(k, first, last);
            for (int j = first; j <= last; j++) {
                float u = 0, v = 0;
                PRZ_GET(j, u, v);
                EmitPoint(u, v, 0);
                EmitPoint(u, v, 1);
            }
        }
    }
    PrismPicture.EndFigure();
}

// An outline of n points gives n - 1 quadrilaterals. The last point is not joined to the first, so
// the prism closes only if the outline repeats its first point at the end.
void DrawPrismFaces() {
    PrismPicture.ResetFigure();
    int m = Outlines();
    for (int k = 1; k <= m; k++) {
        int first = 1, last = 0;
        GetOutlineRange(k, first, last);
        float u0 = 0, v0 = 0;
        if (first <= last) PRZ_GET(first, u0, v0);
        for (int j = first; j < last; j++) {
            float u1 = 0, v1 = 0;
            PRZ_GET(j + 1, u1, v1);
            PrismPicture.BeginSegment(4);
            EmitPoint(u0, v0, 0);
            EmitPoint(u0, v0, 1);
            // The second edge point comes on plane 1 first, so that the corners go round the face;
            // the other order would cross its sides.
            EmitPoint(u1, v1, 1);
            EmitPoint(u1, v1, 0);
            u0 = u1;
            v0 = v1;
        }
    }
    PrismPicture.EndFigure();
}

bool PrismFileOpen() { return base::RecordFileIsOpen(PrismFile()); }

void FlushPrismStore() { StoreFileFlush(PrismFile(), "PRZ_PUT"); }

}  // namespace model

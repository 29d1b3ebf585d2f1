// The picture buffer: points, segment entries and texts of the figure under
// construction, with the overflow files BUF.TMP and BUFN.TMP.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/numbers.h"
#include "base/record_file.h"
#include "base/report.h"
#include "base/safe_write.h"
#include "base/store_status.h"
#include "base/text.h"
#include "picture/picture.h"
#include "picture/vector3.h"
#include "platform/colour.h"
#include "platform/device.h"

namespace picture {

namespace {

// An entry of the figure is three 4-byte values: a point's x, y, z (the
// bits of the floats) or a segment's start, kind and colour. Entries
// 0..memoryEntries live in memory, the later ones in the overflow file of
// 4-byte records. Figures are built and read in order, so one cached page
// keeps the file transfers few.
constexpr int kPageRecords = 3 * 1024;

// Where one kind of entry is kept: an array for the low indices and a file for the rest. The array
// is borrowed, not owned, and must have memoryEntries + 1 rows, because index memoryEntries is
// still in memory.
struct EntryStore {
    const char* putName;
    const char* getName;
    int memoryEntries;
    int firstRecord;  // file record of the first entry past memory; those before stay unused
    uint32_t (*memory)[3];
    base::RecordFile file;
};

base::RecordFile OverflowFile(const char* name) {
    base::RecordFile file;
    base::RecordFileInit(file, name, 4, kPageRecords, 1);
    return file;
}

// The figure under construction: counts, texts, the in-memory entries and
// their overflow files, and the failure flag of the overflow files.
struct BufferState {
    int bufCount = 0;
    int segCount = 0;
    int textCount = 0;
    int figureColour = platform::kWhite;  // the drawing colour when the figure was reset
    PictureText texts[kMaxTexts + 1];
    uint32_t pointMemory[kMemoryPoints + 1][3] = {};
    uint32_t segmentMemory[kMemorySegments + 1][3] = {};
    EntryStore points = {"BUF_PUT", "BUF_GET",   kMemoryPoints,
                         4,         pointMemory, OverflowFile("BUF.TMP")};
    EntryStore segments = {"BUF_PUTNA", "BUF_GETNA",   kMemorySegments,
                           3,           segmentMemory, OverflowFile("BUFN.TMP")};
    ContourPointArray contourPoints = {};
    // The picture part, and where it changed within the figure: segments
    // from partFrom[i] on belong to partOf[i].
    int part = kPartOther;
    std::vector<int> partFrom, partOf;
};

BufferState state;

void Report(const std::string& text) { base::ReportStoreFailure(base::StoreFamily::Picture, text); }

bool Checked(bool ok, const EntryStore& store, const char* op) {
    if (!ok)
        Report(std::string(op) + "-" + base::cp866(store.file.failure) + " " + store.file.fileName);
    return ok;
}

// Created on first use; the notice comes before the file, as it always did.
bool OpenOverflow(EntryStore& store) {
    if (base::RecordFileIsOpen(store.file)) return true;
    if (PictureFailed()) return false;
    base::Notice(std::string(store.putName) + base::cp866("-Открытие файла"), base::kStoreNoticeMs);
    return Checked(base::RecordFileCreate(store.file), store, store.putName);
}

// Records never written read as zeros, as the file extended over them.
bool ReadRecords(EntryStore& store, int64_t first, uint32_t* values, int count) {
    // If even one requested value lies past the end, the whole request reads as zeros and the file
    // is not touched.
    if (first + count > store.file.recordEnd) {
        std::fill(values, values + count, 0u);
        return true;
    }
    return Checked(base::RecordFileRead(store.file, first, count, values), store, store.getName);
}

// The bits are copied, not converted, so a float returns from FromBits exactly as it was stored.
uint32_t Bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}

float FromBits(uint32_t b) {
    float v;
    std::memcpy(&v, &b, 4);
    return v;
}

void BadIndex(const char* op, int index) {
    Report(std::string(op) + base::cp866("-Неверный номер ") + base::FormatInt(index, 1));
}

// Only for indices past memory. The first such entry gives 0 * 3 + firstRecord: points start at
// records 4, 7, 10 and segments at 3, 6, 9.
int64_t FileRecord(const EntryStore& store, int index) {
    return static_cast<int64_t>(index - store.memoryEntries - 1) * 3 + store.firstRecord;
}

// False when the entry was not stored.
bool PutEntry(EntryStore& store, int index, const uint32_t v[3]) {
    if (index < 0) {
        BadIndex(store.putName, index);
        return false;
    }
    if (index <= store.memoryEntries) {
        std::copy(v, v + 3, store.memory[index]);
        return true;
    }
    if (!OpenOverflow(store)) return false;
    return Checked(base::RecordFileWrite(store.file, FileRecord(store, index), 3, v), store,
                   store.putName);
}

// An entry past memory needs the file open; the callers see to that first.
bool GetEntry(EntryStore& store, int index, uint32_t v[3]) {
    if (index < 0) {
        BadIndex(store.getName, index);
        return false;
    }
    if (index <= store.memoryEntries) {
        std::copy(store.memory[index], store.memory[index] + 3, v);
        return true;
    }
    return ReadRecords(store, FileRecord(store, index), v, 3);
}

bool PutPoint(int index, float x, float y, float z) {
    uint32_t v[3] = {Bits(x), Bits(y), Bits(z)};
    return PutEntry(state.points, index, v);
}

bool PutSegment(int index, int start, int kind, int colour) {
    // The cast keeps a negative start, which BUF_GETNA turns back into a signed number. Kind and
    // colour keep only their low byte, so 256 would be stored as 0.
    uint32_t v[3] = {static_cast<uint32_t>(start), static_cast<uint32_t>(kind & 0xFF),
                     static_cast<uint32_t>(colour & 0xFF)};
    return PutEntry(state.segments, index, v);
}

// Computes c + cr * u + sr * v, where cr and sr are the radius times the cosine and sine. The
// vectors u and v are used as given, so their lengths scale the arc.
void ArcPoint(const float c[3], const float u[3], const float v[3], double cr, double sr,
              float out[3]) {
    for (int k = 0; k < 3; k++) out[k] = static_cast<float>(c[k] + cr * u[k] + sr * v[k]);
}

}  // namespace

int BufCount() { return state.bufCount; }
int SegCount() { return state.segCount; }
int TextCount() { return state.textCount; }
ContourPointArray& ContourPoints() { return state.contourPoints; }

// The result is dropped, so a caller learns of a failure through PictureFailed. The point count
// does not change; AddPoint is the one that advances it.
void BUF_PUT(int index, float x, float y, float z) { PutPoint(index, x, y, z); }

void BUF_GET(int index, float& x, float& y, float& z) {
    if (index > state.points.memoryEntries && !base::RecordFileIsOpen(state.points.file)) {
        if (PictureFailed()) return;
        base::MarkStoreFailed(base::StoreFamily::Picture);  // the dump reads points too
        DumpFigure("BUF.ZBF");
        base::ReportError(base::cp866("BUF_GET-Файл не открыт ") + base::FormatInt(index, 4));
        return;
    }
    uint32_t v[3];
    if (!GetEntry(state.points, index, v)) return;
    x = FromBits(v[0]);
    y = FromBits(v[1]);
    z = FromBits(v[2]);
}

void BUF_PUTNA(int index, int start, int kind, int colour) {
    PutSegment(index, start, kind, colour);
}

void BUF_GETNA(int index, int& start, int& kind, int& colour) {
    if (index > state.segments.memoryEntries && !base::RecordFileIsOpen(state.segments.file)) {
        base::ReportError(base::cp866("BUF_GETNA-Файл не открыт"));
        return;
    }
    uint32_t v[3];
    if (!GetEntry(state.segments, index, v)) return;
    start = static_cast<int32_t>(v[0]);
    kind = static_cast<int>(v[1]);
    colour = static_cast<int>(v[2]);
}

void ResetFigure() {
    state.bufCount = 0;
    state.segCount = 0;
    state.segmentMemory[0][0] = 0;
    state.textCount = 0;
    state.figureColour = platform::Device.GetColor();
    state.partFrom.assign(1, 1);
    state.partOf.assign(1, state.part);
}

void SetPicturePart(int part) {
    state.part = part >= 0 && part < kPartCount ? part : kPartOther;
    if (state.partOf.empty() || state.partOf.back() == state.part) return;
    int from = state.segCount + 1;
    if (state.partFrom.back() == from) {
        state.partOf.back() = state.part;
    } else {
        state.partFrom.push_back(from);
        state.partOf.push_back(state.part);
    }
}

int PicturePart() { return state.part; }

int SegmentPart(int index) {
    int part = kPartOther;
    for (size_t i = 0; i < state.partFrom.size() && state.partFrom[i] <= index; i++)
        part = state.partOf[i];
    return part;
}

void BeginSegment(int kind) {
    // A segment starts at the next point to be added, and the minus sign marks line pairs: with 5
    // points stored the start is 6, or -6 for pairs.
    int start = state.bufCount + 1;
    if (kind == kLinePairs) start = -start;
    // The count grows only after the entry is stored, so a failed segment leaves no gap in the
    // numbering.
    if (!PutSegment(state.segCount + 1, start, kind, state.figureColour)) return;
    state.segCount++;
    state.segmentMemory[0][0] = static_cast<uint32_t>(state.segCount);
}

void AddPoint(float x, float y, float z) {
    if (state.bufCount == INT_MAX / 4) return;  // far beyond any figure the program builds
    // A point that could not be stored is not counted, and the next one takes its number.
    if (!PutPoint(state.bufCount + 1, x, y, z)) return;
    state.bufCount++;
}

// Writes an end marker one past the last segment, because a segment's last point is found from the
// start of the entry after it. The marker is not counted in segCount, so a later BeginSegment
// overwrites it. Call this before reading the last segment with GetSegment.
void EndFigure() {
    int start = 0, kind = 0, colour = 0;
    BUF_GETNA(state.segCount, start, kind, colour);
    // Without its end marker the last segment could not be read back: drop it.
    while (!PutSegment(state.segCount + 1, state.bufCount + 1, kind, colour) && state.segCount > 0)
        state.segCount--;
    state.segmentMemory[0][0] = static_cast<uint32_t>(state.segCount);
}

// With starts 1 and -6 and an end marker of 10, segment 1 has points 1 to 5 and segment 2 has 6 to
// 9. A wrong index leaves all outputs unchanged.
void GetSegment(int index, int& start, int& last, int& kind, int& colour) {
    if (index < 1 || index > state.segCount) {
        BadIndex("GetSegment", index);
        return;
    }
    // The copies begin with the caller's values, so a failed read hands those back.
    int s = start, k = kind, c = colour;
    BUF_GETNA(index, s, k, c);
    // If the next entry cannot be read, next stays equal to s: for s = -6, last becomes 5, which
    // is before the first point.
    int next = s, nk = 0, nc = 0;  // an unreadable end leaves the segment empty
    BUF_GETNA(index + 1, next, nk, nc);
    start = s;
    kind = k;
    colour = c;
    // The next segment may be line pairs with a negative start, hence the absolute value.
    last = std::abs(next) - 1;
}

// Returns the start with its sign, or 0 when the entry cannot be read. The index is not checked
// against segCount, so the end marker can be read too.
int SegmentEntryStart(int index) {
    int start = 0, kind = 0, colour = 0;
    BUF_GETNA(index, start, kind, colour);
    return start;
}

void AddText(const std::string& text, const float p0[3], const float p1[3], const float p2[3],
             int style) {
    if (state.textCount < kMaxTexts) state.textCount++;
    PictureText& t = state.texts[state.textCount];
    t.text = text.substr(0, kMaxTextLength);
    for (int k = 0; k < 3; k++) {
        t.p0[k] = p0[k];
        t.p1[k] = p1[k];
        t.p2[k] = p2[k];
    }
    t.colour = state.figureColour;
    t.style = style;
    t.part = state.part;
}

void GetText(int index, PictureText& text) {
    if (index < 1 || index > state.textCount) {
        BadIndex("GetText", index);
        return;
    }
    text = state.texts[index];
}

int ArcSteps(float r, float a0, float a1, float t, int n) {
    // Here n counts the points including both ends, so n points make n - 1 steps.
    if (n >= 2) return std::min(n - 1, 100000);
    // The negated test also catches a NaN, which would slip through t <= 0; the same holds for the
    // test of k below.
    if (!(t > 0)) return 300;
    // For r = 8, an angle span of 2 and t = 0.125 this gives 16 / 2 + 4 = 12 steps. The result is
    // at least 4 and at most 300.
    double k = std::trunc(std::fabs((static_cast<double>(a1) - a0) * r) / (16.0 * t)) + 4;
    if (!(k < 300)) return 300;
    return static_cast<int>(k);
}

// Adds only the points between the two ends; the caller adds the ends. ArcSteps returns at least
// 1, so the division is defined, and with one step nothing is added.
void AddArcPoints(const float c[3], const float u[3], const float v[3], float r, float a0, float a1,
                  float t, int n) {
    int k = ArcSteps(r, a0, a1, t, n);
    double delta = (static_cast<double>(a1) - a0) / k;
    double cd = std::cos(delta), sd = std::sin(delta);
    double cr = r * std::cos(static_cast<double>(a0)), sr = r * std::sin(static_cast<double>(a0));
    float p[3];
    for (int j = 1; j < k; j++) {
        // Turns the radius vector by one step using the angle sum formulas, so sine and cosine are
        // not computed for each point. The new cosine part waits in nc because the next line still
        // needs the old cr.
        double nc = cr * cd - sr * sd;
        sr = cr * sd + sr * cd;
        cr = nc;
        ArcPoint(c, u, v, cr, sr, p);
        AddPoint(p[0], p[1], p[2]);
    }
}

// Both ends are computed directly from a0 and a1, so rounding gathered by the stepping does not
// move the last point. With n = 5 there are 4 steps: 3 inner points and 2 ends.
void AddArc(const float c[3], const float u[3], const float v[3], float r, float a0, float a1,
            float t, int n) {
    float p[3];
    BeginSegment(kPolyline);
    ArcPoint(c, u, v, r * std::cos(static_cast<double>(a0)), r * std::sin(static_cast<double>(a0)),
             p);
    AddPoint(p[0], p[1], p[2]);
    AddArcPoints(c, u, v, r, a0, a1, t, n);
    ArcPoint(c, u, v, r * std::cos(static_cast<double>(a1)), r * std::sin(static_cast<double>(a1)),
             p);
    AddPoint(p[0], p[1], p[2]);
}

void AddArrow(const float a[3], const float b[3]) {
    double d[3] = {static_cast<double>(b[0]) - a[0], static_cast<double>(b[1]) - a[1],
                   static_cast<double>(b[2]) - a[2]};
    double length = Normalize(d);
    // Head planes: across d and the Y axis, and across d and that. Both are
    // made unit length so that the head keeps its size for slanted arrows.
    double e1[3] = {-d[2], 0, d[0]};  // d x (0, 1, 0)
    // An arrow along the Y axis has a zero cross product with that axis, so the Z axis is taken as
    // the first head direction instead.
    if (Normalize(e1) < 1e-6) {
        e1[0] = 0;
        e1[1] = 0;
        e1[2] = 1;
    }
    double e2[3];
    Cross(d, e1, e2);
    // An arrow of length 16 gets a head 4 long that reaches 1 to each side of the shaft.
    double h = length / 4, w = h / 4;
    double q[3];
    // q is the middle of the head's base, h back from the tip b.
    for (int k = 0; k < 3; k++) q[k] = b[k] - h * d[k];

    BeginSegment(kPolyline);
    AddPoint(a[0], a[1], a[2]);
    AddPoint(b[0], b[1], b[2]);
    const double* sides[2] = {e1, e2};
    // Each head plane is one polyline from side to tip to side, so an arrow takes three segments
    // and eight points.
    for (const double* e : sides) {
        BeginSegment(kPolyline);
        AddPoint(static_cast<float>(q[0] + w * e[0]), static_cast<float>(q[1] + w * e[1]),
                 static_cast<float>(q[2] + w * e[2]));
        AddPoint(b[0], b[1], b[2]);
        AddPoint(static_cast<float>(q[0] - w * e[0]), static_cast<float>(q[1] - w * e[1]),
                 static_cast<float>(q[2] - w * e[2]));
    }
}

bool DumpFigure(const std::string& fileName) {
    // A name of the program's own in a folder others may write to: a link
    // planted there is replaced, never followed.
    base::SafeFile f;
    if (base::OpenSafeFile(f, fileName, false) != base::SafeOpenResult::kOpened) {
        base::ReportError(fileName + base::cp866(" - файл не создан"));
        return false;
    }
    std::string out =
        base::FormatInt(state.segCount, 1) + " " + base::FormatInt(state.bufCount, 1) + "\r\n";
    auto segmentLine = [&](int i, int start, int last) {
        out += base::FormatInt(i, 9) + " " + base::FormatInt(start, 6) + " " +
               base::FormatInt(last, 6) + "\r\n";
    };
    for (int i = 1; i <= state.segCount; i++) {
        int start = 0, last = -1, kind = 0, colour = 0;
        GetSegment(i, start, last, kind, colour);
        segmentLine(i, start, last);
        for (int j = std::abs(start); j <= last && j <= state.bufCount; j++) {
            float x = 0, y = 0, z = 0;
            BUF_GET(j, x, y, z);
            out += base::FormatInt(j, 6) + " " + base::FormatFixed(x, 9, 4) + " " +
                   base::FormatFixed(y, 9, 4) + " " + base::FormatFixed(z, 9, 4) + "\r\n";
        }
    }
    int start = 0, kind = 0, colour = 0;
    BUF_GETNA(state.segCount + 1, start, kind, colour);
    segmentLine(state.segCount + 1, start, state.bufCount);
    return base::CloseSafeFile(f, base::WriteSafeFile(f, out.data(), out.size()));
}

// Deletes both overflow files but leaves the counts and the entries in memory as they are.
void FreePictureBuffer() {
    base::RecordFileDelete(state.points.file);
    base::RecordFileDelete(state.segments.file);
}

bool PictureFailed() { return base::StoreFailed(base::StoreFamily::Picture); }
void ClearPictureError() { base::ClearStoreFailure(base::StoreFamily::Picture); }
bool PointFileOpen() { return base::RecordFileIsOpen(state.points.file); }
bool SegmentFileOpen() { return base::RecordFileIsOpen(state.segments.file); }

// The segment file is flushed even if the point file failed; only the first failure is reported.
void FlushPictureFiles() {
    Checked(base::RecordFileFlush(state.points.file), state.points, state.points.putName);
    Checked(base::RecordFileFlush(state.segments.file), state.segments, state.segments.putName);
}

}  // namespace picture

// The picture buffer: the one figure under construction. Every drawing
// routine builds a figure here (3-D points in model units grouped into
// segments, plus short texts) and hands it to OutputFigure (output.h).
//
// Points 0..2000 and segment entries 0..200 live in memory; beyond them the
// entries go to BUF.TMP and BUFN.TMP in the run directory. A failing
// overflow file is reported once on the message line and sets the picture
// error flag; the figure is then cut short and long loops stop in order.
// Impossible indices (negative ones, segments or texts that do not exist) are
// reported and not obeyed.
#pragma once

#include <string>

namespace picture {

constexpr int kMemoryPoints = 2000;
constexpr int kMemorySegments = 200;
constexpr int kMaxTexts = 124;
constexpr int kMaxTextLength = 120;

// Segment kinds.
constexpr int kPolyline = 1;
constexpr int kLinePairs = 2;
constexpr int kTriangle = 3;
constexpr int kQuad = 4;
constexpr int kQuadStrip = 5;

int BufCount();   // points 1..BufCount
int SegCount();   // segments 1..SegCount
int TextCount();  // texts 1..TextCount

// Store access.
void BUF_PUT(int index, float x, float y, float z);
void BUF_GET(int index, float& x, float& y, float& z);
void BUF_PUTNA(int index, int start, int kind, int colour);
void BUF_GETNA(int index, int& start, int& kind, int& colour);

// Figure building.
void ResetFigure();
void BeginSegment(int kind);
void AddPoint(float x, float y, float z);
void EndFigure();
// start as stored (negative for line pairs); last = |start of the next entry| - 1.
void GetSegment(int index, int& start, int& last, int& kind, int& colour);
// The start of segment entry index as stored (negative for line pairs);
// entry SegCount + 1 is the end marker.
int SegmentEntryStart(int index);

struct PictureText {
    std::string text;         // code page 866, at most 120 characters
    float p0[3] = {0, 0, 0};  // lower-left corner of the text box
    float p1[3] = {0, 0, 0};  // lower-right: end of the base line
    float p2[3] = {0, 0, 0};  // upper-left
    int colour = 15;
    int style = 0;  // handed to the stroke-font text drawing
    int part = 0;   // the picture part current when it was added
};
void AddText(const std::string& text, const float p0[3], const float p1[3], const float p2[3],
             int style);
void GetText(int index, PictureText& text);

// The part of the picture that what is drawn belongs to. The DXF writer
// puts each part on a layer of its own; the screen and the other outputs
// ignore it. A segment takes the part current when it is begun (a cached
// figure, loaded whole, the part current when the figure was reset), a
// text the part current when it is added.
constexpr int kPartOther = 0;
constexpr int kPartScheme = 1;  // nodes, elements
constexpr int kPartLoads = 2;
constexpr int kPartSupports = 3;
constexpr int kPartResults = 4;  // deformed shape, reactions, force diagrams
constexpr int kPartDrawing = 5;  // the drawing under the scheme
constexpr int kPartCount = 6;
void SetPicturePart(int part);
int PicturePart();
// The part of segment index of the current figure.
int SegmentPart(int index);

// Arc of radius r about c in the plane of the unit vectors u, v from angle a0
// to a1 (radians). n >= 2 gives n points; otherwise the step count follows
// the chord tolerance t.
void AddArc(const float c[3], const float u[3], const float v[3], float r, float a0, float a1,
            float t, int n);
void AddArcPoints(const float c[3], const float u[3], const float v[3], float r, float a0, float a1,
                  float t, int n);
// Number of steps an arc is divided into.
int ArcSteps(float r, float a0, float a1, float t, int n);
// Shaft from a to b and a head at b in two planes.
void AddArrow(const float a[3], const float b[3]);

// Text dump of the figure (BUF.ZBF when reading goes wrong); false when the
// file cannot be written.
bool DumpFigure(const std::string& fileName);

// At the end of the run: closes and deletes the overflow files.
void FreePictureBuffer();

// The picture buffer's part of the store status (base/store_status.h): set
// when an overflow file failed (reported once); cleared by the caller of a
// long operation before it starts.
bool PictureFailed();
void ClearPictureError();
// Whether BUF.TMP / BUFN.TMP have been created in this run.
bool PointFileOpen();
bool SegmentFileOpen();
// Writes the cached records of the overflow files to disk.
void FlushPictureFiles();

// Scratch 2-D points lent to the plotter writer and other users (indices
// 0..2000); users keep the count within 2000.
constexpr int kContourPoints = 2000;
struct ContourPointArray {
    float x[kContourPoints + 1];
    float y[kContourPoints + 1];
    int count;
};
ContourPointArray& ContourPoints();

}  // namespace picture

// The prism store: the outline of a rod's cross-section (points u, v),
// the rod's local frame and its two end planes, and the drawing of the
// prism's edges or faces into the picture buffer. Points 0..400 live in
// memory, the rest in PRZ.TMP in the current directory.
//
// The picture buffer belongs to a higher module; the store reaches it
// through PrismPicture, which the scheme drawing installs at start-up.
#pragma once

namespace model {

constexpr int kPrismMemoryPoints = 400;
constexpr int kMaxOutlines = 99;

// The picture buffer's operations as the prism store uses them.
struct PrismPictureHooks {
    void (*ResetFigure)();
    void (*BeginSegment)(int kind);
    void (*AddPoint)(float x, float y, float z);
    void (*EndFigure)();
    int (*SegmentCount)();
    int (*SegmentStart)(
        int index);  // as stored (negative for line pairs); index count + 1 is the end marker
    void (*GetPoint)(int index, float& x, float& y, float& z);
};
extern PrismPictureHooks PrismPicture;

// Outline table: entry 0 the number of outlines m, entries 1..m + 1 the
// first point of each outline (m + 1 closes the last); entries may be
// negative, their magnitude is the index.
extern int OutlineTable[kMaxOutlines + 2];
extern int PrismPointCount;

// Local frame: origin and axes (rows); end planes w = a + b*u + c*v.
extern float FrameOrigin[3];
extern float FrameAxes[3][3];
extern float EndPlanes[2][3];

void PRZ_GET(int index, float& u, float& v);
void PRZ_PUT(int index, float u, float v);
// Copies the picture buffer's current segments into the store.
void StoreOutlines();
void GetOutlineRange(int outline, int& first, int& last);
void ToLocal(float x, float y, float z, float& u, float& v, float& w);
void ToWorld(float u, float v, float w, float& x, float& y, float& z);
// Into the picture buffer (a new figure each): the outlines on both end
// planes and the lines between them; or one quadrilateral per outline edge.
void DrawPrismEdges();
void DrawPrismFaces();

// Whether PRZ.TMP has been created in this run; writes its cached records.
bool PrismFileOpen();
void FlushPrismStore();

}  // namespace model

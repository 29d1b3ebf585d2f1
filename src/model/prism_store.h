// The prism store: the outline of a rod's cross-section (points u, v),
// the rod's local frame and its two end planes, and the drawing of the
// prism's edges or faces as a figure the caller puts into the picture.
// Points 0..400 live in memory, the rest in PRZ.TMP in the run
// directory.
#pragma once

#include <array>
#include <vector>

namespace model {

constexpr int kPrismMemoryPoints = 400;
constexpr int kMaxOutlines = 99;

// Outlines as the caller drew them: the start of each outline 1..m and a
// closing entry m + 1 (as a picture buffer stores them: negative for line
// pairs, the magnitude the index), and points 1..n as (u, v).
struct PrismOutlines {
    std::vector<int> starts;
    std::vector<float> u, v;
};
// The rod's local frame: origin and axes (rows); end planes w = a + b*u + c*v.
struct PrismFrame {
    float origin[3] = {0, 0, 0};
    float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float endPlanes[2][3] = {{0, 0, 0}, {0, 0, 0}};
};
// What the store draws: segments of points in model coordinates, each of a
// picture segment kind (1 polyline, 2 line pairs, 4 quadrilateral).
struct PrismFigure {
    struct Segment {
        int kind = 1;
        int first = 0;  // index of its first point in points
        int count = 0;
    };
    std::vector<Segment> segments;
    std::vector<std::array<float, 3>> points;
};

void PRZ_GET(int index, float& u, float& v);
void PRZ_PUT(int index, float u, float v);
// Takes the outlines over (at most kMaxOutlines).
void StoreOutlines(const PrismOutlines& outlines);
int OutlineCount();
int PrismPointCount();
void GetOutlineRange(int outline, int& first, int& last);
void SetPrismFrame(const PrismFrame& frame);
void ToLocal(float x, float y, float z, float& u, float& v, float& w);
void ToWorld(float u, float v, float w, float& x, float& y, float& z);
// Into figure (emptied first): the outlines on both end planes and the
// lines between them; or one quadrilateral per outline edge.
void DrawPrismEdges(PrismFigure& figure);
void DrawPrismFaces(PrismFigure& figure);

// Whether PRZ.TMP has been created in this run; writes its cached records.
bool PrismFileOpen();
void FlushPrismStore();

}  // namespace model

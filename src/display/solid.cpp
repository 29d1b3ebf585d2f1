// Rods as solid prisms of their cross-section.
#include <cmath>

#include "display/display.h"
#include "model/prism_store.h"
#include "picture/picture.h"
#include "picture/vector3.h"

namespace display {

namespace {

// A closed polyline through n points (x, y) of the section plane.
void ClosedOutline(const float (*p)[2], int n) {
    // The modulo brings index n back to point 0, so four corners give five points and the last
    // edge closes the outline.
    picture::BeginSegment(picture::kPolyline);
    for (int i = 0; i <= n; i++) picture::AddPoint(p[i % n][0], p[i % n][1], 0);
}

void Circle(float diameter) {
    // Written as a negated test so that a NaN diameter is skipped along with zero and negative
    // ones.
    if (!(diameter > 0)) return;
    const float centre[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    picture::AddArc(centre, u, v, diameter / 2, 0, static_cast<float>(2 * M_PI), 0, 25);
}

// The section outline just drawn into the picture buffer, as the prism
// store takes it.
void TakeOutlines(model::PrismOutlines& outlines) {
    int m = picture::SegCount();
    outlines.starts.clear();
    // Stores one start more than there are segments: m = 2 gives three entries.
    for (int k = 1; k <= m + 1; k++) outlines.starts.push_back(picture::SegmentEntryStart(k));
    int total = picture::BufCount();
    outlines.u.resize(total);
    outlines.v.resize(total);
    // Buffer entries count from 1, the arrays from 0. The z read back is dropped, since outlines
    // are drawn at z = 0.
    for (int j = 1; j <= total; j++) {
        float z;
        picture::BUF_GET(j, outlines.u[j - 1], outlines.v[j - 1], z);
    }
}

// A figure of the prism store into the picture buffer.
void PutFigure(const model::PrismFigure& figure) {
    picture::ResetFigure();
    for (const model::PrismFigure::Segment& segment : figure.segments) {
        picture::BeginSegment(segment.kind);
        for (int i = segment.first; i < segment.first + segment.count; i++) {
            const std::array<float, 3>& p = figure.points[i];
            picture::AddPoint(p[0], p[1], p[2]);
        }
    }
    picture::EndFigure();
}

}  // namespace

// Only adds segments to the current figure; the caller resets the figure before and ends it after,
// as DrawSolidRod does.
void DrawSectionOutline(int kind, const float d[4]) {
    const float d1 = d[0], d2 = d[1], d3 = d[2], d4 = d[3];
    switch (kind) {
        // Centred on the origin in both directions, unlike the default rectangle, which has a
        // corner there.
        case 1: {
            const float p[4][2] = {
                {-d1 / 2, -d2 / 2}, {d1 / 2, -d2 / 2}, {d1 / 2, d2 / 2}, {-d1 / 2, d2 / 2}};
            ClosedOutline(p, 4);
            break;
        }
        // d1 and d2 are the overall sizes, d3 the thickness of the lower leg and d4 of the upright
        // one: 100, 80, 10, 8 puts the inner corner at (8, 10).
        case 2: {  // angle
            const float p[6][2] = {{0, 0}, {d1, 0}, {d1, d3}, {d4, d3}, {d4, d2}, {0, d2}};
            ClosedOutline(p, 6);
            break;
        }
        case 3: {  // T: flange at the bottom, web up to the height
            const float p[8][2] = {{-d1 / 2, 0}, {d1 / 2, 0},   {d1 / 2, d3},  {d4 / 2, d3},
                                   {d4 / 2, d2}, {-d4 / 2, d2}, {-d4 / 2, d3}, {-d1 / 2, d3}};
            ClosedOutline(p, 8);
            break;
        }
        case 4: {  // channel
            const float p[8][2] = {{0, 0},        {d1, 0},       {d1, d3}, {d4, d3},
                                   {d4, d2 - d3}, {d1, d2 - d3}, {d1, d2}, {0, d2}};
            ClosedOutline(p, 8);
            break;
        }
        case 5: {  // I
            const float p[12][2] = {{-d1 / 2, 0},       {d1 / 2, 0},       {d1 / 2, d3},
                                    {d4 / 2, d3},       {d4 / 2, d2 - d3}, {d1 / 2, d2 - d3},
                                    {d1 / 2, d2},       {-d1 / 2, d2},     {-d1 / 2, d2 - d3},
                                    {-d4 / 2, d2 - d3}, {-d4 / 2, d3},     {-d1 / 2, d3}};
            ClosedOutline(p, 12);
            break;
        }
        // Two separate segments from two diameters. With d2 = 0 the second circle is skipped and a
        // solid round bar remains.
        case 6:  // tube
            Circle(d1);
            Circle(d2);
            break;
        default: {
            const float p[4][2] = {{0, 0}, {d1, 0}, {d1, d2}, {0, d2}};
            ClosedOutline(p, 4);
            break;
        }
    }
}

void DrawSolidRod(const float p1[3], const float p2[3], int kind, const float d[4]) {
    // The picture buffer serves as scratch space here: the outline must be copied out before
    // PutFigure resets the buffer for the faces.
    picture::ResetFigure();
    DrawSectionOutline(kind, d);
    picture::EndFigure();
    static model::PrismOutlines outlines;  // kept: a redraw draws rod after rod
    TakeOutlines(outlines);
    model::StoreOutlines(outlines);

    double a[3] = {static_cast<double>(p2[0]) - p1[0], static_cast<double>(p2[1]) - p1[1],
                   static_cast<double>(p2[2]) - p1[2]};
    double length = picture::Normalize(a);
    double b[3] = {0, 1, 0};
    // A rod along Y would make the cross product with b vanish, so -X takes its place. For a rod
    // along +X, c1 is +Z and c2 is +Y, so section y points up Y.
    if (a[0] == 0 && a[2] == 0) {
        b[0] = -1;
        b[1] = 0;
    }
    double c1[3], c2[3];
    picture::Cross(a, b, c1);
    picture::Normalize(c1);
    picture::Cross(c1, a, c2);
    picture::Normalize(c2);
    model::PrismFrame frame;
    for (int k = 0; k < 3; k++) {
        frame.origin[k] = p1[k];
        frame.axes[0][k] = static_cast<float>(c1[k]);
        frame.axes[1][k] = static_cast<float>(c2[k]);
        frame.axes[2][k] = static_cast<float>(a[k]);
        frame.endPlanes[0][k] = 0;
        frame.endPlanes[1][k] = 0;
    }
    // The ends differ only in this entry: 0 at p1, the rod's length at p2.
    frame.endPlanes[1][0] = static_cast<float>(length);
    model::SetPrismFrame(frame);
    static model::PrismFigure faces;
    model::DrawPrismFaces(faces);
    PutFigure(faces);
}

}  // namespace display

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
    picture::BeginSegment(picture::kPolyline);
    // Running to i = n with the index taken modulo n repeats the first point, so four corners give
    // five points and a closed line.
    for (int i = 0; i <= n; i++) picture::AddPoint(p[i % n][0], p[i % n][1], 0);
}

void Circle(float diameter) {
    // A tube with an inner diameter of 0 is drawn as its outer circle alone; the negated test
    // turns away NaN as well.
    if (!(diameter > 0)) return;
    const float centre[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    picture::AddArc(centre, u, v, diameter / 2, 0, static_cast<float>(2 * M_PI), 0, 25);
}

}  // namespace

void DrawSectionOutline(int kind, const float d[4]) {
    const float d1 = d[0], d2 = d[1], d3 = d[2], d4 = d[3];
    switch (kind) {
        case 1: {
            const float p[4][2] = {
                {-d1 / 2, -d2 / 2}, {d1 / 2, -d2 / 2}, {d1 / 2, d2 / 2}, {-d1 / 2, d2 / 2}};
            ClosedOutline(p, 4);
            break;
        }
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
    picture::ResetFigure();
    DrawSectionOutline(kind, d);
    picture::EndFigure();
    // The outline must be finished and stored before the frame is set and the faces are drawn from
    // it.
    model::StoreOutlines();

    double a[3] = {static_cast<double>(p2[0]) - p1[0], static_cast<double>(p2[1]) - p1[1],
                   static_cast<double>(p2[2]) - p1[2]};
    double length = picture::Normalize(a);
    double b[3] = {0, 1, 0};
    // A rod along Y is parallel to the usual reference direction and their cross product would be
    // zero, so -X takes its place.
    if (a[0] == 0 && a[2] == 0) {
        b[0] = -1;
        b[1] = 0;
    }
    double c1[3], c2[3];
    picture::Cross(a, b, c1);
    picture::Normalize(c1);
    // The section's y axis is the part of b square to the rod: a rod along X gets (0, 1, 0), so
    // its section stands upright.
    picture::Cross(c1, a, c2);
    picture::Normalize(c2);
    for (int k = 0; k < 3; k++) {
        model::FrameOrigin[k] = p1[k];
        model::FrameAxes[0][k] = static_cast<float>(c1[k]);
        model::FrameAxes[1][k] = static_cast<float>(c2[k]);
        model::FrameAxes[2][k] = static_cast<float>(a[k]);
        model::EndPlanes[0][k] = 0;
        model::EndPlanes[1][k] = 0;
    }
    // With the other coefficients zero, the ends differ by the rod's length alone.
    model::EndPlanes[1][0] = static_cast<float>(length);
    model::DrawPrismFaces();
}

}  // namespace display

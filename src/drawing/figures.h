// The geometry of the spline and plane figures: the six curve kinds of a
// spline object, the parallel offset of a 2-D polyline that the chains of
// discriminant curves use, and the hatching of a plane's boundary. The
// figure builders of the spline and plane types are made of these.
#pragma once

#include <vector>

namespace drawing {

// A spline object's curve; points P1..Pn are x[0..n-1], y, z.
//   kind 0  cubic spline through the points, tangents in x2, y2, z2
//   kind 1  Bézier curve with the points as control points
//   kind 2  discriminant curve (a conic arc) from P1 to P3 whose end tangents
//           meet at P2, shaped by the discriminant extra (0.01 .. 0.99)
//   kind 3  open chain of discriminant curves on the polygon offset by extra;
//           x2 holds the discriminant, y2 the split ratio of each piece
//   kind 4  the same, closed
//   kind 5  blended chain: (1 - u²)²·Pk + (1 - v²)²·Pk+1, bulging between points
struct SplineCurve {
    int kind = 0;
    std::vector<float> x, y, z;
    std::vector<float> x2, y2, z2;  // kinds 0, 3 and 4: one triple per point
    float extra = 0;
};

// Points per figure never exceed this: a larger sampling parameter is cut.
constexpr int kMaxCurveSamples = 100000;

// The samples of a curve: count points at t0, t0 + delta, ... (delta added
// in 32-bit floats), then one last point at t1.
struct CurveSampling {
    int count = 0;
    float delta = 0, t0 = 0, t1 = 0;
};
CurveSampling SamplingOf(int kind, int n, int m);

// The point at parameter t; false when the kind or the number of points
// makes no curve (nothing is drawn for it then).
bool CurvePoint(const SplineCurve& curve, float t, float point[3]);

// One polyline segment of the curve sampled with parameter m, added to the
// figure under construction.
void AddCurveFigure(const SplineCurve& curve, int m);

// Every edge of the polyline moved sideways by d along its left normal; an
// inner point becomes the intersection of the two moved edges beside it. A
// polyline whose ends coincide (within 0.0001) is treated as closed. The
// output has as many points as the input; an edge of zero length takes the
// direction of its neighbour.
void OffsetPolyline(int n, const float x[], const float y[], float d, float outX[], float outY[]);

// Hatching in plane coordinates: lines step apart at the angle (degrees)
// across the boundary polylines (each joins its consecutive points; none is
// closed implicitly), cut into strokes between pairs of crossings. A
// negative step adds a second pass at angle + 90. Returns the strokes' end
// points two by two. A line through a vertex counts the vertex once where
// the boundary passes the line and twice (or not at all) where it only
// touches it, so that the crossings stay paired.
struct PlanePoint {
    float x = 0, y = 0;
};
using PlanePolyline = std::vector<PlanePoint>;
std::vector<PlanePoint> HatchBoundary(const std::vector<PlanePolyline>& boundary, float step,
                                      float angleDegrees);

// Lines per hatching pass never exceed this (fewer for a boundary of very
// many edges): a finer step is widened.
constexpr int kMaxHatchLines = 10000;

}  // namespace drawing

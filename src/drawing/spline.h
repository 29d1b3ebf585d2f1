// The value stack and the cubic spline service, shared by the drawing
// database and the drawing importers.
//
// The value stack hands geometry over between the creators of drawing
// objects and the word store: a creator pushes an object's values in order
// and the object's constructor pops them into the store (StackToStore); a
// figure builder can push stored words and pop them back as points.
//
// The spline service computes a tangent at every point of a chain (chord-
// length parametrisation, natural ends) and evaluates the cubic Hermite
// curve between neighbouring points. Point arrays are indexed from 0 here:
// X[0] is the first point P1, X[n - 1] the last.
#pragma once

#include <cstddef>
#include <vector>

namespace drawing {

constexpr int kValueStackSize = 100;

// A push onto a full stack or a pop from an empty one is reported through
// the error channel and not obeyed (a pop then gives 0).
void StackPush(float value);
float StackPop();
// x, then y, then z.
void StackPush3(float x, float y, float z);
// z, then y, then x: a triple comes back as it was pushed.
void StackPop3(float& x, float& y, float& z);
// Values on the stack now (0 empty).
int StackDepth();
void ClearValueStack();

// Tangents DX, DY, DZ (n entries each) of the chain of n points. A flag of 0
// selects the natural end condition at that end; any other flag keeps the
// tangent already in the output arrays at that end. Any n is taken; chords
// of zero length give zero tangents at their points, never a division by zero.
void PrepareSpline(int n, const float X[], const float Y[], const float Z[], float DX[], float DY[],
                   float DZ[], int startFlag, int endFlag);

// The curve point at parameter t: t = 1 is the first point, t = n the last;
// between k and k + 1 the Hermite cubic of points k, k + 1 and their
// tangents. Parameters outside 1..n are evaluated on the first or last piece.
void HermitePoint(float t, int n, const float X[], const float Y[], const float Z[],
                  const float DX[], const float DY[], const float DZ[], float& x, float& y,
                  float& z);

}  // namespace drawing

namespace drawing {

// B-spline curves as CAD files give them: a degree, a knot vector, control
// points and their weights (none: all 1). The curve runs over the knots
// from knots[degree] to knots[points]; a knot vector of the wrong length
// is replaced by the clamped uniform one.
struct BSplineCurve {
    int degree = 3;
    std::vector<double> knots;
    std::vector<double> x, y, z;  // control points
    std::vector<double> weights;
};

// Points along the curve from its start to its end whose chords depart
// from it by no more than tolerance, each knot span cut in four and halved
// again where a chord's middle lies farther than that from the curve. At
// most limit points: false (and the points so far) beyond it, or for a
// curve without a span.
bool FlattenBSpline(const BSplineCurve& curve, double tolerance, size_t limit,
                    std::vector<double>& x, std::vector<double>& y, std::vector<double>& z);
// The cubic curve through fit points as CAD makes it: chord-length
// parameters, the second derivative continuous at every fit point, and the
// end tangents given (tangents non-null, directions only) or estimated from
// five points at each end. Returned as a B-spline of Bézier pieces (every
// inner knot threefold). At least two fit points.
BSplineCurve CurveThroughFitPoints(const std::vector<double>& x, const std::vector<double>& y,
                                   const std::vector<double>& z, const double* startTangent,
                                   const double* endTangent);

}  // namespace drawing

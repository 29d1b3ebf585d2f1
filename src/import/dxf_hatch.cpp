// HATCH entities drawn as their boundary paths, in the plane of the
// hatch (its extrusion direction, at the elevation of its 30 group).
//
// The groups of a hatch come in a fixed order: the elevation point, the
// pattern name and flags, the number of boundary paths (91), then each
// path: its type flags (92); for a polyline path (bit 2) whether it has
// bulges (72) and is closed (73), the vertex count (93) and the vertices
// (10, 20, and 42 with bulges); for an edge path the edge count (93) and
// each edge by its type (72): a line (10, 20, 11, 21), a circular arc
// (centre, radius 40, angles 50 and 51 in degrees, counterclockwise 73), an
// elliptic arc (centre, major axis end 11, 21 from it, ratio 40, angles 50,
// 51, counterclockwise 73) or a spline (degree 94, rational 73, periodic 74,
// knot count 95, control point count 96, knots 40, control points 10, 20
// with weights 42, fit point count 97 with fit points 11, 21 and end
// tangents 12, 22 and 13, 23). Clockwise arcs keep their angles as
// 360 - angle, start and end swapped. Each path becomes one polyline, or
// more where its edges do not meet; the pattern and the fill are not drawn.
#include <cmath>

#include "drawing/spline.h"
#include "import/dxf.h"

namespace importer {

namespace {

constexpr double kChordFraction = 0.0005;  // spline edges, of their extent
constexpr int kPolylinePath = 2;
constexpr int kLineEdge = 1, kArcEdge = 2, kEllipseEdge = 3, kSplineEdge = 4;

// The groups of the hatch read in order.
struct Cursor {
    const std::vector<Pair>& groups;
    size_t next = 0;
};

// The next group of that code, passing others but not the start of the
// next path (92) or the end of the paths (75); nullptr when there is none.
const Pair* Take(Cursor& c, int code) {
    while (c.next < c.groups.size()) {
        const Pair& g = c.groups[c.next];
        if (g.code == code) {
            c.next++;
            return &g;
        }
        if (g.code == 92 || g.code == 75) return nullptr;
        c.next++;
    }
    return nullptr;
}

// A value of the next group of that code; found is false when there is none.
bool TakeReal(DxfParse& p, Cursor& c, int code, double& value, bool& found) {
    const Pair* g = found ? Take(c, code) : nullptr;
    found = g != nullptr;
    return !g || Real(p, *g, value);
}

bool TakeInt(DxfParse& p, Cursor& c, int code, int& value, bool& found) {
    const Pair* g = found ? Take(c, code) : nullptr;
    found = g != nullptr;
    return !g || Integer(p, *g, value);
}

bool TakePoint(DxfParse& p, Cursor& c, int code, Point3& q, double elevation, bool& found) {
    q.z = elevation;
    return TakeReal(p, c, code, q.x, found) && TakeReal(p, c, code + 10, q.y, found);
}

// Starts a new polyline where an edge does not begin at the end of the one before.
bool Join(DxfParse& p, Run& run, const Point3& start) {
    if (!run.points.empty() && !SamePoint(run.points.back(), start) && !RunEnd(p, run))
        return false;
    return RunAdd(p, run, start);
}

bool PolylinePath(DxfParse& p, Cursor& c, double elevation, Run& run, bool& found) {
    int bulges = 0, closed = 0, count = 0;
    if (!TakeInt(p, c, 72, bulges, found) || !TakeInt(p, c, 73, closed, found) ||
        !TakeInt(p, c, 93, count, found))
        return false;
    Point3 first, previous;
    double bulge = 0;
    for (int i = 0; found && i < count; i++) {
        Point3 q;
        double b = 0;
        if (!TakePoint(p, c, 10, q, elevation, found)) return false;
        if (bulges && !TakeReal(p, c, 42, b, found)) return false;
        if (!found) break;
        if (i == 0) first = q;
        if (i > 0 && !RunBulge(p, run, previous, q, bulge)) return false;
        if (!RunAdd(p, run, q)) return false;
        previous = q;
        bulge = b;
    }
    if (closed && !run.points.empty() &&
        !(RunBulge(p, run, previous, first, bulge) && RunAdd(p, run, first)))
        return false;
    return RunEnd(p, run);
}

// An arc or elliptic arc edge: counterclockwise from a0 to a1 (degrees),
// or clockwise, stored as 360 - angle.
bool ArcEdge(DxfParse& p, Run& run, const Point3& centre, const Point3& u, const Point3& v,
             double ru, double rv, double a0, double a1, bool ccw) {
    if (!ccw) {
        a0 = -a0;
        a1 = -a1;
        if (a1 >= a0) a1 -= 360;
    } else if (a1 <= a0) {
        a1 += 360;
    }
    Run edge;
    if (!RunArc(p, edge, centre, u, v, ru, rv, a0 / kDegree, a1 / kDegree)) return false;
    if (edge.points.empty() || !Join(p, run, edge.points.front())) return false;
    for (const Point3& q : edge.points)
        if (!RunAdd(p, run, q)) return false;
    return true;
}

// The parameter of the ellipse point at that angle (degrees) from the major axis.
double EllipseParameter(double degrees, double ratio) {
    double a = degrees / kDegree;
    return std::atan2(std::sin(a) / ratio, std::cos(a)) * kDegree;
}

bool SplineEdge(DxfParse& p, Cursor& c, double elevation, Run& run, bool& found) {
    drawing::BSplineCurve curve;
    int rational = 0, periodic = 0, knots = 0, points = 0, fits = 0;
    if (!TakeInt(p, c, 94, curve.degree, found) || !TakeInt(p, c, 73, rational, found) ||
        !TakeInt(p, c, 74, periodic, found) || !TakeInt(p, c, 95, knots, found) ||
        !TakeInt(p, c, 96, points, found))
        return false;
    for (int i = 0; found && i < knots; i++) {
        curve.knots.emplace_back();
        if (!TakeReal(p, c, 40, curve.knots.back(), found)) return false;
    }
    for (int i = 0; found && i < points; i++) {
        Point3 q;
        double w = 1;
        if (!TakePoint(p, c, 10, q, elevation, found)) return false;
        if (rational && !TakeReal(p, c, 42, w, found)) return false;
        curve.x.push_back(q.x);
        curve.y.push_back(q.y);
        curve.z.push_back(q.z);
        curve.weights.push_back(w);
    }
    // Fit points stand for the curve only where there are no control points.
    size_t after = c.next;
    bool more = found;
    if (points < 2 && !TakeInt(p, c, 97, fits, more)) return false;
    std::vector<double> fx, fy, fz;
    for (int i = 0; more && i < fits; i++) {
        Point3 q;
        if (!TakePoint(p, c, 11, q, elevation, more)) return false;
        fx.push_back(q.x);
        fy.push_back(q.y);
        fz.push_back(q.z);
    }
    if (points < 2 && fx.size() >= 2)
        curve = drawing::CurveThroughFitPoints(fx, fy, fz, nullptr, nullptr);
    if (points >= 2) c.next = after;
    double low[2] = {0, 0}, high[2] = {0, 0};
    for (size_t i = 0; i < curve.x.size(); i++) {
        low[0] = i ? std::min(low[0], curve.x[i]) : curve.x[i];
        high[0] = i ? std::max(high[0], curve.x[i]) : curve.x[i];
        low[1] = i ? std::min(low[1], curve.y[i]) : curve.y[i];
        high[1] = i ? std::max(high[1], curve.y[i]) : curve.y[i];
    }
    double extent = std::hypot(high[0] - low[0], high[1] - low[1]);
    std::vector<double> x, y, z;
    size_t limit = static_cast<size_t>(WordsLeft(p.maker) / 3 + 2);
    if (!(extent > 0) || !drawing::FlattenBSpline(curve, extent * kChordFraction, limit, x, y, z))
        return true;
    if (!Join(p, run, {x[0], y[0], z[0]})) return false;
    for (size_t i = 1; i < x.size(); i++)
        if (!RunAdd(p, run, {x[i], y[i], z[i]})) return false;
    return true;
}

bool Edge(DxfParse& p, Cursor& c, double elevation, Run& run, bool& found) {
    int type = 0;
    if (!TakeInt(p, c, 72, type, found) || !found) return true;
    Point3 a, b;
    double r = 0, a0 = 0, a1 = 0;
    int ccw = 1;
    switch (type) {
        case kLineEdge:
            if (!TakePoint(p, c, 10, a, elevation, found) ||
                !TakePoint(p, c, 11, b, elevation, found))
                return false;
            return !found || (Join(p, run, a) && RunAdd(p, run, b));
        case kArcEdge:
            if (!TakePoint(p, c, 10, a, elevation, found) || !TakeReal(p, c, 40, r, found) ||
                !TakeReal(p, c, 50, a0, found) || !TakeReal(p, c, 51, a1, found) ||
                !TakeInt(p, c, 73, ccw, found))
                return false;
            return !found || ArcEdge(p, run, a, {1, 0, 0}, {0, 1, 0}, r, r, a0, a1, ccw != 0);
        case kEllipseEdge: {
            if (!TakePoint(p, c, 10, a, elevation, found) || !TakePoint(p, c, 11, b, 0, found) ||
                !TakeReal(p, c, 40, r, found) || !TakeReal(p, c, 50, a0, found) ||
                !TakeReal(p, c, 51, a1, found) || !TakeInt(p, c, 73, ccw, found))
                return false;
            double major = std::hypot(b.x, b.y);
            if (!found || !(major > 0) || !(r > 0)) return true;
            Point3 u{b.x / major, b.y / major, 0}, v{-u.y, u.x, 0};
            return ArcEdge(p, run, a, u, v, major, major * r, EllipseParameter(a0, r),
                           EllipseParameter(a1, r), ccw != 0);
        }
        case kSplineEdge:
            return SplineEdge(p, c, elevation, run, found);
        default:
            found = false;  // an edge of no known type: the path cannot be followed further
            return true;
    }
}

bool EdgePath(DxfParse& p, Cursor& c, double elevation, Run& run, bool& found) {
    int count = 0;
    if (!TakeInt(p, c, 93, count, found)) return false;
    for (int i = 0; found && i < count; i++)
        if (!Edge(p, c, elevation, run, found)) return false;
    return RunEnd(p, run);
}

}  // namespace

bool ReadHatchEntity(DxfParse& p, const Entity& e) {
    Point3 elevationPoint;
    int paths = 0;
    Cursor c{e.groups};
    for (; c.next < e.groups.size(); c.next++) {
        const Pair& g = e.groups[c.next];
        if (!Coordinate(p, g, 10, elevationPoint)) return false;
        if (g.code == 91) {
            if (!Integer(p, g, paths)) return false;
            c.next++;
            break;
        }
    }
    if (!UseObjectCoordinates(p, e)) return false;
    double elevation = elevationPoint.z;
    for (int i = 0; i < paths; i++) {
        // Each path starts at its 92 group.
        while (c.next < e.groups.size() && e.groups[c.next].code != 92) {
            if (e.groups[c.next].code == 75) return true;
            c.next++;
        }
        if (c.next >= e.groups.size()) break;
        int type = 0;
        if (!Integer(p, e.groups[c.next++], type)) return false;
        Run run;
        bool found = true;
        bool ok = (type & kPolylinePath) ? PolylinePath(p, c, elevation, run, found)
                                         : EdgePath(p, c, elevation, run, found);
        if (!Made(p, e, ok && RunEnd(p, run))) return false;
    }
    return true;
}

}  // namespace importer

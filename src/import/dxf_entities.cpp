// The DXF entities that make their objects from their own groups: points,
// lines, circles, arcs, ellipses, solids, traces, 3D faces and leaders;
// the object coordinate systems of planar entities, and the runs of points
// that curves and outlines are collected in. Values an entity does not
// give are 0, the extrusion direction (0, 0, 1).
//
// A planar entity (an arc, a circle, a solid, a text, ...) gives its points
// in the coordinate system of its plane, whose normal is the extrusion
// direction N: by the arbitrary-axis rule its x axis is Wy × N when N lies
// within 1/64 of the z axis in both x and y, else Wz × N, and its y axis
// N × x. An arc mirrored in CAD has N = (0, 0, -1): its centre's x and its
// sense of turning are mirrored.
//
// Curves are cut into chords of equal angle, as many as keep every chord
// within a thousandth of the radius from the arc, and of the arc's own
// extent for a short arc (its chord), so that fillets of an inch drawing
// are as round as arcs of a site plan.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "import/dxf.h"

namespace importer {

namespace {

constexpr double kFullTurn = 2 * std::numbers::pi;
constexpr double kChordFraction = 0.001;  // the farthest a chord strays, of the arc's size
constexpr double kAxisLimit = 1.0 / 64;   // the arbitrary-axis rule's bound
constexpr size_t kPieceLimit = 1995;      // points of one polyline of a run
constexpr int kMaxBulgeChords = 100;

Point3 Cross(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Point3 Unit(const Point3& a) {
    double length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return length > 0 ? Point3{a.x / length, a.y / length, a.z / length} : Point3{};
}

bool IsZAxis(const Point3& n) { return n.x == 0 && n.y == 0 && n.z > 0; }

// Centre (10, 20, 30), radius (40) and, for arcs, the angles (50, 51).
struct ArcGroups {
    Point3 centre;
    double radius = 0, start = 0, end = 0;
};

bool ReadArcGroups(DxfParse& p, const Entity& e, ArcGroups& a) {
    for (const Pair& g : e.groups) {
        if (!Coordinate(p, g, 10, a.centre)) return false;
        if (g.code == 40 && !Real(p, g, a.radius)) return false;
        if (g.code == 50 && !Real(p, g, a.start)) return false;
        if (g.code == 51 && !Real(p, g, a.end)) return false;
    }
    return true;
}

// An arc from start to end (radians; an end not above the start a full
// turn later), then a point at the centre.
bool MakeArcAndCentre(DxfParse& p, const Entity& e, const ArcGroups& a, double start, double end) {
    double span = end > start ? end - start : end - start + kFullTurn;
    int points = ArcChords(a.radius, span) + 1;
    return Made(
        p, e,
        MakeArc(p.maker, a.centre, a.radius, start, end, points) && MakePoint(p.maker, a.centre));
}

bool MakeRunPiece(DxfParse& p, Run& run) {
    if (!MakePolyline(p.maker, run.points)) return false;
    if (!InBlock(p)) p.maker.drawing.pieces.back().question = run.question;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Coordinate systems, chords and runs

bool Extrusion(DxfParse& p, const Entity& e, Point3& normal) {
    normal = {0, 0, 1};
    for (const Pair& g : e.groups)
        if (!Coordinate(p, g, 210, normal)) return false;
    return true;
}

Placement ObjectCoordinates(const Point3& normal) {
    Point3 n = Unit(normal);
    Placement ocs;
    if (n.x == 0 && n.y == 0 && n.z == 0) return ocs;  // no plane: taken as the xy plane
    bool nearZ = std::fabs(n.x) < kAxisLimit && std::fabs(n.y) < kAxisLimit;
    Point3 ax = Unit(Cross(nearZ ? Point3{0, 1, 0} : Point3{0, 0, 1}, n));
    Point3 ay = Unit(Cross(n, ax));
    const Point3 axes[3] = {ax, ay, n};
    for (int j = 0; j < 3; j++) {
        ocs.m[0][j] = axes[j].x;
        ocs.m[1][j] = axes[j].y;
        ocs.m[2][j] = axes[j].z;
    }
    return ocs;
}

bool UseObjectCoordinates(DxfParse& p, const Entity& e) {
    Point3 normal;
    if (!Extrusion(p, e, normal)) return false;
    if (!IsZAxis(normal)) p.maker.placement = ObjectCoordinates(normal);
    return true;
}

int ArcChords(double radius, double span) {
    double r = std::fabs(radius), a = std::fabs(span);
    if (!(r > 0) || !(a > 0) || !std::isfinite(r) || !std::isfinite(a)) return 1;
    double extent = a >= std::numbers::pi ? 2 * r : 2 * r * std::sin(a / 2);
    double tolerance = std::min(r, extent) * kChordFraction;
    double step = 2 * std::acos(1 - tolerance / r);
    double chords = std::ceil(a / step);
    return chords < 100000 ? std::max(static_cast<int>(chords), 1) : 100000;
}

bool RunAdd(DxfParse& p, Run& run, const Point3& q) {
    if (!run.points.empty() && SamePoint(run.points.back(), q)) return true;
    run.points.push_back(q);
    if (run.points.size() <= kPieceLimit) return true;
    if (!MakeRunPiece(p, run)) return false;
    run.points.erase(run.points.begin(), run.points.end() - 1);
    return true;
}

bool RunEnd(DxfParse& p, Run& run) {
    bool ok = run.points.size() < 2 || MakeRunPiece(p, run);
    run.points.clear();
    return ok;
}

// The chord a–b of length c, h = c/2, radius R = |(b² + 1)·h/b/2|, the
// centre at the chord's middle moved d = R - |h·b| (negated for b < 0)
// along the chord's left normal, the included angle 4·atan(|b|) (negative
// for b < 0); at most 100 chords.
bool RunBulge(DxfParse& p, Run& run, const Point3& a, const Point3& b, double bulge) {
    double dx = b.x - a.x, dy = b.y - a.y, c = std::hypot(dx, dy);
    if (!(c > 0) || std::fabs(bulge) < 1e-9) return true;
    double h = c / 2, nx = -dy / c, ny = dx / c;
    double r = std::fabs((bulge * bulge + 1) * h / bulge / 2);
    double d = r - std::fabs(h * bulge);
    if (bulge < 0) d = -d;
    double cx = (a.x + b.x) / 2 + d * nx, cy = (a.y + b.y) / 2 + d * ny;
    double angle = 4 * std::atan(std::fabs(bulge));
    if (bulge < 0) angle = -angle;
    int k = std::min(ArcChords(r, angle), kMaxBulgeChords);
    double ax = a.x - cx, ay = a.y - cy;
    for (int j = 1; j <= k; j++) {
        double t = angle * j / k, ct = std::cos(t), st = std::sin(t);
        if (!RunAdd(p, run, {cx + ax * ct - ay * st, cy + ax * st + ay * ct, b.z})) return false;
    }
    return true;
}

bool RunArc(DxfParse& p, Run& run, const Point3& c, const Point3& u, const Point3& v, double ru,
            double rv, double a0, double a1) {
    int k = ArcChords(std::max(std::fabs(ru), std::fabs(rv)), a1 - a0);
    for (int j = 0; j <= k; j++) {
        double t = a0 + (a1 - a0) * j / k, cu = ru * std::cos(t), sv = rv * std::sin(t);
        Point3 q{c.x + cu * u.x + sv * v.x, c.y + cu * u.y + sv * v.y, c.z + cu * u.z + sv * v.z};
        if (!RunAdd(p, run, q)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Entities

bool ReadPointEntity(DxfParse& p, const Entity& e) {
    Point3 a;
    for (const Pair& g : e.groups)
        if (!Coordinate(p, g, 10, a)) return false;
    return Made(p, e, MakePoint(p.maker, a));
}

bool ReadLineEntity(DxfParse& p, const Entity& e) {
    Point3 a, b;
    for (const Pair& g : e.groups)
        if (!Coordinate(p, g, 10, a) || !Coordinate(p, g, 11, b)) return false;
    return Made(p, e, MakeLine(p.maker, a, b));
}

// A circle and a point at its centre.
bool ReadCircleEntity(DxfParse& p, const Entity& e) {
    ArcGroups a;
    if (!ReadArcGroups(p, e, a) || !UseObjectCoordinates(p, e)) return false;
    return MakeArcAndCentre(p, e, a, 0, kFullTurn);
}

// Counterclockwise (in its plane) from the start to the end angle, then a
// point at the centre.
bool ReadArcEntity(DxfParse& p, const Entity& e) {
    ArcGroups a;
    if (!ReadArcGroups(p, e, a) || !UseObjectCoordinates(p, e)) return false;
    if (a.end < a.start) a.end += 360;
    return MakeArcAndCentre(p, e, a, a.start / kDegree, a.end / kDegree);
}

// From the start to the end parameter (41, 42) on the ellipse of the major
// axis (11, 21, 31, from the centre) and the axis ratio (40) in the plane
// normal to the extrusion direction; then a point at the centre. Equal
// parameters are the whole ellipse.
bool ReadEllipseEntity(DxfParse& p, const Entity& e) {
    Point3 c, major, normal{0, 0, 1};
    double ratio = 0, start = 0, end = 0;
    for (const Pair& g : e.groups) {
        if (!Coordinate(p, g, 10, c) || !Coordinate(p, g, 11, major) ||
            !Coordinate(p, g, 210, normal))
            return false;
        if (g.code == 40 && !Real(p, g, ratio)) return false;
        if (g.code == 41 && !Real(p, g, start)) return false;
        if (g.code == 42 && !Real(p, g, end)) return false;
    }
    double a = std::sqrt(major.x * major.x + major.y * major.y + major.z * major.z);
    Point3 u = a > 0 ? Point3{major.x / a, major.y / a, major.z / a} : Point3{};
    Point3 v = Cross(Unit(normal), u);
    if (end <= start) end += kFullTurn;
    Run run;
    bool ok = RunArc(p, run, c, u, v, a, ratio * a, start, end) && RunEnd(p, run);
    return Made(p, e, ok && MakePoint(p.maker, c));
}

// The outline of a SOLID or TRACE (corners 1, 2, 4, 3 in its plane; a
// missing fourth corner is the third) or of a 3D FACE (corners 1 to 4 in
// space, edges whose bit of the flags (70) is set left out).
bool ReadFaceEntity(DxfParse& p, const Entity& e) {
    Point3 corner[4];
    int invisible = 0;
    bool fourth = false;
    for (const Pair& g : e.groups) {
        for (int k = 0; k < 4; k++)
            if (!Coordinate(p, g, 10 + k, corner[k])) return false;
        if (g.code == 13) fourth = true;
        if (g.code == 70 && !Integer(p, g, invisible)) return false;
    }
    if (!fourth) corner[3] = corner[2];
    bool face = Name(e.name) == "3DFACE";
    if (!face) {
        std::swap(corner[2], corner[3]);
        invisible = 0;
        if (!UseObjectCoordinates(p, e)) return false;
    }
    Run run;
    for (int k = 0; k < 4; k++) {
        if (invisible & (1 << k)) {
            if (!Made(p, e, RunEnd(p, run))) return false;
            continue;
        }
        if (!Made(p, e, RunAdd(p, run, corner[k]) && RunAdd(p, run, corner[(k + 1) % 4])))
            return false;
    }
    return Made(p, e, RunEnd(p, run));
}

// The leader's vertices (10, 20, 30) as one polyline.
bool ReadLeaderEntity(DxfParse& p, const Entity& e) {
    Run run;
    Point3 q;
    bool pending = false;
    for (const Pair& g : e.groups) {
        if (g.code == 10) {
            if (pending && !Made(p, e, RunAdd(p, run, q))) return false;
            q = Point3{};
            pending = true;
        }
        if (pending && !Coordinate(p, g, 10, q)) return false;
    }
    if (pending && !Made(p, e, RunAdd(p, run, q))) return false;
    return Made(p, e, RunEnd(p, run));
}

}  // namespace importer

// DXF polylines: POLYLINE with its VERTEX entities, and LWPOLYLINE (the
// polyline of every file since release 2000), both made into the same
// polylines.
//
// The vertices are collected into a run of points. A vertex whose
// predecessor has a bulge b gets the arc from that predecessor first: the
// chord P1P2 of length c, h = c/2, radius R = |(b² + 1)·h/b/2|, the centre
// at the chord's middle moved d = R - |h·b| (negated for b < 0) along the
// chord's left normal, the included angle 4·atan(|b|) (negative for b < 0)
// cut into trunc(|R·angle| / 0.05 / 16) + 4 steps, at most 100. A point
// within 0.0001 of the last one in every coordinate is not added again. A
// run past 1995 points becomes a polyline and goes on from its last point;
// a mesh row (POLYLINE code 72) becomes one as soon as it is complete. A
// closed polyline gets its closing segment (with the last bulge) at the
// end; a polyline with a spline-fit vertex (flags 40) becomes splines.
#include <algorithm>
#include <cmath>

#include "import/dxf.h"

namespace importer {

namespace {

constexpr size_t kPieceLimit = 1995;
constexpr int kMaxBulgeSteps = 100;
constexpr double kBulgeStep = 0.05 * 16;
constexpr double kSmallestBulge = 1e-9;  // below it the segment is straight
constexpr int kClosedFlags = 1;          // POLYLINE: exactly these flags close it
constexpr int kSplineFitVertex = 40;
constexpr int kControlVertex = 48;  // removes the point before it and adds none

struct Run {
    std::vector<Point3> points;
    Point3 first, previous;  // the first vertex added, the vertex before this one
    bool haveFirst = false;
    double bulge = 0;  // of the vertex before
    int meshSize = 0;
    bool splineFit = false;
    size_t firstPiece = 0;
};

// The run's points so far become a polyline.
bool MakeRunPiece(DxfParse& p, Run& run) {
    if (!MakePolyline(p.maker, run.points)) return false;
    if (p.depth == 0) p.maker.drawing.pieces.back().question = Question::Vertex;
    return true;
}

bool Append(DxfParse& p, Run& run, const Point3& q) {
    if (!run.points.empty() && SamePoint(run.points.back(), q)) return true;
    run.points.push_back(q);
    if (run.points.size() <= kPieceLimit) return true;
    if (!MakeRunPiece(p, run)) return false;
    run.points.erase(run.points.begin(), run.points.end() - 1);
    return true;
}

// The inner points of the bulge arc from a to b (in the xy plane at b's z).
bool AppendBulgeArc(DxfParse& p, Run& run, const Point3& a, const Point3& b, double bulge) {
    double dx = b.x - a.x, dy = b.y - a.y, c = std::hypot(dx, dy);
    if (!(c > 0) || std::fabs(bulge) < kSmallestBulge) return true;
    double h = c / 2, nx = -dy / c, ny = dx / c;
    double r = std::fabs((bulge * bulge + 1) * h / bulge / 2);
    double d = r - std::fabs(h * bulge);
    if (bulge < 0) d = -d;
    double cx = (a.x + b.x) / 2 + d * nx, cy = (a.y + b.y) / 2 + d * ny;
    double angle = 4 * std::atan(std::fabs(bulge));
    if (bulge < 0) angle = -angle;
    double steps = std::trunc(std::fabs(r * angle) / kBulgeStep) + 4;
    int k = steps < kMaxBulgeSteps ? static_cast<int>(steps) : kMaxBulgeSteps;
    double ax = a.x - cx, ay = a.y - cy;
    for (int j = 1; j <= k; j++) {
        double t = angle * j / k, ct = std::cos(t), st = std::sin(t);
        if (!Append(p, run, {cx + ax * ct - ay * st, cy + ax * st + ay * ct, b.z})) return false;
    }
    return true;
}

bool AddVertex(DxfParse& p, Run& run, const Point3& q, double bulge, int flags) {
    if (flags == kControlVertex) {
        if (!run.points.empty()) run.points.pop_back();
        return true;
    }
    if (flags == kSplineFitVertex) run.splineFit = true;
    if (run.bulge != 0 && !AppendBulgeArc(p, run, run.previous, q, run.bulge)) return false;
    if (!Append(p, run, q)) return false;
    if (!run.haveFirst) {
        run.first = q;
        run.haveFirst = true;
    }
    run.previous = q;
    run.bulge = bulge;
    if (run.meshSize > 0 && run.points.size() == static_cast<size_t>(run.meshSize)) {
        if (!MakeRunPiece(p, run)) return false;
        run.points.clear();
    }
    return true;
}

bool FinishRun(DxfParse& p, Run& run, bool closed) {
    if (run.points.size() >= 2) {
        if (closed && run.bulge != 0 && !AppendBulgeArc(p, run, run.previous, run.first, run.bulge))
            return false;
        if (closed && !Append(p, run, run.first)) return false;
        if (!MakeRunPiece(p, run)) return false;
    }
    return !run.splineFit || TurnIntoSplines(p.maker, run.firstPiece);
}

bool ReadVertex(DxfParse& p, const Entity& v, Run& run) {
    Point3 q;
    double bulge = 0;
    int flags = 0;
    for (const Pair& g : v.groups) {
        if (!Coordinate(p, g, 10, q)) return false;
        if (g.code == 42 && !Real(p, g, bulge)) return false;
        if (g.code == 70 && !Integer(p, g, flags)) return false;
    }
    return Made(p, v, AddVertex(p, run, q, bulge, flags));
}

}  // namespace

bool ReadPolylineEntity(DxfParse& p, const Entity& e) {
    Run run;
    run.firstPiece = p.maker.drawing.pieces.size();
    int flags = 0;
    for (const Pair& g : e.groups) {
        if (g.code == 70 && !Integer(p, g, flags)) return false;
        if (g.code == 72 && !Integer(p, g, run.meshSize)) return false;
    }
    // The vertices set the colour and level as any entity does.
    Entity v;
    while (Name(p.next.value) == "VERTEX") {
        if (!ReadEntity(p, v) || !ApplyColourAndLevel(p, v) || !ReadVertex(p, v, run)) return false;
    }
    return Made(p, e, FinishRun(p, run, flags == kClosedFlags));
}

// Vertices are 10 and 20 (each 10 starts one) with a bulge (42) each, at the
// elevation (38); closed when bit 1 of the flags (70) is set.
bool ReadLwPolylineEntity(DxfParse& p, const Entity& e) {
    Run run;
    run.firstPiece = p.maker.drawing.pieces.size();
    int flags = 0;
    double elevation = 0;
    for (const Pair& g : e.groups) {
        if (g.code == 70 && !Integer(p, g, flags)) return false;
        if (g.code == 38 && !Real(p, g, elevation)) return false;
    }
    Point3 q;
    double bulge = 0;
    bool pending = false;
    for (const Pair& g : e.groups) {
        if (g.code == 10) {
            if (pending && !Made(p, e, AddVertex(p, run, q, bulge, 0))) return false;
            q = Point3{0, 0, elevation};
            bulge = 0;
            pending = true;
        }
        if (g.code == 10 && !Real(p, g, q.x)) return false;
        if (g.code == 20 && !Real(p, g, q.y)) return false;
        if (g.code == 42 && !Real(p, g, bulge)) return false;
    }
    if (pending && !Made(p, e, AddVertex(p, run, q, bulge, 0))) return false;
    return Made(p, e, FinishRun(p, run, (flags & 1) != 0));
}

}  // namespace importer

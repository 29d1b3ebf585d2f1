// DXF polylines: POLYLINE with its VERTEX entities, and LWPOLYLINE (the
// polyline of every file since release 2000), both made into the same
// polylines.
//
// The vertices are collected into a run of points. A vertex whose
// predecessor has a bulge gets the arc from that predecessor first. A run
// past 1995 points becomes a polyline and goes on from its last point; a
// mesh row (POLYLINE code 72) becomes one as soon as it is complete. A
// closed polyline (bit 1 of its flags) gets its closing segment, with the
// last bulge, at the end; a polyline with a spline-fit vertex becomes
// splines through its points. A 2-D polyline lies in the plane of its
// extrusion direction at its elevation (POLYLINE 30, LWPOLYLINE 38); a
// 3-D polyline's vertices are points in space.
//
// A polygon mesh (flags 16) of M by N vertices is drawn along both of its
// directions, each closed where its flags say so (1 in M, 32 in N); a
// polyface mesh (flags 64) draws the visible edges of its faces once each.
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "import/dxf.h"

namespace importer {

namespace {

constexpr int kClosed = 1, kSplineFitPolyline = 4, k3dPolyline = 8, kPolygonMesh = 16,
              kClosedInN = 32, kPolyfaceMesh = 64;
// Vertex flags: a vertex made by spline fitting, a frame control point; the
// two with bit 32 are the ones of 3-D polylines.
constexpr int kSplineFitVertex = 8, kFrameVertex = 16;
constexpr int k3dSplineFitVertex = 40, k3dControlVertex = 48;
constexpr int kFaceRecord = 128, kMeshVertex = 64;
constexpr size_t kMostLinePairs = 1994;  // points of one line-pairs polyline

struct Vertex {
    Point3 at;
    double bulge = 0;
    int flags = 0;
    int index[4] = {0, 0, 0, 0};  // a polyface record's vertex numbers (71..74)
};

struct Polyline {
    Run run;
    Point3 first, previous;  // the first vertex added, the vertex before this one
    bool haveFirst = false;
    double bulge = 0;  // of the vertex before
    int meshSize = 0;
    bool splineFit = false;
    size_t firstPiece = 0;
};

bool AddVertex(DxfParse& p, Polyline& pl, const Point3& q, double bulge, int flags) {
    if (flags == k3dControlVertex) {
        if (!pl.run.points.empty()) pl.run.points.pop_back();
        return true;
    }
    if (flags == kFrameVertex) return true;  // the spline's frame is not drawn
    if (flags == k3dSplineFitVertex || flags == kSplineFitVertex) pl.splineFit = true;
    if (pl.bulge != 0 && !RunBulge(p, pl.run, pl.previous, q, pl.bulge)) return false;
    if (!RunAdd(p, pl.run, q)) return false;
    if (!pl.haveFirst) {
        pl.first = q;
        pl.haveFirst = true;
    }
    pl.previous = q;
    pl.bulge = bulge;
    if (pl.meshSize > 0 && pl.run.points.size() == static_cast<size_t>(pl.meshSize))
        return RunEnd(p, pl.run);
    return true;
}

bool FinishPolyline(DxfParse& p, Polyline& pl, bool closed) {
    if (pl.run.points.size() >= 2) {
        if (closed && pl.bulge != 0 && !RunBulge(p, pl.run, pl.previous, pl.first, pl.bulge))
            return false;
        if (closed && !RunAdd(p, pl.run, pl.first)) return false;
    }
    if (!RunEnd(p, pl.run)) return false;
    return !pl.splineFit || TurnIntoSplines(p.maker, pl.firstPiece);
}

bool ReadVertex(DxfParse& p, const Entity& v, Vertex& vertex) {
    for (const Pair& g : v.groups) {
        if (!Coordinate(p, g, 10, vertex.at)) return false;
        if (g.code == 42 && !Real(p, g, vertex.bulge)) return false;
        if (g.code == 70 && !Integer(p, g, vertex.flags)) return false;
        if (g.code >= 71 && g.code <= 74 && !Integer(p, g, vertex.index[g.code - 71])) return false;
    }
    return true;
}

// The VERTEX entities after the POLYLINE, and its SEQEND.
bool ReadVertices(DxfParse& p, std::vector<Vertex>& vertices) {
    Entity storage;
    while (NextEntityName(p) == "VERTEX") {
        const Entity* v = NextEntity(p, storage);
        vertices.emplace_back();
        if (!v || !ReadVertex(p, *v, vertices.back())) return false;
    }
    if (NextEntityName(p) == "SEQEND" && !NextEntity(p, storage)) return false;
    return true;
}

// One polyline through the points of the list (closed: back to the first).
bool MeshLine(DxfParse& p, const std::vector<Point3>& points, bool closed) {
    Run run;
    for (const Point3& q : points)
        if (!RunAdd(p, run, q)) return false;
    if (closed && points.size() > 2 && !RunAdd(p, run, points.front())) return false;
    return RunEnd(p, run);
}

bool MakePolygonMesh(DxfParse& p, const std::vector<Vertex>& vertices, int m, int n, int flags) {
    std::vector<Point3> points;
    for (const Vertex& v : vertices) points.push_back(v.at);
    // Sizes the vertices do not fill are cut to what they fill.
    int count = static_cast<int>(points.size());
    if (count == 0) return true;
    if (n <= 0 || n > count) n = count;
    if (m <= 0 || static_cast<int64_t>(m) * n > count) m = count / n;
    std::vector<Point3> line;
    for (int i = 0; i < m; i++) {
        line.assign(points.begin() + static_cast<size_t>(i) * n,
                    points.begin() + static_cast<size_t>(i + 1) * n);
        if (!MeshLine(p, line, (flags & kClosedInN) != 0)) return false;
    }
    for (int j = 0; j < n && m > 1; j++) {
        line.clear();
        for (int i = 0; i < m; i++) line.push_back(points[static_cast<size_t>(i) * n + j]);
        if (!MeshLine(p, line, (flags & kClosed) != 0)) return false;
    }
    return true;
}

// Every visible edge of the faces once, as line pairs; an edge is visible
// when the number of the vertex it starts from is positive.
bool MakePolyfaceMesh(DxfParse& p, const std::vector<Vertex>& vertices) {
    std::vector<Point3> points;
    for (const Vertex& v : vertices)
        if ((v.flags & kMeshVertex) != 0) points.push_back(v.at);
    std::set<std::pair<int, int>> drawn;
    std::vector<Point3> pairs;
    auto valid = [&](int i) { return i != 0 && std::abs(i) <= static_cast<int>(points.size()); };
    for (const Vertex& f : vertices) {
        if ((f.flags & (kFaceRecord | kMeshVertex)) != kFaceRecord) continue;
        int count = 0;
        while (count < 4 && valid(f.index[count])) count++;
        for (int k = 0; k < count; k++) {
            int a = f.index[k], b = std::abs(f.index[(k + 1) % count]);
            if (a < 0 || count < 2) continue;
            if (!drawn.insert({std::min(a, b), std::max(a, b)}).second) continue;
            pairs.push_back(points[a - 1]);
            pairs.push_back(points[b - 1]);
            if (pairs.size() >= kMostLinePairs) {
                if (!MakePolyline(p.maker, pairs, true)) return false;
                pairs.clear();
            }
        }
    }
    return pairs.empty() || MakePolyline(p.maker, pairs, true);
}

}  // namespace

bool ReadPolylineEntity(DxfParse& p, const Entity& e) {
    Polyline pl;
    pl.firstPiece = p.maker.drawing.pieces.size();
    pl.run.question = Question::Vertex;
    int flags = 0, meshM = 0;
    Point3 elevation;
    for (const Pair& g : e.groups) {
        if (g.code == 70 && !Integer(p, g, flags)) return false;
        if (g.code == 71 && !Integer(p, g, meshM)) return false;
        if (g.code == 72 && !Integer(p, g, pl.meshSize)) return false;
        if (!Coordinate(p, g, 10, elevation)) return false;
    }
    std::vector<Vertex> vertices;
    if (!ReadVertices(p, vertices)) return false;
    if (flags & kPolyfaceMesh) return Made(p, e, MakePolyfaceMesh(p, vertices));
    if (flags & kPolygonMesh)
        return Made(p, e, MakePolygonMesh(p, vertices, meshM, pl.meshSize, flags));
    bool flat = (flags & k3dPolyline) == 0;
    if (flat && !UseObjectCoordinates(p, e)) return false;
    for (Vertex& v : vertices) {
        // A 2-D polyline's vertices lie at its elevation, where it gives one.
        if (flat && elevation.z != 0) v.at.z = elevation.z;
        if (!Made(p, e, AddVertex(p, pl, v.at, flat ? v.bulge : 0, v.flags))) return false;
    }
    if (flags & kSplineFitPolyline) pl.splineFit = pl.splineFit || !vertices.empty();
    return Made(p, e, FinishPolyline(p, pl, (flags & kClosed) != 0));
}

// Vertices are 10 and 20 (each 10 starts one) with a bulge (42) each, at the
// elevation (38); closed when bit 1 of the flags (70) is set.
bool ReadLwPolylineEntity(DxfParse& p, const Entity& e) {
    Polyline pl;
    pl.firstPiece = p.maker.drawing.pieces.size();
    pl.run.question = Question::Vertex;
    int flags = 0;
    double elevation = 0;
    for (const Pair& g : e.groups) {
        if (g.code == 70 && !Integer(p, g, flags)) return false;
        if (g.code == 38 && !Real(p, g, elevation)) return false;
    }
    if (!UseObjectCoordinates(p, e)) return false;
    Point3 q;
    double bulge = 0;
    bool pending = false;
    for (const Pair& g : e.groups) {
        if (g.code == 10) {
            if (pending && !Made(p, e, AddVertex(p, pl, q, bulge, 0))) return false;
            q = Point3{0, 0, elevation};
            bulge = 0;
            pending = true;
        }
        if (g.code == 10 && !Real(p, g, q.x)) return false;
        if (g.code == 20 && !Real(p, g, q.y)) return false;
        if (g.code == 42 && !Real(p, g, bulge)) return false;
    }
    if (pending && !Made(p, e, AddVertex(p, pl, q, bulge, 0))) return false;
    return Made(p, e, FinishPolyline(p, pl, (flags & kClosed) != 0));
}

}  // namespace importer

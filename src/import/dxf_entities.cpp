// The DXF entities that make their objects from their own groups: points,
// lines, circles, arcs, texts, splines (polylines through the control
// points) and ellipses (polylines of 25 points). Values an entity does not
// give are 0, the extrusion direction (0, 0, 1).
#include <cmath>
#include <numbers>

#include "import/dxf.h"

namespace importer {

namespace {

constexpr double kDegree = 57.295779;  // degrees per radian, as the files are read
constexpr double kFullTurn = 2 * std::numbers::pi;
constexpr double kCharacterWidth = 0.7;  // text width per character, times the height
constexpr int kSplinePieceLimit = 1996;  // control points per polyline of a SPLINE
constexpr int kEllipsePoints = 25;

}  // namespace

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

// A circle and a point at its centre; the user may change the point count.
bool ReadCircleEntity(DxfParse& p, const Entity& e) {
    ArcGroups a;
    if (!ReadArcGroups(p, e, a)) return false;
    return Made(
        p, e,
        MakeArc(p.maker, a.centre, a.radius, 0, kFullTurn, true) && MakePoint(p.maker, a.centre));
}

// Counterclockwise from the start to the end angle, then a point at the centre.
bool ReadArcEntity(DxfParse& p, const Entity& e) {
    ArcGroups a;
    if (!ReadArcGroups(p, e, a)) return false;
    if (a.end < a.start) a.end += 360;
    return Made(p, e,
                MakeArc(p.maker, a.centre, a.radius, a.start / kDegree, a.end / kDegree, false) &&
                    MakePoint(p.maker, a.centre));
}

// The text at its insertion point along the rotation (50), as high as 40
// says and 0.7 of that wide per character.
bool ReadTextEntity(DxfParse& p, const Entity& e) {
    Point3 at;
    double height = 0, rotation = 0;
    std::string text;
    for (const Pair& g : e.groups) {
        if (!Coordinate(p, g, 10, at)) return false;
        if (g.code == 40 && !Real(p, g, height)) return false;
        if (g.code == 50 && !Real(p, g, rotation)) return false;
        if (g.code == 1) text = DxfText(g.value, p.utf8);
    }
    double a = rotation / kDegree;
    Point3 d{std::cos(a), std::sin(a), 0}, u{-std::sin(a), std::cos(a), 0};
    double width = height * kCharacterWidth * static_cast<double>(text.size());
    return Made(p, e, MakeText(p.maker, at, height, width, 0, d, u, 0, text));
}

// Polylines through the control points (10, 20, 30), at most 1996 points
// each; each piece after the first starts at the last point of the one
// before, so that they join.
bool ReadSplineEntity(DxfParse& p, const Entity& e) {
    std::vector<Point3> points;
    for (const Pair& g : e.groups) {
        if (g.code == 10) points.emplace_back();
        if (!points.empty() && !Coordinate(p, g, 10, points.back())) return false;
    }
    std::vector<Point3> piece;
    for (size_t i = 0; i < points.size(); i++) {
        if (piece.size() == kSplinePieceLimit) {
            if (!Made(p, e, MakePolyline(p.maker, piece))) return false;
            piece.erase(piece.begin(), piece.end() - 1);
        }
        piece.push_back(points[i]);
    }
    return piece.size() < 2 || Made(p, e, MakePolyline(p.maker, piece));
}

// 25 points from the start to the end parameter (41, 42) on the ellipse of
// the major axis (11, 21, 31, from the centre) and the axis ratio (40) in
// the plane normal to the extrusion direction; then a point at the centre.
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
    Point3 v{normal.y * u.z - normal.z * u.y, normal.z * u.x - normal.x * u.z,
             normal.x * u.y - normal.y * u.x};
    double b = ratio * a;
    if (end < start) end += kFullTurn;
    std::vector<Point3> points;
    for (int i = 0; i < kEllipsePoints; i++) {
        double t = start + (end - start) * i / (kEllipsePoints - 1);
        double ca = a * std::cos(t), sb = b * std::sin(t);
        points.push_back(
            {c.x + ca * u.x + sb * v.x, c.y + ca * u.y + sb * v.y, c.z + ca * u.z + sb * v.z});
    }
    return Made(p, e, MakePolyline(p.maker, points) && MakePoint(p.maker, c));
}

}  // namespace importer

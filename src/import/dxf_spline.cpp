// SPLINE entities drawn as their curves: the B-spline of the degree (71),
// knots (40), control points (10, 20, 30) and weights (41) the file gives,
// or, for a spline given by fit points (11, 21, 31) only, the cubic curve
// CAD fits through them with the end tangents (12, 13) where the file has
// them. The curve is cut into chords none of which strays from it by more
// than a two-thousandth of the extent of its points.
#include <algorithm>
#include <cmath>

#include "drawing/spline.h"
#include "import/dxf.h"

namespace importer {

namespace {

constexpr double kChordFraction = 0.0005;

struct SplineGroups {
    drawing::BSplineCurve curve;
    std::vector<double> fx, fy, fz;  // fit points
    Point3 start, end;
    bool haveStart = false, haveEnd = false;
};

bool AddCoordinate(DxfParse& p, const Pair& g, int base, std::vector<double>& x,
                   std::vector<double>& y, std::vector<double>& z) {
    if (g.code == base) {
        x.push_back(0);
        y.push_back(0);
        z.push_back(0);
    }
    std::vector<double>* axis = g.code == base        ? &x
                                : g.code == base + 10 ? &y
                                : g.code == base + 20 ? &z
                                                      : nullptr;
    return !axis || axis->empty() || Real(p, g, axis->back());
}

bool ReadSplineGroups(DxfParse& p, const Entity& e, SplineGroups& s) {
    drawing::BSplineCurve& c = s.curve;
    for (const Pair& g : e.groups) {
        if (g.code == 71 && !Integer(p, g, c.degree)) return false;
        if (g.code == 40) c.knots.emplace_back();
        if (g.code == 40 && !Real(p, g, c.knots.back())) return false;
        if (g.code == 41) c.weights.emplace_back();
        if (g.code == 41 && !Real(p, g, c.weights.back())) return false;
        if (!AddCoordinate(p, g, 10, c.x, c.y, c.z) || !AddCoordinate(p, g, 11, s.fx, s.fy, s.fz))
            return false;
        if (!Coordinate(p, g, 12, s.start) || !Coordinate(p, g, 13, s.end)) return false;
        if (g.code == 12) s.haveStart = true;
        if (g.code == 13) s.haveEnd = true;
    }
    return true;
}

double Extent(const drawing::BSplineCurve& c) {
    if (c.x.empty()) return 0;
    double low[3] = {c.x[0], c.y[0], c.z[0]}, high[3] = {c.x[0], c.y[0], c.z[0]};
    for (size_t i = 1; i < c.x.size(); i++) {
        const double q[3] = {c.x[i], c.y[i], c.z[i]};
        for (int k = 0; k < 3; k++) {
            low[k] = std::min(low[k], q[k]);
            high[k] = std::max(high[k], q[k]);
        }
    }
    return std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]);
}

}  // namespace

bool ReadSplineEntity(DxfParse& p, const Entity& e) {
    SplineGroups s;
    if (!ReadSplineGroups(p, e, s)) return false;
    drawing::BSplineCurve curve = s.curve;
    if (curve.x.size() < 2 && s.fx.size() >= 2) {
        const double start[3] = {s.start.x, s.start.y, s.start.z};
        const double end[3] = {s.end.x, s.end.y, s.end.z};
        curve = drawing::CurveThroughFitPoints(s.fx, s.fy, s.fz, s.haveStart ? start : nullptr,
                                               s.haveEnd ? end : nullptr);
    }
    double extent = Extent(curve);
    if (curve.x.size() < 2 || !(extent > 0)) return true;
    std::vector<double> x, y, z;
    size_t limit = static_cast<size_t>(WordsLeft(p.maker) / 3 + 2);
    if (!drawing::FlattenBSpline(curve, extent * kChordFraction, limit, x, y, z)) {
        if (x.size() < limit) return true;  // a curve without a span draws nothing
        p.maker.fault = "файл слишком велик для чертежа";
        return Made(p, e, false);
    }
    Run run;
    for (size_t i = 0; i < x.size(); i++)
        if (!Made(p, e, RunAdd(p, run, {x[i], y[i], z[i]}))) return false;
    return Made(p, e, RunEnd(p, run));
}

}  // namespace importer

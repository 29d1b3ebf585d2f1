// B-spline curves of CAD files, and the cubic curve CAD fits through fit
// points.
//
// A point of a (rational) B-spline is found by de Boor's algorithm on the
// control points weighted into homogeneous coordinates. The curve is cut
// into chords span by span: each knot span first into four, then each
// piece halved while the curve point halfway along it lies farther from
// its chord than the tolerance.
//
// Through fit points CAD draws the cubic spline with chord-length
// parameters s whose second derivative is continuous at every fit point
// and whose end tangents are given: the tangents d(i) = dP/ds solve the
// tridiagonal system
//   h(i)·d(i-1) + 2·(h(i-1) + h(i))·d(i) + h(i-1)·d(i+1)
//     = 3·(h(i)·(P(i) - P(i-1))/h(i-1) + h(i-1)·(P(i+1) - P(i))/h(i))
// with h the chord lengths, and each piece is the Bézier curve P(i),
// P(i) + h(i)·d(i)/3, P(i+1) - h(i)·d(i+1)/3, P(i+1). End tangents that the
// file does not give are estimated from the first (last) five points: a
// mix of the first chord and an extrapolated one before it, weighted by
// how much the neighbouring chords turn.
#include <algorithm>
#include <array>
#include <cmath>

#include "drawing/spline.h"

namespace drawing {

namespace {

using Vec = std::array<double, 3>;

constexpr int kFirstCuts = 4;  // pieces of a knot span before any halving
constexpr int kMostHalvings = 12;
constexpr int kMostDegree = 25;  // far above what CAD writes; a higher one is lowered

Vec Sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec Add(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec Times(const Vec& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Length(const Vec& a) { return std::sqrt(Dot(a, a)); }
Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The distance of p from the segment a–b.
double SegmentDistance(const Vec& p, const Vec& a, const Vec& b) {
    Vec ab = Sub(b, a), ap = Sub(p, a);
    double length2 = Dot(ab, ab);
    double t = length2 > 0 ? std::clamp(Dot(ap, ab) / length2, 0.0, 1.0) : 0;
    return Length(Sub(ap, Times(ab, t)));
}

bool GoodKnots(const BSplineCurve& c, size_t n) {
    if (c.knots.size() != n + static_cast<size_t>(c.degree) + 1) return false;
    for (size_t i = 0; i < c.knots.size(); i++) {
        if (!std::isfinite(c.knots[i])) return false;
        if (i > 0 && c.knots[i] < c.knots[i - 1]) return false;
    }
    return c.knots[c.degree] < c.knots[n];
}

bool GoodWeights(const BSplineCurve& c, size_t n) {
    if (c.weights.size() != n) return false;
    for (double w : c.weights)
        if (!(w > 0) || !std::isfinite(w)) return false;
    return true;
}

// The curve with its degree, knots and weights made usable: a degree above
// what the points allow is lowered, bad knots become clamped uniform ones,
// bad weights all 1.
BSplineCurve Usable(const BSplineCurve& c) {
    BSplineCurve u = c;
    size_t n = std::min({c.x.size(), c.y.size(), c.z.size()});
    u.x.resize(n);
    u.y.resize(n);
    u.z.resize(n);
    u.degree = std::clamp(c.degree, 1, std::clamp(static_cast<int>(n) - 1, 1, kMostDegree));
    if (!GoodKnots(u, n)) {
        int p = u.degree, inner = static_cast<int>(n) - p - 1;
        u.knots.assign(p + 1, 0.0);
        for (int i = 1; i <= inner; i++) u.knots.push_back(static_cast<double>(i) / (inner + 1));
        u.knots.insert(u.knots.end(), p + 1, 1.0);
    }
    if (!GoodWeights(u, n)) u.weights.assign(n, 1.0);
    return u;
}

// The span k (degree <= k < n) of u: knots[k] <= u < knots[k + 1], the last
// span of some length for u at the end.
size_t Span(const BSplineCurve& c, size_t n, double u) {
    size_t p = c.degree;
    size_t k = std::upper_bound(c.knots.begin() + p, c.knots.begin() + n, u) - c.knots.begin();
    k = std::clamp(k, p + 1, n) - 1;
    while (k > p && !(c.knots[k] < c.knots[k + 1])) k--;
    return k;
}

Vec PointAt(const BSplineCurve& c, double u) {
    size_t n = c.x.size(), p = c.degree;
    size_t k = Span(c, n, u);
    std::array<double, 4> h[kMostDegree + 1];
    for (size_t j = 0; j <= p; j++) {
        size_t i = k - p + j;
        double w = c.weights[i];
        h[j] = {c.x[i] * w, c.y[i] * w, c.z[i] * w, w};
    }
    for (size_t r = 1; r <= p; r++) {
        for (size_t j = p; j >= r; j--) {
            double left = c.knots[j + k - p], right = c.knots[j + 1 + k - r];
            double alpha = right > left ? (u - left) / (right - left) : 0;
            for (int m = 0; m < 4; m++) h[j][m] = (1 - alpha) * h[j - 1][m] + alpha * h[j][m];
        }
    }
    double w = h[p][3] != 0 ? h[p][3] : 1;
    return {h[p][0] / w, h[p][1] / w, h[p][2] / w};
}

struct Flattening {
    const BSplineCurve* curve;
    double tolerance;
    size_t limit;
    std::vector<double>*x, *y, *z;
};

bool Emit(Flattening& f, const Vec& p) {
    if (f.x->size() >= f.limit) return false;
    f.x->push_back(p[0]);
    f.y->push_back(p[1]);
    f.z->push_back(p[2]);
    return true;
}

// The points after a up to b, halving where the chord strays.
bool Piece(Flattening& f, double ua, const Vec& a, double ub, const Vec& b, int halvings) {
    double um = (ua + ub) / 2;
    Vec m = PointAt(*f.curve, um);
    if (halvings < kMostHalvings && SegmentDistance(m, a, b) > f.tolerance)
        return Piece(f, ua, a, um, m, halvings + 1) && Piece(f, um, m, ub, b, halvings + 1);
    return Emit(f, b);
}

// The tangent direction at an end of the fit points, estimated from five
// points; q are the chords with extrapolated ones around them.
Vec EstimatedTangent(const std::vector<Vec>& fit, bool atEnd) {
    int n = static_cast<int>(fit.size());
    if (n < 3) return Sub(fit[n - 1], fit[0]);
    auto chord = [&](int k) { return Sub(fit[k], fit[k - 1]); };  // 1 <= k <= n - 1
    Vec q0 = Sub(Times(chord(1), 2), chord(2));
    Vec qn = Sub(Times(chord(n - 1), 2), chord(n - 2));
    Vec a, b, c, d;  // q[k-1], q[k], q[k+1], q[k+2] about the end
    if (!atEnd) {
        a = Sub(Times(q0, 2), chord(1));
        b = q0;
        c = chord(1);
        d = chord(2);
    } else {
        a = chord(n - 2);
        b = chord(n - 1);
        c = qn;
        d = Sub(Times(qn, 2), chord(n - 1));
    }
    double v1 = Length(Cross(a, b)), v2 = Length(Cross(c, d));
    double alpha = v1 + v2 > 0 ? v1 / (v1 + v2) : 0.5;
    return Add(Times(b, 1 - alpha), Times(c, alpha));
}

Vec Unit(const Vec& v) {
    double length = Length(v);
    return length > 0 ? Times(v, 1 / length) : Vec{0, 0, 0};
}

// The tangents d(1..n-2) between the given end tangents (d[0], d[n-1]).
void InnerTangents(const std::vector<Vec>& fit, const std::vector<double>& h, std::vector<Vec>& d) {
    int n = static_cast<int>(fit.size());
    if (n < 3) return;
    std::vector<double> below(n), diagonal(n), above(n);
    std::vector<Vec> rhs(n);
    diagonal[0] = diagonal[n - 1] = 1;
    rhs[0] = d[0];
    rhs[n - 1] = d[n - 1];
    for (int i = 1; i < n - 1; i++) {
        below[i] = h[i];
        diagonal[i] = 2 * (h[i - 1] + h[i]);
        above[i] = h[i - 1];
        Vec before = Times(Sub(fit[i], fit[i - 1]), h[i] / h[i - 1]);
        Vec after = Times(Sub(fit[i + 1], fit[i]), h[i - 1] / h[i]);
        rhs[i] = Times(Add(before, after), 3);
    }
    for (int i = 1; i < n; i++) {
        double m = below[i] / diagonal[i - 1];
        diagonal[i] -= m * above[i - 1];
        rhs[i] = Sub(rhs[i], Times(rhs[i - 1], m));
    }
    d[n - 1] = Times(rhs[n - 1], 1 / diagonal[n - 1]);
    for (int i = n - 2; i >= 0; i--)
        d[i] = Times(Sub(rhs[i], Times(d[i + 1], above[i])), 1 / diagonal[i]);
}

void AddControlPoint(BSplineCurve& c, const Vec& p) {
    c.x.push_back(p[0]);
    c.y.push_back(p[1]);
    c.z.push_back(p[2]);
}

}  // namespace

bool FlattenBSpline(const BSplineCurve& curve, double tolerance, size_t limit,
                    std::vector<double>& x, std::vector<double>& y, std::vector<double>& z) {
    BSplineCurve c = Usable(curve);
    size_t n = c.x.size(), p = c.degree;
    if (n < 2) return false;
    Flattening f{&c, tolerance, limit, &x, &y, &z};
    double u0 = c.knots[p];
    Vec a = PointAt(c, u0);
    if (!Emit(f, a)) return false;
    for (size_t k = p; k < n; k++) {
        double start = c.knots[k], end = c.knots[k + 1];
        if (!(end > start)) continue;
        for (int i = 1; i <= kFirstCuts; i++) {
            double u = i == kFirstCuts ? end : start + (end - start) * i / kFirstCuts;
            Vec b = PointAt(c, u);
            if (!Piece(f, u0, a, u, b, 0)) return false;
            u0 = u;
            a = b;
        }
    }
    return x.size() >= 2;
}

BSplineCurve CurveThroughFitPoints(const std::vector<double>& x, const std::vector<double>& y,
                                   const std::vector<double>& z, const double* startTangent,
                                   const double* endTangent) {
    std::vector<Vec> fit;
    size_t count = std::min({x.size(), y.size(), z.size()});
    for (size_t i = 0; i < count; i++) {
        Vec p{x[i], y[i], z[i]};
        if (fit.empty() || Length(Sub(p, fit.back())) > 0) fit.push_back(p);
    }
    BSplineCurve c;
    int n = static_cast<int>(fit.size());
    if (n < 2) {
        if (n == 1) AddControlPoint(c, fit[0]);
        return c;
    }
    std::vector<double> h(n - 1);
    for (int i = 0; i + 1 < n; i++) h[i] = Length(Sub(fit[i + 1], fit[i]));
    std::vector<Vec> d(n);
    Vec given0 = startTangent ? Unit({startTangent[0], startTangent[1], startTangent[2]}) : Vec{};
    Vec given1 = endTangent ? Unit({endTangent[0], endTangent[1], endTangent[2]}) : Vec{};
    d[0] = Length(given0) > 0 ? given0 : Unit(EstimatedTangent(fit, false));
    d[n - 1] = Length(given1) > 0 ? given1 : Unit(EstimatedTangent(fit, true));
    InnerTangents(fit, h, d);
    c.degree = 3;
    double s = 0;
    c.knots.assign(4, 0.0);
    AddControlPoint(c, fit[0]);
    for (int i = 0; i + 1 < n; i++) {
        AddControlPoint(c, Add(fit[i], Times(d[i], h[i] / 3)));
        AddControlPoint(c, Sub(fit[i + 1], Times(d[i + 1], h[i] / 3)));
        AddControlPoint(c, fit[i + 1]);
        s += h[i];
        c.knots.insert(c.knots.end(), i + 2 < n ? 3 : 4, s);
    }
    return c;
}

}  // namespace drawing

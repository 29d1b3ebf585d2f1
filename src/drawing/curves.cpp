// The curve kinds of spline objects and their figure builder.
//
// Every kind maps a parameter t to a point; the figure samples t evenly
// (the step and range depend on the kind) into one polyline.
//   Cubic spline: the Hermite pieces of the spline service.
//   Bézier curve: de Casteljau's repeated linear interpolation of the
//   control polygon, which needs no binomial coefficients and so takes any
//   number of control points.
//   Discriminant curve from A to B with tangents meeting at C: in the plane
//   of A, B, C the shoulder point D = (1 - f)·(A + B)/2 + f·C; for the point
//   M = (1 - t)·A + t·B of the chord, Q1 is where D–A meets M–C, Q2 where
//   D–B meets M–C, and the curve point is where A–Q2 meets B–Q1. Nearly
//   collinear points, or lines that do not meet, give the chord point.
//   Chains of discriminant curves: the pieces run between the split points
//   of the edges of the offset control polygon, each with its own
//   discriminant, the polygon's vertex as the tangents' meeting point.
//   Blended chain: two neighbouring points weighted by (1 - u²)².
#include <algorithm>
#include <cmath>

#include "drawing/figures.h"
#include "drawing/internal.h"
#include "drawing/spline.h"
#include "picture/picture.h"

namespace drawing {

namespace {

constexpr int kCubic = 0, kBezier = 1, kDiscriminant = 2, kOpenChain = 3, kClosedChain = 4,
              kBlended = 5;
constexpr double kCollinear = 0.01;     // |E1 × unit(C - A)| below this: a straight chord
constexpr double kParallel = 1e-12;     // determinant of lines that do not meet
constexpr float kClosedEnds = 0.0001f;  // polyline ends this close: a closed polyline

struct Point2 {
    double x = 0, y = 0;
};
struct Point3 {
    double x = 0, y = 0, z = 0;
};

Point3 Mix(const Point3& a, const Point3& b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 Cross(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Point3 Minus(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 Scaled(const Point3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Length(const Point3& a) { return std::sqrt(Dot(a, a)); }

// The line through two points as a·x - b·y + c = 0 with (b, a) its unit
// direction; false for coinciding points.
bool Line(const Point2& p, const Point2& q, double& a, double& b, double& c) {
    double length = std::hypot(q.x - p.x, q.y - p.y);
    if (length == 0) return false;
    a = (q.y - p.y) / length;
    b = (q.x - p.x) / length;
    c = -p.x * a + p.y * b;
    return true;
}

// Where the lines p1–q1 and p2–q2 meet; false when they do not.
bool Meet(const Point2& p1, const Point2& q1, const Point2& p2, const Point2& q2, Point2& out) {
    double a1, b1, c1, a2, b2, c2;
    if (!Line(p1, q1, a1, b1, c1) || !Line(p2, q2, a2, b2, c2)) return false;
    double d = b1 * a2 - a1 * b2;
    if (std::fabs(d) < kParallel) return false;
    out = {(c1 * b2 - c2 * b1) / d, (c1 * a2 - c2 * a1) / d};
    return true;
}

Point3 DiscriminantPoint(const Point3& A, const Point3& B, const Point3& C, double f, double t) {
    if (t <= 0) return A;
    if (t >= 1) return B;
    Point3 chord = Mix(A, B, t);
    Point3 e1 = Minus(B, A), toC = Minus(C, A);
    double ab = Length(e1), ac = Length(toC);
    if (ab == 0 || ac == 0) return chord;
    e1 = Scaled(e1, 1 / ab);
    Point3 normal = Cross(e1, Scaled(toC, 1 / ac));
    double mu = Length(normal);
    if (mu < kCollinear) return chord;
    Point3 e2 = Cross(Scaled(normal, 1 / mu), e1);
    auto flat = [&](const Point3& p) {
        Point3 d = Minus(p, A);
        return Point2{Dot(d, e1), Dot(d, e2)};
    };
    Point2 a{}, b = flat(B), c = flat(C);
    Point2 d{(1 - f) * b.x / 2 + f * c.x, (1 - f) * b.y / 2 + f * c.y};
    Point2 m{t * b.x, t * b.y};
    Point2 q1, q2, p;
    if (!Meet(d, a, m, c, q1) || !Meet(d, b, m, c, q2) || !Meet(a, q2, b, q1, p)) return chord;
    return {A.x + p.x * e1.x + p.y * e2.x, A.y + p.x * e1.y + p.y * e2.y,
            A.z + p.x * e1.z + p.y * e2.z};
}

// The curve with what its kind needs computed once: the control polygon
// (the offset polygon of the chains, closed by a repeat of P1 for kind 4).
struct PreparedCurve {
    const SplineCurve* curve = nullptr;
    int n = 0;
    std::vector<Point3> polygon;
};

int MinimumPoints(int kind) {
    switch (kind) {
        case kDiscriminant:
        case kOpenChain:
            return 3;
        case kClosedChain:
            return 2;
        default:
            return 1;
    }
}

bool Prepare(const SplineCurve& c, PreparedCurve& p) {
    p.curve = &c;
    p.n = static_cast<int>(std::min({c.x.size(), c.y.size(), c.z.size()}));
    if (c.kind < kCubic || c.kind > kBlended || p.n < MinimumPoints(c.kind)) return false;
    bool second = c.kind == kCubic || c.kind == kOpenChain || c.kind == kClosedChain;
    if (second && static_cast<int>(std::min({c.x2.size(), c.y2.size(), c.z2.size()})) < p.n)
        return false;
    if (c.kind != kOpenChain && c.kind != kClosedChain) return true;
    int count = c.kind == kClosedChain ? p.n + 1 : p.n;
    std::vector<float> x(count), y(count), ox(count), oy(count);
    for (int i = 0; i < count; i++) {
        x[i] = c.x[i % p.n];
        y[i] = c.y[i % p.n];
    }
    OffsetPolyline(count, x.data(), y.data(), c.extra, ox.data(), oy.data());
    p.polygon.resize(count);
    for (int i = 0; i < count; i++) p.polygon[i] = {ox[i], oy[i], c.z[i % p.n]};
    return true;
}

Point3 PointOf(const SplineCurve& c, int i) { return {c.x[i], c.y[i], c.z[i]}; }

Point3 BezierPoint(const PreparedCurve& p, double t) {
    static std::vector<Point3> work;
    work.resize(p.n);
    for (int i = 0; i < p.n; i++) work[i] = PointOf(*p.curve, i);
    for (int level = p.n - 1; level > 0; level--)
        for (int i = 0; i < level; i++) work[i] = Mix(work[i], work[i + 1], t);
    return work[0];
}

Point3 BlendedPoint(const PreparedCurve& p, double t) {
    int k = std::max(static_cast<int>(std::trunc(t)), 1);
    if (k >= p.n) k = p.n - 1;
    if (k < 1) return PointOf(*p.curve, 0);  // a single point
    double u = t - k, v = t - k - 1;
    double wu = (1 - u * u) * (1 - u * u), wv = (1 - v * v) * (1 - v * v);
    Point3 a = PointOf(*p.curve, k - 1), b = PointOf(*p.curve, k);
    return {wu * a.x + wv * b.x, wu * a.y + wv * b.y, wu * a.z + wv * b.z};
}

// Piece k (from 1) of a chain; indices past n wrap for the closed chain.
Point3 ChainPoint(const PreparedCurve& p, double t) {
    const SplineCurve& c = *p.curve;
    bool closed = c.kind == kClosedChain;
    int last = closed ? p.n : p.n - 2;
    int k = std::clamp(static_cast<int>(std::trunc(t)), 1, last);
    double s = t - k;
    auto index = [&](int i) { return closed ? (i - 1) % p.n : i - 1; };  // 1-based to 0-based
    const Point3& o0 = p.polygon[index(k)];
    const Point3& o1 = p.polygon[index(k + 1)];
    const Point3& o2 = p.polygon[index(k + 2)];
    double w0 = c.y2[index(k)], w1 = c.y2[index(k + 1)];
    Point3 a = Mix(o0, o1, w0), b = Mix(o1, o2, w1);
    if (!closed && k == 1) a = p.polygon[0];
    if (!closed && k == p.n - 2) b = p.polygon[p.n - 1];
    return DiscriminantPoint(a, b, o1, c.x2[index(k)], s);
}

Point3 PreparedPoint(const PreparedCurve& p, float t) {
    const SplineCurve& c = *p.curve;
    switch (c.kind) {
        case kCubic: {
            float x, y, z;
            HermitePoint(t, p.n, c.x.data(), c.y.data(), c.z.data(), c.x2.data(), c.y2.data(),
                         c.z2.data(), x, y, z);
            return {x, y, z};
        }
        case kBezier:
            return BezierPoint(p, t);
        case kDiscriminant:
            return DiscriminantPoint(PointOf(c, 0), PointOf(c, 2), PointOf(c, 1), c.extra, t);
        case kBlended:
            return BlendedPoint(p, t);
        default:
            return ChainPoint(p, t);
    }
}

void AddPoint(const Point3& p) {
    picture::AddPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

}  // namespace

CurveSampling SamplingOf(int kind, int n, int m) {
    CurveSampling s;
    int pieces = 1;
    if (kind == kBezier || kind == kDiscriminant) {
        m = std::clamp(m, 2, kMaxCurveSamples);
        s.count = m - 1;
        s.delta = 1.0f / static_cast<float>(m - 1);
        s.t0 = 0;
        s.t1 = 1;
        return s;
    }
    if (kind == kOpenChain) {
        pieces = n - 2;
        s.t1 = static_cast<float>(n - 1);
    } else if (kind == kClosedChain) {
        pieces = n;
        s.t1 = static_cast<float>(n + 1);
    } else {
        pieces = n - 1;
        s.t1 = static_cast<float>(n);
    }
    pieces = std::max(pieces, 0);
    int steps = std::clamp(m, 0, kMaxCurveSamples - 1) + 1;  // samples per piece
    if (pieces > 0) steps = std::min(steps, std::max(kMaxCurveSamples / pieces, 1));
    s.count = pieces * steps;
    s.delta = 1.0f / static_cast<float>(steps);
    s.t0 = 1;
    return s;
}

bool CurvePoint(const SplineCurve& curve, float t, float point[3]) {
    PreparedCurve p;
    if (!Prepare(curve, p)) return false;
    Point3 q = PreparedPoint(p, t);
    point[0] = static_cast<float>(q.x);
    point[1] = static_cast<float>(q.y);
    point[2] = static_cast<float>(q.z);
    return true;
}

void AddCurveFigure(const SplineCurve& curve, int m) {
    PreparedCurve p;
    if (!Prepare(curve, p)) return;
    CurveSampling s = SamplingOf(curve.kind, p.n, m);
    picture::BeginSegment(picture::kPolyline);
    float t = s.t0;
    for (int i = 0; i < s.count; i++) {
        AddPoint(PreparedPoint(p, t));
        t += s.delta;
    }
    AddPoint(PreparedPoint(p, s.t1));
}

void OffsetPolyline(int n, const float x[], const float y[], float d, float outX[], float outY[]) {
    if (n <= 0) return;
    // Unit directions of the edges; a zero edge borrows its neighbour's.
    std::vector<Point2> u(std::max(n - 1, 1));
    int known = -1;
    for (int i = 0; i + 1 < n; i++) {
        double dx = static_cast<double>(x[i + 1]) - x[i], dy = static_cast<double>(y[i + 1]) - y[i];
        double length = std::hypot(dx, dy);
        if (length > 0) {
            u[i] = {dx / length, dy / length};
            if (known < 0)
                for (int j = 0; j < i; j++) u[j] = u[i];
            known = i;
        } else if (known >= 0) {
            u[i] = u[known];
        }
    }
    if (known < 0) {  // all points in one place: nothing to offset against
        std::copy(x, x + n, outX);
        std::copy(y, y + n, outY);
        return;
    }
    // Point at moved sideways along the left normal of edge e.
    auto moved = [&](int e, int at) { return Point2{x[at] - d * u[e].y, y[at] + d * u[e].x}; };
    // Where moved edges e1 and e2 meet at vertex v; beside v when parallel.
    auto corner = [&](int e1, int e2, int v) {
        Point2 p = moved(e1, v), q = moved(e2, v);
        double cross = u[e1].x * u[e2].y - u[e1].y * u[e2].x;
        if (std::fabs(cross) < kParallel) return p;
        double s = ((q.x - p.x) * u[e2].y - (q.y - p.y) * u[e2].x) / cross;
        return Point2{p.x + s * u[e1].x, p.y + s * u[e1].y};
    };
    auto put = [&](int i, const Point2& p) {
        outX[i] = static_cast<float>(p.x);
        outY[i] = static_cast<float>(p.y);
    };
    if (n == 1) {
        put(0, moved(0, 0));
        return;
    }
    put(0, moved(0, 0));
    for (int i = 1; i + 1 < n; i++) put(i, corner(i - 1, i, i));
    put(n - 1, moved(n - 2, n - 1));
    bool closed = n >= 3 && std::fabs(x[0] - x[n - 1]) <= kClosedEnds &&
                  std::fabs(y[0] - y[n - 1]) <= kClosedEnds;
    if (closed) {
        put(0, corner(n - 2, 0, 0));
        outX[n - 1] = outX[0];
        outY[n - 1] = outY[0];
    }
}

// The spline words: n, kind, m, the points (each with its second triple for
// kinds 0, 3 and 4), then the extra word of kinds 2, 3 and 4. A count that
// claims more words than the object has is cut to what it has.
void BuildSplineFigure(int address) {
    int g = GeometryWordCount(address);
    if (g < 3) return;
    int at = address + kHeaderWords;
    int n = StoreGetInt(at), kind = StoreGetInt(at + 1), m = StoreGetInt(at + 2);
    int perPoint = SplineWordCount(1, kind) - SplineWordCount(0, kind);
    if (perPoint <= 0) return;  // no kind of ours
    int fixed = SplineWordCount(0, kind);
    n = std::clamp(n, 0, std::max((g - fixed) / perPoint, 0));
    bool second = perPoint == 6;
    SplineCurve c;
    c.kind = kind;
    at += 3;
    for (int i = 0; i < n; i++) {
        float px, py, pz;
        StoreGet3(at, px, py, pz);
        c.x.push_back(px);
        c.y.push_back(py);
        c.z.push_back(pz);
        at += 3;
        if (second) {
            StoreGet3(at, px, py, pz);
            c.x2.push_back(px);
            c.y2.push_back(py);
            c.z2.push_back(pz);
            at += 3;
        }
    }
    if (kind >= kDiscriminant && kind <= kClosedChain) c.extra = StoreGet(at);
    AddCurveFigure(c, m);
}

}  // namespace drawing

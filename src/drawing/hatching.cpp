// The figure of a plane object: its outline, or the hatching of the
// boundary formed by the objects it names.
//
// Hatching works in the plane's own coordinates. For a pass at angle a the
// across-coordinate w = y·cos a - x·sin a of the boundary points spans R;
// the lines w = const lie a step apart, centred on that span. Each line is
// cut with every boundary edge: an edge crosses when its ends lie on
// different sides, an end on the line counting with the side below it
// (half-open), so that a vertex the boundary passes through counts once and
// a vertex it only touches counts twice or not at all. The crossings,
// sorted along the line, are joined first with second, third with fourth.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "drawing/figures.h"
#include "drawing/internal.h"
#include "picture/picture.h"

namespace drawing {

namespace {

constexpr int kPlaneWords = 13;  // O, U, V, size along U, size along V, step, angle
constexpr double kRightAngle = 90;
// Lines times boundary edges of one pass stay below this: a boundary of
// many edges gets fewer lines rather than a hatching that never ends.
constexpr double kHatchWork = 2e7;
// The boundary takes in named objects until it has this many points.
constexpr int kMaxBoundaryPoints = 100000;

struct Crossing {
    double along;
    PlanePoint point;
};

void HatchPass(const std::vector<PlanePolyline>& boundary, double step, double angle,
               std::vector<PlanePoint>& out) {
    double radians = angle * std::numbers::pi / 180;
    double sn = std::sin(radians), cs = std::cos(radians);
    auto across = [&](const PlanePoint& p) { return p.y * cs - p.x * sn; };
    double lo = INFINITY, hi = -INFINITY;
    double edges = 0;
    for (const PlanePolyline& line : boundary) {
        edges += static_cast<double>(line.size());
        for (const PlanePoint& p : line) {
            lo = std::min(lo, across(p));
            hi = std::max(hi, across(p));
        }
    }
    double spread = hi - lo;
    // No boundary, all of it on one line, or a point without a place.
    if (!(spread > 0) || !std::isfinite(spread)) return;
    if (step == 0 || !std::isfinite(step)) step = spread;  // no step given, or none readable
    step = std::max(step, spread / std::clamp(kHatchWork / edges, 1.0, 1.0 * kMaxHatchLines));
    int lines = static_cast<int>(std::trunc(spread / step)) + 2;
    if (spread + step < lines * step) lines--;
    lines = std::max(lines, 1);
    double first = (spread - lines * step) / 2 + lo;

    std::vector<Crossing> crossings;
    for (int i = 0; i < lines; i++) {
        double w = first + i * step;
        crossings.clear();
        for (const PlanePolyline& line : boundary)
            for (size_t j = 0; j + 1 < line.size(); j++) {
                const PlanePoint &p = line[j], &q = line[j + 1];
                double wp = across(p), wq = across(q);
                if ((wp > w) == (wq > w)) continue;
                double r = (w - wp) / (wq - wp);
                PlanePoint c{static_cast<float>(p.x + r * (q.x - p.x)),
                             static_cast<float>(p.y + r * (q.y - p.y))};
                crossings.push_back({c.y * sn + c.x * cs, c});
            }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.along < b.along; });
        // An open boundary can leave one crossing over; it would pair with
        // the next line's first, so it is dropped.
        size_t paired = crossings.size() & ~size_t{1};
        for (size_t k = 0; k < paired; k++) out.push_back(crossings[k].point);
    }
}

using Vector = std::array<double, 3>;

Vector Read3(int address) {
    float x, y, z;
    StoreGet3(address, x, y, z);
    return {x, y, z};
}

double Dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vector UnitCross(const Vector& a, const Vector& b) {
    Vector n = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    double length = std::sqrt(Dot(n, n));
    if (length > 0)
        for (double& c : n) c /= length;
    return n;
}

void AddAt(const Vector& o, const Vector& u, double su, const Vector& v, double sv) {
    picture::AddPoint(static_cast<float>(o[0] + su * u[0] + sv * v[0]),
                      static_cast<float>(o[1] + su * u[1] + sv * v[1]),
                      static_cast<float>(o[2] + su * u[2] + sv * v[2]));
}

void AddOutline(const Vector& o, const Vector& u, const Vector& v, double sizeU, double sizeV) {
    Vector n = UnitCross(u, v);
    picture::BeginSegment(picture::kPolyline);
    AddAt(o, n, 0, n, 0);
    AddAt(o, n, sizeU / 2, n, 0);
    picture::BeginSegment(picture::kPolyline);
    AddAt(o, u, 0, v, 0);
    AddAt(o, u, sizeU, v, 0);
    AddAt(o, u, sizeU, v, sizeV);
    AddAt(o, u, 0, v, sizeV);
    AddAt(o, u, 0, v, 0);
}

// The addresses of the named objects, found in one walk (the first object
// of each number). Planes are left out: a plane inside a boundary, or one
// naming itself, would build boundaries without end.
std::vector<int> BoundaryObjects(const std::vector<int>& numbers) {
    std::vector<int> found(numbers.size(), 0);
    size_t missing = numbers.size();
    int p = 0;
    for (bool valid = FirstObject(p); valid && missing > 0; valid = NextObject(p)) {
        int number = StoreGetInt(p + 4);
        for (size_t i = 0; i < numbers.size(); i++)
            if (found[i] == 0 && numbers[i] == number) {
                found[i] = p;
                missing--;
            }
    }
    std::vector<int> objects;
    for (int address : found) {
        int status, type, colour, level;
        if (address == 0) continue;
        GetObjectFields(address, status, type, colour, level);
        if (type != kPlaneType) objects.push_back(address);
    }
    return objects;
}

// The figure of the boundary objects, taken into plane coordinates.
std::vector<PlanePolyline> PlaneBoundary(const std::vector<int>& objects, const Vector& o,
                                         const Vector& u, const Vector& v) {
    picture::ResetFigure();
    for (int address : objects) {
        if (picture::BufCount() > kMaxBoundaryPoints) break;
        int status, type, colour, level;
        GetObjectFields(address, status, type, colour, level);
        FigureBuilder build = ObjectTypeEntry(type).build;
        if (build) build(address);
    }
    picture::EndFigure();
    Vector n = UnitCross(u, v);
    auto flat = [&](int index) {
        float x, y, z;
        picture::BUF_GET(index, x, y, z);
        Vector d = {x - o[0], y - o[1], z - o[2]};
        double h = Dot(d, n);
        for (int k = 0; k < 3; k++) d[k] -= h * n[k];
        return PlanePoint{static_cast<float>(Dot(d, u)), static_cast<float>(Dot(d, v))};
    };
    std::vector<PlanePolyline> boundary;
    for (int s = 1; s <= picture::SegCount(); s++) {
        int start, last, kind, colour;
        picture::GetSegment(s, start, last, kind, colour);
        int first = std::abs(start);
        if (start < 0 || kind == picture::kLinePairs) {
            for (int j = first; j + 1 <= last; j += 2) boundary.push_back({flat(j), flat(j + 1)});
        } else {
            PlanePolyline line;
            for (int j = first; j <= last; j++) line.push_back(flat(j));
            boundary.push_back(std::move(line));
        }
    }
    return boundary;
}

}  // namespace

std::vector<PlanePoint> HatchBoundary(const std::vector<PlanePolyline>& boundary, float step,
                                      float angleDegrees) {
    std::vector<PlanePoint> strokes;
    HatchPass(boundary, std::fabs(step), angleDegrees, strokes);
    if (step < 0) HatchPass(boundary, std::fabs(step), angleDegrees + kRightAngle, strokes);
    return strokes;
}

void BuildPlaneFigure(int address) {
    int g = GeometryWordCount(address);
    if (g < kPlaneWords) return;
    ObjectHeader h;
    ReadHeader(address, h);
    int at = address + kHeaderWords;
    int parameters = std::clamp(h.parameters, 0, std::max(h.next - at - g, 0));
    Vector o = Read3(at), u = Read3(at + 3), v = Read3(at + 6);
    double sizeU = StoreGet(at + 9), sizeV = StoreGet(at + 10);
    float step = StoreGet(at + 11), angle = StoreGet(at + 12);
    if (parameters == 0) {
        AddOutline(o, u, v, sizeU, sizeV);
        return;
    }
    std::vector<int> numbers;
    for (int i = 0; i < parameters; i++) numbers.push_back(StoreGetInt(at + g + i));
    std::vector<PlanePolyline> boundary = PlaneBoundary(BoundaryObjects(numbers), o, u, v);
    std::vector<PlanePoint> strokes = HatchBoundary(boundary, step, angle);
    picture::ResetFigure();
    picture::BeginSegment(picture::kLinePairs);
    for (const PlanePoint& p : strokes) AddAt(o, u, p.x, v, p.y);
}

}  // namespace drawing

// The seven object types of the drawing and the builders of the simple ones
// (points, lines, arcs, polylines, the text completion). Each builder reads
// only the geometry words its object has: a count in the words that claims
// more is cut to what is there.
#include <algorithm>

#include "base/text.h"
#include "drawing/internal.h"
#include "picture/picture.h"

namespace drawing {

namespace {

constexpr float kArcTolerance = 0.5f;
// An arc's stored point count beyond this is taken as this.
constexpr int kMaxArcPoints = 10000;
constexpr int kTextWords = 10;  // P0, P1, P2 and the style

void AddStoredPoint(int address) {
    float x, y, z;
    StoreGet3(address, x, y, z);
    picture::AddPoint(x, y, z);
}

void BuildPoint(int address) {
    if (GeometryWordCount(address) < 3) return;
    picture::BeginSegment(picture::kPolyline);
    AddStoredPoint(address + kHeaderWords);
}

void BuildLine(int address) {
    if (GeometryWordCount(address) < 6) return;
    picture::BeginSegment(picture::kPolyline);
    AddStoredPoint(address + kHeaderWords);
    AddStoredPoint(address + kHeaderWords + 3);
}

void BuildArc(int address) {
    if (GeometryWordCount(address) < 13) return;
    float c[3], u[3], v[3];
    int at = address + kHeaderWords;
    StoreGet3(at, c[0], c[1], c[2]);
    StoreGet3(at + 3, u[0], u[1], u[2]);
    StoreGet3(at + 6, v[0], v[1], v[2]);
    float r = StoreGet(at + 9), a0 = StoreGet(at + 10), a1 = StoreGet(at + 11);
    int n = std::min(StoreGetInt(at + 12), kMaxArcPoints);
    picture::AddArc(c, u, v, r, a0, a1, kArcTolerance, n);
}

// Word 9: the signed count; n > 0 a polyline, n <= 0 line pairs.
void BuildPolyline(int address) {
    int g = GeometryWordCount(address);
    if (g < 1) return;
    int n = StoreGetInt(address + kHeaderWords);
    int count = std::min(n < 0 ? -n : n, (g - 1) / 3);
    picture::BeginSegment(n > 0 ? picture::kPolyline : picture::kLinePairs);
    for (int i = 0; i < count; i++) AddStoredPoint(address + kHeaderWords + 1 + 3 * i);
}

// The text of a text object goes into the figure after it was closed.
void CompleteText(int address) {
    ObjectHeader h;
    ReadHeader(address, h);
    int g = GeometryWordCount(address);
    if (g < kTextWords || h.texts < 1 || h.next - address < kHeaderWords + g + h.parameters + 1)
        return;
    int at = address + kHeaderWords;
    float p0[3], p1[3], p2[3];
    StoreGet3(at, p0[0], p0[1], p0[2]);
    StoreGet3(at + 3, p1[0], p1[1], p1[2]);
    StoreGet3(at + 6, p2[0], p2[1], p2[2]);
    int style = StoreGetInt(at + 9);
    picture::AddText(TextGet(StoreGetInt(at + g + h.parameters)), p0, p1, p2, style);
}

}  // namespace

void RegisterStandardTypes() {
    RegisterObjectType(kPointType, "POINT", base::cp866("Точка"), false, BuildPoint, nullptr);
    RegisterObjectType(kLineType, "LINE", base::cp866("Прямая"), false, BuildLine, nullptr);
    RegisterObjectType(kArcType, "ARC", base::cp866("Окружность"), true, BuildArc, nullptr);
    RegisterObjectType(kPolylineType, "MLIN", base::cp866("Линия"), false, BuildPolyline, nullptr);
    RegisterObjectType(kSplineType, "SPL", base::cp866("Сплайн"), true, BuildSplineFigure, nullptr);
    RegisterObjectType(kPlaneType, "PLS", base::cp866("Плоскость"), true, BuildPlaneFigure,
                       nullptr);
    RegisterObjectType(kTextType, "TXT", "", false, nullptr, CompleteText);
}

}  // namespace drawing

// The creation operations of the readers: each object of a file is
// collected as a piece with its placed points, and counted against the
// drawing store, before anything is made.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "drawing/drawing.h"
#include "import/pieces.h"

namespace importer {

namespace {

constexpr double kFullTurn = 2 * std::numbers::pi;
constexpr int kTextWords = 10;  // P0, P1, P2 and the style

// One limit shared by every maker in the process; each maker keeps its own running count in words.
int wordLimit = drawing::kMaxStoreWords;

// Keeps only the pointer, so the text must outlive the maker, as the literals passed here do. The
// false result lets a caller return the refusal directly.
bool Refuse(Maker& maker, const char* whatUtf8) {
    maker.fault = whatUtf8;
    return false;
}

// Counts the words of an object (and its cached figure) against the store.
bool Count(Maker& maker, int64_t words) { return CountWords(maker, drawing::kHeaderWords + words); }

// A NaN compares false, so it is refused along with infinities and values too large for the later
// cast to float.
bool Fits(double v) { return std::fabs(v) <= FLT_MAX; }

bool AddPoint(Maker& maker, const Point3& p, bool vector = false) {
    return AddPlacedPoint(maker, p, vector);
}

// The piece's points start at the present end of the arrays, so they must be appended before
// another piece is begun. The returned reference holds only until the next piece is added.
Piece& NewPiece(Maker& maker, int type) {
    Piece p;
    p.type = type;
    p.colour = maker.colour;
    p.level = maker.level;
    p.hidden = maker.hidden;
    p.first = static_cast<int>(maker.drawing.x.size());
    maker.drawing.pieces.push_back(p);
    return maker.drawing.pieces.back();
}

// Words of a spline of n points and of its cached figure (one segment).
int64_t SplineWords(int64_t n) {
    // Each of the n - 1 spans gives five samples, and the last point one more: 3 points give 11
    // samples and 18 + 3 + 9 + 33 = 63 words.
    int64_t samples = (n - 1) * (kSplineSteps + 1) + 1;
    return 6 * n + 3 + 9 + 3 * samples;
}

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

void SetImportWordLimit(int words) { wordLimit = std::clamp(words, 1, drawing::kMaxStoreWords); }

// The limit itself is already too much: with a limit of 1000, 999 words pass and 1000 do not.
bool WithinWordLimit(int64_t words) { return words < wordLimit; }

// The count can stand above the limit after a refusal, since CountWords adds before it tests; the
// result is then 0, not negative.
int64_t WordsLeft(const Maker& maker) { return std::max<int64_t>(wordLimit - maker.words, 0); }

bool CountWords(Maker& maker, int64_t words) {
    maker.words += words;
    return WithinWordLimit(maker.words) || Refuse(maker, "файл слишком велик для чертежа");
}

bool AddPlacedPoint(Maker& maker, const Point3& p, bool vector) {
    Point3 q = vector ? PlaceVector(maker.placement, p) : Place(maker.placement, p);
    // All three coordinates are tested before the first is stored, so x, y and z keep equal
    // lengths and one index serves them all.
    if (!Fits(q.x) || !Fits(q.y) || !Fits(q.z))
        return Refuse(maker, "координата вне допустимых пределов");
    ImportedDrawing& d = maker.drawing;
    d.x.push_back(static_cast<float>(q.x));
    d.y.push_back(static_cast<float>(q.y));
    d.z.push_back(static_cast<float>(q.z));
    return true;
}

int PiecePoints(const Piece& piece) {
    switch (piece.type) {
        case drawing::kPointType:
            return 1;
        case drawing::kLineType:
            return 2;
        case drawing::kArcType:
        case drawing::kTextType:
            return 3;
        default:
            // Line pairs carry a negative count.
            return std::abs(piece.count);
    }
}

// ---------------------------------------------------------------------------
// Placements

Point3 Place(const Placement& a, const Point3& p) {
    Point3 v = PlaceVector(a, p);
    return {v.x + a.t[0], v.y + a.t[1], v.z + a.t[2]};
}

// Leaves out the translation, since a direction such as an arc axis does not change when its block
// is moved.
Point3 PlaceVector(const Placement& a, const Point3& v) {
    return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z,
            a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
            a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
}

Placement Compose(const Placement& outer, const Placement& inner) {
    Placement c;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            c.m[i][j] = 0;
            for (int k = 0; k < 3; k++) c.m[i][j] += outer.m[i][k] * inner.m[k][j];
        }
        // The inner shift goes through the outer matrix: with outer 2p + 10 and inner p + 3, the
        // shift is 10 + 2·3 = 16, and p = 1 gives 18 either way.
        c.t[i] = outer.t[i];
        for (int k = 0; k < 3; k++) c.t[i] += outer.m[i][k] * inner.t[k];
    }
    return c;
}

bool SamePoint(const Point3& a, const Point3& b) {
    return std::fabs(a.x - b.x) < kDuplicateTolerance &&
           std::fabs(a.y - b.y) < kDuplicateTolerance && std::fabs(a.z - b.z) < kDuplicateTolerance;
}

// ---------------------------------------------------------------------------
// Objects

int ArcPointCount(double radius, double start, double end) {
    double accuracy = drawing::DrawingAccuracy();
    // A chord over angle a has a sagitta of about r·a²/8, so the sweep is divided by
    // sqrt(8·accuracy/r). Radius 50, accuracy 0.25 and a sweep of 3 give k = 15, hence 16 points.
    double k = std::fabs(end - start) * std::sqrt(std::fabs(radius) / (8 * accuracy));
    // Written as negations so that a NaN also ends here; k is bounded before it is cast to int.
    if (!(accuracy > 0) || !(k < kMaxArcPoints - 1)) return kMaxArcPoints;
    return std::max(static_cast<int>(k) + 1, kMinArcPoints);
}

bool MakePoint(Maker& maker, const Point3& p) {
    // Counted first, so an object over the limit adds no piece. A point refused later leaves its
    // piece incomplete, and the list must then be dropped, as the readers do.
    if (!Count(maker, 3)) return false;
    NewPiece(maker, drawing::kPointType).count = 1;
    return AddPoint(maker, p);
}

bool MakeLine(Maker& maker, const Point3& a, const Point3& b) {
    if (!Count(maker, 6)) return false;
    NewPiece(maker, drawing::kLineType).count = 2;
    return AddPoint(maker, a) && AddPoint(maker, b);
}

bool MakeArc(Maker& maker, const Point3& centre, double radius, double start, double end,
             int points) {
    if (!Finite(radius) || !Finite(start) || !Finite(end) || !Fits(radius) || !Fits(start) ||
        !Fits(end))
        return Refuse(maker, "неверная дуга");
    // Equal angles thus become a full circle, and a start of 6 with an end of 1 sweeps about 1.28.
    // This must come before the point count, which depends on the sweep.
    if (start >= end) start -= kFullTurn;
    int n = points > 0 ? std::clamp(points, kMinArcPoints, kMaxArcPoints)
                       : ArcPointCount(radius, start, end);
    if (!Count(maker, 13 + 9 + 3 * n)) return false;  // the words, the cached figure
    Piece& p = NewPiece(maker, drawing::kArcType);
    p.count = 3;
    p.radius = static_cast<float>(radius);
    p.start = static_cast<float>(start);
    p.end = static_cast<float>(end);
    p.arcPoints = n;
    // The radius is stored unplaced; the scale and rotation of the placement reach the arc through
    // its two axes.
    return AddPoint(maker, centre) && AddPoint(maker, {1, 0, 0}, true) &&
           AddPoint(maker, {0, 1, 0}, true);
}

bool MakePolyline(Maker& maker, const std::vector<Point3>& points, bool linePairs) {
    int64_t n = static_cast<int64_t>(points.size());
    if (!Count(maker, 1 + 3 * n)) return false;
    // The count has passed the word limit, so it fits an int.
    int count = static_cast<int>(n);
    NewPiece(maker, drawing::kPolylineType).count = linePairs ? -count : count;
    for (const Point3& p : points)
        if (!AddPoint(maker, p)) return false;
    return true;
}

bool TurnIntoSplines(Maker& maker, size_t firstPiece) {
    std::vector<Piece>& pieces = maker.drawing.pieces;
    for (size_t i = firstPiece; i < pieces.size(); i++) {
        Piece& p = pieces[i];
        // Also passes over line pairs, whose count is negative.
        if (p.type != drawing::kPolylineType || p.count < 2) continue;
        p.type = drawing::kSplineType;
        // The piece was already counted as a polyline, so only the difference is added; the header
        // is taken off because Count adds it again. Three points add 63 - 10 = 53 words.
        if (!Count(maker, SplineWords(p.count) - (1 + 3 * p.count) - drawing::kHeaderWords))
            return false;
    }
    return true;
}

bool MakeText(Maker& maker, const Point3& p0, double height, double width, double slantDegrees,
              const Point3& d, const Point3& u, int style, const std::string& text866) {
    if (!Count(maker, kTextWords + 1)) return false;
    double s = std::sin(slantDegrees / 57.295779);
    // The tangent of the slant, from its sine; a sine of ±1 would divide by zero and is used as it
    // is. At 45 degrees tau is 1, which shifts P2 by one height along d.
    double tau = std::fabs(s) < 1 ? s / std::sqrt(1 - s * s) : s;
    Point3 p1{p0.x + width * d.x, p0.y + width * d.y, p0.z + width * d.z};
    Point3 p2{p0.x + height * (u.x + tau * d.x), p0.y + height * (u.y + tau * d.y),
              p0.z + height * (u.z + tau * d.z)};
    Piece& p = NewPiece(maker, drawing::kTextType);
    p.count = 3;
    p.style = style;
    // The index is taken before the text is appended, so it names the new entry.
    p.text = static_cast<int>(maker.drawing.texts.size());
    maker.drawing.texts.push_back(text866);
    return AddPoint(maker, p0) && AddPoint(maker, p1) && AddPoint(maker, p2);
}

// Reports its own failures, so callers just return false; the file is left open for its owner.
bool LoadFile(std::FILE* file, const std::string& fileName866, base::TextReader& reader) {
    if (!file) {
        base::ReportReadError(fileName866, 0, "файл не открыт");
        return false;
    }
    if (!base::ReadWholeFile(file, reader.text)) {
        base::ReportReadError(fileName866, 0, base::ReadFailure(file));
        return false;
    }
    return true;
}

}  // namespace importer

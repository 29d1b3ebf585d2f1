// The SGB reader: a list of drawing objects, one value per line, each
// record starting with its kind (below 1: the end of the list). Kind 20
// has three lines to pass over first. Every record then has the status,
// level and colour, and the values of its kind:
//   1 point X, Y            2 line X1, Y1, X2, Y2
//   3 arc: centre X, Y, radius, start and end angle (radians)
//   4 polyline, 8 line pairs: point count n, then n times X, Y
//   5 text: X, Y, sine and cosine of the base direction, character size s
//     (the text is 7·s high), width, then the text line (quotes around it
//     are dropped)
//   6, 7 one value, no object; any other kind ends the list.
// All objects lie in the plane Z = 0; a record of status 2 gives a hidden
// object.
#include <string>
#include <vector>

#include "drawing/drawing.h"
#include "import/pieces.h"

namespace importer {

namespace {

constexpr int kHeaderSkipKind = 20;
constexpr int kHeaderSkipLines = 3;
constexpr float kTextHeightPerSize = 7;
constexpr int kMaxPoints = drawing::kMaxStoreWords / 3;

using base::TextReader;

bool ReadIntValue(TextReader& r, int& value) { return base::ReadIntLine(r, value); }

bool ReadRealValues(TextReader& r, double* values, int count) {
    for (int i = 0; i < count; i++) {
        float value = 0;
        if (!base::ReadFloat(r, value) || !base::SkipLine(r)) return false;
        values[i] = value;
    }
    return true;
}

bool SkipLines(TextReader& r, int count) {
    std::string line;
    for (int i = 0; i < count; i++)
        if (!base::ReadLine(r, &line)) return false;
    return true;
}

bool Refused(TextReader& r, const Maker& maker) {
    return base::FailValue(r, maker.fault ? maker.fault : "неверный объект");
}

bool ReadPolyline(TextReader& r, Maker& maker, bool linePairs) {
    int n = 0;
    if (!ReadIntValue(r, n) || !base::InRange(r, n, 0, kMaxPoints, "неверное число точек"))
        return false;
    std::vector<Point3> points;
    for (int i = 0; i < n; i++) {
        double xy[2];
        if (!ReadRealValues(r, xy, 2)) return false;
        points.push_back({xy[0], xy[1], 0});
    }
    return MakePolyline(maker, points, linePairs) || Refused(r, maker);
}

std::string WithoutQuotes(std::string text) {
    if (!text.empty() && text.front() == '"') text.erase(0, 1);
    if (!text.empty() && text.back() == '"') text.pop_back();
    return text;
}

bool ReadText(TextReader& r, Maker& maker) {
    double v[6];  // X, Y, sine, cosine, size, width
    std::string text;
    if (!ReadRealValues(r, v, 6) || !base::ReadLine(r, &text)) return false;
    Point3 d{v[3], v[2], 0}, u{-v[2], v[3], 0};
    return MakeText(maker, {v[0], v[1], 0}, kTextHeightPerSize * v[4], v[5], 0, d, u,
                    drawing::CurrentTextStyle(), WithoutQuotes(text)) ||
           Refused(r, maker);
}

// The values of one kind; ends is set for a kind that ends the list.
bool ReadKindValues(TextReader& r, Maker& maker, int kind, bool& ends) {
    double v[5];
    switch (kind) {
        case 1:
            return ReadRealValues(r, v, 2) &&
                   (MakePoint(maker, {v[0], v[1], 0}) || Refused(r, maker));
        case 2:
            return ReadRealValues(r, v, 4) &&
                   (MakeLine(maker, {v[0], v[1], 0}, {v[2], v[3], 0}) || Refused(r, maker));
        case 3:
            return ReadRealValues(r, v, 5) &&
                   (MakeArc(maker, {v[0], v[1], 0}, v[2], v[3], v[4], 0) || Refused(r, maker));
        case 4:
        case 8:
            return ReadPolyline(r, maker, kind == 8);
        case 5:
            return ReadText(r, maker);
        case 6:
        case 7:
            return SkipLines(r, 1);
        default:
            ends = true;
            return true;
    }
}

// One record; ends is set at the end of the list.
bool ReadRecord(TextReader& r, Maker& maker, bool& ends) {
    int kind = 0, status = 0, level = 0, colour = 0;
    if (!ReadIntValue(r, kind)) return false;
    if (kind < 1) {
        ends = true;
        return true;
    }
    if (kind == kHeaderSkipKind && !SkipLines(r, kHeaderSkipLines)) return false;
    if (!ReadIntValue(r, status) || !ReadIntValue(r, level) ||
        !base::InRange(r, level, 0, drawing::kMaxLevel, "неверный слой") ||
        !ReadIntValue(r, colour) ||
        !base::InRange(r, colour, 0, drawing::kMaxColour, "неверный цвет"))
        return false;
    maker.level = level;
    maker.colour = colour;
    size_t before = maker.drawing.pieces.size();
    if (!ReadKindValues(r, maker, kind, ends)) return false;
    if (status == drawing::kStatusHidden && maker.drawing.pieces.size() > before)
        maker.drawing.pieces.back().hidden = true;
    return true;
}

}  // namespace

bool ReadSgbFile(std::FILE* file, const std::string& fileName866) {
    TextReader r;
    if (!LoadFile(file, fileName866, r)) return false;
    Maker maker;
    maker.colour = drawing::CurrentObjectColour();
    maker.level = drawing::CurrentObjectLevel();
    bool ends = false;
    while (!ends && !base::OnlyBlanksLeft(r))
        if (!ReadRecord(r, maker, ends)) break;
    if (r.failed) {
        base::ReportReadError(fileName866, r.errorLine, r.what);
        return false;
    }
    return TakeOver(maker.drawing, NeverStop) != Outcome::Failed;
}

}  // namespace importer

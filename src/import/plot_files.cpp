// The plotter (".UGF") and coordinate (".GEO") file readers: every run of
// pen-down points becomes a point (one point), a line (two) or a polyline.
//
// Both files have a title line and then one point per line: X, Y and the
// pen in a UGF file, X, Y, Z and the pen in a GEO file; a negative pen ends
// the data. A UGF file's pen convention comes from its first data line: pen
// 0 there means pen 0 moves and other pens draw, any other pen means the
// pens above 0 move (the program's own plotter files) and pen 0 draws. A
// pen above 0 becomes the colour of the objects after it. In a GEO file
// every pen but 0 starts a run in that colour. A run that reaches 1999
// points is made and the next one starts at its last point, so that they
// join; a last run without the end mark is made at the end of the file.
#include <string_view>
#include <vector>

#include "base/parse.h"
#include "base/report.h"
#include "base/text.h"
#include "drawing/drawing.h"
#include "import/pieces.h"

namespace importer {

namespace {

constexpr size_t kRunLimit = 1999;

struct PenLine {
    Point3 point;
    int pen = 0;
};

// One data line: reals values and the pen; blank lines are passed over.
// False at the end of the text (no fault) or on a fault.
bool ReadPenLine(base::TextReader& r, int reals, PenLine& out) {
    std::string_view line;
    do {
        if (!base::NextLine(r, line)) return false;
    } while (base::TrimBlanks(line).empty());
    double* values[3] = {&out.point.x, &out.point.y, &out.point.z};
    out.point = {};
    for (int i = 0; i <= reals; i++) {
        line = base::TrimBlanks(line);
        size_t end = 0;
        while (end < line.size() && !base::IsBlank(line[end])) end++;
        std::string_view token = line.substr(0, end);
        line.remove_prefix(end);
        if (token.empty()) return base::FailValue(r, "не хватает чисел в строке");
        float value = 0;
        bool ok = i < reals ? base::ParseFloat(token, value) : base::ParseInt(token, out.pen);
        if (!ok) return base::FailValue(r, "неверное число");
        if (i < reals) *values[i] = value;
    }
    if (out.pen > drawing::kMaxColour) return base::FailValue(r, "неверный номер пера");
    return true;
}

bool Refused(base::TextReader& r, const Maker& maker) {
    return base::FailValue(r, maker.fault ? maker.fault : "неверный объект");
}

// The run so far as a point, a line or a polyline; the run is emptied.
bool FinishRun(Maker& maker, std::vector<Point3>& run) {
    bool ok = run.size() == 1   ? MakePoint(maker, run[0])
              : run.size() == 2 ? MakeLine(maker, run[0], run[1])
              : run.size() > 2  ? MakePolyline(maker, run)
                                : true;
    run.clear();
    return ok;
}

bool ContinueRun(Maker& maker, std::vector<Point3>& run, const Point3& p) {
    run.push_back(p);
    if (run.size() < kRunLimit) return true;
    if (!MakePolyline(maker, run)) return false;
    run.erase(run.begin(), run.end() - 1);
    return true;
}

// A break: the run so far is made, and unless the pen ends the data a new
// one starts at the point. False at the end mark.
bool BreakRun(base::TextReader& r, Maker& maker, std::vector<Point3>& run, const PenLine& l,
              bool& ended) {
    if (!FinishRun(maker, run)) return Refused(r, maker);
    ended = l.pen < 0;
    if (!ended) run.push_back(l.point);
    return true;
}

bool ReadTitle(base::TextReader& r) {
    std::string title;  // not used
    return base::ReadLine(r, &title);
}

bool ParseUgf(base::TextReader& r, Maker& maker) {
    if (!ReadTitle(r)) return false;
    size_t dataPos = r.pos;
    int dataLine = r.line;
    PenLine l;
    if (!ReadPenLine(r, 2, l)) return !r.failed;  // a title alone
    bool penZeroMoves = l.pen == 0;
    if (l.pen > 0) maker.colour = l.pen;
    r.pos = dataPos;
    r.line = dataLine;
    std::vector<Point3> run;
    bool ended = false;
    while (!ended && ReadPenLine(r, 2, l)) {
        bool breaks = l.pen < 0 || (penZeroMoves ? l.pen == 0 : l.pen > 0);
        if (breaks && !BreakRun(r, maker, run, l, ended)) return false;
        if (!breaks && !ContinueRun(maker, run, l.point)) return Refused(r, maker);
        if (l.pen > 0) maker.colour = l.pen;
    }
    if (r.failed) return false;
    return FinishRun(maker, run) || Refused(r, maker);
}

bool ParseGeo(base::TextReader& r, Maker& maker) {
    if (!ReadTitle(r)) return false;
    std::vector<Point3> run;
    bool ended = false;
    PenLine l;
    while (!ended && ReadPenLine(r, 3, l)) {
        if (l.pen == 0 && !ContinueRun(maker, run, l.point)) return Refused(r, maker);
        if (l.pen == 0) continue;
        if (!BreakRun(r, maker, run, l, ended)) return false;
        if (!ended) maker.colour = l.pen;
    }
    if (r.failed) return false;
    return FinishRun(maker, run) || Refused(r, maker);
}

using Parser = bool (*)(base::TextReader& r, Maker& maker);

bool ReadPlotFile(std::FILE* file, const std::string& fileName866, const char* marker,
                  Parser parse) {
    base::TextReader r;
    if (!LoadFile(file, fileName866, r)) return false;
    base::Notice(marker);
    Maker maker;
    maker.colour = drawing::CurrentObjectColour();
    maker.level = drawing::CurrentObjectLevel();
    if (!parse(r, maker)) {
        base::ReportReadError(fileName866, r.errorLine, r.what);
        return false;
    }
    return TakeOver(maker.drawing, NeverStop) != Outcome::Failed;
}

}  // namespace

bool ReadUgfFile(std::FILE* file, const std::string& fileName866) {
    return ReadPlotFile(file, fileName866, "WWODUGF", ParseUgf);
}

bool ReadGeoFile(std::FILE* file, const std::string& fileName866) {
    return ReadPlotFile(file, fileName866, "WWOGEO", ParseGeo);
}

}  // namespace importer

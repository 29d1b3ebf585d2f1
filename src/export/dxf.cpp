// DXF output. Every figure of the picture becomes entities in the colour
// that was current when it was output, written as the nearest AutoCAD
// colour index: a single point a POINT, two points a LINE, more points an
// open POLYLINE of VERTEXes, line pairs one LINE per complete pair, and
// each text a TEXT whose height is the distance of its upper-left corner
// from the base line and whose angle is the base line's direction in the
// x-y plane. Each part of the picture (scheme, loads, supports, results,
// drawing) goes on a layer of its own.
//
// The file holds one entity for each thing on the screen: a segment whose
// points all fall on one written point is left out (unless it is a single
// point), repeated points of a polyline are written once, and an entity
// whose written geometry an earlier one already has (the deformed rod of a
// scheme not yet analysed lies on the rod) is not written again.
#include "export/dxf.h"
#include "export/fixed_point.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "base/aci.h"
#include "base/numbers.h"
#include "base/text.h"
#include "picture/output.h"
#include "picture/picture.h"
#include "platform/colour.h"
#include "platform/device.h"

namespace exporter {

namespace {

// The text style of every text. LibreCAD draws a text in the font its
// style is named after (cyrillic_ii is one of its fonts that has Cyrillic
// letters); AutoCAD in the style's font file, a TrueType font every Windows
// has in Cyrillic too.
const char* const kTextStyle = "CYRILLIC_II";
const char* const kTextFont = "arial.ttf";

// Layer names by picture part; "0" is the layer every DXF file has.
const char* const kLayerNames[picture::kPartCount] = {"0",        "SCHEME",  "LOADS",
                                                      "SUPPORTS", "RESULTS", "DRAWING"};

struct DxfState {
    std::FILE* file = nullptr;
    std::string pending;                   // lines not yet handed to the file
    std::unordered_set<uint64_t> written;  // the geometry of the entities written so far
};

DxfState state;

// DOS text files end their lines with CR LF; readers accept both.
void Line(const std::string& text) {
    state.pending += text;
    state.pending += "\r\n";
}

void Flush() {
    if (state.file && !state.pending.empty())
        std::fwrite(state.pending.data(), 1, state.pending.size(), state.file);
    state.pending.clear();
}

void Lines(std::initializer_list<const char*> lines) {
    for (const char* l : lines) Line(l);
}

void Group(int code, const std::string& value) {
    Line(DxfCode(code));
    Line(value);
}

void IntGroup(int code, int value) { Group(code, std::to_string(value)); }
void RealGroup(int code, double value) { Group(code, DxfReal(value)); }

// A point as the three coordinate values it is written with.
struct WrittenPoint {
    std::string x, y, z;
    bool operator==(const WrittenPoint& o) const { return x == o.x && y == o.y && z == o.z; }
};

WrittenPoint AsWritten(const float p[3]) { return {DxfReal(p[0]), DxfReal(p[1]), DxfReal(p[2])}; }

void PointGroups(int first, const WrittenPoint& p) {
    Group(first, p.x);
    Group(first + 10, p.y);
    Group(first + 20, p.z);
}

// FNV-1a over the written values.
uint64_t Hash(uint64_t h, const std::string& text) {
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return (h ^ 0xFF) * 1099511628211ull;
}

uint64_t HashPoints(char kind, const std::vector<WrittenPoint>& points, bool reversed) {
    uint64_t h = Hash(14695981039346656037ull, std::string(1, kind));
    for (size_t i = 0; i < points.size(); i++) {
        const WrittenPoint& p = points[reversed ? points.size() - 1 - i : i];
        h = Hash(Hash(Hash(h, p.x), p.y), p.z);
    }
    return h;
}

// False when an entity of this geometry, in either direction, was written before.
bool FirstOfItsKind(char kind, const std::vector<WrittenPoint>& points) {
    uint64_t forward = HashPoints(kind, points, false), backward = HashPoints(kind, points, true);
    uint64_t key = forward < backward ? forward : backward;
    return state.written.insert(key).second;
}

// The colour index of a drawing colour, worked out once for each colour.
int AciOfColour(int colour) {
    static int aci[platform::kColourCount] = {};
    if (colour < 0 || colour >= platform::kColourCount) return 7;
    if (aci[colour] == 0) aci[colour] = base::NearestAci(platform::ColourTable(colour));
    return aci[colour];
}

const char* LayerOf(int part) {
    return part >= 0 && part < picture::kPartCount ? kLayerNames[part] : kLayerNames[0];
}

void EntityStart(const char* name, int aci, const char* layer) {
    Group(0, name);
    IntGroup(62, aci);
    Group(8, layer);
}

void WriteLine(const WrittenPoint& a, const WrittenPoint& b, int aci, const char* layer) {
    if (a == b || !FirstOfItsKind('L', {a, b})) return;
    EntityStart("LINE", aci, layer);
    PointGroups(10, a);
    PointGroups(11, b);
}

// A polyline whose points do not share one z is a 3-D polyline (flags 8,
// its vertices 32), which CAD does not flatten onto one elevation.
void WritePolyline(const std::vector<WrittenPoint>& points, int aci, const char* layer) {
    if (!FirstOfItsKind('P', points)) return;
    bool space = false;
    for (const WrittenPoint& p : points) space = space || p.z != points[0].z;
    EntityStart("POLYLINE", aci, layer);
    IntGroup(66, 1);
    if (space) IntGroup(70, 8);
    for (const WrittenPoint& p : points) {
        Group(0, "VERTEX");
        Group(8, layer);
        PointGroups(10, p);
        if (space) IntGroup(70, 32);
    }
    Group(0, "SEQEND");
}

WrittenPoint GetPoint(int index) {
    float p[3] = {0, 0, 0};
    picture::BUF_GET(index, p[0], p[1], p[2]);
    return AsWritten(p);
}

// The points of a polyline segment without the repeats of a point.
std::vector<WrittenPoint> PolylinePoints(int first, int last) {
    std::vector<WrittenPoint> points;
    for (int p = first; p <= last; p++) {
        WrittenPoint w = GetPoint(p);
        if (points.empty() || !(points.back() == w)) points.push_back(w);
    }
    return points;
}

void WriteSegment(int start, int last, int aci, const char* layer) {
    int first = std::abs(start);
    if (last < first) return;
    if (start <= 0) {
        for (int p = first; p + 1 <= last; p += 2)
            WriteLine(GetPoint(p), GetPoint(p + 1), aci, layer);
        return;
    }
    if (last == first) {
        WrittenPoint a = GetPoint(first);
        if (!FirstOfItsKind('O', {a})) return;
        EntityStart("POINT", aci, layer);
        PointGroups(10, a);
        return;
    }
    std::vector<WrittenPoint> points = PolylinePoints(first, last);
    if (points.size() == 2)
        WriteLine(points[0], points[1], aci, layer);
    else if (points.size() > 2)
        WritePolyline(points, aci, layer);
}

// Height and angle (degrees, 0 <= a < 360) of a text box. A base line of
// no length in the x-y plane is taken along +x, and a box of no height
// gets height 1, so that the entity stays a valid TEXT.
void TextFrame(const picture::PictureText& t, double& height, double& angle) {
    double ux = static_cast<double>(t.p1[0]) - t.p0[0];
    double uy = static_cast<double>(t.p1[1]) - t.p0[1];
    double length = std::hypot(ux, uy);
    if (length > 0) {
        ux /= length;
        uy /= length;
    } else {
        ux = 1;
        uy = 0;
    }
    height = (static_cast<double>(t.p2[1]) - t.p0[1]) * ux -
             (static_cast<double>(t.p2[0]) - t.p0[0]) * uy;
    if (height == 0) height = 1;
    angle = std::atan2(uy, ux) * 180.0 / M_PI;
    if (angle < 0) angle += 360.0;
    if (angle >= 360.0) angle -= 360.0;
}

void WriteText(const picture::PictureText& t, int aci) {
    double height = 0, angle = 0;
    TextFrame(t, height, angle);
    WrittenPoint at = AsWritten(t.p0);
    std::string text = ToWindowsCyrillic(t.text);
    if (!FirstOfItsKind('T', {at, {DxfReal(height), DxfReal(angle), text}})) return;
    EntityStart("TEXT", aci, LayerOf(t.part));
    PointGroups(10, at);
    RealGroup(40, height);
    RealGroup(50, angle);
    Group(1, text);
    Group(7, kTextStyle);
}

void LayerTable() {
    Lines({"0", "TABLE", "2", "LAYER", "70"});
    Line(std::to_string(picture::kPartCount));
    for (const char* name : kLayerNames) {
        Lines({"0", "LAYER", "2"});
        Line(name);
        Lines({"70", "64", "62", "7", "6", "CONTINUOUS"});
    }
    Lines({"0", "ENDTAB"});
}

}  // namespace

std::string DxfCode(int code) { return base::FormatInt(code, 2); }

std::string DxfReal(double value) { return FixedPoint(value, 6, 3); }

std::string ToWindowsCyrillic(const std::string& text866) {
    return base::Cp1251FromUtf8(base::Utf8FromCp866(text866));
}

int DxfColourIndex(int colour) { return AciOfColour(colour); }

const char* DxfLayerName(int part) { return LayerOf(part); }

void SetDxfFile(std::FILE* file) {
    state.file = file;
    state.pending.clear();
    state.written.clear();
}

void WriteDxfHeader() {
    Lines({"999", "DXF created from CAD/CAM Pelora"});
    Lines({"0", "SECTION", "2", "HEADER"});
    Lines({"9", "$ACADVER", "1", "AC1006"});
    Lines({"9", "$DWGCODEPAGE", "3", "ANSI_1251"});
    Lines({"9", "$INSBASE", "10", "0.0", "20", "0.0", "30", "0.0"});
    Lines({"9", "$EXTMIN", "10", "0.0", "20", "0.0"});
    Lines({"9", "$EXTMAX", "10", "1000.0", "20", "1000.0"});
    Lines({"0", "ENDSEC"});
    Lines({"0", "SECTION", "2", "TABLES"});
    Lines({"0", "TABLE", "2", "LTYPE", "70", "1"});
    Lines({"0", "LTYPE", "2", "CONTINUOUS", "70", "64", "3", "Solid line", "72", "65", "73", "0",
           "40", "0.000000"});
    Lines({"0", "ENDTAB"});
    LayerTable();
    Lines({"0", "TABLE", "2", "STYLE", "70", "1"});
    Lines({"0", "STYLE", "2"});
    Line(kTextStyle);
    Lines({"70", "0", "40", "0.0", "41", "1.0", "50", "0.0", "71", "0", "42", "2.5", "3"});
    Line(kTextFont);
    Lines({"4", "", "0", "ENDTAB"});
    Lines({"0", "ENDSEC"});
    Lines({"0", "SECTION", "2", "BLOCKS"});
    Lines({"0", "ENDSEC"});
    Flush();
}

void WriteDxfEntities(int colour) {
    int aci = AciOfColour(colour);
    for (int i = 1; i <= picture::SegCount(); i++) {
        int start = 0, last = -1, kind = 0, segmentColour = 0;
        picture::GetSegment(i, start, last, kind, segmentColour);
        WriteSegment(start, last, aci, LayerOf(picture::SegmentPart(i)));
    }
    for (int t = 1; t <= picture::TextCount(); t++) {
        picture::PictureText text;
        picture::GetText(t, text);
        WriteText(text, aci);
    }
    Flush();
    platform::SetColour(platform::kWhite);
}

namespace {

void DxfFigure(int colour) {
    picture::RenderFigure();
    WriteDxfEntities(colour);
}

}  // namespace

const picture::Sink kDxfSink = {DxfFigure};

bool WriteDxfFile(std::FILE* file) {
    SetDxfFile(file);
    picture::ClearPictureError();
    WriteDxfHeader();
    Group(0, "SECTION");
    Group(2, "ENTITIES");
    bool whole = picture::RedrawInto(kDxfSink);
    Group(0, "ENDSEC");
    Group(0, "EOF");
    Flush();
    SetDxfFile(nullptr);
    return whole && std::ferror(file) == 0;
}

files::Written WriteDxfCommand(std::FILE* file, const std::string&) {
    return WriteDxfFile(file) ? files::Written::kWhole : files::Written::kFailed;
}

}  // namespace exporter

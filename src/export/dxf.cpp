// DXF output. Every figure of the picture becomes entities on layer "1" in
// the colour that was current when it was output: a single point a POINT,
// two points a LINE, more points an open POLYLINE of VERTEXes, line pairs
// one LINE per complete pair, and each text a TEXT whose height is the
// distance of its upper-left corner from the base line and whose angle is
// the base line's direction in the x-y plane.
#include "export/dxf.h"
#include "export/fixed_point.h"

#include <cmath>
#include <cstdlib>

#include "base/numbers.h"
#include "base/text.h"
#include "picture/output.h"
#include "picture/picture.h"
#include "platform/colour.h"

namespace exporter {

namespace {

struct DxfState {
    std::FILE* file = nullptr;
    std::string pending;  // lines not yet handed to the file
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

void PointGroups(int first, const float p[3]) {
    RealGroup(first, p[0]);
    RealGroup(first + 10, p[1]);
    RealGroup(first + 20, p[2]);
}

void EntityStart(const char* name, int colour) {
    Group(0, name);
    IntGroup(62, colour);
    Group(8, "1");
}

void GetPoint(int index, float p[3]) { picture::BUF_GET(index, p[0], p[1], p[2]); }

void WriteLine(const float a[3], const float b[3], int colour) {
    EntityStart("LINE", colour);
    PointGroups(10, a);
    PointGroups(11, b);
}

void WriteSegment(int start, int last, int colour) {
    int first = std::abs(start);
    if (last < first) return;
    float a[3], b[3];
    if (start <= 0) {
        for (int p = first; p + 1 <= last; p += 2) {
            GetPoint(p, a);
            GetPoint(p + 1, b);
            WriteLine(a, b, colour);
        }
    } else if (last == first) {
        GetPoint(first, a);
        EntityStart("POINT", colour);
        PointGroups(10, a);
    } else if (last == first + 1) {
        GetPoint(first, a);
        GetPoint(last, b);
        WriteLine(a, b, colour);
    } else {
        Group(0, "POLYLINE");
        IntGroup(66, 1);
        IntGroup(62, colour);
        Group(8, "1");
        for (int p = first; p <= last; p++) {
            GetPoint(p, a);
            Group(0, "VERTEX");
            Group(8, "1");
            PointGroups(10, a);
        }
        Group(0, "SEQEND");
    }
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

void WriteText(const picture::PictureText& t, int colour) {
    double height = 0, angle = 0;
    TextFrame(t, height, angle);
    EntityStart("TEXT", colour);
    PointGroups(10, t.p0);
    RealGroup(40, height);
    RealGroup(50, angle);
    Group(1, ToWindowsCyrillic(t.text));
}

}  // namespace

std::string DxfCode(int code) { return base::FormatInt(code, 2); }

std::string DxfReal(double value) { return FixedPoint(value, 6, 3); }

std::string ToWindowsCyrillic(const std::string& text866) {
    return base::Cp1251FromUtf8(base::Utf8FromCp866(text866));
}

void SetDxfFile(std::FILE* file) {
    state.file = file;
    state.pending.clear();
}

void WriteDxfHeader() {
    Lines({"999", "DXF created from CAD/CAM Pelora"});
    Lines({"0", "SECTION", "2", "HEADER"});
    Lines({"9", "$ACADVER", "1", "AC1006"});
    Lines({"9", "$INSBASE", "10", "0.0", "20", "0.0", "30", "0.0"});
    Lines({"9", "$EXTMIN", "10", "0.0", "20", "0.0"});
    Lines({"9", "$EXTMAX", "10", "1000.0", "20", "1000.0"});
    Lines({"0", "ENDSEC"});
    Lines({"0", "SECTION", "2", "TABLES"});
    Lines({"0", "TABLE", "2", "LTYPE", "70", "1"});
    Lines({"0", "LTYPE", "2", "CONTINUOUS", "70", "64", "3", "Solid line", "72", "65", "73", "0",
           "40", "0.000000"});
    Lines({"0", "ENDTAB"});
    Lines({"0", "TABLE", "2", "LAYER", "70", "6"});
    Lines({"0", "LAYER", "2", "1", "70", "64", "62", "7", "6", "CONTINUOUS"});
    Lines({"0", "LAYER", "2", "2", "70", "64", "62", "7", "6", "CONTINUOUS"});
    Lines({"0", "ENDTAB"});
    Lines({"0", "TABLE", "2", "STYLE", "70", "0"});
    Lines({"0", "ENDTAB"});
    Lines({"0", "ENDSEC"});
    Lines({"0", "SECTION", "2", "BLOCKS"});
    Lines({"0", "ENDSEC"});
    Flush();
}

void WriteDxfEntities(int colour) {
    // DXF colour numbers end at 255; a shade beyond them is drawn white.
    if (colour < 0 || colour > 255) colour = 7;
    for (int i = 1; i <= picture::SegCount(); i++) {
        int start = 0, last = -1, kind = 0, segmentColour = 0;
        picture::GetSegment(i, start, last, kind, segmentColour);
        WriteSegment(start, last, colour);
    }
    for (int t = 1; t <= picture::TextCount(); t++) {
        picture::PictureText text;
        picture::GetText(t, text);
        WriteText(text, colour);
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
    state.file = file;
    picture::ClearPictureError();
    WriteDxfHeader();
    Group(0, "SECTION");
    Group(2, "ENTITIES");
    bool whole = picture::RedrawInto(kDxfSink);
    Group(0, "ENDSEC");
    Group(0, "EOF");
    Flush();
    state.file = nullptr;
    return whole && std::ferror(file) == 0;
}

files::Written WriteDxfCommand(std::FILE* file, const std::string&) {
    return WriteDxfFile(file) ? files::Written::kWhole : files::Written::kFailed;
}

}  // namespace exporter

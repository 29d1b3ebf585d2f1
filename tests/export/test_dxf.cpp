// The DXF writer: number and group formats, the entities of each kind of
// segment and of texts, code page 1251, and whole files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/aci.h"
#include "base/numbers.h"

#include "base/text.h"
#include "export/dxf.h"
#include "export/fixed_point.h"
#include "export_test.h"

namespace {

using export_test::ExportTest;
using export_test::Lines;
using export_test::OutputSegment;

// Group codes are right-aligned in two columns, so 0 and 8 gain a leading space while 10 and 62 do
// not.
TEST(DxfFormat, GroupCodesAndReals) {
    struct {
        int code;
        const char* text;
    } codes[] = {{0, " 0"}, {8, " 8"}, {10, "10"}, {62, "62"}, {66, "66"}};
    for (const auto& c : codes) EXPECT_EQ(exporter::DxfCode(c.code), c.text);
    // Three decimals, right-aligned in at least six columns: 0 gives five characters and gains a
    // space, and -12345.5 outgrows the width and is kept whole. 123.4567 rounds up to 123.457, and
    // 0.0004 rounds down to zero.
    struct {
        double value;
        const char* text;
    } reals[] = {{12.5, "12.500"},   {0, " 0.000"},         {-3.25, "-3.250"},
                 {999.5, "999.500"}, {123.4567, "123.457"}, {-12345.5, "-12345.500"},
                 {0.0004, " 0.000"}};
    for (const auto& r : reals) EXPECT_EQ(exporter::DxfReal(r.value), r.text) << r.value;
}

// The fast fixed-point text agrees with printf's, ties included.
TEST(DxfFormat, RealsAsPrintfWritesThem) {
    // Picked by hand for the awkward cases: a negative zero, values that round to or near zero
    // from either side, and numbers wider than the field.
    std::vector<double> values = {-0.0, 0.0625, 0.0005, -0.0005, 2.5e-4, 1e9, -123456.789};
    // A k that is an odd multiple of 8 gives a tie: 8 / 128 is 0.0625, or 62.5 thousandths. Such
    // fractions are exact in binary, so the tie is a true one and the rounding rule decides the
    // last digit.
    for (int k = -4096; k <= 4096; k++) values.push_back(k / 128.0);  // exact halves of 1/1000
    // The fixed seed gives the same 20000 values in each run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; i++) {
        // The unsigned product wraps modulo 2^32, which is defined behaviour and part of the
        // generator.
        seed = seed * 1664525u + 1013904223u;
        // A power of two from 2^-12 to 2^27, so that small and large numbers come up equally often
        // instead of nearly all being large.
        float magnitude = std::ldexp(1.0f, static_cast<int>(seed % 40) - 12);
        seed = seed * 1664525u + 1013904223u;
        // The seed, stepped again since it chose the magnitude, becomes a fraction from -0.5 up to
        // 0.5. The cast rounds the product to a float, unlike the 0.1 added after the loop.
        values.push_back(
            static_cast<float>((static_cast<double>(seed) / 4294967296.0 - 0.5) * magnitude));
    }
    values.push_back(0.1);  // not a float: printf itself
    for (double v : values) {
        // The reference is width 6 with 3 decimals. ASSERT stops at the first value that differs,
        // so one wrong rule does not print thousands of failures.
        ASSERT_EQ(exporter::DxfReal(v), base::FormatFixed(v, 6, 3)) << v;
        // Other decimal counts have other ties: 0.5 is one with no decimals, 0.125 with two.
        for (int decimals : {0, 2, 3})
            ASSERT_EQ(exporter::FixedPoint(v, 5, decimals), base::FormatFixed(v, 5, decimals))
                << v << " with " << decimals << " decimals";
    }
}

TEST(DxfFormat, TextGoesToCodePage1251) {
    EXPECT_EQ(exporter::ToWindowsCyrillic("\x86"), "\xC6");  // Zhe
    // The letters stand at the edges of the code page 866 runs: its small letters break off after
    // п and resume elsewhere at р, and Ё and ё lie outside the alphabet in both code pages.
    EXPECT_EQ(exporter::ToWindowsCyrillic(base::cp866("АЯаяпрЁё")),
              base::Cp1251FromUtf8("АЯаяпрЁё"));
    // The expected bytes are spelled out, so this check does not depend on the base library's
    // conversion to 1251. The space and digits stay as they are.
    EXPECT_EQ(exporter::ToWindowsCyrillic(base::cp866("Узел 12")), "\xD3\xE7\xE5\xEB 12");
}

// Sends figures straight to the DXF sink without writing a whole file, so the temporary file holds
// entities alone, with no header or end.
class DxfEntities : public ExportTest {
protected:
    void SetUp() override {
        // The base goes first: it opens file_ and selects the screen sink. In the other order the
        // writer would get a null file and the DXF sink would be replaced.
        ExportTest::SetUp();
        exporter::SetDxfFile(file_);
        picture::SetSink(exporter::kDxfSink);
    }
    void TearDown() override {
        // The writer lets go of the file before the base class closes it.
        exporter::SetDxfFile(nullptr);
        ExportTest::TearDown();
    }
    // The names of the entities written (the values of the " 0" groups).
    std::vector<std::string> Entities() {
        std::vector<std::string> lines = Lines(Written()), names;
        // The file alternates a group code line with a value line, so codes are at even positions.
        // Stepping by two keeps a value that happens to read " 0" from being taken for a code.
        for (size_t i = 0; i + 1 < lines.size(); i += 2)
            if (lines[i] == " 0") names.push_back(lines[i + 1]);
        return names;
    }
};

TEST_F(DxfEntities, EachKindOfSegment) {
    using Names = std::vector<std::string>;
    // The number of points decides the entity as well as the kind: one gives a POINT, two a LINE,
    // more a POLYLINE with its vertices and SEQEND. Five points as line pairs make two lines, and
    // the unpaired fifth is dropped.
    struct Case {
        int kind;
        std::vector<float> points;
        Names expected;
    } cases[] = {
        {picture::kPolyline, {1, 2, 3}, {"POINT"}},
        {picture::kPolyline, {0, 0, 0, 5, 0, 0}, {"LINE"}},
        {picture::kTriangle,
         {0, 0, 0, 5, 0, 0, 0, 5, 0},
         {"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "SEQEND"}},
        {picture::kLinePairs, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0}, {"LINE", "LINE"}},
    };
    for (const Case& c : cases) {
        // Empties the file while file_ stays the same stream, so Entities() sees this case alone.
        // The writer is not given the file anew and still remembers what it wrote, so no two cases
        // here may contain the same entity.
        std::freopen(nullptr, "w+b", file_);
        OutputSegment(c.kind, c.points, 3);
        EXPECT_EQ(Entities(), c.expected) << c.points.size() / 3 << " points";
    }
}

TEST_F(DxfEntities, LineGroupsInModelCoordinates) {
    // The view is turned: DXF keeps model coordinates all the same.
    const double turned[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    // A quarter turn: were the projection applied, the first end (1.5, -2) would come out as (-2,
    // -1.5).
    picture::SetProjection(turned);
    OutputSegment(picture::kPolyline, {1.5f, -2, 0, 123.4567f, 0, 7}, 5);
    // Purple, on layer 0 (the figure belongs to no part of the picture).
    EXPECT_EQ(Written(),
              " 0\r\nLINE\r\n62\r\n214\r\n 8\r\n0\r\n"
              "10\r\n 1.500\r\n20\r\n-2.000\r\n30\r\n 0.000\r\n"
              "11\r\n123.457\r\n21\r\n 0.000\r\n31\r\n 7.000\r\n");
    // OutputSegment set colour 5, but once the figure is output the device is left at 15.
    EXPECT_EQ(platform::Device.GetColor(), 15);
}

TEST_F(DxfEntities, TextHeightAngleAndCyrillic) {
    // With p0 at the origin, p1 gives the direction of the text and the length of p2 its height.
    // The angle is kept from 0 up to 360: p1 = (0, -10, 0) points straight down and gives 270, not
    // -90.
    struct Case {
        float p1[3], p2[3];
        const char* height;
        const char* angle;
    } cases[] = {
        {{10, 0, 0}, {0, 2, 0}, " 2.000", " 0.000"},
        {{0, -10, 0}, {2, 0, 0}, " 2.000", "270.000"},
        {{0, 10, 0}, {-3, 0, 0}, " 3.000", "90.000"},
        {{-10, 0, 0}, {0, -2, 0}, " 2.000", "180.000"},
    };
    for (const Case& c : cases) {
        std::freopen(nullptr, "w+b", file_);
        platform::Device.SetColor(2);
        picture::ResetFigure();
        const float p0[3] = {0, 0, 0};
        picture::AddText(base::cp866("Ж1"), p0, c.p1, c.p2, 0);
        picture::EndFigure();
        picture::OutputFigure();
        std::vector<std::string> lines = Lines(Written());
        // Ten groups of a code and a value, so odd indices are values. ASSERT is needed because
        // the indexing below would run past the end of a shorter vector.
        ASSERT_EQ(lines.size(), 20u);
        EXPECT_EQ(lines[1], "TEXT");
        EXPECT_EQ(lines[3], "94");  // dark green
        EXPECT_EQ(lines[13], c.height);
        EXPECT_EQ(lines[15], c.angle);
        EXPECT_EQ(lines[16], " 1");
        // The literal is split because a hex escape takes in all hex digits that follow: written
        // together, the digit 1 would become part of the escape.
        EXPECT_EQ(lines[17],
                  "\xC6"
                  "1");
        EXPECT_EQ(lines[19], "CYRILLIC_II");  // the style whose font has Cyrillic letters
    }
}

// The sixteen colours as the colour indices nearest to them; a shade of a
// ramp as one of its hue.
TEST(DxfFormat, ColourIndicesOfTheScreensColours) {
    // The entity tests rely on the same mapping: colour 2 is written as 94, 4 as 14, 5 as 214 and
    // 9 as 5.
    const int expected[16] = {18, 174, 94, 134, 14, 214, 54, 8, 9, 5, 3, 4, 1, 6, 2, 7};
    for (int c = 0; c < 16; c++) EXPECT_EQ(exporter::DxfColourIndex(c), expected[c]) << c;
    // Light green (tension) and red (compression) are pure index colours.
    EXPECT_EQ(base::AciRgb(exporter::DxfColourIndex(10)), platform::ColourTable(10));
    EXPECT_EQ(base::AciRgb(exporter::DxfColourIndex(12)), platform::ColourTable(12));
    // The middle of the blue ramp (ramp 1: only blue rises) is a blue index.
    uint32_t rgb = base::AciRgb(exporter::DxfColourIndex(16 + 64 + 32));
    // The colour is packed as 0xRRGGBB, so the low byte is blue and bits 16 to 23 are red. Entry
    // 16 + 64 + 32 skips the sixteen plain colours and ramp 0, then goes halfway into ramp 1.
    EXPECT_GT(rgb & 0xFF, (rgb >> 16) & 0xFF);
    // 528 is 16 + 8 * 64. It and -1 both fall back to index 7, the one colour 15 gets.
    EXPECT_EQ(exporter::DxfColourIndex(528), 7);
    EXPECT_EQ(exporter::DxfColourIndex(-1), 7);
}

// One entity for each thing on the screen.
TEST_F(DxfEntities, NothingTwiceNothingOfNoExtent) {
    using Names = std::vector<std::string>;
    // A line counts as the same in either direction and from either kind of segment. Neighbouring
    // points that differ by less than the three written decimals, such as z = 0 and 0.0001, merge:
    // one point left gives nothing, two give a LINE. A polyline that returns to its start keeps
    // all four vertices, because its equal points are not neighbours.
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::vector<float>>> segments;  // of one figure
        Names expected;
    } cases[] = {
        {"a rod and its deformed rod on it",
         {{picture::kPolyline, {0, 0, 0, 5, 0, 0}}, {picture::kPolyline, {0, 0, 0, 5, 0, 0}}},
         {"LINE"}},
        {"the same line the other way",
         {{picture::kPolyline, {0, 0, 0, 5, 0, 0}}, {picture::kLinePairs, {5, 0, 0, 0, 0, 0}}},
         {"LINE"}},
        {"a line of no length", {{picture::kPolyline, {1, 1, 0, 1, 1, 0}}}, {}},
        {"a polyline of one point", {{picture::kTriangle, {2, 2, 0, 2, 2, 0, 2, 2, 0.0001f}}}, {}},
        {"a polyline of two points", {{picture::kTriangle, {2, 2, 0, 2, 2, 0, 3, 2, 0}}}, {"LINE"}},
        {"a polyline that comes back",
         {{picture::kPolyline, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0}}},
         {"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "VERTEX", "SEQEND"}},
        {"line pairs of no length",
         {{picture::kLinePairs, {0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0}}},
         {"LINE"}},
        {"a point twice",
         {{picture::kPolyline, {1, 2, 3}}, {picture::kPolyline, {1, 2, 3}}},
         {"POINT"}},
    };
    for (const Case& c : cases) {
        std::freopen(nullptr, "w+b", file_);
        // Setting the file again, though the pointer is unchanged, makes the writer forget earlier
        // entities. Without it the second case would find its line already written by the first
        // and give nothing.
        exporter::SetDxfFile(file_);
        platform::Device.SetColor(7);
        picture::ResetFigure();
        for (const auto& [kind, points] : c.segments) {
            picture::BeginSegment(kind);
            for (size_t i = 0; i + 2 < points.size(); i += 3)
                picture::AddPoint(points[i], points[i + 1], points[i + 2]);
        }
        picture::EndFigure();
        picture::OutputFigure();
        EXPECT_EQ(Entities(), c.expected) << c.what;
    }
    // A later figure repeats nothing either; a new file starts afresh.
    std::freopen(nullptr, "w+b", file_);
    // Set once for the two figures that follow, so the second, the same line reversed, must be
    // recognised across figures.
    exporter::SetDxfFile(file_);
    OutputSegment(picture::kPolyline, {0, 0, 0, 5, 0, 0}, 3);
    OutputSegment(picture::kPolyline, {5, 0, 0, 0, 0, 0}, 3);
    EXPECT_EQ(Entities(), std::vector<std::string>{"LINE"});
}

// Each segment and text on the layer of its part of the picture; a
// polyline off one plane a 3-D polyline.
TEST_F(DxfEntities, LayersOfThePicturesParts) {
    platform::Device.SetColor(15);
    // The part is a current setting that a segment or text takes when it is added, so one figure
    // can hold several parts.
    picture::SetPicturePart(picture::kPartScheme);
    picture::ResetFigure();
    picture::BeginSegment(picture::kPolyline);
    picture::AddPoint(0, 0, 0);
    picture::AddPoint(1, 0, 0);
    picture::SetPicturePart(picture::kPartResults);
    picture::BeginSegment(picture::kPolyline);
    picture::AddPoint(0, 0, 0);
    // The middle point is at z = 1 and its neighbours at 0. This difference in height is what
    // makes the polyline a 3-D one.
    picture::AddPoint(1, 0, 1);
    picture::AddPoint(2, 0, 0);
    const float p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0};
    picture::AddText("N", p0, p1, p2, 0);
    picture::EndFigure();
    picture::OutputFigure();
    // The fixture does not reset the part, so it is put back here. Otherwise figures of later
    // tests would land on RESULTS instead of layer 0.
    picture::SetPicturePart(picture::kPartOther);
    std::vector<std::string> lines = Lines(Written()), layers, flags;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i] == " 8") layers.push_back(lines[i + 1]);
        if (lines[i] == "70") flags.push_back(lines[i + 1]);
    }
    // The line; the polyline, its three vertices and the text.
    std::vector<std::string> expected = {"SCHEME",  "RESULTS", "RESULTS",
                                         "RESULTS", "RESULTS", "RESULTS"};
    // SEQEND writes no layer group, so the polyline contributes four entries: itself and its three
    // vertices.
    EXPECT_EQ(layers, expected);
    // Group 70 holds flag bits: 8 marks a 3-D polyline and 32 a vertex of one. The LINE and TEXT
    // write no such group.
    EXPECT_EQ(flags, (std::vector<std::string>{"8", "32", "32", "32"}));
}

// Unlike DxfEntities, this fixture sets neither the DXF file nor its sink, because WriteDxfFile is
// given the file and has to arrange the output itself.
class DxfFile : public ExportTest {
protected:
    void SetUp() override { ExportTest::SetUp(); }
};

// Codes and values alternate, and here the codes are not padded, unlike those of the entities. The
// tables must agree with what the entities refer to: the LAYER count of 6 is layer 0 plus the five
// named parts, and CYRILLIC_II is the style the texts name. The ANSI_1251 entry tells a reader how
// to decode the text bytes.
const char* const kHeaderLines[] = {"999", "DXF created from CAD/CAM Pelora",
                                    "0",   "SECTION",
                                    "2",   "HEADER",
                                    "9",   "$ACADVER",
                                    "1",   "AC1006",
                                    "9",   "$DWGCODEPAGE",
                                    "3",   "ANSI_1251",
                                    "9",   "$INSBASE",
                                    "10",  "0.0",
                                    "20",  "0.0",
                                    "30",  "0.0",
                                    "9",   "$EXTMIN",
                                    "10",  "0.0",
                                    "20",  "0.0",
                                    "9",   "$EXTMAX",
                                    "10",  "1000.0",
                                    "20",  "1000.0",
                                    "0",   "ENDSEC",
                                    "0",   "SECTION",
                                    "2",   "TABLES",
                                    "0",   "TABLE",
                                    "2",   "LTYPE",
                                    "70",  "1",
                                    "0",   "LTYPE",
                                    "2",   "CONTINUOUS",
                                    "70",  "64",
                                    "3",   "Solid line",
                                    "72",  "65",
                                    "73",  "0",
                                    "40",  "0.000000",
                                    "0",   "ENDTAB",
                                    "0",   "TABLE",
                                    "2",   "LAYER",
                                    "70",  "6",
                                    "0",   "LAYER",
                                    "2",   "0",
                                    "70",  "64",
                                    "62",  "7",
                                    "6",   "CONTINUOUS",
                                    "0",   "LAYER",
                                    "2",   "SCHEME",
                                    "70",  "64",
                                    "62",  "7",
                                    "6",   "CONTINUOUS",
                                    "0",   "LAYER",
                                    "2",   "LOADS",
                                    "70",  "64",
                                    "62",  "7",
                                    "6",   "CONTINUOUS",
                                    "0",   "LAYER",
                                    "2",   "SUPPORTS",
                                    "70",  "64",
                                    "62",  "7",
                                    "6",   "CONTINUOUS",
                                    "0",   "LAYER",
                                    "2",   "RESULTS",
                                    "70",  "64",
                                    "62",  "7",
                                    "6",   "CONTINUOUS",
                                    "0",   "LAYER",
                                    "2",   "DRAWING",
                                    "70",  "64",
                                    "62",  "7",
                                    "6",   "CONTINUOUS",
                                    "0",   "ENDTAB",
                                    "0",   "TABLE",
                                    "2",   "STYLE",
                                    "70",  "1",
                                    "0",   "STYLE",
                                    "2",   "CYRILLIC_II",
                                    "70",  "0",
                                    "40",  "0.0",
                                    "41",  "1.0",
                                    "50",  "0.0",
                                    "71",  "0",
                                    "42",  "2.5",
                                    "3",   "arial.ttf",
                                    "4",   "",
                                    "0",   "ENDTAB",
                                    "0",   "ENDSEC",
                                    "0",   "SECTION",
                                    "2",   "BLOCKS",
                                    "0",   "ENDSEC"};

TEST_F(DxfFile, EmptyPictureHasHeaderAndEmptyEntities) {
    // The redraw is still the empty one installed by SetUp, so nothing comes between the start and
    // end of the ENTITIES section.
    ASSERT_TRUE(exporter::WriteDxfFile(file_));
    std::vector<std::string> expected(std::begin(kHeaderLines), std::end(kHeaderLines));
    // From the ENTITIES section on, the codes are padded to two columns, so " 0" here differs from
    // the "0" of the header.
    for (const char* l : {" 0", "SECTION", " 2", "ENTITIES", " 0", "ENDSEC", " 0", "EOF"})
        expected.push_back(l);
    EXPECT_EQ(Lines(Written()), expected);
    // Compares addresses: after writing, the current sink must be the screen sink itself again, or
    // later drawing would still go to the file.
    EXPECT_EQ(&picture::CurrentSink(), &picture::kScreenSink);
}

TEST_F(DxfFile, EveryFigureOfTheRedrawIsWritten) {
    // The lambda captures nothing, so it converts to the plain function pointer that the picture
    // host calls during the redraw.
    export_test::drawPicture = [] {
        OutputSegment(picture::kPolyline, {0, 0, 0, 1, 1, 0}, 4);
        OutputSegment(picture::kPolyline, {2, 2, 2}, 9);
    };
    ASSERT_TRUE(exporter::WriteDxfFile(file_));
    std::string text = Written();
    // The search takes in the entity name and its colour group together, so it also proves that
    // each figure kept its own colour: 4 became 14 and 9 became 5.
    EXPECT_NE(text.find(" 0\r\nLINE\r\n62\r\n14\r\n"), std::string::npos);  // maroon
    EXPECT_NE(text.find(" 0\r\nPOINT\r\n62\r\n5\r\n"), std::string::npos);  // blue
    // The closing groups take 4 + 8 + 4 + 5 = 21 characters, counting each CR LF as two, so
    // nothing may follow EOF.
    EXPECT_EQ(text.substr(text.size() - 21), " 0\r\nENDSEC\r\n 0\r\nEOF\r\n");
    // The figures were drawn on the screen as well.
    EXPECT_GT(device.Count('l'), 0);
}

}  // namespace

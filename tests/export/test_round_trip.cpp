// What the program writes, its own readers take back: the DXF, plotter and
// coordinate files of an example scheme read into the drawing without a
// complaint, the DXF one object per entity in the colours of the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/text.h"
#include "display/display.h"
#include "drawing/drawing.h"
#include "export/dxf.h"
#include "export/plot.h"
#include "export_test.h"
#include "files/scheme_file.h"
#include "import/import.h"
#include "model/scheme.h"

namespace {

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa". Two neighbouring names may thus share the line break between them.
int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

class RoundTrip : public export_test::ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        console::SetBatchMode(true);
        model::InitScheme();
        std::FILE* f =
            std::fopen((std::string(PELORA_SOURCE_DIR) + "/examples/BRIDGE.RMK").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(
            files::ReadSchemeFile(f, "BRIDGE.RMK", model::Scheme.SchemeTitle, files::KeepFileKind));
        std::fclose(f);
        export_test::drawPicture = display::RedrawScheme;
    }
    void TearDown() override {
        drawing::FreeDrawing();
        model::InitScheme();
        console::SetBatchMode(false);
        ExportTest::TearDown();
    }
    // The file read back into an empty drawing; the objects it made.
    int ReadBack(bool (*reader)(std::FILE*)) {
        drawing::InitDrawing();
        std::rewind(file_);
        EXPECT_TRUE(reader(file_)) << errors.last();
        EXPECT_EQ(errors.count(), 0u) << errors.last();
        return drawing::ObjectCount();
    }
};

// Every kind of entity the writer makes: a point, a line, a polyline, two
// lines of a line-pairs segment and a Cyrillic text.
TEST_F(RoundTrip, DxfOneObjectPerEntity) {
    export_test::drawPicture = [] {
        using export_test::OutputSegment;
        OutputSegment(picture::kPolyline, {5, 5, 0}, 14);
        OutputSegment(picture::kPolyline, {0, 0, 0, 100, 0, 0}, 10);
        OutputSegment(picture::kTriangle, {0, 0, 0, 50, 80, 0, 100, 0, 0}, 12);
        OutputSegment(picture::kLinePairs, {0, 10, 0, 0, 20, 0, 10, 10, 0, 10, 20, 0, 9, 9, 9}, 3);
        platform::Device.SetColor(15);
        picture::ResetFigure();
        const float p0[3] = {0, -20, 0}, p1[3] = {40, -20, 0}, p2[3] = {0, -10, 0};
        picture::AddText(base::cp866("Узел 1"), p0, p1, p2, 0);
        picture::EndFigure();
        picture::OutputFigure();
    };
    ASSERT_TRUE(exporter::WriteDxfFile(file_));
    std::string text = Written();
    int entities = Occurrences(text, "\r\nPOINT\r\n") + Occurrences(text, "\r\nLINE\r\n") +
                   Occurrences(text, "\r\nPOLYLINE\r\n") + Occurrences(text, "\r\nTEXT\r\n");
    ASSERT_EQ(entities, 6);
    int objects = ReadBack(
        [](std::FILE* f) { return importer::ReadDxfFile(f, "OUT.DXF", importer::NeverStop); });
    EXPECT_EQ(objects, entities);
    bool textCameBack = false;
    for (int line = 1; line <= drawing::TextLineCount(); line++)
        textCameBack = textCameBack || drawing::TextGet(line) == base::cp866("Узел 1");
    EXPECT_TRUE(textCameBack);
}

// The colours the file holds as colour indices come back as the colours
// they were on the screen: the program's own file redraws the same picture.
TEST_F(RoundTrip, DxfColoursComeBack) {
    export_test::drawPicture = [] {
        for (int c = 1; c <= 15; c++) {
            float y = static_cast<float>(c);
            export_test::OutputSegment(picture::kPolyline, {0, y, 0, 10, y, 0}, c);
        }
    };
    ASSERT_TRUE(exporter::WriteDxfFile(file_));
    ASSERT_EQ(ReadBack([](std::FILE* f) {
                  return importer::ReadDxfFile(f, "OUT.DXF", importer::NeverStop);
              }),
              15);
    int p = 0, colour = 1;
    for (bool valid = drawing::FirstObject(p); valid; valid = drawing::NextObject(p), colour++) {
        int status, type, objectColour, level;
        drawing::GetObjectFields(p, status, type, objectColour, level);
        EXPECT_EQ(objectColour, colour);
    }
}

TEST_F(RoundTrip, PlotterAndCoordinateFiles) {
    exporter::SetPasses(10, 1);
    ASSERT_TRUE(exporter::WriteUgfFile(file_, exporter::kUgfHeader));
    // Only a lower bound, since this test does not count what was written.
    EXPECT_GT(ReadBack([](std::FILE* f) { return importer::ReadUgfFile(f, "BRIDGE.UGF"); }), 50);

    // Reopening without a name keeps the same file but empties it, so no UGF lines are left behind
    // the coordinate file.
    std::freopen(nullptr, "w+b", file_);
    ASSERT_TRUE(exporter::WriteGeoFile(file_, exporter::kGeoHeader));
    EXPECT_GT(ReadBack([](std::FILE* f) { return importer::ReadGeoFile(f, "BRIDGE.GEO"); }), 50);
}

}  // namespace

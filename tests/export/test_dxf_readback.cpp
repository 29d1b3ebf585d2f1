// DXF files of the example schemes and of an example drawing, read back by
// an independent reader (ezdxf, through dxf_readback.py): no audit errors,
// and the entity counts, coordinates and texts of the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "display/display.h"
#include "drawing/drawing.h"
#include "drawing/drawing_file.h"
#include "export/dxf.h"
#include "export_test.h"
#include "files/scheme_file.h"
#include "model/scheme.h"

namespace {

namespace fs = std::filesystem;

// What the picture holds, counted figure by figure while it is output.
struct Expected {
    std::map<std::string, long> counts{
        {"POINT", 0}, {"LINE", 0}, {"POLYLINE", 0}, {"VERTEX", 0}, {"TEXT", 0}};
    double sum[3] = {0, 0, 0};
    std::vector<std::string> texts;  // UTF-8
};

Expected expected;

void AddPoint(const float p[3]) {
    for (int k = 0; k < 3; k++) expected.sum[k] += std::round(p[k] * 1000.0) / 1000.0;
}

void CountFigure(int) {
    for (int i = 1; i <= picture::SegCount(); i++) {
        int start = 0, last = 0, kind = 0, colour = 0;
        picture::GetSegment(i, start, last, kind, colour);
        int first = std::abs(start), n = last - first + 1;
        if (n < 1) continue;
        if (start < 0) n -= n % 2;
        for (int j = 0; j < n; j++) {
            float p[3];
            picture::BUF_GET(first + j, p[0], p[1], p[2]);
            AddPoint(p);
        }
        if (start < 0)
            expected.counts["LINE"] += n / 2;
        else if (n == 1)
            expected.counts["POINT"]++;
        else if (n == 2)
            expected.counts["LINE"]++;
        else
            expected.counts["POLYLINE"]++, expected.counts["VERTEX"] += n;
    }
    for (int t = 1; t <= picture::TextCount(); t++) {
        picture::PictureText text;
        picture::GetText(t, text);
        AddPoint(text.p0);
        expected.counts["TEXT"]++;
        expected.texts.push_back(base::Utf8FromCp866(text.text));
    }
}

const picture::Sink kCountingSink = {CountFigure};

std::string Python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

class DxfReadBack : public export_test::ExportTest {
protected:
    // The picture drawn by the redraw, counted, then written as DXF and read
    // back; compares the two.
    void CheckRoundTrip(const std::string& name) {
        expected = Expected{};
        picture::RedrawInto(kCountingSink);
        ASSERT_GT(expected.counts["LINE"] + expected.counts["POLYLINE"], 0) << name;

        fs::path dxf = dir.path() / (name + ".DXF"), report = dir.path() / (name + ".txt");
        std::FILE* f = std::fopen(dxf.c_str(), "wb");
        ASSERT_TRUE(exporter::WriteDxfFile(f));
        std::fclose(f);
        std::string script = std::string(PELORA_SOURCE_DIR) + "/tests/export/dxf_readback.py";
        int status = std::system(
            (Python() + " " + script + " " + dxf.string() + " > " + report.string() + " 2>&1")
                .c_str());
        std::ifstream in(report);
        std::stringstream text;
        text << in.rdbuf();
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << text.str();
        ASSERT_EQ(status, 0) << text.str();
        Compare(name, text.str());
    }

    void Compare(const std::string& name, const std::string& report) {
        std::istringstream lines(report);
        std::string line;
        std::vector<std::string> texts;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string key;
            words >> key;
            if (key == "AUDIT") {
                int errors = -1;
                words >> errors;
                EXPECT_EQ(errors, 0) << name << ": " << report;
            } else if (key == "SUM") {
                double s[3];
                words >> s[0] >> s[1] >> s[2];
                long points = expected.counts["POINT"] + 2 * expected.counts["LINE"] +
                              expected.counts["VERTEX"] + expected.counts["TEXT"];
                for (int k = 0; k < 3; k++)
                    EXPECT_NEAR(s[k], expected.sum[k], 1e-3 * (points + 1))
                        << name << " axis " << k;
            } else if (key == "STRING") {
                texts.push_back(line.size() > 7 ? line.substr(7) : "");
            } else if (expected.counts.count(key)) {
                long count = -1;
                words >> count;
                EXPECT_EQ(count, expected.counts[key]) << name << " " << key;
            }
        }
        EXPECT_EQ(texts, expected.texts) << name;
    }
};

TEST_F(DxfReadBack, ExampleSchemes) {
    console::SetBatchMode(true);
    export_test::drawPicture = display::RedrawScheme;
    for (const fs::directory_entry& e :
         fs::directory_iterator(fs::path(PELORA_SOURCE_DIR) / "examples")) {
        if (e.path().extension() != ".RMK") continue;
        model::InitScheme();
        std::FILE* f = std::fopen(e.path().c_str(), "rb");
        ASSERT_NE(f, nullptr);
        bool read = files::ReadSchemeFile(f, base::cp866(e.path().filename().string()),
                                          model::Scheme.SchemeTitle, files::KeepFileKind);
        std::fclose(f);
        ASSERT_TRUE(read) << e.path();
        CheckRoundTrip(e.path().stem().string());
        if (IsSkipped()) break;
    }
    model::InitScheme();
    console::SetBatchMode(false);
}

TEST_F(DxfReadBack, ExampleDrawing) {
    drawing::InitDrawing();
    std::FILE* f =
        std::fopen((std::string(PELORA_SOURCE_DIR) + "/examples/PLAN.SGA").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string title;
    std::vector<drawing::ViewRecord> views;
    bool read = drawing::ReadDrawingFile(f, "PLAN.SGA", title, views);
    std::fclose(f);
    ASSERT_TRUE(read) << errors.last();
    export_test::drawPicture = drawing::DrawAllObjects;
    CheckRoundTrip("PLAN");
    EXPECT_GT(expected.counts["TEXT"], 0);
    drawing::FreeDrawing();
}

}  // namespace

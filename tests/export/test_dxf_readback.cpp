// DXF files of the example schemes and of the example drawings, read back
// by an independent reader (ezdxf, through dxf_readback.py) that finds the
// code page in the header: no audit errors, each thing of the picture once
// on the layer of its part, in the colour index nearest to its colour on
// the screen, and the texts of the picture; and the colour table beside
// ezdxf's.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/aci.h"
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

using Point = std::array<double, 3>;

std::string Format(const Point& p) {
    char text[100];
    std::snprintf(text, sizeof text, "%.3f %.3f %.3f", p[0], p[1], p[2]);
    return text;
}

// The geometry of an entity as the file holds it (three decimals), the
// same whichever way round a line or polyline runs.
std::string Key(const std::string& type, std::vector<std::string> points) {
    std::vector<std::string> backwards(points.rbegin(), points.rend());
    if (backwards < points) points = backwards;
    std::string key = type;
    for (const std::string& p : points) key += " " + p;
    return key;
}

struct Thing {
    std::string layer;
    int colour = 0;    // the program's colour (expected) or the colour index (read back)
    uint32_t rgb = 0;  // read back: of ezdxf's colour table
};

// What the picture holds, figure by figure while it is output: each thing
// on the screen once (the first of those that fall on each other), none of
// no extent.
struct Expected {
    std::map<std::string, Thing> things;
    std::vector<std::string> texts;  // UTF-8
};

// Shared by the hook, which receives nothing but an int, and by the checks. CheckRoundTrip resets
// it at its start, and it still holds the last picture's totals after the call.
Expected expected;

void Expect(const std::string& key, const std::string& layer, int colour) {
    expected.things.emplace(key, Thing{layer, colour});
}

Point PointAt(int index) {
    float p[3];
    picture::BUF_GET(index, p[0], p[1], p[2]);
    return {p[0], p[1], p[2]};
}

void CountSegment(int first, int last, bool pairs, const std::string& layer, int colour) {
    if (pairs) {
        for (int p = first; p + 1 <= last; p += 2) {
            std::string a = Format(PointAt(p)), b = Format(PointAt(p + 1));
            if (a != b) Expect(Key("LINE", {a, b}), layer, colour);
        }
        return;
    }
    if (last == first) {
        Expect(Key("POINT", {Format(PointAt(first))}), layer, colour);
        return;
    }
    std::vector<std::string> points;
    for (int p = first; p <= last; p++) {
        std::string f = Format(PointAt(p));
        if (points.empty() || points.back() != f) points.push_back(f);
    }
    if (points.size() >= 2)
        Expect(Key(points.size() == 2 ? "LINE" : "POLYLINE", points), layer, colour);
}

void CountFigure(int colour) {
    for (int i = 1; i <= picture::SegCount(); i++) {
        int start = 0, last = 0, kind = 0, segmentColour = 0;
        picture::GetSegment(i, start, last, kind, segmentColour);
        if (last < std::abs(start)) continue;
        CountSegment(std::abs(start), last, start < 0,
                     exporter::DxfLayerName(picture::SegmentPart(i)), colour);
    }
    for (int t = 1; t <= picture::TextCount(); t++) {
        picture::PictureText text;
        picture::GetText(t, text);
        std::string utf8 = base::Utf8FromCp866(text.text);
        std::string key = Key("TEXT", {Format({text.p0[0], text.p0[1], text.p0[2]})}) + " " + utf8;
        if (expected.things.count(key)) continue;
        Expect(key, exporter::DxfLayerName(text.part), colour);
        expected.texts.push_back(utf8);
    }
}

const picture::Sink kCountingSink = {CountFigure};

std::string Python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// What ezdxf read back.
struct ReadBack {
    int auditErrors = -1;
    std::string auditMessages;
    std::map<std::string, Thing> things;
    std::vector<std::string> texts;
    std::map<int, uint32_t> table;  // ezdxf's colour table
    int repeated = 0;               // entities of a geometry read before
};

ReadBack Parse(const std::string& report) {
    ReadBack r;
    std::istringstream lines(report);
    std::string line;
    std::vector<std::string> textKeys;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "AUDIT") {
            words >> r.auditErrors;
        } else if (key == "AUDIT-ERROR") {
            r.auditMessages += line + "\n";
        } else if (key == "ENTITY") {
            std::string type, layer;
            int aci = 0, red = 0, green = 0, blue = 0, n = 0;
            words >> type >> layer >> aci >> red >> green >> blue >> n;
            std::vector<std::string> points;
            for (int i = 0; i < n; i++) {
                Point p;
                words >> p[0] >> p[1] >> p[2];
                points.push_back(Format(p));
            }
            std::string k = Key(type, points);
            Thing thing{layer, aci, static_cast<uint32_t>((red << 16) | (green << 8) | blue)};
            if (type == "TEXT") {
                textKeys.push_back(k);
                r.things[k + " #" + std::to_string(textKeys.size())] = thing;
            } else if (!r.things.emplace(k, thing).second) {
                r.repeated++;
            }
        } else if (key == "STRING") {
            r.texts.push_back(line.size() > 7 ? line.substr(7) : "");
        } else if (key == "ACI") {
            int index = 0, red = 0, green = 0, blue = 0;
            words >> index >> red >> green >> blue;
            r.table[index] = static_cast<uint32_t>((red << 16) | (green << 8) | blue);
        }
    }
    // The texts by their insertion point and string, as the picture's.
    for (size_t i = 0; i < textKeys.size() && i < r.texts.size(); i++) {
        auto node = r.things.extract(textKeys[i] + " #" + std::to_string(i + 1));
        node.key() = textKeys[i] + " " + r.texts[i];
        if (!r.things.insert(std::move(node)).inserted) r.repeated++;
    }
    return r;
}

class DxfReadBack : public export_test::ExportTest {
protected:
    // The picture drawn by the redraw, counted, then written as DXF and read
    // back; compares the two.
    void CheckRoundTrip(const std::string& name) {
        expected = Expected{};
        picture::RedrawInto(kCountingSink);
        ASSERT_GT(expected.things.size(), 0u) << name;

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
        readBack = Parse(text.str());
        Compare(name);
    }

    // The same things, each once, on its layer, in the colour index nearest
    // (by ezdxf's table) to the colour it has on the screen; the same texts.
    void Compare(const std::string& name) {
        const ReadBack& r = readBack;
        EXPECT_EQ(r.auditErrors, 0) << name << ": " << r.auditMessages;
        EXPECT_EQ(r.repeated, 0) << name << ": things written twice";
        EXPECT_EQ(r.things.size(), expected.things.size()) << name;
        for (const auto& [key, thing] : expected.things) {
            auto found = r.things.find(key);
            if (found == r.things.end()) {
                ADD_FAILURE() << name << ": missing " << key;
                continue;
            }
            EXPECT_EQ(found->second.layer, thing.layer) << name << ": " << key;
            uint32_t screen = platform::ColourTable(thing.colour);
            int written = base::RgbDistance(found->second.rgb, screen);
            for (const auto& [index, rgb] : r.table)
                ASSERT_LE(written, base::RgbDistance(rgb, screen))
                    << name << ": " << key << " in colour index " << found->second.colour
                    << ", nearer to the screen's colour " << thing.colour << " is " << index;
        }
        EXPECT_EQ(r.texts, expected.texts) << name;
    }

    ReadBack readBack;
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
        // A skip inside CheckRoundTrip does not end this loop. Leaving by break still lets the
        // scheme and the batch mode be reset below.
        if (IsSkipped()) break;
    }
    model::InitScheme();
    console::SetBatchMode(false);
}

TEST_F(DxfReadBack, ExampleDrawings) {
    for (const char* name : {"PLAN", "ROOF"}) {
        drawing::InitDrawing();
        std::FILE* f = std::fopen(
            (std::string(PELORA_SOURCE_DIR) + "/examples/" + name + ".SGA").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::string title;
        std::vector<drawing::ViewRecord> views;
        bool read = drawing::ReadDrawingFile(f, std::string(name) + ".SGA", title, views);
        std::fclose(f);
        ASSERT_TRUE(read) << errors.last();
        export_test::drawPicture = drawing::DrawAllObjects;
        CheckRoundTrip(name);
        if (IsSkipped()) break;
        EXPECT_GT(expected.texts.size(), 0u) << name;
    }
    drawing::FreeDrawing();
}

// The colour table is AutoCAD's; ezdxf's agrees but for the dark entries
// where it prints 38 as 88 and 76 as 126, and for its greys 250..254.
TEST_F(DxfReadBack, ColourTableAsEzdxfHasIt) {
    export_test::drawPicture = [] {
        export_test::OutputSegment(picture::kPolyline, {0, 0, 0, 1, 0, 0}, 10);
    };
    CheckRoundTrip("ACI");
    if (IsSkipped()) return;
    ASSERT_EQ(readBack.table.size(), 255u);
    int compared = 0;
    for (const auto& [index, rgb] : readBack.table) {
        bool misprint = false;
        for (int shift : {16, 8, 0})
            misprint = misprint || ((rgb >> shift) & 0xFF) == 88 || ((rgb >> shift) & 0xFF) == 126;
        if (misprint || index >= 250) continue;
        EXPECT_EQ(base::AciRgb(index), rgb) << "colour index " << index;
        compared++;
    }
    EXPECT_GE(compared, 225);
    for (int grey = 250; grey < 255; grey++) {
        uint32_t rgb = base::AciRgb(grey);
        EXPECT_TRUE((rgb >> 16) == (rgb & 0xFF) && ((rgb >> 8) & 0xFF) == (rgb & 0xFF)) << grey;
        EXPECT_LT(rgb, base::AciRgb(grey + 1));
    }
}

}  // namespace

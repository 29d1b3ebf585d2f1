// Pictures of the example schemes through the views: the real program,
// headless at 1024 x 768, driven by key scripts; each screenshot is compared
// exactly with a golden image that a person has looked at.
//
// To make the golden images anew (after a deliberate change of the
// pictures), run with PELORA_UPDATE_GOLDEN=1 and look at every image
// written to tests/e2e/golden/view_*.png before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"
#include "scheme_text.h"

namespace {

// Opens the example scheme, types the keys (the first one passes the
// start-up message), takes the screenshot and leaves with "~".
// size, when given, is the headless screen ("1920x1080").
void ExpectPicture(const std::string& scheme, const std::string& keys, const std::string& golden,
                   const std::string& size = "") {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, scheme + ".RMK");
    std::string more = size.empty() ? "" : " --size " + size;
    auto r = e2e::RunScript(dir.path, "{Space}" + keys + "{Shot shot.png}~", more + " " + scheme);
    ASSERT_EQ(r.status, 0) << r.err;
    e2e::ExpectGolden(dir.path / "shot.png", golden);
}

// Several screenshots of one run, each compared with its golden image.
void ExpectPictures(const std::string& scheme, const std::string& keys,
                    const std::vector<std::pair<std::string, std::string>>& shotsAndGoldens) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, scheme + ".RMK");
    auto r = e2e::RunScript(dir.path, "{Space}" + keys + "~", " " + scheme);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& [shot, golden] : shotsAndGoldens) e2e::ExpectGolden(dir.path / shot, golden);
}

// The box of the pixels of one colour inside x1..x2, y1..y2 of a screenshot.
struct ColourBox {
    int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
};

ColourBox BoxOfColour(const std::filesystem::path& png, uint32_t rgb, int x1, int y1, int x2,
                      int y2) {
    ColourBox box;
    int w = 0, h = 0;
    std::vector<unsigned char> pixels;
    EXPECT_TRUE(e2e::LoadPng(png, w, h, pixels));
    for (int y = y1; y <= y2 && y < h; y++)
        for (int x = x1; x <= x2 && x < w; x++) {
            const unsigned char* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
            if ((static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]) != rgb) continue;
            box.x1 = std::min(box.x1, x);
            box.y1 = std::min(box.y1, y);
            box.x2 = std::max(box.x2, x);
            box.y2 = std::max(box.y2, y);
        }
    return box;
}

TEST(Views, PlanViewOfTheBridgeFittedAtStartUp) { ExpectPicture("BRIDGE", "", "view_plan.png"); }

TEST(Views, AxonometricStandardViewFittedWithB) {
    ExpectPicture("ROOF", "V04B", "view_axonometric.png");
}

TEST(Views, AfterTheAnalysisDeformedShapeAndForceDiagrams) {
    ExpectPicture("BRIDGE", "2", "view_analysis.png");
}

TEST(Views, TwoWindowsFittedWithCtrlB) {
    ExpectPicture("ROOF", "@{Ctrl+B}", "view_two_windows.png");
}

TEST(Views, FourWindowsFittedWithCtrlB) {
    ExpectPicture("ROOF", "${Ctrl+B}", "view_four_windows.png");
}

// A zoom window round a joint (the second node of the upper chord, at
// (388, 213) after "B"), then solid rods (Ctrl+S) and shading (Ctrl+Q).
TEST(Views, ShadedSolidRodsInAZoomWindow) {
    ExpectPicture("PANELS", "V05BZ{Click 368 198}{Click 408 229}{Ctrl+S}{Ctrl+Q}",
                  "view_solid_shaded.png");
}

// A wide screen has square pixels: the plan of the 100 by 100 block is as
// tall as it is wide (its white rods and nodes, the corners left out), and
// the roof keeps its proportions.
TEST(Views, WideScreenKeepsTheBlockSquare) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "BLOCK.RMK");
    auto r = e2e::RunScript(dir.path, "{Space}{Shot shot.png}~", " --size 1920x1080 BLOCK");
    ASSERT_EQ(r.status, 0) << r.err;
    ColourBox box = BoxOfColour(dir.path / "shot.png", 0xFFFFFF, 200, 40, 1900, 920);
    EXPECT_GT(box.x2 - box.x1, 700);
    EXPECT_NEAR(box.x2 - box.x1, box.y2 - box.y1, 1);
    ExpectPicture("BLOCK", "", "view_block_1920x1080.png", "1920x1080");
}

TEST(Views, WideScreenRoofFittedWithB) {
    ExpectPicture("ROOF", "V04B", "view_roof_1920x1080.png", "1920x1080");
}

// The three-hinged frame read as a frame (1) and analysed (2): its force
// bands lie in its own plane, seen from the axonometric view.
TEST(Views, PlaneFrameForceBandsInItsPlane) {
    ExpectPicture("FRAME", "12V04B", "view_frame_diagrams.png");
}

// On the white scheme the exclusive-or drawings come out black: the
// crosshair of the zoom window, its rectangle and the plane marker.
TEST(Views, WhiteSchemeShowsCrosshairAndZoomRectangle) {
    ExpectPictures("BRIDGE",
                   ";;;;Z{Shot crosshair.png}{Click 300 200}++{Right}{Right}{Right}{Down}{Down}"
                   "{Shot rectangle.png}{Esc}",
                   {{"crosshair.png", "view_white_crosshair.png"},
                    {"rectangle.png", "view_white_zoom_rectangle.png"}});
}

// A zoom window drawn in the front view of the roof, where the plan plane is
// seen edge-on: the box round the ridge fills the window.
TEST(Views, ZoomWindowInTheFrontView) {
    ExpectPicture("ROOF", "V03BZ{Click 300 200}{Click 600 400}", "view_front_zoom_window.png");
}

// The example scheme with every node moved by `offset` along each axis.
std::string MovedScheme(const std::string& text, double offset) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const int nodes = std::stoi(e2e::Words(lines.at(3)).at(2));
    for (int i = 5; i < 5 + nodes; i++) {  // the node table follows the counts and its heading
        const e2e::Row w = e2e::Words(lines.at(i));
        char moved[100];
        std::snprintf(moved, sizeof moved, "%4s %11.1f %11.1f %11.1f", w[0].c_str(),
                      std::stod(w[1]) + offset, std::stod(w[2]) + offset, std::stod(w[3]) + offset);
        lines[i] = moved;
        for (size_t k = 4; k < w.size(); k++) lines[i] += " " + w[k];
        lines[i] += "\r";
    }
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

// The roof moved 100,000 units along each axis, seen shaded with solid rods
// and zoomed in, hides its rods as the roof at the origin does. Only grid
// dots (black and white), a few edge pixels and some shades (normals taken
// from coordinates this large) may differ; a depth order lost far from the
// origin changes thousands of pixels.
TEST(Views, ShadedSolidZoomedInFarFromTheOrigin) {
    const std::string keys =
        "{Space}V05B{Ctrl+S}{Ctrl+Q}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{Shot shot.png}~";
    e2e::TempDir near, far;
    e2e::CopyExample(near.path, "ROOF.RMK");
    e2e::WriteFile(far.path / "ROOF.RMK", MovedScheme(e2e::ReadFile(near.path / "ROOF.RMK"), 1e5));
    for (const e2e::TempDir* dir : {&near, &far}) {
        auto r = e2e::RunScript(dir->path, keys, " ROOF");
        ASSERT_EQ(r.status, 0) << r.err;
    }
    int w = 0, h = 0, fw = 0, fh = 0;
    std::vector<unsigned char> a, b;
    ASSERT_TRUE(e2e::LoadPng(near.path / "shot.png", w, h, a));
    ASSERT_TRUE(e2e::LoadPng(far.path / "shot.png", fw, fh, b));
    ASSERT_EQ(w, fw);
    ASSERT_EQ(h, fh);
    auto greyLevel = [](const unsigned char* p) {
        return p[0] == p[1] && p[1] == p[2] && (p[0] == 0 || p[0] == 255);
    };
    int differ = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        if (!std::equal(&a[i], &a[i] + 3, &b[i]) && !(greyLevel(&a[i]) && greyLevel(&b[i])))
            differ++;
    EXPECT_LT(differ, 1000);
    e2e::ExpectGolden(far.path / "shot.png", "view_far_shaded_zoomed.png");
}

TEST(Views, LightGreyColourScheme) { ExpectPicture("BRIDGE", "2;;;", "view_light_grey.png"); }

}  // namespace

// Pictures of the example schemes through the views: the real program,
// headless at 1024 x 768, driven by key scripts; each screenshot is compared
// exactly with a golden image that a person has looked at.
//
// To make the golden images anew (after a deliberate change of the
// pictures), run with PELORA_UPDATE_GOLDEN=1 and look at every image
// written to tests/e2e/golden/view_*.png before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "run_program.h"

namespace {

// Opens the example scheme, types the keys (the first one passes the
// start-up message), takes the screenshot and leaves with "~".
void ExpectPicture(const std::string& scheme, const std::string& keys, const std::string& golden) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, scheme + ".RMK");
    auto r = e2e::RunScript(dir.path, "{Space}" + keys + "{Shot shot.png}~", " " + scheme);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::filesystem::path shot = dir.path / "shot.png", reference = e2e::kGoldenDir / golden;
    if (std::getenv("PELORA_UPDATE_GOLDEN")) {
        std::filesystem::copy_file(shot, reference,
                                   std::filesystem::copy_options::overwrite_existing);
        return;
    }
    e2e::ExpectSameImage(shot, reference);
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

// A zoom window round a joint, then solid rods (Ctrl+S) and shading (Ctrl+Q).
TEST(Views, ShadedSolidRodsInAZoomWindow) {
    ExpectPicture("PANELS", "V05BZ{Click 345 180}{Click 390 215}{Ctrl+S}{Ctrl+Q}",
                  "view_solid_shaded.png");
}

TEST(Views, LightGreyColourScheme) { ExpectPicture("BRIDGE", "2;;;", "view_light_grey.png"); }

}  // namespace

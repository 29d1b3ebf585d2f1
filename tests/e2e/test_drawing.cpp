// The drawing under the scheme in the real program: the roof drawing
// imported through the file menu over the roof scheme, seen in the plan view
// and an axonometric view, cut back with Ctrl+D, regenerated with Ctrl+N,
// and the cursor on a line end and a grid knot of it. Each screenshot is
// compared exactly with a golden image that a person has looked at.
//
// To make the golden images anew (after a deliberate change of the
// pictures), run this test alone with PELORA_UPDATE_GOLDEN=1 and look at
// every image written to tests/e2e/golden/drawing_*.png before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

std::string Repeat(const std::string& key, int times) {
    std::string keys;
    for (int i = 0; i < times; i++) keys += key;
    return keys;
}

TEST(Drawing, ImportedUnderTheSchemeCutBackAndPointedAt) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "ROOF.RMK");
    e2e::CopyExample(dir.path, "ROOF.SGA");
    std::string keys =
        // Past the start-up message; "Файл/Выход", "Ввод из файла SGA", the
        // one file of the browser; back to the main menu, fit everything.
        "{Space}46{Enter}{Esc}B{Shot plan.png}"
        // Ctrl+D twice: after a file was read its last object cannot be
        // taken back; each time the message waits for a key.
        "{Ctrl+D}{Space}{Ctrl+D}{Shot delete_last.png}{Space}R{Shot redrawn.png}"
        // Ctrl+N caches every figure anew: the same picture.
        "{Ctrl+N}{Shot regenerated.png}"
        "V04B{Shot axonometric.png}"
        // Back in the plan view: grid and cursor step 500, the drawing plane
        // at the eaves' height; the zoom window's cursor to the corner of
        // the eaves, then to the knot (3000, 3000); Esc leaves the zoom.
        "V01BX500{Enter}G1500{Enter}Z{Left}{Down}{Shot cursor_line_end.png}" +
        Repeat("{Right}", 7) + Repeat("{Up}", 7) + "{Shot cursor_grid_knot.png}{Esc}~";
    auto r = e2e::RunScript(dir.path, keys, " ROOF");
    ASSERT_EQ(r.status, 0) << r.err;
    e2e::ExpectGolden(dir.path / "plan.png", "drawing_plan.png");
    e2e::ExpectGolden(dir.path / "delete_last.png", "drawing_delete_last.png");
    e2e::ExpectSameImage(dir.path / "redrawn.png", e2e::kGoldenDir / "drawing_plan.png");
    e2e::ExpectSameImage(dir.path / "regenerated.png", e2e::kGoldenDir / "drawing_plan.png");
    e2e::ExpectGolden(dir.path / "axonometric.png", "drawing_axonometric.png");
    e2e::ExpectGolden(dir.path / "cursor_line_end.png", "drawing_cursor_line_end.png");
    e2e::ExpectGolden(dir.path / "cursor_grid_knot.png", "drawing_cursor_grid_knot.png");
}

// A drawing file that breaks off is reported with its line, and the drawing
// stays as it was: the picture equals the one before the import.
TEST(Drawing, ABrokenDrawingFileChangesNothing) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "ROOF.RMK");
    std::string roof = e2e::ReadFile(fs::path(PELORA_SOURCE_DIR) / "examples/ROOF.SGA");
    e2e::WriteFile(dir.path / "CUT.SGA", roof.substr(0, roof.size() / 2));
    auto r = e2e::RunScript(dir.path,
                            "{Space}B{Shot before.png}46{Enter}{Shot message.png}{Space}{Esc}R"
                            "{Shot after.png}~",
                            " ROOF");
    ASSERT_EQ(r.status, 0) << r.err;
    e2e::ExpectGolden(dir.path / "message.png", "drawing_broken_file.png");
    e2e::ExpectSameImage(dir.path / "after.png", dir.path / "before.png");
}

}  // namespace

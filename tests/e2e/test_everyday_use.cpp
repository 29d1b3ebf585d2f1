// Whole-program scenarios of everyday use on Linux: temporary files, file
// names, long paths, questions answered with keys that mean something else
// elsewhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// The block has eleven supports, one more than the memory holds: OPOR.TMP
// is made as soon as it is read. A normal end, in the window or in batch
// mode, takes it away and leaves the user's files alone.
TEST(EverydayUse, ANormalEndRemovesTheTemporaryFiles) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "BLOCK.RMK");
    e2e::WriteFile(dir.path / "NOTES.TXT", "mine");
    auto r = e2e::RunScript(dir.path, "{Space}~", " BLOCK");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir.path / "OPOR.TMP"));
    r = e2e::RunPelora(dir.path, "--analyse BLOCK.RMK -o OUT.RMK");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir.path / "OPOR.TMP"));
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().extension(),
                  entry.path().filename() == "NOTES.TXT" ? ".TXT" : ".RMK")
            << entry.path();
    EXPECT_EQ(e2e::ReadFile(dir.path / "NOTES.TXT"), "mine");
}

// "~" answering the RMP overwrite question means no, and no more: the
// program goes on to the main menu (where the next "~" ends it).
TEST(EverydayUse, TildeAtTheRmpOverwriteQuestionKeepsTheProgramRunning) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "BRIDGE.RMK");
    e2e::WriteFile(dir.path / "BRIDGE.RMP", "OLD");
    auto r = e2e::RunScript(dir.path, "{Space}7{Enter}~{Shot menu.png}~", " BRIDGE");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(e2e::ReadFile(dir.path / "BRIDGE.RMP"), "OLD");
    EXPECT_TRUE(fs::exists(dir.path / "menu.png"));  // taken in the main menu, before the end
}

// Esc at the title prompt of "Вывод в файл" cancels the write: the file
// keeps what it had.
TEST(EverydayUse, EscAtTheTitleLeavesTheFileAlone) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "BRIDGE.RMK");
    const std::string before = e2e::ReadFile(dir.path / "BRIDGE.RMK");
    auto r = e2e::RunScript(dir.path, "{Space}41{Enter}Y{Esc}{Esc}~", " BRIDGE");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(e2e::ReadFile(dir.path / "BRIDGE.RMK"), before);
}

}  // namespace

// Whole-program scenarios of everyday use on Linux: temporary files, file
// names, long paths, questions answered with keys that mean something else
// elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/text.h"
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

// The bridge written with "Вывод RMP" and read back with "Ввод RMP" (eight
// count entries kept with Space) is drawn with the axes and the plane marker.
TEST(EverydayUse, ARmpFileReadBackIsDrawnWithItsOverlays) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "BRIDGE.RMK");
    std::string keys = "{Space}7{Enter}{Enter}8{Enter}";
    for (int i = 0; i < 8; i++) keys += "{Space}";
    auto r = e2e::RunScript(dir.path, keys + "{Shot read.png}~", " BRIDGE");
    ASSERT_EQ(r.status, 0) << r.err;
    e2e::ExpectGolden(dir.path / "read.png", "rmp_read_back.png");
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

// Backspaces that empty the name prompt.
const std::string kClear = [] {
    std::string keys;
    for (int i = 0; i < 12; i++) keys += "{Bksp}";
    return keys;
}();

// The title line of a scheme file (its first line).
std::string TitleLine(const fs::path& file) {
    std::string text = e2e::ReadFile(file);
    return text.substr(0, text.find('\r'));
}

// A scheme saved under a lower-case name opens from the command line, with
// or without its extension, and through the file browser ("Другой файл").
// The scheme written back ("Вывод в файл", OUT) shows it was read.
TEST(EverydayUse, LowerCaseSchemeNamesOpen) {
    const std::string title = TitleLine(fs::path(PELORA_SOURCE_DIR) / "examples/BRIDGE.RMK");
    for (const char* argument : {" bridge", " bridge.rmk", " Bridge"}) {
        e2e::TempDir dir;
        fs::copy_file(fs::path(PELORA_SOURCE_DIR) / "examples/BRIDGE.RMK", dir.path / "bridge.rmk");
        auto r =
            e2e::RunScript(dir.path, "{Space}41" + kClear + "OUT{Enter}{Enter}{Esc}~", argument);
        ASSERT_EQ(r.status, 0) << argument << ": " << r.err;
        // The extension named on the command line is the one written ("OUT.rmk").
        bool lower = std::string(argument) == " bridge.rmk";
        EXPECT_EQ(TitleLine(dir.path / (lower ? "OUT.rmk" : "OUT.RMK")), title) << argument;
    }
    e2e::TempDir dir;
    fs::copy_file(fs::path(PELORA_SOURCE_DIR) / "examples/BRIDGE.RMK", dir.path / "bridge.rmk");
    // "Другой файл": no save first, the only file listed, then written as OUT.
    auto r = e2e::RunScript(dir.path, "{Space}{Space}44N{Shot browser.png}{Enter}1" + kClear +
                                          "OUT{Enter}{Enter}{Esc}~");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(TitleLine(dir.path / "OUT.RMK"), title);
}

// The file browser at 1024x768 with long names and long first lines: each
// name stays between its marks, each description within its half.
TEST(EverydayUse, TheBrowserKeepsItsColumnsApart) {
    // The header shows the folder: one of a fixed name, so that the picture repeats.
    struct FixedDir {
        fs::path path = "/tmp/pelora-e2e-browser";
        FixedDir() {
            fs::remove_all(path);
            fs::create_directory(path);
        }
        ~FixedDir() { fs::remove_all(path); }
    } dir;
    e2e::CopyExample(dir.path, "BRIDGE.RMK");
    const char* const names[] = {"a_very_long_scheme_name_indeed.rmk", "ROOF2.RMK", "hall.rmk",
                                 "mast_on_the_hill.rmk", "tower.rmk"};
    for (const char* name : names)
        e2e::WriteFile(dir.path / name,
                       base::cp866(" Стропильная ферма пролетом 24 м с подвесным краном и "
                                   "фонарем\r\n"));
    auto r = e2e::RunScript(dir.path, "{Space}44N{Shot browser.png}{Esc}{Esc}~", " BRIDGE");
    ASSERT_EQ(r.status, 0) << r.err;
    e2e::ExpectGolden(dir.path / "browser.png", "browser_long_descriptions.png");
}

// A path longer than 79 characters opens, and its directory becomes the
// working directory (the scheme written back lands there); a scheme that
// does not open is said in the window before the program ends.
TEST(EverydayUse, LongAbsolutePathAndAMissingScheme) {
    e2e::TempDir dir;
    fs::path deep = dir.path / "a-folder-with-a-rather-long-name" / "and-another-one-below-it" /
                    "projects-of-the-year";
    fs::create_directories(deep);
    e2e::CopyExample(deep, "BRIDGE.RMK");
    std::string path = (deep / "BRIDGE.RMK").string();
    ASSERT_GT(path.size(), 79u);
    auto r = e2e::RunScript(dir.path, "{Space}41" + kClear + "OUT{Enter}{Enter}{Esc}~",
                            " " + e2e::Quote(path));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(deep / "OUT.RMK"));
    EXPECT_FALSE(fs::exists(dir.path / "OUT.RMK"));

    r = e2e::RunScript(dir.path, "{Space}{Shot missing.png}{Space}", " NOSUCH");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("NOSUCH"), std::string::npos) << r.err;
    e2e::ExpectGolden(dir.path / "missing.png", "missing_scheme.png");
}

// A resized screen is painted anew whole: the four windows laid out for
// the new size and the main menu in the panel at its new bottom.
TEST(EverydayUse, AResizedScreenRedrawsWindowsAndPanel) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "ROOF.RMK");
    auto r = e2e::RunScript(dir.path, "{Space}${Ctrl+B}{Resize 1100 700}{Shot shot.png}~", " ROOF");
    ASSERT_EQ(r.status, 0) << r.err;
    e2e::ExpectGolden(dir.path / "shot.png", "resized_four_windows.png");
}

// A resize while the name prompt waits: the windows and the prompt with
// its text and cursor are drawn again, and the prompt goes on taking keys.
TEST(EverydayUse, AResizeDuringAPromptDrawsThePromptAgain) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "BRIDGE.RMK");
    auto r = e2e::RunScript(
        dir.path, "{Space}41{Resize 1100 700}{Shot shot.png}X{Enter}{Enter}{Esc}~", " BRIDGE");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir.path / "BRIDGEX.RMK"));
    e2e::ExpectGolden(dir.path / "shot.png", "resized_prompt.png");
}

}  // namespace

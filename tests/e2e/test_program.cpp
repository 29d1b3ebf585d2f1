// Whole-program scenarios: the real binary, headless, driven by key scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "run_program.h"

namespace {

using e2e::kGoldenDir;
using e2e::Quote;
using e2e::RunPelora;
using e2e::RunScript;

TEST(Program, TildeInTheMainMenuEndsWithStatusZero) {
    e2e::TempDir dir;
    // The first key passes the start-up message, the second the help page.
    auto r = RunScript(dir.path, "{Space}{Space}~");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Program, ScriptRunningOutWhileWaitingEndsWithStatusThree) {
    e2e::TempDir dir;
    auto r = RunScript(dir.path, "~");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("key script"), std::string::npos) << r.err;
}

TEST(Program, BadKeyScriptsStopBeforeAnythingIsDrawn) {
    e2e::TempDir dir;
    struct Case {
        std::string args;
        std::string named;
    } cases[] = {
        {"--headless --keys-text " + Quote("ab{Bogus}~"), "{Bogus}"},
        {"--headless --keys " + Quote("no-such-keys.txt"), "no-such-keys.txt"},
        {"--headless --keys-text " + Quote("{Shot x.png}{Click 1}"), "{Click 1}"},
    };
    for (const Case& c : cases) {
        auto r = RunPelora(dir.path, c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << c.args << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path / "x.png"));
    }
}

TEST(Program, WindowWithoutDisplayNamesTheWaysToRunWithoutOne) {
    e2e::TempDir dir;
    auto r = RunPelora(dir.path, "", "env -u DISPLAY -u WAYLAND_DISPLAY ");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--analyse"), std::string::npos) << r.err;
}

TEST(Program, UnknownOptionIsAUsageError) {
    e2e::TempDir dir;
    auto r = RunPelora(dir.path, "--frobnicate");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--frobnicate"), std::string::npos);
    EXPECT_NE(r.err.find("usage"), std::string::npos);
}

// Runs a key script with one {Shot} and compares the picture exactly with a
// golden image that a person has looked at.
void ExpectScreen(const std::string& keys, const std::string& golden) {
    e2e::TempDir dir;
    auto r = RunScript(dir.path, keys);
    ASSERT_EQ(r.status, 0) << r.err;
    e2e::ExpectGolden(dir.path / "shot.png", golden);
}

// The main menu after start-up, compared with an image a person has looked at.
TEST(Program, MainMenuScreenMatchesGolden) {
    ExpectScreen("{Space}{Space}{Shot shot.png}~", "main_menu.png");
}

// The banner with the start-up message: the in-memory matrix of 2000 blocks
// holds the equations of 1908 space-truss nodes.
TEST(Program, StartUpScreenMatchesGolden) {
    ExpectScreen("{Shot shot.png}{Space}{Space}~", "startup.png");
}

// Plate mode item: "5" cycles the three texts; the menu shows the current one.
TEST(Program, PlateModeCyclesThroughThreeModes) {
    e2e::TempDir dir;
    auto r =
        RunScript(dir.path, "{Space}{Space}5{Space}{Shot m1.png}5{Space}5{Space}{Shot m0.png}~");
    ASSERT_EQ(r.status, 0) << r.err;
    int w, h;
    std::vector<unsigned char> m1, m0, start;
    ASSERT_TRUE(e2e::LoadPng(dir.path / "m1.png", w, h, m1));
    ASSERT_TRUE(e2e::LoadPng(dir.path / "m0.png", w, h, m0));
    ASSERT_TRUE(e2e::LoadPng(kGoldenDir / "main_menu.png", w, h, start));
    EXPECT_FALSE(m1 == start);  // item 5 reads differently in mode 1
    EXPECT_TRUE(m0 == start);   // three presses bring the start mode back
}

// "Схема" on an empty scheme asks the kind first; Esc goes back to the
// main menu as it was.
TEST(Program, SchemeItemAsksTheKindOfAnEmptyScheme) {
    e2e::TempDir dir;
    auto r = RunScript(dir.path, "{Space}{Space}1{Shot kind.png}{Esc}{Shot back.png}~");
    ASSERT_EQ(r.status, 0) << r.err;
    int w, h;
    std::vector<unsigned char> kind, back, start;
    ASSERT_TRUE(e2e::LoadPng(dir.path / "kind.png", w, h, kind));
    ASSERT_TRUE(e2e::LoadPng(dir.path / "back.png", w, h, back));
    ASSERT_TRUE(e2e::LoadPng(kGoldenDir / "main_menu.png", w, h, start));
    EXPECT_FALSE(kind == start);  // the message line asks the kind
    EXPECT_TRUE(back == start);
}

// The real window under a virtual X display, with keys typed by xdotool.
TEST(Program, SdlWindowTakesTypedKeys) {
    if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb or xdotool missing";
    e2e::TempDir dir;
    std::string script =
        // Xvfb picks a free display and names it once it takes connections, so
        // that runs side by side do not meet on one display.
        "Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display.txt >/dev/null 2>&1 & "
        "XPID=$!; for i in $(seq 1 100); do [ -s display.txt ] && break; sleep 0.1; done; "
        "export DISPLAY=:$(head -1 display.txt); "
        // The X and D-Bus client libraries behind a real window keep start-up
        // allocations that a sanitized build would call leaks (some from a
        // library already unloaded, beyond any suppression); the headless
        // runs keep leak detection.
        "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " +
        Quote(PELORA_BINARY) +
        " >out.txt 2>err.txt & PID=$!; "
        "W=; for i in $(seq 1 50); do W=$(xdotool search --pid $PID 2>/dev/null | head -1); "
        "[ -n \"$W\" ] && break; sleep 0.2; done; "
        "[ \"$(xdotool getwindowname $W)\" = 'САПР ' ] || echo 'wrong window title' >>err.txt; "
        "sleep 0.5; xdotool key space; sleep 0.3; xdotool key space; sleep 0.3; "
        "xdotool type '~'; "
        "for i in $(seq 1 50); do kill -0 $PID 2>/dev/null || break; sleep 0.1; done; "
        "if kill -0 $PID 2>/dev/null; then kill $PID; STATUS=99; else wait $PID; STATUS=$?; fi; "
        "kill $XPID; exit $STATUS";
    int raw =
        std::system(("cd " + Quote(dir.path.string()) + " && bash -c " + Quote(script)).c_str());
    int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    EXPECT_EQ(status, 0) << e2e::ReadFile(dir.path / "err.txt");
}

// The real window resized under a virtual X display: the panel is drawn
// again at the new bottom, as the off-screen framebuffer of the same size
// shows it after the same resize.
TEST(Program, SdlWindowResizedKeepsItsPanel) {
    if (std::system("command -v Xvfb >/dev/null") != 0) GTEST_SKIP() << "Xvfb missing";
    e2e::TempDir dir;
    const std::string keys = "{Space}{Space}{Resize 800 600}{Wait 300}{Shot shot.png}~";
    std::string script =
        "Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display.txt >/dev/null 2>&1 & "
        "XPID=$!; for i in $(seq 1 100); do [ -s display.txt ] && break; sleep 0.1; done; "
        "export DISPLAY=:$(head -1 display.txt); "
        "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" timeout 60 " +
        Quote(PELORA_BINARY) + " --keys-text " + Quote(keys) +
        " >out.txt 2>err.txt; STATUS=$?; kill $XPID; exit $STATUS";
    int raw =
        std::system(("cd " + Quote(dir.path.string()) + " && bash -c " + Quote(script)).c_str());
    ASSERT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << e2e::ReadFile(dir.path / "err.txt");
    std::filesystem::create_directory(dir.path / "headless");
    auto r = RunScript(dir.path / "headless", "{Space}{Space}{Shot shot.png}~", " --size 800x600");
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0, hw = 0, hh = 0;
    std::vector<unsigned char> window, headless;
    ASSERT_TRUE(e2e::LoadPng(dir.path / "shot.png", w, h, window));
    ASSERT_TRUE(e2e::LoadPng(dir.path / "headless" / "shot.png", hw, hh, headless));
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);
    // The panel: 8 c = 80 pixels at the bottom (c = 600 / 50 - 2).
    const size_t panelStart = static_cast<size_t>(600 - 80) * 800 * 4;
    EXPECT_TRUE(
        std::equal(window.begin() + panelStart, window.end(), headless.begin() + panelStart));
}

// Without a scheme argument TEK.DAT's line 2 names the working directory; a
// scheme argument's directory becomes the working directory. Both are seen
// through a scheme written from the file menu.
TEST(Program, WorkingDirectoryFromStateFileAndSchemeFromCurrentDirectory) {
    namespace fs = std::filesystem;
    e2e::TempDir dir;
    fs::create_directory(dir.path / "work");
    e2e::WriteFile(dir.path / "TEK.DAT", "state\r\nwork\\\r\n\r\n\r\n\r\n\r\n0 0 0 0 0\r\n");
    auto r = RunScript(dir.path, "{Space}{Space}41OUT{Enter}{Enter}{Esc}~");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir.path / "work" / "OUT.RMK"));
    EXPECT_FALSE(fs::exists(dir.path / "OUT.RMK"));

    e2e::CopyExample(dir.path / "work", "BRIDGE.RMK");
    r = RunScript(dir.path, "{Space}41{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}COPY{Enter}{Enter}{Esc}~",
                  " work/BRIDGE");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string copy = e2e::ReadFile(dir.path / "work" / "COPY.RMK");
    std::string original = e2e::ReadFile(dir.path / "work" / "BRIDGE.RMK");
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(copy.substr(0, copy.find('\n')), original.substr(0, original.find('\n')));
}

}  // namespace

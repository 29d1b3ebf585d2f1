// The file menu and the exchange-file commands of the main menu, run in the
// real program. Every script starts with a key for the start-up message and
// one for the help page; the main menu follows.
#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "run_program.h"
#include "truss_scheme.h"

namespace {

using e2e::CountsLine;
namespace fs = std::filesystem;

// From the main menu on: the start-up message and the help page are passed.
e2e::Run RunKeys(const fs::path& dir, const std::string& keys) {
    return e2e::RunScript(dir, "{Space}{Space}" + keys);
}

std::string SchemeFile() { return e2e::TrussFile(); }

TEST(FileMenu, WriteAsksBeforeOverwriting) {
    struct Case {
        bool exists;
        std::string keys;
        bool written;
    } cases[] = {
        {false, "41OUT{Enter}{Enter}{Esc}~", true},
        {true, "41OUT{Enter}N{Esc}~", false},
        {true, "41OUT{Enter}Y{Enter}{Esc}~", true},
    };
    for (const Case& c : cases) {
        e2e::TempDir dir;
        if (c.exists) e2e::WriteFile(dir.path / "OUT.RMK", "OLD");
        auto r = RunKeys(dir.path, c.keys);
        EXPECT_EQ(r.status, 0) << c.keys << ": " << r.err;
        std::string out = e2e::ReadFile(dir.path / "OUT.RMK");
        std::string expected =
            c.written ? base::cp866(" Ферма ") + "\r\n     3\r\n" : std::string("OLD");
        EXPECT_EQ(out.substr(0, expected.size()), expected) << c.keys;
        EXPECT_EQ(out.size() > 3, c.written) << c.keys;
    }
}

TEST(FileMenu, ReadThroughTheBrowserAndWriteBack) {
    e2e::TempDir dir;
    e2e::WriteFile(dir.path / "IN.RMK", SchemeFile());
    // The name entry starts from the name chosen in the browser: IN.
    auto r = RunKeys(dir.path, "42{Enter}1{Bksp}{Bksp}OUT{Enter}{Enter}{Esc}~");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string out = e2e::ReadFile(dir.path / "OUT.RMK");
    EXPECT_EQ(out.rfind(" Triangle truss\r\n     3\r\n", 0), 0u);  // the file's title came in
    EXPECT_EQ(CountsLine(out).rfind("0       2       3       3       3", 0), 0u) << CountsLine(out);
}

// "Другой файл" answered N: the old file stays, the scheme is cleared and
// the file read again, so that it is not merged twice.
TEST(FileMenu, AnotherFileWithoutSavingReplacesTheScheme) {
    e2e::TempDir dir;
    e2e::WriteFile(dir.path / "IN.RMK", SchemeFile());
    auto r = RunKeys(dir.path, "42{Enter}4N{Enter}1{Bksp}{Bksp}OUT{Enter}{Enter}{Esc}~");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(e2e::ReadFile(dir.path / "IN.RMK"), SchemeFile());
    std::string out = e2e::ReadFile(dir.path / "OUT.RMK");
    EXPECT_EQ(CountsLine(out).rfind("0       2       3       3       3", 0), 0u) << CountsLine(out);
}

TEST(FileMenu, ExitWithoutSavingEndsTheProgram) {
    for (const char* keys : {"430", "{Ctrl+Z}0"}) {
        e2e::TempDir dir;
        auto r = RunKeys(dir.path, keys);
        EXPECT_EQ(r.status, 0) << keys << ": " << r.err;
        for (const fs::directory_entry& e : fs::directory_iterator(dir.path))
            EXPECT_NE(e.path().extension(), ".RMK") << keys;
    }
}

// "Выход" then 1 writes and comes back to the file menu, where "1" writes
// again (the name entry now starts from OUT) before "Выход" and 0 end.
TEST(FileMenu, ExitWithSavingWritesAndComesBack) {
    e2e::TempDir dir;
    auto r = RunKeys(dir.path, "431OUT{Enter}{Enter}12{Enter}{Enter}30");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir.path / "OUT.RMK"));
    EXPECT_TRUE(fs::exists(dir.path / "OUT2.RMK"));
}

TEST(ExchangeFiles, WriteRmpAsksBeforeOverwriting) {
    e2e::TempDir dir;
    auto r = RunKeys(dir.path, "7R1{Enter}{Enter}~");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string rmp = e2e::ReadFile(dir.path / "R1.RMP");
    EXPECT_EQ(rmp.rfind(base::cp866(" Ферма \r\n Узлов Элементов Опор Р.сл.  Материалов\r\n"), 0),
              0u);

    e2e::WriteFile(dir.path / "R1.RMP", "OLD");
    r = RunKeys(dir.path, "7R1{Enter}N~");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(e2e::ReadFile(dir.path / "R1.RMP"), "OLD");
}

// An RMP file with results and an MKH model, each read through the browser
// and written out as a scheme file under the chosen name.
TEST(ExchangeFiles, ReadRmpAndMkh) {
    e2e::TempDir dir;
    e2e::WriteFile(
        dir.path / "IN.RMP",
        base::cp866(
            " Frame\r\n     1\r\n header\r\n     2     1     0     1     1     1\r\n nodes\r\n"
            "    1    0.0    0.0    0.0    0.0    0.0    0.0      0.0      0.0      0.0\r\n"
            "    2  100.0    0.0    0.0    0.0  -10.0    0.0      0.0      0.0      0.0\r\n"
            " results\r\n    1   0.0000   0.0000   0.0000  0.00000  0.00000  0.00000\r\n"
            "    2   0.0000  -0.5000   0.0000  0.00000  0.00000  0.00000\r\n"
            " rods\r\n     1     1     2   0.00      6.00      3.00      3.00      3.00     1\r\n"
            " forces\r\n     1       1.00       0.00       0.00       0.00       0.00       "
            "0.00\r\n"
            " panels\r\n supports\r\n     1     1     1        0.00         0.00\r\n"
            " materials\r\n     1   200000.00\r\n=====\r\n     0 Типы сечений\r\n extra\r\n"));
    // Eight count entries, each left as it stands with Space.
    auto r = RunKeys(dir.path,
                     "8{Enter}{Space}{Space}{Space}{Space}{Space}{Space}{Space}{Space}"
                     "41{Enter}{Enter}{Esc}~");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string scheme = e2e::ReadFile(dir.path / "IN.RMK");
    EXPECT_EQ(CountsLine(scheme).rfind("0       6       2       1       1", 0), 0u)
        << CountsLine(scheme);

    e2e::TempDir dir2;
    e2e::WriteFile(dir2.path / "M.MKH",
                   " T\r\n second\r\n     3     2     1     4     1     1\r\n nodes\r\n"
                   "     1   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0\r\n"
                   "     2   5.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0\r\n elements\r\n"
                   "     1   2   1   2   0   0   0   0   0   0   1.0   0.0   0\r\n end\r\n"
                   " supports\r\n     1     1     1\r\n");
    r = RunKeys(dir2.path, "9{Enter}41{Enter}{Enter}{Esc}~");
    ASSERT_EQ(r.status, 0) << r.err;
    scheme = e2e::ReadFile(dir2.path / "M.RMK");
    EXPECT_EQ(CountsLine(scheme).rfind("0       3       2       1       0", 0), 0u)
        << CountsLine(scheme);
}

}  // namespace

// Batch mode on MUMPS: one process, and two under mpirun, give the report of
// the CHOLMOD path; a mechanism ends with status 4 from every rank and one
// message. The MPI runs allow running as root and more ranks than cores
// (the tests and CI run as root on a machine of two cores); OpenMPI keeps
// memory to the end of the process, so the sanitized build's leak check is
// off for these runs only (ASAN_OPTIONS=detect_leaks=0).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "run_program.h"
#include "truss_scheme.h"

namespace {

const char* const kNoLeakCheck = "ASAN_OPTIONS=detect_leaks=0 ";
const char* const kTwoRanks = "mpirun --allow-run-as-root --oversubscribe -x ASAN_OPTIONS -np 2 ";

// Why mpirun cannot run two ranks here, or empty when it can.
std::string MpirunMissing() {
    int raw = std::system(
        (std::string(kNoLeakCheck) + kTwoRanks + "true >/dev/null 2>&1 </dev/null").c_str());
    if (WIFEXITED(raw) && WEXITSTATUS(raw) == 0) return "";
    return "mpirun -np 2 does not run on this machine";
}

e2e::Run RunMumps(const std::filesystem::path& dir, const std::string& args, int ranks) {
    std::string prefix = std::string(kNoLeakCheck) + (ranks > 1 ? kTwoRanks : "");
    return e2e::RunPelora(dir, "--solver mumps " + args, prefix);
}

int Occurrences(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Four rods around a quadrilateral, one corner held, another held in Y:
// the quadrilateral sways. Square, its one pivot comes out exactly zero;
// askew, rounding leaves a pivot of the order of 1e-16 of its diagonal.
std::string LinkageFile(bool askew) {
    std::vector<e2e::Point> nodes = {{0, 0, 0, 0}, {3, 0, 0, 0}, {3, 4, 5, 0}, {0, 4, 0, 0}};
    std::vector<std::pair<int, int>> rods = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
    if (askew) {
        nodes = {{0, 0, 0, 0},
                 {3.1, 0.37, 0, 0},
                 {3.3, 4.21, 5, 0},
                 {0.23, 4.07, 0, 0},
                 {6.7, 1.3, 0, 0}};
        rods.push_back({2, 5});
        rods.push_back({3, 5});
    }
    return e2e::PlaneTrussFile(nodes, rods, {{1, 1, 0.0}, {1, 2, 0.0}, {2, 2, 0.0}});
}

TEST(Mumps, OneAndTwoProcessesGiveTheReportOfTheSparsePath) {
    std::string missing = MpirunMissing();
    e2e::TempDir dir;
    e2e::WriteFile(dir.path / "CANTILEVER.RMK", e2e::CantileverFile(300));
    // Beyond 50,000 free equations rank 0 orders the nodes by nested
    // dissection and gives MUMPS the order (a support every 40 bays keeps
    // the long cantilever well conditioned).
    e2e::WriteFile(dir.path / "LONG.RMK", e2e::CantileverFile(13000, 40));
    const char* schemes[] = {"BRIDGE.RMK", "ROOF.RMK",  "FRAME.RMK",      "MEMBRANE.RMK",
                             "PANELS.RMK", "BLOCK.RMK", "CANTILEVER.RMK", "LONG.RMK"};
    for (const char* scheme : schemes) {
        SCOPED_TRACE(scheme);
        if (std::string(scheme) != "CANTILEVER.RMK" && std::string(scheme) != "LONG.RMK")
            e2e::CopyExample(dir.path, scheme);
        auto sparse = e2e::RunPelora(dir.path, std::string("--solver sparse --analyse ") + scheme +
                                                   " -o S.RMK --report s.csv");
        ASSERT_EQ(sparse.status, 0) << sparse.err;
        for (int ranks : {1, 2}) {
            if (ranks == 2 && !missing.empty()) continue;
            SCOPED_TRACE(ranks);
            auto mumps = RunMumps(
                dir.path, std::string("--analyse ") + scheme + " -o M.RMK --report m.csv", ranks);
            ASSERT_EQ(mumps.status, 0) << mumps.err;
            EXPECT_NE(mumps.err.find(" Процессов " + std::string(ranks == 1 ? "   1" : "   2")),
                      std::string::npos)
                << mumps.err;
            EXPECT_EQ(Occurrences(mumps.err, " Конец расчета"), 1) << mumps.err;
            e2e::ExpectSameReport(e2e::ReadFile(dir.path / "s.csv"),
                                  e2e::ReadFile(dir.path / "m.csv"));
        }
    }
    if (!missing.empty()) GTEST_SKIP() << missing << "; only the one-process runs were compared";
}

// Every rank ends with rank 0's status, whether the analysis ran or not;
// the batch message comes once.
TEST(Mumps, EveryRankEndsWithTheStatusOfTheBatch) {
    std::string missing = MpirunMissing();
    e2e::TempDir dir;
    e2e::WriteFile(dir.path / "SQUARE.RMK", LinkageFile(false));
    e2e::WriteFile(dir.path / "ASKEW.RMK", LinkageFile(true));
    e2e::WriteFile(dir.path / "LOOSE.RMK", e2e::TrussFile(e2e::kLooseNode));
    e2e::WriteFile(dir.path / "HANGING.RMK", e2e::TrussFile(e2e::kHangingRod));
    std::string loaded = e2e::TrussFile(e2e::kHangingRod);
    loaded.replace(loaded.find("   4     6.0     0.0     0.0      0.0      0.0"), 46,
                   "   4     6.0     0.0     0.0      0.0     -5.0");
    e2e::WriteFile(dir.path / "LOADED.RMK", loaded);
    struct Case {
        const char* scheme;
        int status;
        const char* message;  // once on standard error
        bool zeroPivot;       // the zero-pivot message
    } cases[] = {
        {"SQUARE.RMK", 4, "the results are meaningless and were not computed", true},
        {"ASKEW.RMK", 4, "the results are meaningless and were not computed", true},
        {"LOADED.RMK", 4, "the results are written but meaningless", true},
        {"HANGING.RMK", 0, " Конец расчета", true},
        {"LOOSE.RMK", 1, "the scheme check found errors", false},
        {"MISSING.RMK", 2, "cannot open MISSING.RMK", false},
    };
    for (const Case& c : cases) {
        for (int ranks : {1, 2}) {
            if (ranks == 2 && !missing.empty()) continue;
            SCOPED_TRACE(std::string(c.scheme) + " ranks " + std::to_string(ranks));
            std::filesystem::remove(dir.path / "S.RMK");
            std::filesystem::remove(dir.path / "M.RMK");
            if (c.status != 2) {
                auto sparse = e2e::RunPelora(
                    dir.path, std::string("--solver sparse --analyse ") + c.scheme + " -o S.RMK");
                EXPECT_EQ(sparse.status, c.status) << sparse.err;
            }
            auto r = RunMumps(dir.path, std::string("--analyse ") + c.scheme + " -o M.RMK", ranks);
            EXPECT_EQ(r.status, c.status) << r.err;
            EXPECT_EQ(Occurrences(r.err, c.message), 1) << r.err;
            EXPECT_EQ(Occurrences(r.err, "Деление на нуль") > 0, c.zeroPivot) << r.err;
            // Written after an analysis, kept from before when nothing was
            // computed (as the sparse path keeps them), not written otherwise.
            EXPECT_EQ(std::filesystem::exists(dir.path / "M.RMK"), c.status == 0 || c.status == 4);
            if (c.status == 4 && c.scheme != std::string("LOADED.RMK")) {
                EXPECT_EQ(e2e::ReadFile(dir.path / "M.RMK"), e2e::ReadFile(dir.path / "S.RMK"));
            }
        }
    }
    auto window = e2e::RunPelora(dir.path, "--solver mumps --headless --keys-text ~");
    EXPECT_EQ(window.status, 2);
    EXPECT_NE(window.err.find("--solver mumps belongs to batch mode"), std::string::npos)
        << window.err;
    if (!missing.empty()) GTEST_SKIP() << missing << "; only the one-process runs were checked";
}

}  // namespace

// Batch mode: pelora --analyse FILE.RMK [-o OUT.RMK] [--report FILE.csv|-].
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "run_program.h"
#include "truss_scheme.h"

namespace {

using e2e::kHangingRod;
using e2e::kLooseNode;
using e2e::RunPelora;
using e2e::TrussFile;

// Rows of the CSV report keyed by "kind number".
std::map<std::string, std::vector<std::string>> ParseReport(const std::string& csv,
                                                            std::string& header) {
    std::map<std::string, std::vector<std::string>> rows;
    std::istringstream in(csv);
    std::getline(in, header);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::string cell;
        std::istringstream ls(line);
        while (std::getline(ls, cell, ',')) cells.push_back(cell);
        if (!line.empty() && line.back() == ',') cells.push_back("");
        if (cells.size() >= 2) rows[cells[0] + " " + cells[1]] = cells;
    }
    return rows;
}

TEST(Batch, SolvesWritesAndReports) {
    e2e::TempDir dir;
    e2e::WriteFile(dir.path / "TRUSS.RMK", TrussFile());
    auto r = RunPelora(dir.path, "--analyse TRUSS.RMK -o OUT.RMK --report report.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string out = e2e::ReadFile(dir.path / "OUT.RMK");
    EXPECT_EQ(out.rfind(" Triangle truss\r\n     3\r\n", 0), 0u);

    std::string header;
    auto rows = ParseReport(e2e::ReadFile(dir.path / "report.csv"), header);
    EXPECT_EQ(header, "kind,number,type,node,direction,ux,uy,uz,reaction,N,QX,MX,N/F");
    ASSERT_EQ(rows.size(), 9u);  // 3 nodes, 3 supports, 3 elements
    const int kN = 9, kReaction = 8;
    struct Expect {
        const char* key;
        int column;
        double value;
    } expected[] = {
        {"element 1", kN, 10.0},
        {"element 2", kN, -50.0 / 3},
        {"element 3", kN, 40.0 / 3},
        {"support 1", kReaction, -10.0},
        {"support 2", kReaction, -40.0 / 3},
        {"support 3", kReaction, 40.0 / 3},
    };
    for (const Expect& e : expected) {
        ASSERT_TRUE(rows.count(e.key)) << e.key;
        EXPECT_NEAR(std::stod(rows[e.key][e.column]), e.value, 1e-3) << e.key;
    }
    // N/F of a rod with F = 1 equals N; numbers carry nine significant digits.
    EXPECT_EQ(rows["element 1"][12], rows["element 1"][kN]);
    EXPECT_GE(rows["element 2"][kN].size(), 10u);
}

TEST(Batch, ReportToStandardOutputAndResultsWrittenBack) {
    e2e::TempDir dir;
    e2e::WriteFile(dir.path / "TRUSS.RMK", TrussFile());
    auto r = RunPelora(dir.path, "--analyse TRUSS.RMK --report -");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("kind,number,", 0), 0u);
    // Without -o the scheme goes back into the analysed file, results included.
    EXPECT_NE(e2e::ReadFile(dir.path / "TRUSS.RMK"), TrussFile());
}

TEST(Batch, ExitStatusesForCheckErrorsFileErrorsAndSingularSystems) {
    e2e::TempDir dir;
    e2e::WriteFile(dir.path / "LOOSE.RMK", TrussFile(kLooseNode));
    e2e::WriteFile(dir.path / "HANGING.RMK", TrussFile(kHangingRod));
    std::string broken = TrussFile();
    broken.replace(broken.find("3.0     0.0"), 3, "3.x");
    e2e::WriteFile(dir.path / "BROKEN.RMK", broken);
    // The hanging rod's free end loaded across the rod: a mechanism.
    std::string loaded = TrussFile(kHangingRod);
    loaded.replace(loaded.find("   4     6.0     0.0     0.0      0.0      0.0"), 46,
                   "   4     6.0     0.0     0.0      0.0     -5.0");
    e2e::WriteFile(dir.path / "MECHANISM.RMK", loaded);

    auto loose = RunPelora(dir.path, "--analyse LOOSE.RMK -o OUT1.RMK");
    EXPECT_EQ(loose.status, 1) << loose.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "OUT1.RMK"));

    auto missing = RunPelora(dir.path, "--analyse NONE.RMK");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("NONE.RMK"), std::string::npos);

    auto bad = RunPelora(dir.path, "--analyse BROKEN.RMK -o OUT2.RMK");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("BROKEN.RMK"), std::string::npos) << bad.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "OUT2.RMK"));

    for (const char* solver : {"dense", "sparse"}) {
        SCOPED_TRACE(solver);
        auto singular = RunPelora(
            dir.path, std::string("--solver ") + solver + " --analyse MECHANISM.RMK -o OUT3.RMK");
        EXPECT_EQ(singular.status, 4) << singular.err;
        EXPECT_TRUE(std::filesystem::exists(dir.path / "OUT3.RMK"));
        EXPECT_NE(singular.err.find("meaningless"), std::string::npos);
        // Messages are UTF-8: the zero-pivot text of the solver appears readable.
        EXPECT_NE(singular.err.find("Деление на нуль"), std::string::npos) << singular.err;

        // Unloaded, the free end's equation across the rod has neither
        // stiffness nor load: a note, and the results hold.
        auto note = RunPelora(dir.path, std::string("--solver ") + solver +
                                            " --analyse HANGING.RMK -o OUT4.RMK --report -");
        EXPECT_EQ(note.status, 0) << note.err;
        EXPECT_NE(note.err.find("Деление на нуль"), std::string::npos) << note.err;
        EXPECT_EQ(note.err.find("meaningless"), std::string::npos) << note.err;
        std::string header;
        auto rows = ParseReport(note.out, header);
        ASSERT_TRUE(rows.count("element 1"));
        EXPECT_NEAR(std::stod(rows["element 1"][9]), 10.0, 1e-9);
    }
}

// A frame file read in batch mode stays a frame: the batch answers the
// reader's frame/truss question with the file's own kind.
TEST(Batch, FrameExampleIsAnalysedAsAFrame) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "FRAME.RMK");
    auto r = RunPelora(dir.path, "--analyse FRAME.RMK -o OUT.RMK --report -");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string header;
    auto rows = ParseReport(r.out, header);
    ASSERT_TRUE(rows.count("support 1"));
    // Three-hinged portal, 10 kN at the crown: horizontal thrust 3750 N.
    EXPECT_NEAR(std::fabs(std::stod(rows["support 1"][8])), 3750.0, 0.5);
    // The written scheme keeps the frame flag on its counts line.
    EXPECT_EQ(e2e::CountsLine(e2e::ReadFile(dir.path / "OUT.RMK"))[0], '1');
}

}  // namespace

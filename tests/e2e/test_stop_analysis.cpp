// A large analysis in the window stopped with Esc: the question
// " Прервать расчет? (Y/N)", Y stops and the scheme keeps the results it
// had; N lets the analysis run to the end, with the results a batch run
// gives. Batch mode prints its phases and their times.
#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "run_program.h"

namespace {

// A double-layer space grid of n x n top nodes (the benchmark's grid): held
// along the top edge, loaded on every top node. Written as tokens; the
// reader does not care for the columns.
std::string GridFile(int n) {
    const int top = n * n;
    auto topId = [&](int i, int j) { return i * n + j + 1; };
    auto bottomId = [&](int i, int j) { return top + i * (n - 1) + j + 1; };
    std::string nodes, results, elements, properties, forces, supports;
    int nodeCount = 0, elementCount = 0, supportCount = 0;
    auto node = [&](double x, double y, double z, double pz) {
        ++nodeCount;
        nodes += std::to_string(nodeCount) + " " + std::to_string(x) + " " + std::to_string(y) +
                 " " + std::to_string(z) + " 0 0 " + std::to_string(pz) + " 0 0 0\r\n";
        results += std::to_string(nodeCount) + " 0 0 0 0 0 0 0 0\r\n";
    };
    auto rod = [&](int a, int b, int area) {
        ++elementCount;
        std::string e = std::to_string(elementCount);
        elements += e + " 2 2 " + std::to_string(a) + " " + std::to_string(b) + " 0 0 0 0 1 0\r\n";
        properties += e + " " + std::to_string(area) + " 0 0 0\r\n";
        forces += e + " 0 0 0 0 0 0\r\n";
    };
    auto support = [&](int at, int direction) {
        ++supportCount;
        supports += std::to_string(supportCount) + " " + std::to_string(at) + " " +
                    std::to_string(direction) + " 0 0\r\n";
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) node(i * 3000.0, j * 3000.0, 2121, -20000);
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) node((i + 0.5) * 3000, (j + 0.5) * 3000, 0, 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (i + 1 < n) rod(topId(i, j), topId(i + 1, j), 2000);
            if (j + 1 < n) rod(topId(i, j), topId(i, j + 1), 2000);
        }
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            if (i + 2 < n) rod(bottomId(i, j), bottomId(i + 1, j), 2000);
            if (j + 2 < n) rod(bottomId(i, j), bottomId(i, j + 1), 2000);
            for (int c : {topId(i, j), topId(i + 1, j), topId(i, j + 1), topId(i + 1, j + 1)})
                rod(bottomId(i, j), c, 1200);
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i == 0 || j == 0 || i == n - 1 || j == n - 1) support(topId(i, j), 3);
    support(topId(0, 0), 1);
    support(topId(0, 0), 2);
    support(topId(n - 1, 0), 2);
    std::string t = " Grid\r\n 3\r\n counts\r\n0 3 " + std::to_string(nodeCount) + " " +
                    std::to_string(elementCount) + " " + std::to_string(supportCount) +
                    " 5 0 0\r\n nodes\r\n" + nodes + " results\r\n" + results + " elements\r\n" +
                    elements + " properties\r\n" + properties + " forces\r\n" + forces +
                    " sections\r\n supports\r\n" + supports + " materials\r\n";
    for (int m = 1; m <= 5; ++m) t += std::to_string(m) + " 210000\r\n";
    t += "=====\r\n 0 1 1 0 1 1\r\n";
    return t;
}

class StopAnalysis : public ::testing::Test {
protected:
    void SetUp() override {
        // A scheme with results to keep: the grid analysed once in batch mode.
        e2e::WriteFile(dir.path / "GRID.RMK", GridFile(40));
        auto batch = e2e::RunPelora(dir.path, "--analyse GRID.RMK");
        ASSERT_EQ(batch.status, 0) << batch.err;
        analysed = e2e::ReadFile(dir.path / "GRID.RMK");
        // Other loads: a new analysis would change every result.
        std::string loads = analysed;
        size_t at = loads.find("-20000.0");
        ASSERT_NE(at, std::string::npos);
        loads.replace(at, 8, "-90000.0");
        e2e::WriteFile(dir.path / "GRID.RMK", loads);
        auto changed = e2e::RunPelora(dir.path, "--analyse GRID.RMK -o NEW.RMK");
        ASSERT_EQ(changed.status, 0) << changed.err;
        reanalysed = e2e::ReadFile(dir.path / "NEW.RMK");
        withNewLoads = loads;
    }
    e2e::TempDir dir;
    std::string analysed, withNewLoads, reanalysed;
};

// The scheme on the command line: one key for the start-up message, "2"
// analyses, Esc reaches the analysis while it runs ({Poll}: at its next
// look for a key), the answer, then the scheme is written to OUT.RMK (the
// name entry starts from GRID).
const std::string kWriteOut = "41{Bksp}{Bksp}{Bksp}{Bksp}OUT{Enter}{Enter}{Esc}~";

TEST_F(StopAnalysis, YesStopsAndTheRecordsKeepTheirValues) {
    auto r = e2e::RunScript(dir.path, "{Space}2{Poll}{Esc}Y{Space}" + kWriteOut, " GRID");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(e2e::ReadFile(dir.path / "OUT.RMK") == withNewLoads);
}

TEST_F(StopAnalysis, NoLetsTheAnalysisFinish) {
    auto r = e2e::RunScript(dir.path, "{Space}2{Poll}{Esc}N" + kWriteOut, " GRID");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string out = e2e::ReadFile(dir.path / "OUT.RMK");
    EXPECT_FALSE(out == withNewLoads);
    EXPECT_TRUE(out == reanalysed);
}

TEST_F(StopAnalysis, BatchModePrintsThePhasesAndTheirTimes) {
    auto r = e2e::RunPelora(dir.path, "--analyse GRID.RMK -o B.RMK --report b.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* phase : {"read", "check", "assembly", "ordering", "factorisation", "solution",
                              "results", "write", "report", "total"})
        EXPECT_NE(r.err.find(std::string("pelora: ") + phase + " "), std::string::npos)
            << phase << "\n"
            << r.err;
}

}  // namespace

// Load cases in batch mode: the roof truss of four cases and four design
// combinations, analysed with one factorisation on the dense, the sparse
// and the distributed path, against the same loads analysed as schemes of
// one case; the envelopes against the largest and smallest of those; the
// options that choose what the report gives; a scheme of one case keeps
// the report it always had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "roof_cases.h"
#include "run_program.h"
#include "truss_scheme.h"

namespace {

namespace fs = std::filesystem;

const char* const kNoLeakCheck = "ASAN_OPTIONS=detect_leaks=0 ";
const char* const kTwoRanks = "mpirun --allow-run-as-root --oversubscribe -x ASAN_OPTIONS -np 2 ";

bool TwoRanksRun() {
    int raw = std::system(
        (std::string(kNoLeakCheck) + kTwoRanks + "true >/dev/null 2>&1 </dev/null").c_str());
    return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

struct Path {
    const char* name;
    const char* solver;
    int ranks;  // MPI processes: 0 not MUMPS
};

e2e::Run Analyse(const fs::path& dir, const Path& path, const std::string& args) {
    std::string prefix;
    if (path.ranks > 0) prefix = std::string(kNoLeakCheck) + (path.ranks > 1 ? kTwoRanks : "");
    return e2e::RunPelora(dir, std::string("--solver ") + path.solver + " " + args, prefix);
}

// Column by column, each within tolerance of the column's largest value
// in expected.
void ExpectReportWithin(const std::string& expected, const std::string& got, double tolerance) {
    auto a = e2e::Numbers(expected), b = e2e::Numbers(got);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    std::vector<double> largest(8, 0.0), difference(8, 0.0);
    for (size_t r = 0; r < a.size(); ++r)
        for (size_t c = 0; c < 8; ++c) {
            largest[c] = std::max(largest[c], std::fabs(a[r][c]));
            difference[c] = std::max(difference[c], std::fabs(a[r][c] - b[r][c]));
        }
    for (size_t c = 0; c < 8; ++c) EXPECT_LE(difference[c], tolerance * largest[c]) << c;
    EXPECT_GT(largest[1], 0);  // uy
    EXPECT_GT(largest[4], 0);  // N
}

std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.push_back("");
    return cells;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The envelope report against the reports of its sources (by name, in
// the order the envelope names them): every value the largest (smallest)
// of theirs, and where one source stands out, that one named.
void ExpectEnvelope(const std::string& envelope,
                    const std::vector<std::pair<std::string, std::string>>& sources) {
    std::vector<std::vector<std::vector<double>>> values;
    for (auto& [name, report] : sources) values.push_back(e2e::Numbers(report));
    const size_t rows = values[0].size();
    std::vector<std::string> lines = Lines(envelope);
    ASSERT_EQ(lines.size(), 1 + 2 * rows);
    EXPECT_EQ(lines[0],
              "envelope,kind,number,type,node,direction,ux,uy,uz,reaction,N,QX,MX,N/F,ux by,uy "
              "by,uz by,reaction by,N by,QX by,MX by,N/F by");
    std::vector<double> largest(8, 0.0);
    for (auto& report : values)
        for (auto& row : report)
            for (size_t c = 0; c < 8; ++c) largest[c] = std::max(largest[c], std::fabs(row[c]));
    for (int side = 0; side < 2; ++side) {
        for (size_t r = 0; r < rows; ++r) {
            std::vector<std::string> cells = Cells(lines[1 + side * rows + r]);
            ASSERT_EQ(cells.size(), 22u) << lines[1 + side * rows + r];
            EXPECT_EQ(cells[0], side == 0 ? "max" : "min");
            for (size_t c = 0; c < 8; ++c) {
                if (cells[6 + c].empty()) continue;
                // The extreme and the runner-up over the sources.
                std::vector<std::pair<double, size_t>> all;
                for (size_t s = 0; s < values.size(); ++s)
                    all.push_back({side == 0 ? -values[s][r][c] : values[s][r][c], s});
                std::stable_sort(all.begin(), all.end(),
                                 [](auto& a, auto& b) { return a.first < b.first; });
                double extreme = side == 0 ? -all[0].first : all[0].first;
                EXPECT_NEAR(std::stod(cells[6 + c]), extreme, 1e-12 * largest[c])
                    << lines[1 + side * rows + r] << " column " << c;
                bool standsOut = all.size() < 2 || all[1].first - all[0].first > 1e-9 * largest[c];
                if (standsOut) {
                    EXPECT_EQ(cells[14 + c], sources[all[0].second].first)
                        << lines[1 + side * rows + r] << " column " << c;
                }
            }
        }
    }
}

class LoadCasesBatch : public testing::Test {
protected:
    void SetUp() override {
        const std::vector<e2e::RoofCase> cases = e2e::RoofCases();
        e2e::WriteFile(dir.path / "ROOF.RMK", e2e::RoofCasesFile());
        for (size_t k = 0; k < cases.size(); ++k)
            e2e::WriteFile(dir.path / ("CASE" + std::to_string(k + 1) + ".RMK"),
                           e2e::RoofFile(cases[k].loads, cases[k].settlement));
        const std::vector<e2e::RoofCombination> combinations = e2e::RoofCombinations();
        for (size_t j = 0; j < combinations.size(); ++j) {
            double settlement = 0;
            auto loads = e2e::SumOfCases(combinations[j].terms, settlement);
            e2e::WriteFile(dir.path / ("COMB" + std::to_string(j + 1) + ".RMK"),
                           e2e::RoofFile(loads, settlement));
        }
    }
    // The report of a scheme of one case, analysed alone, with its forces
    // as computed (--case 1: the report of the case, without its column).
    std::string Alone(const Path& path, const std::string& scheme) {
        auto r =
            Analyse(dir.path, path, "--analyse " + scheme + " -o ALONE.RMK --case 1 --report -");
        EXPECT_EQ(r.status, 0) << scheme << ": " << r.err;
        return e2e::ReportsBySource(r.out)["1"];
    }
    e2e::TempDir dir;
};

TEST_F(LoadCasesBatch, EveryCaseAndCombinationEqualsItsLoadsAnalysedAlone) {
    const bool twoRanks = TwoRanksRun();
    const Path paths[] = {{"dense", "dense", 0},
                          {"sparse", "sparse", 0},
                          {"MUMPS", "mumps", 1},
                          {"MUMPS on two processes", "mumps", 2}};
    const std::vector<e2e::RoofCombination> combinations = e2e::RoofCombinations();
    for (const Path& path : paths) {
        if (path.ranks == 2 && !twoRanks) continue;
        SCOPED_TRACE(path.name);
        std::vector<std::pair<std::string, std::string>> caseReports, combinationReports;
        for (int k = 1; k <= 4; ++k)
            caseReports.push_back(
                {std::to_string(k), Alone(path, "CASE" + std::to_string(k) + ".RMK")});
        for (size_t j = 0; j < combinations.size(); ++j)
            combinationReports.push_back(
                {combinations[j].name, Alone(path, "COMB" + std::to_string(j + 1) + ".RMK")});

        auto all = Analyse(dir.path, path, "--analyse ROOF.RMK -o OUT.RMK --report all.csv");
        ASSERT_EQ(all.status, 0) << all.err;
        std::map<std::string, std::string> got =
            e2e::ReportsBySource(e2e::ReadFile(dir.path / "all.csv"));
        ASSERT_EQ(got.size(), 8u);  // every case, then every combination
        for (auto& [name, report] : caseReports) {
            SCOPED_TRACE("case " + name);
            ExpectReportWithin(report, got[name], 1e-12);
        }
        for (auto& [name, report] : combinationReports) {
            SCOPED_TRACE("combination " + name);
            ExpectReportWithin(report, got[name], 1e-12);
        }

        auto cases = Analyse(dir.path, path, "--analyse ROOF.RMK -o OUT.RMK --envelope --report -");
        ASSERT_EQ(cases.status, 0) << cases.err;
        {
            SCOPED_TRACE("envelope of the cases");
            ExpectEnvelope(cases.out, caseReports);
        }
        std::string named;
        for (auto& c : combinations) named += std::string(" --combination ") + e2e::Quote(c.name);
        auto combined =
            Analyse(dir.path, path, "--analyse ROOF.RMK -o OUT.RMK --envelope --report -" + named);
        ASSERT_EQ(combined.status, 0) << combined.err;
        SCOPED_TRACE("envelope of the combinations");
        ExpectEnvelope(combined.out, combinationReports);
    }
    if (!twoRanks) GTEST_SKIP() << "mpirun -np 2 does not run here; one process was checked";
}

// What the options choose: one case, a combination, or both in the order
// given; a case or combination the scheme lacks is refused before anything
// is analysed or written.
TEST_F(LoadCasesBatch, TheOptionsChooseWhatTheReportGives) {
    auto r = e2e::RunPelora(dir.path,
                            "--analyse ROOF.RMK -o OUT.RMK --case 3 --combination 1.0D+1.5WL "
                            "--report -");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u + 2 * (12 + 3 + 21));
    EXPECT_EQ(lines[0], "case,kind,number,type,node,direction,ux,uy,uz,reaction,N,QX,MX,N/F");
    EXPECT_EQ(lines[1].substr(0, 9), "3,node,1,");
    EXPECT_EQ(lines[1 + 36].substr(0, 20), "1.0D+1.5WL,node,1,,,");
    struct Refused {
        const char* args;
        const char* message;
    } refused[] = {
        {"--case 5", "ROOF.RMK has no load case 5 (it has 4)"},
        {"--combination 2D", "ROOF.RMK has no combination '2D'"},
        {"--case 0", "bad --case '0'"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.args);
        fs::remove(dir.path / "NEW.RMK");
        auto bad = e2e::RunPelora(
            dir.path, std::string("--analyse ROOF.RMK -o NEW.RMK --report x.csv ") + c.args);
        EXPECT_EQ(bad.status, 2);
        EXPECT_NE(bad.err.find(c.message), std::string::npos) << bad.err;
        EXPECT_FALSE(fs::exists(dir.path / "NEW.RMK"));
    }
    auto window = e2e::RunPelora(dir.path, "--headless --envelope");
    EXPECT_EQ(window.status, 2);
    EXPECT_NE(window.err.find("belong to batch mode"), std::string::npos) << window.err;
}

// A scheme of one case without the options: the report and the scheme
// file as they always were; with --case 1 a case column, and the forces
// as computed rather than as the records round them.
TEST_F(LoadCasesBatch, OneCaseKeepsItsReportAndAsksForACaseColumn) {
    auto plain = e2e::RunPelora(dir.path, "--analyse CASE1.RMK -o ONE.RMK --report -");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(Lines(plain.out)[0], "kind,number,type,node,direction,ux,uy,uz,reaction,N,QX,MX,N/F");
    const std::string one = e2e::ReadFile(dir.path / "ONE.RMK");
    EXPECT_EQ(one.find("\r\n     3\r\n"), one.find("\r\n"));
    auto asked = e2e::RunPelora(dir.path, "--analyse CASE1.RMK -o ONE.RMK --case 1 --report -");
    ASSERT_EQ(asked.status, 0) << asked.err;
    EXPECT_EQ(e2e::ReadFile(dir.path / "ONE.RMK"), one);
    std::vector<std::string> a = Lines(plain.out), b = Lines(asked.out);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(b[0], "case," + a[0]);
    for (size_t i = 1; i < a.size(); ++i) EXPECT_EQ(b[i].substr(0, 2), "1,");
    ExpectReportWithin(plain.out, e2e::ReportsBySource(asked.out)["1"], 1e-7);
}

// A case that loads what nothing holds: that case is singular (status 4,
// named), the others are sound and equal to their loads alone.
TEST_F(LoadCasesBatch, ASingularCaseIsNamedAndTheOthersStaySound) {
    e2e::WriteFile(dir.path / "HANGING.RMK", e2e::RoofCasesFile(true));
    const std::vector<e2e::RoofCase> cases = e2e::RoofCases();
    e2e::WriteFile(dir.path / "WIND.RMK", e2e::RoofFile(cases[2].loads, 0, true));
    auto r = e2e::RunPelora(dir.path, "--analyse HANGING.RMK -o OUT.RMK --report all.csv");
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_NE(r.err.find("load case 2 loads what nothing holds"), std::string::npos) << r.err;
    std::map<std::string, std::string> got =
        e2e::ReportsBySource(e2e::ReadFile(dir.path / "all.csv"));
    ASSERT_EQ(got.size(), 8u);
    ExpectReportWithin(Alone({"auto", "auto", 0}, "WIND.RMK"), got["3"], 1e-12);
}

}  // namespace

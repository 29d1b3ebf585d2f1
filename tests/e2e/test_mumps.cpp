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

// The numeric cells of a CSV report, row by row (empty cells as 0).
std::vector<std::vector<double>> Numbers(const std::string& csv) {
    std::vector<std::vector<double>> rows;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<double> row;
        std::istringstream cells(line);
        std::string cell;
        for (int column = 0; std::getline(cells, cell, ','); ++column)
            if (column >= 5) row.push_back(cell.empty() ? 0.0 : std::stod(cell));
        row.resize(8, 0.0);
        rows.push_back(row);
    }
    return rows;
}

// Column by column (displacements, reactions, forces, stresses), each
// within 1e-9 of the column's largest value.
void ExpectSameReport(const std::string& expected, const std::string& got) {
    auto a = Numbers(expected), b = Numbers(got);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    std::vector<double> largest(8, 0.0), difference(8, 0.0);
    for (size_t r = 0; r < a.size(); ++r) {
        for (size_t c = 0; c < largest.size(); ++c) {
            largest[c] = std::max(largest[c], std::fabs(a[r][c]));
            difference[c] = std::max(difference[c], std::fabs(a[r][c] - b[r][c]));
        }
    }
    for (size_t c = 0; c < largest.size(); ++c) EXPECT_LE(difference[c], 1e-9 * largest[c]) << c;
    EXPECT_GT(largest[0] + largest[1] + largest[2], 0);
    EXPECT_GT(largest[3], 0);  // solids have no force columns, so only these
}

struct Point {
    double x, y, px, py;
};
struct Held {
    int node, direction;
    double displacement;
};

// A plane truss scheme file of rods between the given nodes.
std::string PlaneTrussFile(const std::vector<Point>& nodes,
                           const std::vector<std::pair<int, int>>& rods,
                           const std::vector<Held>& supports) {
    auto number = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", v);
        return std::string(text);
    };
    std::string t = " Generated truss\r\n     3\r\n";
    t += " Размерность Узлов Элементов Опор Материалов   Тип пластин\r\n";
    t += "0       2       " + std::to_string(nodes.size()) + "       " +
         std::to_string(rods.size()) + "       " + std::to_string(supports.size()) +
         "       1       1       0\r\n";
    t += " Узел    X      Y      Z       PX       PY       PZ       MX       MY       MZ\r\n";
    for (size_t i = 0; i < nodes.size(); ++i)
        t += "   " + std::to_string(i + 1) + " " + number(nodes[i].x) + " " + number(nodes[i].y) +
             " 0.0 " + number(nodes[i].px) + " " + number(nodes[i].py) + " 0.0 0.0 0.0 0.0\r\n";
    t += " Узел    UX       UY       UZ       AX       AY       AZ    M0     MM\r\n";
    for (size_t i = 0; i < nodes.size(); ++i)
        t += "   " + std::to_string(i + 1) + "   0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\r\n";
    t += " Элемент  Тип           Узлы           Тип сечения   Материал   Цвет\r\n";
    for (size_t i = 0; i < rods.size(); ++i)
        t += "   " + std::to_string(i + 1) + "   2  2    " + std::to_string(rods[i].first) +
             "    " + std::to_string(rods[i].second) + "    0    0   0   0   1   0\r\n";
    t += " Элемент    F          Jx       Jy       Jk\r\n";
    for (size_t i = 0; i < rods.size(); ++i)
        t += "     " + std::to_string(i + 1) + "      " + number(1.0 + 0.25 * (i % 3)) +
             "      0.00      0.00      0.00\r\n";
    t += " Элемент  N        QX       QY        MX         MY        MK\r\n";
    for (size_t i = 0; i < rods.size(); ++i)
        t += "     " + std::to_string(i + 1) + "  0.00 0.00 0.00 0.00 0.00 0.00\r\n";
    t += " Типы сечений\r\n";
    t += " 1   0   0  20.00   2.00   0.00   0.00   0.00      0.00      0.00      0.00 Труба\r\n";
    t += " Опора  Узел  Направление  Смещение  Реакция \r\n";
    for (size_t i = 0; i < supports.size(); ++i)
        t += "     " + std::to_string(i + 1) + "     " + std::to_string(supports[i].node) +
             "     " + std::to_string(supports[i].direction) + "  " +
             number(supports[i].displacement) + "  0.00\r\n";
    t += " Материал  Модуль упругости \r\n     1   200000.00\r\n";
    t += "===============================================\r\n";
    t += " 0.000  1.000  1.000  0.000  1.000  1.000\r\n";
    return base::cp866(t);
}

// A braced cantilever of bays panels, held at its left end (one support
// pushed by a given displacement), loaded along its top chord.
std::string CantileverFile(int bays) {
    std::vector<Point> nodes;
    std::vector<std::pair<int, int>> rods;
    for (int b = 0; b <= bays; ++b) {
        nodes.push_back(Point{2.0 * b, 0.0, 0.0, 0.0});
        nodes.push_back(Point{2.0 * b, 1.5, 0.5, b > 0 ? -10.0 - b % 7 : 0.0});
        int bottom = 2 * b + 1, top = 2 * b + 2;
        rods.push_back({bottom, top});
        if (b > 0) {
            rods.push_back({bottom - 2, bottom});
            rods.push_back({top - 2, top});
            rods.push_back({b % 2 ? bottom - 2 : top - 2, b % 2 ? top : bottom});
        }
    }
    return PlaneTrussFile(nodes, rods, {{1, 1, 0.0}, {1, 2, 0.0}, {2, 1, 0.002}});
}

// Four rods around a quadrilateral, one corner held, another held in Y:
// the quadrilateral sways. Square, its one pivot comes out exactly zero;
// askew, rounding leaves a pivot of the order of 1e-16 of its diagonal.
std::string LinkageFile(bool askew) {
    std::vector<Point> nodes = {{0, 0, 0, 0}, {3, 0, 0, 0}, {3, 4, 5, 0}, {0, 4, 0, 0}};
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
    return PlaneTrussFile(nodes, rods, {{1, 1, 0.0}, {1, 2, 0.0}, {2, 2, 0.0}});
}

TEST(Mumps, OneAndTwoProcessesGiveTheReportOfTheSparsePath) {
    std::string missing = MpirunMissing();
    e2e::TempDir dir;
    e2e::WriteFile(dir.path / "CANTILEVER.RMK", CantileverFile(300));
    const char* schemes[] = {"BRIDGE.RMK", "ROOF.RMK",  "FRAME.RMK",     "MEMBRANE.RMK",
                             "PANELS.RMK", "BLOCK.RMK", "CANTILEVER.RMK"};
    for (const char* scheme : schemes) {
        SCOPED_TRACE(scheme);
        if (std::string(scheme) != "CANTILEVER.RMK") e2e::CopyExample(dir.path, scheme);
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
            ExpectSameReport(e2e::ReadFile(dir.path / "s.csv"), e2e::ReadFile(dir.path / "m.csv"));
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

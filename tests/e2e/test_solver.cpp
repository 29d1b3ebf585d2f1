// Batch mode with the solver chosen on the command line: --solver sparse
// gives the report of --solver dense, and says which path ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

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
        rows.push_back(row);
    }
    return rows;
}

TEST(Solver, SparseBatchRunMatchesTheDenseOne) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "ROOF.RMK");
    auto dense =
        e2e::RunPelora(dir.path, "--solver dense --analyse ROOF.RMK -o D.RMK --report d.csv");
    auto sparse =
        e2e::RunPelora(dir.path, "--analyse ROOF.RMK -o S.RMK --report s.csv --solver sparse");
    ASSERT_EQ(dense.status, 0) << dense.err;
    ASSERT_EQ(sparse.status, 0) << sparse.err;
    EXPECT_NE(dense.err.find(" Плотная матрица. Уравнений "), std::string::npos) << dense.err;
    EXPECT_NE(sparse.err.find(" Разреженная матрица. Уравнений "), std::string::npos) << sparse.err;
    EXPECT_NE(sparse.err.find(" Ненулевых в множителе "), std::string::npos) << sparse.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "MAT.TMP"));

    auto a = Numbers(e2e::ReadFile(dir.path / "d.csv"));
    auto b = Numbers(e2e::ReadFile(dir.path / "s.csv"));
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 50u);
    // Column by column: displacements, reactions, forces and stresses each
    // within 1e-9 of their largest value.
    std::vector<double> largest(8, 0.0), difference(8, 0.0);
    for (size_t r = 0; r < a.size(); ++r) {
        ASSERT_EQ(a[r].size(), b[r].size()) << r;
        for (size_t c = 0; c < a[r].size() && c < largest.size(); ++c) {
            largest[c] = std::max(largest[c], std::fabs(a[r][c]));
            difference[c] = std::max(difference[c], std::fabs(a[r][c] - b[r][c]));
        }
    }
    for (size_t c = 0; c < largest.size(); ++c) EXPECT_LE(difference[c], 1e-9 * largest[c]) << c;
    EXPECT_GT(largest[0] + largest[1] + largest[2], 0);
    EXPECT_GT(largest[3], 0);
    EXPECT_GT(largest[4], 0);

    auto bad = e2e::RunPelora(dir.path, "--analyse ROOF.RMK --solver fast");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--solver"), std::string::npos) << bad.err;
}

}  // namespace

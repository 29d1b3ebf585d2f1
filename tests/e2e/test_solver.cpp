// Batch mode with the solver chosen on the command line: --solver sparse
// gives the report of --solver dense, and says which path ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"
#include "truss_scheme.h"

namespace {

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

    // Column by column: displacements, reactions, forces and stresses each
    // within 1e-9 of their largest value.
    e2e::ExpectSameReport(e2e::ReadFile(dir.path / "d.csv"), e2e::ReadFile(dir.path / "s.csv"));

    auto bad = e2e::RunPelora(dir.path, "--analyse ROOF.RMK --solver fast");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--solver"), std::string::npos) << bad.err;
}

// A scheme file of more than 16 MB: the batch run starts itself again with
// huge pages and one OpenMP thread, and writes what a run without the
// restart writes, byte for byte.
TEST(Solver, ALargeSchemeRunsTunedToTheSameResults) {
    e2e::TempDir dir;
    e2e::WriteFile(dir.path / "LONG.RMK", e2e::CantileverFile(26000, 10));
    ASSERT_GT(std::filesystem::file_size(dir.path / "LONG.RMK"), 16u << 20);
    auto tuned = e2e::RunPelora(dir.path, "--analyse LONG.RMK -o T.RMK");
    auto plain = e2e::RunPelora(dir.path, "--analyse LONG.RMK -o P.RMK", "PELORA_TUNED_RUN=1 ");
    ASSERT_EQ(tuned.status, 0) << tuned.err;
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::string written = e2e::ReadFile(dir.path / "T.RMK");
    EXPECT_GT(written.size(), 16u << 20);
    EXPECT_TRUE(written == e2e::ReadFile(dir.path / "P.RMK"));
}

// The program alone, without the modules beside it: a batch analysis needs
// none of them; MUMPS says that its module is missing and ends with 2.
TEST(Solver, ABatchAnalysisRunsWithoutTheModules) {
    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "ROOF.RMK");
    const std::filesystem::path alone = dir.path / "pelora";
    std::filesystem::copy_file(PELORA_BINARY, alone);
    auto run = [&](const std::string& args) {
        return e2e::RunPelora(dir.path, args, "", alone.string());
    };
    auto batch = run("--analyse ROOF.RMK -o OUT.RMK");
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path / "OUT.RMK"));
    auto mumps = run("--solver mumps --analyse ROOF.RMK -o M.RMK");
    EXPECT_EQ(mumps.status, 2);
    EXPECT_NE(mumps.err.find("the MUMPS module cannot be loaded"), std::string::npos) << mumps.err;
}

}  // namespace

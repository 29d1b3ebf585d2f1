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

// A scheme file of more than 16 MB, which once made the batch run start
// itself again with another environment: analysed in the one process, its
// thread limits set inside around the factorisation, it writes what a run
// under the user's own limits writes, byte for byte, and the limits the
// user set are what it keeps.
TEST(Solver, ALargeSchemeRunsInOneProcessToTheSameResults) {
    e2e::TempDir dir;
    e2e::WriteFile(dir.path / "LONG.RMK", e2e::CantileverFile(26000, 10));
    ASSERT_GT(std::filesystem::file_size(dir.path / "LONG.RMK"), 16u << 20);
    auto run = e2e::RunPelora(dir.path, "--analyse LONG.RMK -o R.RMK");
    auto limited = e2e::RunPelora(dir.path, "--analyse LONG.RMK -o L.RMK",
                                  "OMP_THREAD_LIMIT=1 OPENBLAS_NUM_THREADS=1 ");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(limited.status, 0) << limited.err;
    EXPECT_NE(run.err.find(" Разреженная матрица. Уравнений "), std::string::npos) << run.err;
    std::string written = e2e::ReadFile(dir.path / "R.RMK");
    EXPECT_GT(written.size(), 16u << 20);
    EXPECT_TRUE(written == e2e::ReadFile(dir.path / "L.RMK"));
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

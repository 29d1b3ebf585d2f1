// Every example scheme analysed on the dense and on the sparse path: the
// same outcome, the same results to 1e-9 of the largest value of each kind,
// and loads and reactions in equilibrium to 1e-9 of the largest load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../analysis/results_compare.h"
#include "analysis/analysis.h"
#include "example_schemes.h"

namespace {

class SparseExamples : public ExampleSchemeTest {
protected:
    void SetUp() override {
        ExampleSchemeTest::SetUp();
        analysis::AllocateMatrixMemory(analysis::NoMessages);
    }

    static analysis::AnalysisOutcome Run(analysis::SolverChoice path) {
        analysis::AnalysisOptions options;
        options.solver = path;
        return analysis::RunAnalysis(options);
    }
};

}  // namespace

TEST_F(SparseExamples, EveryExampleAgreesOnBothPaths) {
    std::vector<std::filesystem::path> examples;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(PELORA_SOURCE_DIR) / "examples"))
        if (entry.path().extension() == ".RMK") examples.push_back(entry.path());
    // Directory iteration has no defined order; sorting keeps runs comparable.
    std::sort(examples.begin(), examples.end());
    // Without a minimum, an empty directory would pass with nothing compared.
    ASSERT_GE(examples.size(), 6u);
    for (const auto& path : examples) {
        std::string name = path.filename().string();
        SCOPED_TRACE(name);
        ASSERT_TRUE(Load(path));
        analysis::AnalysisOutcome dense = Run(analysis::SolverChoice::Dense);
        build::ResultSet denseResults = build::TakePreciseResults();
        EXPECT_LT(build::EquilibriumResidual(), 1e-9);
        analysis::AnalysisOutcome sparse = Run(analysis::SolverChoice::Sparse);
        // Shows that the sparse solver really ran, so the comparison is not dense against dense.
        EXPECT_EQ(analysis::LastPath(), analysis::SolverChoice::Sparse);
        build::ResultSet sparseResults = build::TakePreciseResults();
        EXPECT_LT(build::EquilibriumResidual(), 1e-9);
        EXPECT_EQ(dense, sparse);
        // Equal outcomes alone would also hold if both paths failed alike.
        EXPECT_EQ(dense, analysis::AnalysisOutcome::Solved);
        build::ExpectAgree(denseResults, sparseResults, name, 1e-9);
    }
}

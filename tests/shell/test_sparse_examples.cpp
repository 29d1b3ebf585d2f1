// Every example scheme analysed on the dense and on the sparse path: the
// same outcome and the same results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../analysis/results_compare.h"
#include "analysis/analysis.h"
#include "base/text.h"
#include "console/console.h"
#include "files/scheme_file.h"
#include "model/scheme.h"
#include "platform/device.h"

namespace {

// The reader asks whether a frame file joins the empty truss as a frame.
uint8_t AnswerFrame() { return '1'; }

class SparseExamples : public testing::Test {
protected:
    void SetUp() override {
        start_ = std::filesystem::current_path();
        char pattern[] = "/tmp/pelora-sparse-examples-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::filesystem::current_path(dir_);
        console::BatchMode = true;
        savedReadKey_ = platform::Device.ReadKey;
        platform::Device.ReadKey = AnswerFrame;
        testing::internal::CaptureStderr();
        analysis::SetMatrixBlockLimit(analysis::kMaxBlocks);
        analysis::AllocateMatrixMemory();
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override {
        analysis::Solver = analysis::SolverChoice::Auto;
        platform::Device.ReadKey = savedReadKey_;
        model::InitScheme();
        std::filesystem::current_path(start_);
        std::filesystem::remove_all(dir_);
    }

    static bool Load(const std::filesystem::path& path) {
        model::InitScheme();
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        bool ok = files::ReadSchemeFile(f, base::cp866(path.filename().string()),
                                        model::Scheme.SchemeTitle);
        std::fclose(f);
        return ok;
    }

    static analysis::AnalysisOutcome Run(analysis::SolverChoice path) {
        analysis::Solver = path;
        testing::internal::CaptureStderr();
        analysis::AnalysisOutcome outcome = analysis::RunAnalysis();
        testing::internal::GetCapturedStderr();
        return outcome;
    }

    std::filesystem::path start_, dir_;
    uint8_t (*savedReadKey_)() = nullptr;
};

}  // namespace

TEST_F(SparseExamples, EveryExampleAgreesOnBothPaths) {
    std::vector<std::filesystem::path> examples;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(PELORA_SOURCE_DIR) + "/examples"))
        if (entry.path().extension() == ".RMK") examples.push_back(entry.path());
    std::sort(examples.begin(), examples.end());
    ASSERT_GE(examples.size(), 6u);
    for (const auto& path : examples) {
        std::string name = path.filename().string();
        SCOPED_TRACE(name);
        ASSERT_TRUE(Load(path));
        analysis::AnalysisOutcome dense = Run(analysis::SolverChoice::Dense);
        build::ResultSet denseResults = build::TakeResults();
        analysis::AnalysisOutcome sparse = Run(analysis::SolverChoice::Sparse);
        EXPECT_EQ(analysis::LastPath(), analysis::SolverChoice::Sparse);
        build::ResultSet sparseResults = build::TakeResults();
        EXPECT_EQ(dense, sparse);
        EXPECT_EQ(dense, analysis::AnalysisOutcome::Solved);
        build::ExpectAgree(denseResults, sparseResults, name);
    }
}

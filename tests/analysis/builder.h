// Builds small schemes in code through the current-record idiom, and a
// fixture that runs every test in a fresh directory (the overflow files and
// MAT.TMP go to the current directory).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "../../bench/scheme_builder.h"
#include "../support/temp_dir.h"
#include "analysis/analysis.h"
#include "console/console.h"
#include "model/scheme.h"

namespace build {

inline void NewScheme(int frameFlag, int dofPerNode) {
    model::InitScheme();
    model::Scheme.FrameFlag = frameFlag;
    model::Scheme.DofPerNode = dofPerNode;
    model::Scheme.MaterialCount = 5;
}

// Nodes, elements and supports go in as the benchmarks put theirs.
using bench::AddElement;
using bench::AddNode;
using bench::AddSupport;

inline void Fix(int node, std::initializer_list<int> directions) {
    for (int d : directions) AddSupport(node, d);
}

inline model::NodeRecord NodeAt(int i) {
    model::UZEL_GET(i);
    return model::CurNode;
}
inline model::ElementRecord ElementAt(int i) {
    model::ELEM_GET(i);
    return model::CurElem;
}
inline float Reaction(int s) {
    model::OPOR_GET(s);
    return model::CurSupport.reaction;
}

// Runs the analysis with its messages captured (UTF-8, one per line).
inline analysis::AnalysisOutcome Analyse(std::string* messages = nullptr) {
    testing::internal::CaptureStderr();
    analysis::AnalysisOutcome outcome = analysis::RunAnalysis();
    std::string text = testing::internal::GetCapturedStderr();
    if (messages) *messages = text;
    return outcome;
}

inline bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace build

// Each test in a fresh temporary directory; a small matrix store.
class InTempDir : public testing::Test {
protected:
    static constexpr int kBlocks = 16;
    void SetUp() override {
        console::SetBatchMode(true);
        // The tests of the dense store and solver force that path; the
        // sparse ones choose their own.
        analysis::Solver = analysis::SolverChoice::Dense;
        UseBlocks(kBlocks);
        build::NewScheme(0, 3);
    }
    void TearDown() override {
        model::InitScheme();
        analysis::Solver = analysis::SolverChoice::Auto;
        analysis::GetEquationValueHook = model::GetEquationValue;
        analysis::PutEquationValueHook = model::PutEquationValue;
    }
    static void UseBlocks(int blocks) {
        testing::internal::CaptureStderr();
        analysis::SetMatrixBlockLimit(blocks);
        analysis::AllocateMatrixMemory();
        testing::internal::GetCapturedStderr();
    }
    testsupport::TempDirectory dir_{"pelora-analysis"};
};

// Builds small schemes in code through the current-record idiom, and a
// fixture that runs every test in a fresh directory (the overflow files and
// MAT.TMP go to the current directory).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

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

inline int Node(double x, double y, double z = 0, double px = 0, double py = 0, double pz = 0) {
    model::CurNode = model::NodeRecord{};
    model::CurNode.X = static_cast<float>(x);
    model::CurNode.Y = static_cast<float>(y);
    model::CurNode.Z = static_cast<float>(z);
    model::CurNode.PX = static_cast<float>(px);
    model::CurNode.PY = static_cast<float>(py);
    model::CurNode.PZ = static_cast<float>(pz);
    int i = ++model::Scheme.NodeCount;
    model::UZEL_PUT(i);
    return i;
}

// type 2 rod, 3 triangle, 4 quadrilateral, 5 solid; F area or thickness.
inline int Element(int type, std::initializer_list<int> nodes, double F, int material = 1,
                   double Jx = 0) {
    model::CurElem = model::ElementRecord{};
    model::CurElem.type = type;
    model::CurElem.nodeCount = static_cast<int>(nodes.size());
    int slot = 0;
    for (int n : nodes) model::CurElem.nodes[slot++] = n;
    model::CurElem.F = static_cast<float>(F);
    model::CurElem.Jx = static_cast<float>(Jx);
    model::CurElem.material = material;
    int i = ++model::Scheme.ElementCount;
    model::ELEM_PUT(i);
    return i;
}

inline int Support(int node, int direction, double displacement = 0) {
    model::CurSupport = model::SupportRecord{};
    model::CurSupport.node = node;
    model::CurSupport.direction = direction;
    model::CurSupport.displacement = static_cast<float>(displacement);
    int i = ++model::Scheme.SupportCount;
    model::OPOR_PUT(i);
    return i;
}

inline void Fix(int node, std::initializer_list<int> directions) {
    for (int d : directions) Support(node, d);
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
        oldDir_ = std::filesystem::current_path();
        char pattern[] = "/tmp/pelora-analysis-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::filesystem::current_path(dir_);
        console::BatchMode = true;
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
        std::filesystem::current_path(oldDir_);
        std::filesystem::remove_all(dir_);
    }
    static void UseBlocks(int blocks) {
        testing::internal::CaptureStderr();
        analysis::SetMatrixBlockLimit(blocks);
        analysis::AllocateMatrixMemory();
        testing::internal::GetCapturedStderr();
    }
    std::filesystem::path oldDir_, dir_;
};

// Builds small schemes in code with the model's builder, and a
// fixture that runs every test in a fresh directory (the overflow files and
// MAT.TMP go to the current directory).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "analysis/analysis.h"
#include "base/text.h"
#include "model/builder.h"
#include "model/scheme.h"
#include "support/error_recorder.h"
#include "support/temp_dir.h"

namespace build {

inline void NewScheme(int frameFlag, int dofPerNode) {
    model::InitScheme();
    model::Scheme.FrameFlag = frameFlag;
    model::Scheme.DofPerNode = dofPerNode;
    model::Scheme.MaterialCount = 5;
}

using model::AddElement;
using model::AddNode;
using model::AddSupport;

inline void Fix(int node, std::initializer_list<int> directions) {
    for (int d : directions) AddSupport(node, d);
}

inline model::NodeRecord NodeAt(int i) { return model::Node(i); }
inline model::ElementRecord ElementAt(int i) { return model::Element(i); }
inline float Reaction(int s) { return model::Support(s).reaction; }

// The analysis's messages as the recorder took them: UTF-8, one per line,
// blank ones left out.
inline std::string& RecordedMessages() {
    static std::string text;
    return text;
}
inline void RecordMessage(int, const std::string& text) {
    if (text.find_first_not_of(' ') != std::string::npos)
        RecordedMessages() += base::Utf8FromCp866(text) + "\n";
}
// The options the tests' analyses run with: each test chooses the solver
// (InTempDir starts with Dense) and may answer the progress; the messages
// always go to the recorder.
inline analysis::AnalysisOptions& Options() {
    static analysis::AnalysisOptions options;
    return options;
}

// Runs the analysis with its messages recorded (UTF-8, one per line): the
// messages of the analysis and then what went through the error channel.
inline analysis::AnalysisOutcome Analyse(std::string* messages = nullptr) {
    testsupport::ErrorRecorder errors;
    analysis::AnalysisOptions options = Options();
    options.say = RecordMessage;
    RecordedMessages().clear();
    analysis::AnalysisOutcome outcome = analysis::RunAnalysis(options);
    std::string text = RecordedMessages();
    for (const std::string& report : errors.reports()) text += report + "\n";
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
        // The tests of the dense store and solver force that path; the
        // sparse ones choose their own.
        build::Options() = analysis::AnalysisOptions{};
        build::Options().solver = analysis::SolverChoice::Dense;
        UseBlocks(kBlocks);
        build::NewScheme(0, 3);
    }
    void TearDown() override {
        model::InitScheme();
        build::Options() = analysis::AnalysisOptions{};
    }
    static void UseBlocks(int blocks) {
        analysis::AllocateMatrixMemory(analysis::NoMessages, blocks);
    }
    testsupport::TempDirectory dir_{"pelora-analysis"};
};

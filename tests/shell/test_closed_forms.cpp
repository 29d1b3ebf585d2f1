// Schemes whose answers are worked out by hand, each written to a scheme
// file and analysed in batch mode on both solver paths: mechanisms end
// singular, an equation with neither stiffness nor load is only a note, a
// settlement and a long cantilever truss come out exact, loads on supports
// are carried by them, and what the batch run reads back from the file
// gives the results of the scheme as it was built.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../analysis/results_compare.h"
#include "analysis/analysis.h"
#include "base/report.h"
#include "console/console.h"
#include "files/scheme_file.h"
#include "model/builder.h"
#include "model/scheme.h"
#include "shell/command_line.h"
#include "shell/shell.h"
#include "support/temp_dir.h"

namespace {

using analysis::SolverChoice;
using model::AddElement;
using model::AddNode;
using model::AddSupport;

// The numbers of a batch report.
struct Report {
    std::vector<double> displacements;  // ux, uy, uz of every node
    std::vector<double> reactions;
    std::vector<double> forces;  // N, QX, MX of every element
};

double Cell(const std::vector<std::string>& cells, size_t column) {
    return column < cells.size() && !cells[column].empty() ? std::stod(cells[column]) : 0.0;
}

Report ParseReport(const std::string& csv) {
    Report r;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
        if (cells.empty()) continue;
        if (cells[0] == "node")
            for (size_t c = 5; c <= 7; ++c) r.displacements.push_back(Cell(cells, c));
        else if (cells[0] == "support")
            r.reactions.push_back(Cell(cells, 8));
        else
            for (size_t c = 9; c <= 11; ++c) r.forces.push_back(Cell(cells, c));
    }
    return r;
}

struct BatchRun {
    int status = -1;
    std::string messages;  // standard error
    Report report;
};

void NewScheme(int frameFlag, int dofPerNode) {
    model::InitScheme();
    model::Scheme.FrameFlag = frameFlag;
    model::Scheme.DofPerNode = dofPerNode;
    model::Scheme.MaterialCount = 5;
}

// Relative closeness of a result to its closed form.
void ExpectExact(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, 1e-6 * std::fabs(expected)) << what;
}

// ---- The schemes

// Four-bar linkage: two pinned cranks and a coupler, pushed sideways.
void Linkage() {
    NewScheme(0, 2);
    AddNode(0, 0);
    AddNode(0, 3000, 0, 1000, 0);
    AddNode(4000, 3000);
    AddNode(4000, 0);
    model::AddRod(1, 2, 100);
    model::AddRod(2, 3, 100);
    model::AddRod(3, 4, 100);
    for (int n : {1, 4})
        for (int d : {1, 2}) AddSupport(n, d);
}

// Three nodes in one inclined line, rods of different areas, the middle
// one pushed across the line.
void Collinear() {
    NewScheme(0, 2);
    AddNode(0, 0);
    AddNode(1500, 1000, 0, 600, -900);
    AddNode(3000, 2000);
    model::AddRod(1, 2, 100);
    model::AddRod(2, 3, 130);
    for (int n : {1, 3})
        for (int d : {1, 2}) AddSupport(n, d);
}

// A braced strip in the plane x + y + z = 0 (its coordinates exact in
// floats), held at one end in X, Y and Z, loaded across the plane.
void SkewPlaneTruss() {
    NewScheme(0, 3);
    const int bays = 3;
    for (int i = 0; i <= bays; ++i)
        for (int j = 0; j <= 1; ++j) {
            double load = i == bays && j == 1 ? -100 : 0;
            AddNode(1000.0 * i, 1000.0 * j, -1000.0 * (i + j), load, load, load);
        }
    auto id = [](int i, int j) { return 2 * i + j + 1; };
    for (int i = 0; i <= bays; ++i) {
        model::AddRod(id(i, 0), id(i, 1), 80);
        if (i == bays) break;
        model::AddRod(id(i, 0), id(i + 1, 0), 100);
        model::AddRod(id(i, 1), id(i + 1, 1), 100);
        model::AddRod(id(i, 0), id(i + 1, 1), 70);
    }
    for (int n : {1, 2})
        for (int d : {1, 2, 3}) AddSupport(n, d);
}

// Portal of two fixed columns whose beams meet in a hinge at mid-span,
// loaded there: only hinged rods meet at node 5, its rotation has neither
// stiffness nor load. By symmetry each column carries half the load and
// each beam a shear of half the load.
constexpr double kHingeLoad = 10000;
void HingedPortal() {
    NewScheme(1, 3);
    AddNode(0, 0);
    AddNode(0, 3000);
    AddNode(4000, 0);
    AddNode(4000, 3000);
    AddNode(2000, 3000, 0, 0, -kHingeLoad);
    AddElement(model::kRod, {1, 2}, 5000, 1, 4e7);
    AddElement(model::kRod, {3, 4}, 5000, 1, 4e7);
    AddElement(model::kRod, {2, -5}, 4000, 1, 6e7);
    AddElement(model::kRod, {-5, 4}, 4000, 1, 6e7);
    for (int n : {1, 3})
        for (int d : {1, 2, 3}) AddSupport(n, d);
}
void HingedPortalResults(const Report& r) {
    // Supports 2 and 5 hold the feet vertically.
    ExpectExact(r.reactions[1], kHingeLoad / 2, "left foot");
    ExpectExact(r.reactions[4], kHingeLoad / 2, "right foot");
    ExpectExact(std::fabs(r.forces[3 * 2 + 1]), kHingeLoad / 2, "left beam shear");
    ExpectExact(std::fabs(r.forces[3 * 3 + 1]), kHingeLoad / 2, "right beam shear");
    EXPECT_EQ(r.displacements[3 * 4 + 2], 0.0);  // the hinge's own rotation
}

// Propped cantilever whose prop settles by 100 mm: the deflection line is
// that of a cantilever under a tip force k = 3 E I 100 / L^3.
constexpr double kSpan = 6000, kInertia = 8e7, kSettlement = -100;
void SettledProp() {
    NewScheme(1, 3);
    AddNode(0, 0);
    AddNode(kSpan / 2, 0);
    AddNode(kSpan, 0);
    AddElement(model::kRod, {1, 2}, 5000, 1, kInertia);
    AddElement(model::kRod, {2, 3}, 5000, 1, kInertia);
    for (int d : {1, 2, 3}) AddSupport(1, d);
    AddSupport(3, 2, kSettlement);
}
void SettledPropResults(const Report& r) {
    const double k = 3 * 200000 * kInertia * kSettlement / (kSpan * kSpan * kSpan);
    ExpectExact(r.displacements[3 + 1], kSettlement * 5 / 16, "mid-span deflection");
    ExpectExact(r.displacements[6 + 1], kSettlement, "settled end");
    ExpectExact(r.displacements[6 + 2], 1.5 * kSettlement / kSpan, "end rotation");
    ExpectExact(r.reactions[1], -k, "root force");
    ExpectExact(r.reactions[2], -k * kSpan, "root moment");
    ExpectExact(r.reactions[3], k, "prop");
}

// Cantilever truss of 100 square bays (a = h = 1000): chords, a vertical
// at every station, a diagonal from the top of each station to the bottom
// of the next; held at the root, loaded P down at the top of the tip. By
// sections: top chord i carries P (n - 1 - i), bottom chord i -P (n - i),
// every diagonal P sqrt 2, every vertical -P; the tip deflection by virtual
// work is P a / (E A) (sum of squares of the chord factors + 2 sqrt 2 n + n + 1).
constexpr int kBays = 100;
constexpr double kTipLoad = 1000;
void LongCantilever() {
    NewScheme(0, 2);
    for (int i = 0; i <= kBays; ++i) {
        AddNode(1000.0 * i, 0);
        AddNode(1000.0 * i, 1000, 0, 0, i == kBays ? -kTipLoad : 0);
    }
    for (int i = 0; i < kBays; ++i) {
        model::AddRod(2 * i + 1, 2 * i + 3, 1000);  // bottom chord, element 4i + 1
        model::AddRod(2 * i + 2, 2 * i + 4, 1000);  // top chord
        model::AddRod(2 * i + 2, 2 * i + 3, 1000);  // diagonal
        model::AddRod(2 * i + 1, 2 * i + 2, 1000);  // vertical
    }
    model::AddRod(2 * kBays + 1, 2 * kBays + 2, 1000);
    AddSupport(1, 1);
    AddSupport(1, 2);
    AddSupport(2, 1);
}
void LongCantileverResults(const Report& r) {
    double squares = 0;
    for (int k = 1; k <= kBays; ++k) squares += 2.0 * k * k;
    squares -= 1.0 * kBays * kBays;  // top chords run to n - 1, bottom ones to n
    double tip =
        kTipLoad * 1000 / (200000.0 * 1000) * (squares + 2 * std::sqrt(2.0) * kBays + kBays + 1);
    ExpectExact(r.displacements[3 * (2 * kBays + 1) + 1], -tip, "tip deflection");
    for (int i : {0, 50, kBays - 1}) {
        ExpectExact(r.forces[3 * (4 * i)], -kTipLoad * (kBays - i), "bottom chord");
        if (i < kBays - 1)
            ExpectExact(r.forces[3 * (4 * i + 1)], kTipLoad * (kBays - 1 - i), "top chord");
        ExpectExact(r.forces[3 * (4 * i + 2)], kTipLoad * std::sqrt(2.0), "diagonal");
        ExpectExact(r.forces[3 * (4 * i + 3)], -kTipLoad, "vertical");
    }
    ExpectExact(r.reactions[2], -kTipLoad * kBays, "root top");
}

// A tripod whose feet carry loads of their own: those go straight into
// the supports. By symmetry each foot takes a third of the top load.
constexpr double kTopLoad = 5000;
void LoadedFeet() {
    NewScheme(0, 3);
    const double pi = std::acos(-1.0);
    AddNode(0, 0, 2000, 0, 0, -kTopLoad);
    for (int i = 0; i < 3; ++i) {
        int foot = AddNode(1000 * std::cos(2 * pi * i / 3), 1000 * std::sin(2 * pi * i / 3), 0,
                           150.0 * (i + 1), -70.0 * i, -1000);
        model::AddRod(1, foot, 1500);
        for (int d : {1, 2, 3}) AddSupport(foot, d);
    }
}
void LoadedFeetResults(const Report& r) {
    for (int i = 0; i < 3; ++i) ExpectExact(r.reactions[3 * i + 2], 1000 + kTopLoad / 3, "foot");
    // The loads of the feet and of the top against the reactions.
    const double loads[3] = {150 + 300 + 450, -70 - 140, -kTopLoad - 3000};
    for (int d = 0; d < 3; ++d) {
        double sum = loads[d];
        for (int i = 0; i < 3; ++i) sum += r.reactions[3 * i + d];
        EXPECT_NEAR(sum, 0, 1e-9 * kTopLoad) << "direction " << d + 1;
    }
}

// The 3-4-5 triangle in metres and kilonewtons: areas, coordinates and
// loads that the fixed decimals of the file would round away. Statically
// determinate: the forces follow from the joints.
void MetresAndKilonewtons() {
    NewScheme(0, 2);
    model::Scheme.Materials[1] = 2.1e8f;  // kN/m2
    AddNode(0, 0);
    AddNode(2.4, 0);
    AddNode(1.2, 0.9, 0, 1.25, -3.3);
    model::AddRod(1, 2, 0.00123);
    model::AddRod(1, 3, 0.000875);
    model::AddRod(2, 3, 0.000875);
    AddSupport(1, 1);
    AddSupport(1, 2);
    AddSupport(2, 2);
}
void MetresAndKilonewtonsResults(const Report& r) {
    // Joint 3 (sides 1.5 m at cos 0.8, sin 0.6) gives N13 and N23, joint 2
    // then N12.
    const double px = 1.25, py = -3.3;
    const double n13 = (py / 0.6 + px / 0.8) / 2, n23 = (py / 0.6 - px / 0.8) / 2;
    ExpectExact(r.forces[3], n13, "N13");
    ExpectExact(r.forces[6], n23, "N23");
    ExpectExact(r.forces[0], -0.8 * n23, "N12");
    EXPECT_GT(std::fabs(r.displacements[6]), 1e-5);  // the areas arrived
}

struct Case {
    const char* what;
    void (*build)();
    int status;  // of the batch run, both paths
    void (*results)(const Report&);
};

class ClosedForms : public testing::Test {
protected:
    void SetUp() override {
        console::SetBatchMode(true);
        handler_ = base::SetErrorHandler(console::ShowError);
    }
    void TearDown() override {
        base::SetErrorHandler(handler_);
        model::InitScheme();
    }

    // The scheme as built, analysed in memory: what the batch runs must give.
    static build::ResultSet AnalyseInMemory() {
        testing::internal::CaptureStderr();
        analysis::AllocateMatrixMemory(analysis::NoMessages, 64);
        analysis::AnalysisOutcome outcome = analysis::RunAnalysis({});
        testing::internal::GetCapturedStderr();
        if (outcome != analysis::AnalysisOutcome::Solved) return build::ResultSet{};
        return build::TakePreciseResults();
    }

    static void WriteScheme(const char* path) {
        std::FILE* f = std::fopen(path, "wb");
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(files::WriteSchemeFile(f, model::Scheme.SchemeTitle));
        std::fclose(f);
    }

    static BatchRun Batch(SolverChoice path) {
        shell::CommandLine line;
        line.batch = true;
        line.solver = path;
        line.analyseFile = "IN.RMK";
        line.outputFile = "OUT.RMK";
        line.reportFile = "REPORT.csv";
        BatchRun run;
        std::remove("REPORT.csv");
        testing::internal::CaptureStderr();
        run.status = shell::RunBatch(line);
        run.messages = testing::internal::GetCapturedStderr();
        std::ifstream in("REPORT.csv", std::ios::binary);
        run.report = ParseReport(
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        return run;
    }

    base::ErrorHandler handler_ = nullptr;
    testsupport::TempDirectory dir_{"pelora-closed-forms"};
};

}  // namespace

TEST_F(ClosedForms, BothPathsGiveTheWorkedOutAnswers) {
    const Case cases[] = {
        {"four-bar linkage", Linkage, 4, nullptr},
        {"three collinear nodes", Collinear, 4, nullptr},
        {"flat truss in a skew plane", SkewPlaneTruss, 4, nullptr},
        {"hinge where only hinged rods meet", HingedPortal, 0, HingedPortalResults},
        {"100 mm settlement", SettledProp, 0, SettledPropResults},
        {"100-bay cantilever truss", LongCantilever, 0, LongCantileverResults},
        {"loads on supports", LoadedFeet, 0, LoadedFeetResults},
        {"metres and kilonewtons", MetresAndKilonewtons, 0, MetresAndKilonewtonsResults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.build();
        build::ResultSet built = AnalyseInMemory();
        double equilibrium = c.status == 0 ? build::EquilibriumResidual() : 0;
        EXPECT_LT(equilibrium, 1e-9);
        WriteScheme("IN.RMK");
        for (SolverChoice path : {SolverChoice::Dense, SolverChoice::Sparse}) {
            SCOPED_TRACE(path == SolverChoice::Dense ? "dense" : "sparse");
            BatchRun run = Batch(path);
            ASSERT_EQ(run.status, c.status) << run.messages;
            bool note = run.messages.find("Деление на нуль") != std::string::npos;
            EXPECT_TRUE(note || c.status == 0) << run.messages;
            if (c.status != 0) {
                EXPECT_NE(run.messages.find("meaningless"), std::string::npos) << run.messages;
                continue;
            }
            EXPECT_EQ(run.messages.find("meaningless"), std::string::npos) << run.messages;
            EXPECT_EQ(note, c.build == HingedPortal) << run.messages;
            c.results(run.report);
            // What the file brought back is the scheme as it was built.
            build::ResultSet read;
            read.displacements = run.report.displacements;
            read.reactions = run.report.reactions;
            read.forces = run.report.forces;
            if (model::Scheme.DofPerNode == 2)  // a plane truss has no uz: 0 in the report
                for (size_t k = 2; k < read.displacements.size(); k += 3) {
                    EXPECT_EQ(read.displacements[k], 0.0) << k;
                    read.displacements.erase(read.displacements.begin() + k--);
                }
            build::ExpectAgree(built, read, c.what, 1e-12);
        }
    }
}

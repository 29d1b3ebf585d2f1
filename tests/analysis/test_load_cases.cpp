// Load cases solved together with one factorisation: every case equals the
// same loads analysed alone, on the dense and the sparse path, whichever
// case is current; a case that loads an equation without stiffness is
// singular alone; the records take the current case.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "builder.h"
#include "model/case_results.h"
#include "model/load_cases.h"
#include "model/loads.h"
#include "results_compare.h"

using analysis::AnalysisOutcome;
using analysis::SolverChoice;
using namespace build;

namespace {

// A scheme's geometry and supports, then the loads of pattern p (1, 2, 3):
// different nodes and directions and, for patterns 2 and 3, an imposed
// displacement of the first or the last support.
struct SchemeMaker {
    const char* name;
    std::function<void()> geometry;
};

void PatternLoads(int pattern) {
    const int dof = model::Scheme.DofPerNode;
    for (int i = 1; i <= model::Scheme.NodeCount; ++i) {
        float load[3] = {0, 0, 0};
        for (int c = 0; c < std::min(dof, 3); ++c) {
            int k = (i * 7 + c * 5 + pattern * 3) % 6;
            if (k < 3) load[c] = static_cast<float>((k - 1) * 1000 * pattern + 250 * c);
        }
        model::SetNodeLoad(i, load);
    }
    if (pattern >= 2) {
        int support = pattern == 2 ? 1 : model::Scheme.SupportCount;
        model::SupportRecord s = model::Support(support);
        s.displacement = pattern == 2 ? 0.002f : -0.003f;
        model::PutSupport(support, s);
    }
}

void PlaneFrame() {
    NewScheme(1, 3);
    for (int i = 0; i <= 6; ++i) AddNode(i * 2.0, 0);
    for (int i = 0; i <= 6; ++i) AddNode(i * 2.0, 3.0);
    for (int i = 1; i <= 6; ++i) {
        AddElement(2, {i, i + 1}, 0.01, 1, 1e-4);
        AddElement(2, {i + 7, i + 8}, 0.01, 1, 1e-4);
    }
    for (int i = 1; i <= 7; i += 2) AddElement(2, {i, i + 7}, 0.02, 1, 2e-4);
    AddElement(2, {2, -10}, 0.005, 1, 1e-5);  // a hinge at its second end
    Fix(1, {1, 2, 3});
    Fix(7, {1, 2});
}

void SpaceTruss() {
    NewScheme(0, 3);
    const int bays = 5;
    for (int i = 0; i <= bays; ++i) {
        AddNode(i * 1.5, 0, 0);
        AddNode(i * 1.5, 1.2, 0);
        AddNode(i * 1.5, 0.6, 1.0);
    }
    for (int i = 0; i < bays; ++i) {
        int a = 3 * i + 1;
        for (int k = 0; k < 3; ++k) AddElement(2, {a + k, a + k + 3}, 8);
        AddElement(2, {a, a + 1}, 5);
        AddElement(2, {a + 1, a + 2}, 5);
        AddElement(2, {a, a + 2}, 5);
        AddElement(2, {a, a + 4}, 4);
        AddElement(2, {a + 1, a + 5}, 4);
        AddElement(2, {a + 2, a + 3}, 4);
    }
    int last = 3 * bays + 1;
    AddElement(2, {last, last + 1}, 5);
    AddElement(2, {last + 1, last + 2}, 5);
    AddElement(2, {last, last + 2}, 5);
    Fix(1, {1, 2, 3});
    Fix(2, {1, 3});
    Fix(3, {1});
    Fix(last, {3});
    Fix(last + 1, {3});
}

void PlaneGirderWithPlates() {
    NewScheme(0, 2);
    const int panels = 8;
    for (int i = 0; i <= panels; ++i) {
        AddNode(i * 1.0, 0);
        AddNode(i * 1.0, 1.0);
    }
    for (int i = 0; i < panels; ++i) {
        int a = 2 * i + 1;
        AddElement(2, {a, a + 2}, 10);
        AddElement(2, {a + 1, a + 3}, 10);
        AddElement(4, {a, a + 2, a + 3, a + 1}, 0.5);
    }
    for (int i = 0; i <= panels; ++i) AddElement(2, {2 * i + 1, 2 * i + 2}, 6);
    Fix(1, {1, 2});
    Fix(2 * panels + 1, {2});
}

const SchemeMaker kSchemes[] = {
    {"plane frame", PlaneFrame},
    {"space truss", SpaceTruss},
    {"plane girder of plates", PlaneGirderWithPlates},
};

// The three patterns as cases 1..3 of one scheme, current case 2.
void ThreeCases(const SchemeMaker& maker) {
    maker.geometry();
    PatternLoads(1);
    for (int c = 2; c <= 3; ++c) {
        ASSERT_EQ(model::AddLoadCase("case"), c);
        ASSERT_TRUE(model::MakeLoadCaseCurrent(c));
        PatternLoads(c);
    }
    ASSERT_TRUE(model::MakeLoadCaseCurrent(2));
}

// One case's results from the case results, as a ResultSet with three
// forces per element.
ResultSet CaseSet(int loadCase) {
    const model::CaseResults* r = model::SchemeCaseResults();
    ResultSet set;
    if (!r) return set;
    const model::CaseResult& c = r->cases.at(loadCase - 1);
    set.displacements = c.displacements;
    set.reactions = c.reactions;
    for (int e = 0; e < r->elementCount; ++e) {
        const double* f = &c.forces[static_cast<size_t>(e) * r->forcesPerElement];
        set.forces.insert(set.forces.end(), {f[0], r->forcesPerElement > 1 ? f[1] : 0.0,
                                             r->forcesPerElement > 2 ? f[2] : 0.0});
    }
    return set;
}

// The precise results of an analysis of one case (the records' case),
// forces of elements without a formula as 0 and, in a truss, without shear
// and moment. The records keep forces as 32-bit floats.
ResultSet AloneSet() {
    ResultSet set = TakePreciseResults();
    if (model::CurrentSchemeKind() != model::SchemeKind::PlaneFrame)
        for (size_t i = 0; i < set.forces.size(); ++i)
            if (i % 3 != 0) set.forces[i] = 0;
    return set;
}

// The records against an analysis of their case alone: displacements and
// reactions as computed, forces as the records round them.
void ExpectRecordsAgree(const ResultSet& a, const ResultSet& b) {
    EXPECT_LE(RelativeDifference(a.displacements, b.displacements), 1e-12);
    EXPECT_LE(RelativeDifference(a.reactions, b.reactions), 1e-12);
    EXPECT_LE(RelativeDifference(a.forces, b.forces), 1e-6);
}

class LoadCases : public InTempDir {};

TEST_F(LoadCases, EveryCaseEqualsItsLoadsAnalysedAlone) {
    for (SolverChoice path : {SolverChoice::Dense, SolverChoice::Sparse}) {
        for (const SchemeMaker& maker : kSchemes) {
            SCOPED_TRACE(std::string(maker.name) +
                         (path == SolverChoice::Dense ? ", dense" : ", sparse"));
            Options().solver = path;
            // Each pattern alone: the records of a scheme of one case, and its
            // results in double precision (a combination of it alone keeps them).
            std::vector<ResultSet> records, alone;
            for (int p = 1; p <= 3; ++p) {
                maker.geometry();
                PatternLoads(p);
                ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
                EXPECT_EQ(model::SchemeCaseResults(), nullptr);  // one case keeps none
                records.push_back(AloneSet());
                ASSERT_EQ(model::AddCombination({"alone", {{1, 1.0}}}), 1);
                ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
                alone.push_back(CaseSet(1));
            }
            ThreeCases(maker);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
            ASSERT_NE(model::SchemeCaseResults(), nullptr);
            EXPECT_EQ(analysis::LastPath(), path);
            for (int c = 1; c <= 3; ++c) ExpectAgree(CaseSet(c), alone[c - 1], "case", 1e-12);
            // The records hold the current case, as from an analysis of it alone.
            ExpectRecordsAgree(AloneSet(), records[1]);
            EXPECT_EQ(model::ShownResults().number, 2);
        }
    }
}

// A node held only along a rod of the plane truss has no stiffness across
// it: the case that loads it there is singular, the others are not.
TEST_F(LoadCases, ACaseLoadingAnEquationWithoutStiffnessIsSingularAlone) {
    for (SolverChoice path : {SolverChoice::Dense, SolverChoice::Sparse}) {
        SCOPED_TRACE(path == SolverChoice::Dense ? "dense" : "sparse");
        Options().solver = path;
        auto geometry = [] {
            NewScheme(0, 2);
            AddNode(0, 0);
            AddNode(4, 0);
            AddNode(2, 3);
            AddNode(7, 0);  // hangs on rod 2-4 along X
            AddElement(2, {1, 2}, 10);
            AddElement(2, {1, 3}, 10);
            AddElement(2, {2, 3}, 10);
            AddElement(2, {2, 4}, 10);
            Fix(1, {1, 2});
            Fix(2, {2});
            const float down[3] = {0, -1000, 0};
            model::SetNodeLoad(3, down);
        };
        geometry();
        ASSERT_EQ(model::AddCombination({"alone", {{1, 1.0}}}), 1);
        ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
        ResultSet alone = CaseSet(1);
        geometry();
        ASSERT_EQ(model::AddLoadCase("across"), 2);
        ASSERT_TRUE(model::MakeLoadCaseCurrent(2));
        const float across[3] = {0, -50, 0};
        model::SetNodeLoad(4, across);
        ASSERT_TRUE(model::MakeLoadCaseCurrent(1));
        EXPECT_EQ(Analyse(), AnalysisOutcome::Singular);
        const model::CaseResults* r = model::SchemeCaseResults();
        ASSERT_NE(r, nullptr);
        EXPECT_FALSE(r->cases[0].singular);
        EXPECT_TRUE(r->cases[1].singular);
        ExpectAgree(CaseSet(1), alone, "the sound case", 1e-12);
    }
}

// A combination alone keeps the results of the one case, so that it can
// be summed; the results of one case are those of the records.
TEST_F(LoadCases, OneCaseWithACombinationKeepsItsResults) {
    SpaceTruss();
    PatternLoads(1);
    model::Combination c{"1.35D", {{1, 1.35}}};
    ASSERT_EQ(model::AddCombination(c), 1);
    ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
    ASSERT_NE(model::SchemeCaseResults(), nullptr);
    ExpectRecordsAgree(CaseSet(1), AloneSet());
    model::ResultValues v;
    ASSERT_TRUE(model::ValuesOf({true, 1}, v));
    EXPECT_NEAR(v.displacements[7], 1.35 * CaseSet(1).displacements[7], 1e-15);
}

}  // namespace

namespace {

// The records' forces are 32-bit floats as they always were, the cases'
// as computed (a compiler that folds the rounding away breaks the first).
TEST_F(LoadCases, TheRecordsRoundForcesAndTheCasesKeepThem) {
    for (const SchemeMaker& maker : kSchemes) {
        SCOPED_TRACE(maker.name);
        maker.geometry();
        PatternLoads(1);
        ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
        for (const analysis::ElementForces& f : analysis::LastResults().forces) {
            EXPECT_EQ(f.N, static_cast<float>(f.N));
            EXPECT_EQ(f.QX, static_cast<float>(f.QX));
            EXPECT_EQ(f.MX, static_cast<float>(f.MX));
        }
        ASSERT_EQ(model::AddCombination({"alone", {{1, 1.0}}}), 1);
        ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
        int unrounded = 0;
        for (double v : model::SchemeCaseResults()->cases[0].forces)
            unrounded += v != static_cast<float>(v);
        EXPECT_GT(unrounded, 0);
    }
}

}  // namespace

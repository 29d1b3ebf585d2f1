// Phases and progress of an analysis: every phase is reported and timed,
// the factorisation reports between its supernodes, the thread limits hold
// while it runs and are given back, and an analysis stopped in any phase
// leaves the records as they were.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "builder.h"
#include "results_compare.h"

using analysis::AnalysisOutcome;
using analysis::Phase;
using analysis::SolverChoice;
using namespace build;

namespace {

// The thread counts of OpenBLAS and the OpenMP active levels of this
// thread, looked up as the analysis looks them up; -1 without them.
int Count(const char* name) {
    auto get = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, name));
    return get ? get() : -1;
}
int BlasThreads() { return Count("openblas_get_num_threads"); }
int ActiveLevels() { return Count("omp_get_max_active_levels"); }
void SetActiveLevels(int levels) {
    auto set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (set) set(levels);
}

struct Seen {
    std::vector<Phase> phases;  // in the order reported, each once
    int factorisationReports = 0, factorisationPercent = -1;
    // The fewest threads seen by the reports between the supernodes.
    int leastBlasThreads = INT_MAX, leastActiveLevels = INT_MAX;
    Phase stopIn = Phase::Check;
    bool stop = false;
    int stopAtReport = 1;  // the report of the phase that answers the stop
} seen;

bool Watch(Phase phase, int percent) {
    if (seen.phases.empty() || seen.phases.back() != phase) seen.phases.push_back(phase);
    if (phase == Phase::Factorisation) {
        // The first report comes at the start of the phase, before the
        // factorisation begins.
        if (++seen.factorisationReports > 1) {
            seen.leastBlasThreads = std::min(seen.leastBlasThreads, BlasThreads());
            seen.leastActiveLevels = std::min(seen.leastActiveLevels, ActiveLevels());
        }
        seen.factorisationPercent = std::max(seen.factorisationPercent, percent);
    }
    return seen.stop && phase == seen.stopIn &&
           (phase != Phase::Factorisation || seen.factorisationReports >= seen.stopAtReport);
}

class Progress : public InTempDir {
protected:
    void SetUp() override {
        InTempDir::SetUp();
        UseBlocks(40);  // the grid's dense matrix in memory
        seen = Seen{};
        Options().progress = Watch;
    }
};

// A double-layer grid of 11 x 11 top nodes: 663 equations, a few hundred
// supernodes.
void Grid() {
    model::InitScheme();
    model::Scheme.FrameFlag = 0;
    model::Scheme.DofPerNode = 3;
    model::Scheme.MaterialCount = 5;
    const int n = 11;
    // Node numbers follow the order of the AddNode calls: top nodes 1 to 121 row by row, then
    // bottom nodes 122 to 221. The two lambdas are right only while the top layer is added first.
    auto top = [&](int i, int j) { return i * n + j + 1; };
    auto bottom = [&](int i, int j) { return n * n + i * (n - 1) + j + 1; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) AddNode(i * 3.0, j * 3.0, 2.1, 0, 0, -20);
    // Each bottom node sits under the centre of a top cell, so this layer is 10 x 10.
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) AddNode((i + 0.5) * 3, (j + 0.5) * 3, 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (i + 1 < n) model::AddRod(top(i, j), top(i + 1, j), 20);
            if (j + 1 < n) model::AddRod(top(i, j), top(i, j + 1), 20);
        }
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            // The bottom layer has one row fewer, so its last index is n - 2 and the bound is one
            // tighter than for the top chords.
            if (i + 2 < n) model::AddRod(bottom(i, j), bottom(i + 1, j), 20);
            if (j + 2 < n) model::AddRod(bottom(i, j), bottom(i, j + 1), 20);
            // Four diagonals tie each bottom node to the corners of the cell above it.
            for (int c : {top(i, j), top(i + 1, j), top(i, j + 1), top(i + 1, j + 1)})
                model::AddRod(bottom(i, j), c, 12);
        }
    // Vertical supports along the whole edge of the top layer, 40 nodes.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i == 0 || j == 0 || i == n - 1 || j == n - 1) AddSupport(top(i, j), 3);
    // These three hold the grid in its plane: node 1 against shifting in X and Y, node 111 in Y
    // against turning about Z.
    AddSupport(top(0, 0), 1);
    AddSupport(top(0, 0), 2);
    AddSupport(top(n - 1, 0), 2);
}

TEST_F(Progress, EveryPhaseIsReportedAndTimed) {
    for (SolverChoice path : {SolverChoice::Dense, SolverChoice::Sparse}) {
        seen = Seen{};
        Options().solver = path;
        Grid();
        ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
        std::vector<Phase> expected = {Phase::Check, Phase::Assembly, Phase::Factorisation,
                                       Phase::Solution, Phase::Results};
        if (path == SolverChoice::Sparse) expected.insert(expected.begin() + 2, Phase::Ordering);
        EXPECT_EQ(seen.phases, expected);
        const analysis::PhaseTimes& times = analysis::LastPhaseTimes();
        for (Phase p : expected)
            EXPECT_GT(times.seconds[static_cast<int>(p)], 0) << analysis::PhaseName(p);
    }
}

// The factorisation reports between its supernodes, from the calling
// thread.
TEST_F(Progress, TheFactorisationReportsBetweenSupernodes) {
    Options().solver = SolverChoice::Sparse;
    Options().progressInterval = 1e-9;
    Grid();
    ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
    EXPECT_GT(seen.factorisationReports, 10);
    EXPECT_GE(seen.factorisationPercent, 50);
}

// The limits are set in the process around the factorisation and given
// back after it: OpenBLAS on the count asked for (a small factorisation on
// one thread by default), CHOLMOD's OpenMP loops on one thread (the
// default) or on those they ask for. The program starts with the loops on
// one thread already; here they are let loose first to see the limit.
TEST_F(Progress, TheThreadLimitsHoldInsideTheFactorisationOnly) {
    if (BlasThreads() < 0 || ActiveLevels() < 0) GTEST_SKIP() << "not OpenBLAS and libgomp";
    for (const char* name :
         {"OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "OMP_THREAD_LIMIT", "OMP_MAX_ACTIVE_LEVELS"})
        if (std::getenv(name)) GTEST_SKIP() << name << " is the user's choice";
    const int levelsAtStart = ActiveLevels();
    SetActiveLevels(1);
    const int blasBefore = BlasThreads(), levelsBefore = ActiveLevels();
    ASSERT_GT(levelsBefore, 0);
    struct Case {
        analysis::ThreadSettings threads;
        int blas, levels;
    } cases[] = {
        {{0, true}, 1, 0},
        {{2, false}, 2, levelsBefore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blas);
        seen = Seen{};
        Options().solver = SolverChoice::Sparse;
        Options().progressInterval = 1e-9;
        Options().threads = c.threads;
        Grid();
        ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
        ASSERT_GT(seen.factorisationReports, 1);
        EXPECT_EQ(seen.leastBlasThreads, c.blas);
        EXPECT_EQ(seen.leastActiveLevels, c.levels);
        EXPECT_EQ(BlasThreads(), blasBefore);
        EXPECT_EQ(ActiveLevels(), levelsBefore);
    }
    SetActiveLevels(levelsAtStart);
}

// Stopped while the workers are inside the factorisation: it ends in order
// and the records keep their values.
TEST_F(Progress, StoppedInsideTheFactorisationOnSeveralWorkers) {
    Options().solver = SolverChoice::Sparse;
    Options().ordering = analysis::SparseOrdering::NodeNestedDissection;
    Options().progressInterval = 1e-9;
    Options().threads.workers = 3;
    Grid();
    ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
    const int reports = seen.factorisationReports;
    ASSERT_GT(reports, 4);
    const ResultSet before = TakeResults();
    model::NodeRecord node = model::Node(60);
    node.PZ = -50;
    model::PutNode(60, node);

    seen = Seen{};
    seen.stop = true;
    seen.stopIn = Phase::Factorisation;
    seen.stopAtReport = 3;
    std::string messages;
    EXPECT_EQ(Analyse(&messages), AnalysisOutcome::Stopped);
    EXPECT_TRUE(Has(messages, " Расчет прерван")) << messages;
    EXPECT_LT(seen.factorisationReports, reports);
    EXPECT_EQ(std::find(seen.phases.begin(), seen.phases.end(), Phase::Solution),
              seen.phases.end());
    const ResultSet after = TakeResults();
    EXPECT_EQ(after.displacements, before.displacements);
    EXPECT_EQ(after.forces, before.forces);
    EXPECT_EQ(after.reactions, before.reactions);
}

TEST_F(Progress, StoppedInAnyPhaseTheRecordsKeepTheirValues) {
    for (SolverChoice path : {SolverChoice::Dense, SolverChoice::Sparse}) {
        Options().solver = path;
        for (Phase phase : {Phase::Check, Phase::Assembly, Phase::Ordering, Phase::Factorisation,
                            Phase::Solution, Phase::Results}) {
            if (path == SolverChoice::Dense && phase == Phase::Ordering) continue;
            SCOPED_TRACE(analysis::PhaseName(phase));
            seen = Seen{};
            Grid();
            ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);  // results to keep
            ResultSet before = TakeResults();
            // Other loads: another analysis would change every result.
            model::NodeRecord node = model::Node(60);
            node.PZ = -50;
            model::PutNode(60, node);
            before.nodes[59].PZ = -50;

            seen = Seen{};
            seen.stop = true;
            seen.stopIn = phase;
            std::string messages;
            EXPECT_EQ(Analyse(&messages), AnalysisOutcome::Stopped);
            EXPECT_TRUE(Has(messages, " Расчет прерван")) << messages;
            EXPECT_TRUE(Has(messages, " Прежние результаты сохранены")) << messages;
            EXPECT_FALSE(analysis::LastResults().written);
            ResultSet after = TakeResults();
            ASSERT_EQ(after.nodes.size(), before.nodes.size());
            for (size_t i = 0; i < after.nodes.size(); ++i)
                EXPECT_EQ(std::memcmp(&after.nodes[i], &before.nodes[i], sizeof(model::NodeRecord)),
                          0)
                    << "node " << i + 1;
            EXPECT_EQ(after.forces, before.forces);
            EXPECT_EQ(after.reactions, before.reactions);
        }
    }
}

}  // namespace

// Analysis of generated plane and space trusses of several sizes: the time
// of assembly, elimination and results (reactions and element forces) as
// counters in seconds per run.
//
// The scheme goes straight into the model stores; schemes beyond 505 nodes
// and 1000 elements use the overflow files, which go to a temporary
// directory, as does MAT.TMP.

#include <benchmark/benchmark.h>

#include <chrono>

#include "analysis/analysis.h"
#include "large_schemes.h"
#include "model/builder.h"
#include "model/scheme.h"

namespace {

using model::AddNode;
using model::AddRod;
using model::AddSupport;

// A girder of two chords with verticals and diagonals, nodes bottom/top
// pair by pair, loaded on the top chord; pinned at one end, on a roller at
// the other.
void PlaneTruss(int nodes) {
    model::InitScheme();
    model::Scheme.FrameFlag = 0;
    model::Scheme.DofPerNode = 2;
    int panels = nodes / 2 - 1;
    for (int i = 0; i <= panels; ++i) {
        AddNode(i * 2.0, 0, 0, 0, 0, 0);
        AddNode(i * 2.0, 2.5, 0, 0, -10, 0);
    }
    for (int i = 0; i < panels; ++i) {
        int a = 2 * i + 1, b = a + 1, c = a + 2, d = a + 3;
        AddRod(a, c, 20);
        AddRod(b, d, 20);
        AddRod(a, b, 8);
        AddRod(i % 2 ? a : b, i % 2 ? d : c, 10);
    }
    AddRod(2 * panels + 1, 2 * panels + 2, 8);
    AddSupport(1, 1);
    AddSupport(1, 2);
    AddSupport(2 * panels + 1, 2);
}

// A lattice beam of 4 x 4 nodes per cross-section along X, every face of
// every cell braced by one diagonal; clamped at x = 0, loaded at the far end.
void SpaceTruss(int nodes) {
    model::InitScheme();
    model::Scheme.FrameFlag = 0;
    model::Scheme.DofPerNode = 3;
    const int m = 4;
    int layers = nodes / (m * m);
    auto id = [&](int i, int j, int k) { return i * m * m + j * m + k + 1; };
    for (int i = 0; i < layers; ++i)
        for (int j = 0; j < m; ++j)
            for (int k = 0; k < m; ++k)
                AddNode(i * 1.0, j * 1.0, k * 1.0, 0, 0, i == layers - 1 ? -5 : 0);
    for (int i = 0; i < layers; ++i) {
        for (int j = 0; j < m; ++j) {
            for (int k = 0; k < m; ++k) {
                int n = id(i, j, k);
                bool x = i + 1 < layers, y = j + 1 < m, z = k + 1 < m;
                if (x) AddRod(n, id(i + 1, j, k), 4);
                if (y) AddRod(n, id(i, j + 1, k), 4);
                if (z) AddRod(n, id(i, j, k + 1), 4);
                if (x && y) AddRod(n, id(i + 1, j + 1, k), 2);
                if (x && z) AddRod(n, id(i + 1, j, k + 1), 2);
                if (y && z) AddRod(n, id(i, j + 1, k + 1), 2);
            }
        }
    }
    for (int j = 0; j < m; ++j)
        for (int k = 0; k < m; ++k)
            for (int d = 1; d <= 3; ++d) AddSupport(id(0, j, k), d);
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Whole analyses on the dense path, timed by the phases the analysis
// itself times: the check and the assembly, the elimination with its
// correction, the results.
void RunPhases(benchmark::State& state, void (*generate)(int)) {
    using analysis::Phase;
    int nodes = static_cast<int>(state.range(0));
    double assembly = 0, elimination = 0, results = 0;
    int singular = 0;
    analysis::AnalysisOptions options;
    options.solver = analysis::SolverChoice::Dense;
    for (auto _ : state) {
        state.PauseTiming();
        generate(nodes);
        model::ClearStoreError();
        state.ResumeTiming();
        analysis::AnalysisOutcome outcome = analysis::RunAnalysis(options);
        const analysis::PhaseTimes& times = analysis::LastPhaseTimes();
        auto seconds = [&](Phase phase) { return times.seconds[static_cast<int>(phase)]; };
        assembly += seconds(Phase::Check) + seconds(Phase::Assembly);
        elimination += seconds(Phase::Factorisation) + seconds(Phase::Solution);
        results += seconds(Phase::Results);
        if (outcome == analysis::AnalysisOutcome::Singular) ++singular;
        if (outcome == analysis::AnalysisOutcome::CheckFailed ||
            outcome == analysis::AnalysisOutcome::NoNodes) {
            state.SkipWithError("assembly failed");
            break;
        }
        if (model::StoreFailed()) {
            state.SkipWithError("a temporary file failed");
            break;
        }
    }
    using benchmark::Counter;
    state.counters["assembly_s"] = Counter(assembly, Counter::kAvgIterations);
    state.counters["elimination_s"] = Counter(elimination, Counter::kAvgIterations);
    state.counters["results_s"] = Counter(results, Counter::kAvgIterations);
    state.counters["equations"] = model::Scheme.DofPerNode * model::Scheme.NodeCount;
    state.counters["elements"] = model::Scheme.ElementCount;
    state.counters["singular"] = singular;
    long capacity = analysis::MatrixCapacity();
    long entries =
        static_cast<long>(model::Scheme.DofPerNode) * model::Scheme.NodeCount *
        (model::Scheme.DofPerNode * model::Scheme.NodeCount + model::Scheme.SupportCount);
    state.counters["entries_on_disk"] =
        static_cast<double>(entries > capacity ? entries - capacity : 0);
}

void PlaneTrussAnalysis(benchmark::State& state) { RunPhases(state, PlaneTruss); }
void SpaceTrussAnalysis(benchmark::State& state) { RunPhases(state, SpaceTruss); }

// The same space truss with the memory capped at 50 blocks (819000
// entries), so that most of the matrix lives in MAT.TMP.
void SpaceTrussOnDisk(benchmark::State& state) {
    analysis::AllocateMatrixMemory(analysis::NoMessages, 50);
    RunPhases(state, SpaceTruss);
    analysis::AllocateMatrixMemory(analysis::NoMessages);
}

// The crossover of the automatic choice: whole analyses (RunAnalysis) on
// both paths, for girders (narrow band), lattice beams and double-layer
// grids (wide band) of growing size. Arguments: the scheme (0 girder, 1
// lattice beam, 2 grid), its size (nodes; for the grid the side n), the
// path (0 dense, 1 sparse).
void GridOfSide(int n) { bench::DoubleLayerGrid(n); }

void Crossover(benchmark::State& state) {
    static void (*const generators[])(int) = {PlaneTruss, SpaceTruss, GridOfSide};
    analysis::AnalysisOptions options;
    options.solver =
        state.range(2) ? analysis::SolverChoice::Sparse : analysis::SolverChoice::Dense;
    generators[state.range(0)](static_cast<int>(state.range(1)));
    double seconds = 0;
    int runs = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        analysis::AnalysisOutcome outcome = analysis::RunAnalysis(options);
        seconds += Seconds(t);
        ++runs;
        if (outcome != analysis::AnalysisOutcome::Solved) {
            state.SkipWithError("the analysis failed");
            break;
        }
    }
    double equations = model::Scheme.DofPerNode * model::Scheme.NodeCount;
    double bandwidth = analysis::EquationBandwidth();
    state.counters["equations"] = equations;
    state.counters["bandwidth"] = bandwidth;
    state.counters["work"] = equations * bandwidth * bandwidth;
    state.counters["analysis_ms"] = runs ? 1000 * seconds / runs : 0;
    model::InitScheme();
}
BENCHMARK(Crossover)
    ->ArgsProduct({{0}, {100, 300, 1000, 3000}, {0, 1}})
    ->ArgsProduct({{1}, {64, 160, 320, 640}, {0, 1}})
    ->ArgsProduct({{2}, {4, 6, 8, 11, 16}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(PlaneTrussAnalysis)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(1900)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SpaceTrussAnalysis)
    ->Arg(496)
    ->Arg(1008)
    ->Arg(1904)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SpaceTrussOnDisk)->Arg(1008)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

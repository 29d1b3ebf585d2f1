// The ordering of the node graph, three ways, on the double-layer grids:
//   NodeDissection/N/0  the program's nested dissection: split by
//                       separators, the parts ordered by METIS_NodeND on
//                       several threads (analysis/ordering.cpp)
//   NodeDissection/N/1  METIS_NodeND on the whole node graph, on one thread
//                       (the order CHOLMOD's cholmod_metis gives)
//   NodeDissection/N/2  CHOLMOD's own nested dissection of the node graph
//                       (cholmod_nested_dissection: METIS's bisector
//                       applied recursively, then constrained minimum
//                       degree)
// counter order_s, the ordering alone. DissectionFactor/N/W runs the whole
// sparse analysis with the order of way W (0 or 1) and gives the factor it
// leads to (factor_nnz, factor_flops) and the factorisation's time
// (factor_s); order_s there includes the symbolic analysis.

#include <benchmark/benchmark.h>
#include <cholmod.h>

#include <chrono>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/internal.h"
#include "analysis/supernodal.h"
#include "large_schemes.h"
#include "model/scheme.h"

namespace bench {

namespace {

double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// CHOLMOD's nested dissection of the graph (its upper triangle).
bool CholmodDissection(const analysis::NodeAdjacency& graph, std::vector<int>& order) {
    const int nodes = static_cast<int>(graph.start.size()) - 1;
    cholmod_common c;
    cholmod_start(&c);
    c.print = 0;
    cholmod_sparse* G = analysis::NodeGraphPattern(graph, &c);
    bool ok = G != nullptr;
    if (ok) {
        order.resize(static_cast<size_t>(nodes));
        std::vector<int> parent(order.size()), member(order.size());
        ok = cholmod_nested_dissection(G, nullptr, 0, order.data(), parent.data(), member.data(),
                                       &c) >= 0;
        cholmod_free_sparse(&G, &c);
    }
    cholmod_finish(&c);
    return ok;
}

void NodeDissection(benchmark::State& state) {
    DoubleLayerGrid(static_cast<int>(state.range(0)));
    model::ElementTable elements(static_cast<size_t>(model::Scheme.ElementCount));
    model::ReadElements(1, model::Scheme.ElementCount, elements.data());
    analysis::NodeAdjacency graph;
    analysis::BuildNodeGraph(model::Scheme.NodeCount, elements, graph);
    const int way = static_cast<int>(state.range(1));
    analysis::SetDissectionPartForTests(way == 1 ? 1 << 30 : 0);
    double seconds = 0;
    for (auto _ : state) {
        std::vector<int> order;
        auto t = std::chrono::steady_clock::now();
        bool ok = way == 2 ? CholmodDissection(graph, order)
                           : analysis::NestedDissectionOrder(graph, order);
        seconds = Since(t);
        if (!ok) state.SkipWithError("the ordering failed");
    }
    analysis::SetDissectionPartForTests(0);
    state.counters["nodes"] = model::Scheme.NodeCount;
    state.counters["order_s"] = seconds;
    model::InitScheme();
}

void DissectionFactor(benchmark::State& state) {
    analysis::SetDissectionPartForTests(state.range(1) == 1 ? 1 << 30 : 0);
    analysis::AnalysisOptions options;
    options.solver = analysis::SolverChoice::Sparse;
    options.ordering = analysis::SparseOrdering::NodeNestedDissection;
    for (auto _ : state) {
        state.PauseTiming();
        DoubleLayerGrid(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        if (analysis::RunAnalysis(options) != analysis::AnalysisOutcome::Solved)
            state.SkipWithError("the analysis failed");
    }
    analysis::SetDissectionPartForTests(0);
    const analysis::PhaseTimes& times = analysis::LastPhaseTimes();
    state.counters["order_s"] = times.seconds[static_cast<int>(analysis::Phase::Ordering)];
    state.counters["factor_s"] = times.seconds[static_cast<int>(analysis::Phase::Factorisation)];
    state.counters["factor_nnz"] = analysis::LastSparseFigures().factorNonZeros;
    state.counters["factor_flops"] = analysis::LastSparseFigures().factorFlops;
    model::InitScheme();
}

BENCHMARK(NodeDissection)
    ->ArgsProduct({{224, 400}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DissectionFactor)
    ->ArgsProduct({{224, 400}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace bench

// The large-scheme table: generated double-layer space grids of about
// 1,000, 7,000, 28,500, 100,000, 320,000 and 1,000,000 nodes and braced
// plane walls of 1,000 to 100,000 nodes, each written to a scheme file,
// read back and analysed by RunAnalysis on the path the automatic choice
// takes; then the orderings side by side, and the factorisation on one
// to fifteen workers. Counters per scheme (seconds unless named
// otherwise), the analysis's phases as it times them (LastPhaseTimes):
//   read_s      reading the scheme file
//   check_s     the scheme check
//   assembly_s  the assembly with the supports
//   order_s     ordering and symbolic analysis (sparse path)
//   factor_s    the factorisation (dense: the elimination)
//   solve_s     forward and back substitution with one correction
//   results_s   reactions and element forces into the records
//   write_s     writing the scheme file with its results
//   factor_nnz  non-zeros of the Cholesky factor (sparse path); factor_held
//               the numbers its supernodes hold, factor_flops its operations
//               (of the symbolic factor), factor_GFLOPs those over factor_s,
//               workers the threads it ran on
//   peak_MB     peak resident memory of the process during the scheme (the
//               high-water mark is reset before each scheme; it covers the
//               whole process, the generated scheme's stores included)
//   base_MB     resident memory when the scheme started: what earlier
//               benchmarks left (matrix blocks a dense run touched stay)
//   sparse      1 for the sparse path, 0 for the dense one (also the label)

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "base/text.h"
#include "files/scheme_file.h"
#include "large_schemes.h"
#include "model/builder.h"
#include "model/load_cases.h"
#include "model/loads.h"
#include "model/scheme.h"

namespace bench {

bool ReadScheme(const std::string& path) {
    model::InitScheme();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok =
        files::ReadSchemeFile(f, base::cp866(path), model::Scheme.SchemeTitle, files::KeepFileKind);
    std::fclose(f);
    return ok;
}

using model::AddNode;
using model::AddRod;
using model::AddSupport;

namespace {

void NewScheme(int dofPerNode, const char* title) {
    model::InitScheme();
    model::Scheme.FrameFlag = 0;
    model::Scheme.DofPerNode = dofPerNode;
    model::Scheme.MaterialCount = 5;
    model::Scheme.SchemeTitle = base::cp866(title);
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Resets the process's resident-memory high-water mark (Linux 4.0 on).
void ResetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// A figure of /proc/self/status ("VmHWM", "VmRSS") in megabytes.
double StatusMegabytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name + ":", 0) == 0)
            return std::atof(line.c_str() + name.size() + 1) / 1024.0;
    return 0;
}

bool WriteScheme(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = files::WriteSchemeFile(f, model::Scheme.SchemeTitle);
    return std::fclose(f) == 0 && ok;
}

struct Phases {
    double read = 0, write = 0;
    analysis::PhaseTimes analysis;
    bool sparse = false, ok = false;
};

// Reads the scheme file back, analyses it and writes it with its results.
Phases AnalyseFile(const std::string& path, const analysis::AnalysisOptions& options) {
    Phases p;
    auto t = std::chrono::steady_clock::now();
    if (!ReadScheme(path)) return p;
    p.read = Seconds(t);
    model::ClearStoreError();
    int neq = model::Scheme.DofPerNode * model::Scheme.NodeCount;
    p.sparse = analysis::UsesSparsePath(options.solver, neq, model::Scheme.SupportCount);
    p.ok = analysis::RunAnalysis(options) == analysis::AnalysisOutcome::Solved;
    p.analysis = analysis::LastPhaseTimes();
    t = std::chrono::steady_clock::now();
    p.ok = WriteScheme("RESULT.RMK") && p.ok;
    p.write = Seconds(t);
    return p;
}

void RunLarge(benchmark::State& state, void (*generate)(benchmark::State&),
              const analysis::AnalysisOptions& options = {}) {
    Phases p;
    double peak = 0, base = 0;
    int nodes = 0, rods = 0;
    for (auto _ : state) {
        ResetPeakMemory();
        base = StatusMegabytes("VmRSS");
        state.PauseTiming();
        generate(state);
        nodes = model::Scheme.NodeCount;
        rods = model::Scheme.ElementCount;
        bool written = WriteScheme("LARGE.RMK");
        state.ResumeTiming();
        if (!written) {
            state.SkipWithError("cannot write the scheme file");
            break;
        }
        p = AnalyseFile("LARGE.RMK", options);
        peak = StatusMegabytes("VmHWM");
        if (!p.ok) {
            state.SkipWithError("the analysis failed");
            break;
        }
    }
    state.SetLabel(p.sparse ? "sparse" : "dense");
    state.counters["nodes"] = nodes;
    state.counters["rods"] = rods;
    state.counters["read_s"] = p.read;
    static const char* const names[analysis::kPhaseCount] = {"check_s",  "assembly_s", "order_s",
                                                             "factor_s", "solve_s",    "results_s"};
    for (int phase = 0; phase < analysis::kPhaseCount; ++phase)
        state.counters[names[phase]] = p.analysis.seconds[phase];
    state.counters["write_s"] = p.write;
    state.counters["peak_MB"] = peak;
    state.counters["base_MB"] = base;
    state.counters["sparse"] = p.sparse ? 1 : 0;
    state.counters["factor_nnz"] = p.sparse ? analysis::LastSparseFigures().factorNonZeros : 0;
    state.counters["factor_held"] = p.sparse ? analysis::LastSparseFigures().factorEntries : 0;
    state.counters["factor_flops"] = p.sparse ? analysis::LastSparseFigures().factorFlops : 0;
    const double factorSeconds =
        p.analysis.seconds[static_cast<int>(analysis::Phase::Factorisation)];
    state.counters["factor_GFLOPs"] =
        p.sparse && factorSeconds > 0
            ? analysis::LastSparseFigures().factorFlops / factorSeconds / 1e9
            : 0;
    state.counters["workers"] = p.sparse ? analysis::LastSparseFigures().factorWorkers : 0;
    model::InitScheme();
}

void GridOf(benchmark::State& state) { DoubleLayerGrid(static_cast<int>(state.range(0))); }
void WallOf(benchmark::State& state) {
    PlaneWall(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void PlateOf(benchmark::State& state) {
    PlatePanel(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void LargeSpaceGrid(benchmark::State& state) { RunLarge(state, GridOf); }
void LargePlaneWall(benchmark::State& state) { RunLarge(state, WallOf); }

// The orderings side by side on the sparse path: the last argument is
// the analysis::SparseOrdering (0 nested dissection on the node graph, 1
// minimum degree on the node graph, 2 nested dissection on the equations,
// 3 CHOLMOD's own choice on the equations, 4 the automatic choice).
void WithOrdering(benchmark::State& state, int which, void (*generate)(benchmark::State&)) {
    analysis::AnalysisOptions options;
    options.solver = analysis::SolverChoice::Sparse;
    options.ordering = static_cast<analysis::SparseOrdering>(state.range(which));
    RunLarge(state, generate, options);
}
void OrderingGrid(benchmark::State& state) { WithOrdering(state, 1, GridOf); }
void OrderingWall(benchmark::State& state) { WithOrdering(state, 2, WallOf); }
void OrderingPlate(benchmark::State& state) { WithOrdering(state, 2, PlateOf); }
// The factorisation and solution of the grids of 100,000 and 320,000 nodes
// on one to fifteen workers (the argument; the analysis itself takes the
// processors it may use).
void FactorWorkers(benchmark::State& state) {
    analysis::AnalysisOptions options;
    options.threads.workers = static_cast<int>(state.range(1));
    RunLarge(state, GridOf, options);
}
BENCHMARK(FactorWorkers)
    ->ArgsProduct({{224, 400}, {1, 2, 4, 8, 15}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(OrderingGrid)
    ->ArgsProduct({{23, 60, 224}, {0, 1, 2, 3, 4}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OrderingWall)
    ->ArgsProduct({{400}, {250}, {0, 1, 2, 3, 4}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OrderingPlate)
    ->ArgsProduct({{300}, {300}, {0, 1, 2, 3, 4}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The grid of range(0) with range(1) load cases (MoreLoadCases), read,
// analysed with one factorisation and written: ten cases against one.
void LoadCasesGrid(benchmark::State& state) {
    RunLarge(state, [](benchmark::State& s) {
        DoubleLayerGrid(static_cast<int>(s.range(0)));
        if (s.range(1) > 1) MoreLoadCases(static_cast<int>(s.range(1)));
    });
}
BENCHMARK(LoadCasesGrid)
    ->ArgsProduct({{120, 400}, {1, 10}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// About 1,000, 7,000, 28,500, 100,000, 320,000 and 1,000,000 nodes (4
// rods per node; 3,039 to 2,994,855 equations).
BENCHMARK(LargeSpaceGrid)
    ->Arg(23)
    ->Arg(60)
    ->Arg(120)
    ->Arg(224)
    ->Arg(400)
    ->Arg(707)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// 1,000, 10,000 and 100,000 nodes (3 rods per node).
BENCHMARK(LargePlaneWall)
    ->Args({40, 25})
    ->Args({100, 100})
    ->Args({400, 250})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

void DoubleLayerGrid(int n) {
    NewScheme(3, " Double-layer grid");
    const double a = 3000, h = 2121;  // cell and depth, mm
    auto top = [&](int i, int j) { return i * n + j + 1; };
    auto bottom = [&](int i, int j) { return n * n + i * (n - 1) + j + 1; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) AddNode(i * a, j * a, h, 0, 0, -20000);
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) AddNode((i + 0.5) * a, (j + 0.5) * a, 0, 0, 0, 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (i + 1 < n) AddRod(top(i, j), top(i + 1, j), 2000);
            if (j + 1 < n) AddRod(top(i, j), top(i, j + 1), 2000);
        }
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            if (i + 2 < n) AddRod(bottom(i, j), bottom(i + 1, j), 2000);
            if (j + 2 < n) AddRod(bottom(i, j), bottom(i, j + 1), 2000);
            AddRod(bottom(i, j), top(i, j), 1200);
            AddRod(bottom(i, j), top(i + 1, j), 1200);
            AddRod(bottom(i, j), top(i, j + 1), 1200);
            AddRod(bottom(i, j), top(i + 1, j + 1), 1200);
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i == 0 || j == 0 || i == n - 1 || j == n - 1) AddSupport(top(i, j), 3);
    AddSupport(top(0, 0), 1);
    AddSupport(top(0, 0), 2);
    AddSupport(top(n - 1, 0), 2);
}

void PlaneWall(int columns, int rows) {
    NewScheme(2, " Braced wall");
    const double a = 1000;
    auto id = [&](int i, int j) { return j * columns + i + 1; };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            AddNode(i * a, j * a, 0, j == rows - 1 ? 5000 : 0, j == rows - 1 ? -20000 : 0, 0);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            if (i + 1 < columns) AddRod(id(i, j), id(i + 1, j), 1000);
            if (j + 1 < rows) AddRod(id(i, j), id(i, j + 1), 1000);
            if (i + 1 < columns && j + 1 < rows)
                AddRod((i + j) % 2 ? id(i, j) : id(i + 1, j),
                       (i + j) % 2 ? id(i + 1, j + 1) : id(i, j + 1), 700);
        }
    for (int i = 0; i < columns; ++i) {
        AddSupport(id(i, 0), 1);
        AddSupport(id(i, 0), 2);
    }
}

void PlatePanel(int columns, int rows) {
    NewScheme(2, " Plate panel");
    model::Scheme.PlateMode = 2;  // membrane triangles: the panel carries normal stress
    const double a = 500;
    auto id = [&](int i, int j) { return j * columns + i + 1; };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            AddNode(i * a, j * a, 0, j == rows - 1 ? 3000 : 0, j == rows - 1 ? -8000 : 0, 0);
    for (int j = 0; j + 1 < rows; ++j)
        for (int i = 0; i + 1 < columns; ++i)
            model::AddElement(model::kQuadPlate,
                              {id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)}, 12);
    for (int i = 0; i < columns; ++i) {
        AddSupport(id(i, 0), 1);
        AddSupport(id(i, 0), 2);
    }
}

void MoreLoadCases(int cases) {
    std::vector<int> loaded;
    for (int i = 1; i <= model::Scheme.NodeCount; ++i) {
        const model::NodeRecord n = model::Node(i);
        if (n.PX != 0 || n.PY != 0 || n.PZ != 0) loaded.push_back(i);
    }
    for (int k = 2; k <= cases; ++k) {
        model::AddLoadCase("Load case " + std::to_string(k));
        model::MakeLoadCaseCurrent(k);
        for (size_t a = 0; a < loaded.size(); ++a) {
            const float load[3] = {static_cast<float>((a + k) % 3) * 1000.0f, k % 2 ? 500.0f : 0.0f,
                                   -20000.0f * static_cast<float>((a + k) % 4 + 1) / 2.5f};
            model::SetNodeLoad(loaded[a], load);
        }
    }
    model::MakeLoadCaseCurrent(1);
}

int WriteSchemeCommand(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) != "--write-scheme") return -1;
    std::string kind = argc > 2 ? argv[2] : "";
    int need = kind == "grid" ? 5 : kind == "wall" || kind == "plate" ? 6 : 0;
    // --cases K after the file: K load cases, the generated loads the
    // first, the others loading the same nodes in patterns of their own.
    int cases = 1;
    if (need > 0 && argc == need + 2 && std::string(argv[need]) == "--cases") {
        cases = std::atoi(argv[need + 1]);
        argc = need;
    }
    if (need == 0 || argc != need || cases < 1 || cases > model::kMaxLoadCases) {
        std::fprintf(
            stderr,
            "usage: pelora_bench --write-scheme grid N FILE.RMK [--cases K]\n"
            "       pelora_bench --write-scheme wall COLUMNS ROWS FILE.RMK [--cases K]\n"
            "       pelora_bench --write-scheme plate COLUMNS ROWS FILE.RMK [--cases K]\n");
        return 2;
    }
    std::filesystem::path file = std::filesystem::absolute(argv[need - 1]);
    // The stores' overflow files go to a scratch directory.
    std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("pelora-write-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
    if (kind == "grid")
        DoubleLayerGrid(std::atoi(argv[3]));
    else if (kind == "wall")
        PlaneWall(std::atoi(argv[3]), std::atoi(argv[4]));
    else
        PlatePanel(std::atoi(argv[3]), std::atoi(argv[4]));
    if (cases > 1) MoreLoadCases(cases);
    bool ok = WriteScheme(file.string());
    std::printf("%s: %d nodes, %d rods, %d supports\n", file.c_str(), model::Scheme.NodeCount,
                model::Scheme.ElementCount, model::Scheme.SupportCount);
    model::InitScheme();
    std::filesystem::current_path(start);
    std::filesystem::remove_all(scratch);
    return ok ? 0 : 1;
}

}  // namespace bench

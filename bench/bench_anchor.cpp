// The anchor: CHOLMOD alone on the very system the program assembles for a
// scheme, the way a user with CHOLMOD and a script would solve it
// (cholmod_analyze with its default orderings, cholmod_factorize,
// cholmod_solve), on every thread setting worth trying; and beside it the
// program's own factorisation and solution on the program's ordering.
// CHOLMOD's default ordering tries AMD, then METIS, and keeps the better;
// AMD alone is tried on every thread setting too, METIS and CHOLMOD's own
// nested dissection alone on the best threads.
//
//   pelora_bench --solver-alone FILE.RMK [--blas N|all] [--omp 1|all]
//                [--order default|amd|metis|nesdis|program] [--factor cholmod|program]
//                [--workers N] [--repeat R]
//
// Without --blas and --omp every pair of OpenBLAS 1, 4, 8 and all threads
// and OpenMP 1 and all (the four CHOLMOD's loops ask for) runs once, with
// CHOLMOD's default ordering and with AMD alone, and the best is named
// last. Reading the file and assembling the system are not
// timed; each run prints the seconds of the analysis, the factorisation
// and one solution, the factorisation's rate (operations of the symbolic
// factor over its seconds) and the processor time of the three.
// bench/scripts/anchor sets this against the program's whole batch run.

#include <dlfcn.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/supernodal.h"
#include "large_schemes.h"
#include "model/scheme.h"

namespace bench {

namespace {

struct Setting {
    int blas = 0;        // OpenBLAS threads; 0: leave as it is
    bool ompAll = true;  // false: CHOLMOD's OpenMP loops on one thread
    bool programOrder = false;
    int cholmodOrder = -1;  // -1: CHOLMOD's own choice; else CHOLMOD_AMD, _METIS or _NESDIS alone
    bool programFactor = false;
    int workers = 0;  // the program's factorisation: threads, 0 its own choice
};

struct Times {
    double analyse = 0, factorise = 0, solve = 0, cpu = 0, flops = 0, nnz = 0;
    bool ok = false;
    double Total() const { return analyse + factorise + solve; }
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec * 1e-6;
}

double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

int Processors() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
}

void SetBlasThreads(int threads) {
    auto set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads"));
    if (set && threads > 0) set(threads);
}

void SetOpenMpLevels(bool all) {
    auto set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (set) set(all ? 1 : 0);
}

// CHOLMOD's matrix over the copied arrays (nothing is copied again).
cholmod_sparse MatrixOf(analysis::ReducedSystem& system) {
    cholmod_sparse A{};
    A.nrow = A.ncol = system.n;
    A.nzmax = system.row.size();
    A.p = system.start.data();
    A.i = system.row.data();
    A.x = system.value.data();
    A.stype = 1;
    A.itype = CHOLMOD_INT;
    A.xtype = CHOLMOD_REAL;
    A.dtype = CHOLMOD_DOUBLE;
    A.sorted = 1;
    A.packed = 1;
    return A;
}

Times RunOnce(analysis::ReducedSystem& system, const Setting& setting) {
    Times t;
    SetBlasThreads(setting.blas);
    SetOpenMpLevels(setting.ompAll);
    cholmod_common common;
    cholmod_start(&common);
    common.print = 0;
    cholmod_sparse A = MatrixOf(system);
    const double cpu = CpuSeconds();
    auto start = std::chrono::steady_clock::now();
    cholmod_factor* L;
    if (setting.programOrder || setting.programFactor) {
        // As the program: its order given, supernodal.
        common.nmethods = 1;
        common.method[0].ordering = CHOLMOD_GIVEN;
        common.postorder = 1;
        common.supernodal = CHOLMOD_SUPERNODAL;
        L = cholmod_analyze_p(&A, system.order.data(), nullptr, 0, &common);
    } else {
        if (setting.cholmodOrder >= 0) {
            common.nmethods = 1;
            common.method[0].ordering = setting.cholmodOrder;
        }
        L = cholmod_analyze(&A, &common);
    }
    t.analyse = Since(start);
    if (!L) {
        cholmod_finish(&common);
        return t;
    }
    t.flops = common.fl;
    t.nnz = common.lnz;
    // The program's factorisation frees the matrix it is given: a copy,
    // made before the clock starts.
    cholmod_sparse* copy = setting.programFactor ? cholmod_copy_sparse(&A, &common) : nullptr;
    start = std::chrono::steady_clock::now();
    bool factorised;
    if (setting.programFactor) {
        analysis::FactorRun run;
        run.workers = analysis::FactorWorkers(t.flops, setting.workers);
        SetBlasThreads(1);
        factorised = copy && analysis::FactoriseSupernodes(&copy, L, run, &common) ==
                                 analysis::FactorResult::Factorised;
        if (copy) cholmod_free_sparse(&copy, &common);
        SetBlasThreads(setting.blas);
    } else {
        factorised = cholmod_factorize(&A, L, &common) && common.status == CHOLMOD_OK;
    }
    t.factorise = Since(start);
    start = std::chrono::steady_clock::now();
    cholmod_dense* b = cholmod_allocate_dense(system.n, 1, system.n, CHOLMOD_REAL, &common);
    cholmod_dense* x = nullptr;
    if (factorised && b && setting.programFactor) {
        // The program's solution, on as many workers as its factorisation.
        std::vector<double> solution(system.n);
        SetBlasThreads(1);
        t.ok = analysis::SolveSupernodes(L, system.rhs.data(), solution.data(),
                                         analysis::FactorWorkers(t.flops, setting.workers));
        SetBlasThreads(setting.blas);
    } else if (factorised && b) {
        std::copy(system.rhs.begin(), system.rhs.end(), static_cast<double*>(b->x));
        x = cholmod_solve(CHOLMOD_A, L, b, &common);
        t.ok = x != nullptr;
    }
    t.solve = Since(start);
    t.cpu = CpuSeconds() - cpu;
    cholmod_free_dense(&x, &common);
    cholmod_free_dense(&b, &common);
    cholmod_free_factor(&L, &common);
    cholmod_finish(&common);
    return t;
}

std::string OrderName(int order) {
    if (order == CHOLMOD_AMD) return "amd";
    if (order == CHOLMOD_METIS) return "metis";
    if (order == CHOLMOD_NESDIS) return "nesdis";
    return "default";
}

std::string Describe(const Setting& s) {
    std::string text = s.programFactor ? "program's factorisation" : "cholmod";
    text += s.blas > 0 ? " blas=" + std::to_string(s.blas) : " blas=as-is";
    text += s.ompAll ? " omp=all" : " omp=1";
    if (s.programOrder || s.programFactor)
        text += " order=program";
    else
        text += " order=" + OrderName(s.cholmodOrder);
    if (s.programFactor) text += " workers=" + std::to_string(s.workers);
    return text;
}

void Print(const Setting& s, const Times& t) {
    std::printf(
        "%s: analyse %.3f s, factorise %.3f s (%.1f GFLOP/s), solve %.3f s, total %.3f s, "
        "cpu %.2f s, factor non-zeros %.0f, operations %.4g%s\n",
        Describe(s).c_str(), t.analyse, t.factorise, t.flops / std::max(t.factorise, 1e-9) / 1e9,
        t.solve, t.Total(), t.cpu, t.nnz, t.flops, t.ok ? "" : " FAILED");
    std::fflush(stdout);
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: pelora_bench --solver-alone FILE.RMK [--blas N|all] [--omp 1|all]\n"
        "       [--order default|amd|metis|nesdis|program] [--factor cholmod|program] [--workers N]"
        " [--repeat R]\n");
    return 2;
}

}  // namespace

int SolverAloneCommand(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) != "--solver-alone") return -1;
    if (argc < 3) return Usage();
    const std::string file = std::filesystem::absolute(argv[2]).string();
    Setting chosen;
    bool blasGiven = false, ompGiven = false, orderGiven = false;
    int repeat = 1;
    for (int a = 3; a + 1 < argc + 1; a += 2) {
        if (a + 1 >= argc) return Usage();
        std::string name = argv[a], value = argv[a + 1];
        if (name == "--blas") {
            chosen.blas = value == "all" ? Processors() : std::atoi(value.c_str());
            blasGiven = chosen.blas > 0;
        } else if (name == "--omp") {
            chosen.ompAll = value == "all";
            ompGiven = true;
        } else if (name == "--order") {
            chosen.programOrder = value == "program";
            orderGiven = true;
            if (value == "amd") chosen.cholmodOrder = CHOLMOD_AMD;
            if (value == "metis") chosen.cholmodOrder = CHOLMOD_METIS;
            if (value == "nesdis") chosen.cholmodOrder = CHOLMOD_NESDIS;
        } else if (name == "--factor") {
            chosen.programFactor = value == "program";
        } else if (name == "--workers") {
            chosen.workers = std::atoi(value.c_str());
        } else if (name == "--repeat") {
            repeat = std::max(1, std::atoi(value.c_str()));
        } else {
            return Usage();
        }
    }
    // The stores' overflow files go to a scratch directory.
    const std::filesystem::path start = std::filesystem::current_path();
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("pelora-alone-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
    analysis::ReducedSystem system;
    const bool read = ReadScheme(file) && analysis::CopyReducedSystem(system);
    model::InitScheme();
    std::filesystem::current_path(start);
    std::filesystem::remove_all(scratch);
    if (!read) {
        std::fprintf(stderr, "%s: no system to solve\n", file.c_str());
        return 1;
    }
    std::printf("%s: %d equations, %zu non-zeros (upper triangle), %d processors\n", file.c_str(),
                system.n, system.row.size(), Processors());

    std::vector<Setting> settings;
    if (blasGiven || ompGiven || chosen.programFactor) {
        settings.push_back(chosen);
    } else {
        for (int order : {-1, CHOLMOD_AMD})
            for (int blas : {1, 4, 8, Processors()})
                for (bool ompAll : {false, true}) {
                    Setting s = chosen;
                    if (!orderGiven) s.cholmodOrder = order;
                    if (orderGiven && order != -1) continue;
                    s.blas = blas;
                    s.ompAll = ompAll;
                    settings.push_back(s);
                }
    }
    Setting best;
    Times bestTimes;
    bestTimes.analyse = INFINITY;
    for (int r = 0; r < repeat; ++r)
        for (const Setting& s : settings) {
            Times t = RunOnce(system, s);
            Print(s, t);
            if (t.ok && t.Total() < bestTimes.Total()) {
                best = s;
                bestTimes = t;
            }
        }
    // CHOLMOD's default tries AMD and then METIS and keeps the smaller
    // factor; a user who knows the matrix would take one alone: AMD (its
    // quick analysis) on every thread setting above, METIS and CHOLMOD's
    // nested dissection on the best threads.
    if (settings.size() > 1 && !orderGiven)
        for (int order : {CHOLMOD_METIS, CHOLMOD_NESDIS}) {
            Setting s = best;
            s.cholmodOrder = order;
            Times t = RunOnce(system, s);
            Print(s, t);
            if (t.ok && t.Total() < bestTimes.Total()) {
                best = s;
                bestTimes = t;
            }
        }
    if (!std::isfinite(bestTimes.Total())) return 1;
    std::printf("best: ");
    Print(best, bestTimes);
    return 0;
}

}  // namespace bench

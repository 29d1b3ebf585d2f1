// Threads of the sparse factorisation and solution: OpenBLAS's and those of
// CHOLMOD's own OpenMP loops, limited inside the process around the
// factorisation and the solution and given back afterwards.
//
// The factorisation and the solution share the processors out among
// workers of their own (supernodal.cpp), each calling the BLAS on its own
// dense blocks. OpenBLAS would split every call again among one thread per
// core, whose threads spin while they wait: on the 957,603-equation grid
// they burnt 16 of 29 s of processor time, and the solution on eight of
// them was no faster than on one (bench/RESULTS.md). So the BLAS runs on
// one thread unless the settings ask for more; it starts on one as well
// (blas_start.cpp), so that a program under a memory limit can start.
//
// CHOLMOD's scatter loops ask for four OpenMP threads (a num_threads clause
// compiled in) whatever the machine. On two cores they only wait for the
// OpenBLAS threads and each other (the whole 957,603-equation run 10.3 s
// with them, 8.5 s without); on fifteen it took 7.45 s with them and
// 7.59 s without, for 16 % more processor time, and once in nine runs,
// while other programs filled the cores, 52 s instead of 8. So they run on
// one thread unless the settings say otherwise. A num_threads clause
// overrides omp_set_num_threads, but no region is parallel while the
// active levels are 0 (omp_set_max_active_levels), which libgomp keeps per
// thread: the limit is set in the thread that calls CHOLMOD.
//
// Counts the user gave in OPENBLAS_NUM_THREADS, OMP_NUM_THREADS,
// OMP_THREAD_LIMIT or OMP_MAX_ACTIVE_LEVELS stay, and a BLAS or an OpenMP
// runtime other than OpenBLAS and libgomp is left as it is: the functions
// are looked up by name, so nothing links either for them.

#include <dlfcn.h>

#include <cstdlib>

#include "analysis/internal.h"

namespace analysis {

namespace {

using SetCount = void (*)(int);
using GetCount = int (*)();

struct Runtime {
    SetCount set = nullptr;
    GetCount get = nullptr;
};

// The two functions, or none when either is missing or the user chose.
Runtime Lookup(const char* setName, const char* getName, bool usersChoice) {
    Runtime found;
    if (usersChoice) return found;
    found.set = reinterpret_cast<SetCount>(dlsym(RTLD_DEFAULT, setName));
    found.get = reinterpret_cast<GetCount>(dlsym(RTLD_DEFAULT, getName));
    if (!found.set || !found.get) return Runtime{};
    return found;
}

const Runtime& OpenBlas() {
    static const Runtime runtime =
        Lookup("openblas_set_num_threads", "openblas_get_num_threads", BlasThreadsGivenByUser());
    return runtime;
}

const Runtime& OpenMp() {
    static const Runtime runtime =
        Lookup("omp_set_max_active_levels", "omp_get_max_active_levels",
               std::getenv("OMP_NUM_THREADS") || std::getenv("OMP_THREAD_LIMIT") ||
                   std::getenv("OMP_MAX_ACTIVE_LEVELS"));
    return runtime;
}

}  // namespace

ThreadLimit::ThreadLimit(const ThreadSettings& settings) {
    const Runtime& blas = OpenBlas();
    if (blas.set) {
        const int threads = settings.blas > 0 ? settings.blas : 1;
        const int before = blas.get();
        if (before != threads) {
            blasRestore = before;
            blas.set(threads);
        }
    }
    const Runtime& openMp = OpenMp();
    if (openMp.set && settings.loopsOnOneThread) {
        levelsRestore = openMp.get();
        openMp.set(0);
    }
}

int BlasThreadsNow() {
    auto get = reinterpret_cast<GetCount>(dlsym(RTLD_DEFAULT, "openblas_get_num_threads"));
    return get ? get() : 1;
}

ThreadLimit::~ThreadLimit() {
    if (levelsRestore >= 0) OpenMp().set(levelsRestore);
    if (blasRestore > 0) OpenBlas().set(blasRestore);
}

}  // namespace analysis

// Threads of the sparse factorisation and solution: OpenBLAS's and those of
// CHOLMOD's own OpenMP loops, limited inside the process around the calls
// into CHOLMOD and given back afterwards.
//
// OpenBLAS starts one thread per core and splits every call among them.
// CHOLMOD calls it once per supernode, and on small supernodes the threads
// spend each call waking and waiting for one another, all the more when
// CHOLMOD's own OpenMP threads or other programs hold cores. Measured on a
// machine of 15 cores (bench/RESULTS.md): the 1,013-node grid factorised in
// 0.097 s on 15 threads and 0.013 s on one; the 957,603-equation grid in
// 9.3 s on one thread, 5.6 s on eight and 28 s on fifteen while other
// programs kept nine cores busy. So a factorisation of a few billion
// operations runs on one thread, a larger one on at most eight, and no more
// than the cores, or than the memory left beside the factor holds (each
// thread takes about 200 MB of address space). OpenBLAS starts with one
// (blas_start.cpp), and the count is raised for the factorisation.
//
// CHOLMOD's scatter loops ask for four OpenMP threads (a num_threads clause
// compiled in) whatever the machine. On two cores they only wait for the
// OpenBLAS threads and each other (the whole 957,603-equation run 10.3 s
// with them, 8.5 s without); on fifteen it took 7.45 s with them and
// 7.59 s without, for 16 % more processor time, and once in nine runs,
// while other programs filled the cores, 52 s instead of 8. So they run on
// one thread unless the settings say otherwise. A num_threads clause overrides omp_set_num_threads,
// but no region is parallel while the active levels are 0 (omp_set_max_active_levels), which
// libgomp keeps per thread: the limit is set in the thread that calls CHOLMOD.
//
// Counts the user gave in OPENBLAS_NUM_THREADS, OMP_NUM_THREADS,
// OMP_THREAD_LIMIT or OMP_MAX_ACTIVE_LEVELS stay, and a BLAS or an OpenMP
// runtime other than OpenBLAS and libgomp is left as it is: the functions
// are looked up by name, so nothing links either for them.

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "analysis/internal.h"
#include "base/memory_limit.h"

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

// A stack, an allocation arena and a work buffer, measured on OpenBLAS 0.3.
constexpr int64_t kBytesPerThread = int64_t{224} << 20;

// Threads (at least one) whose address space fits beside what the factor
// needs.
int ThreadsTheMemoryHolds(int64_t factorBytes) {
    int64_t room = base::UsableMemory().addressSpace;
    if (room < 0) return INT_MAX;
    int64_t extra = (room - factorBytes) / kBytesPerThread;
    return static_cast<int>(std::clamp<int64_t>(extra, 0, 1024) + 1);
}

}  // namespace

ThreadLimit::ThreadLimit(double factorFlops, int64_t factorBytes, const ThreadSettings& settings) {
    constexpr double kOneThreadFlops = 2e9;  // below it more threads do not pay
    constexpr int kMostThreads = 8;          // beyond it they wait more than they work
    const Runtime& blas = OpenBlas();
    if (blas.set) {
        const int cores = static_cast<int>(std::max(::sysconf(_SC_NPROCESSORS_ONLN), 1L));
        int threads = factorFlops < kOneThreadFlops ? 1 : std::min(kMostThreads, cores);
        if (settings.blas > 0) threads = settings.blas;
        threads = std::min(threads, ThreadsTheMemoryHolds(factorBytes));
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

ThreadLimit::~ThreadLimit() {
    if (levelsRestore >= 0) OpenMp().set(levelsRestore);
    if (blasRestore > 0) OpenBlas().set(blasRestore);
}

}  // namespace analysis

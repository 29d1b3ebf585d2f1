// OpenBLAS threads for the sparse factorisation and solution.
//
// OpenBLAS starts one thread per core and splits every call among them.
// CHOLMOD calls it once per supernode, and on small supernodes the threads
// spend each call waking and waiting for one another, all the more when
// CHOLMOD's own OpenMP threads or other programs hold cores. Measured on a
// machine of 15 cores (bench/RESULTS.md): the 1,013-node grid factorised in
// 0.097 s on 15 threads and 0.013 s on one; the 957,603-equation grid in
// 9.3 s on one thread, 5.6 s on eight and 28 s on fifteen while other
// programs kept nine cores busy. So a factorisation of a few billion
// operations runs on one thread, a larger one on at most eight (and no more
// than the cores, or than the memory left beside the factor holds: each
// thread takes about 200 MB of address space). OpenBLAS starts with one
// (blas_start.cpp). A count the user gave in OPENBLAS_NUM_THREADS stays,
// and a BLAS other than OpenBLAS is left as it is (the functions are looked
// up by name, so nothing links OpenBLAS for them).

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "analysis/internal.h"
#include "base/memory_limit.h"

namespace analysis {

namespace {

using SetThreads = void (*)(int);
using GetThreads = int (*)();

struct OpenBlas {
    SetThreads set = nullptr;
    GetThreads get = nullptr;
};

const OpenBlas& Library() {
    static const OpenBlas library = [] {
        OpenBlas found;
        if (BlasThreadsGivenByUser()) return found;  // the user's choice
        found.set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads"));
        found.get = reinterpret_cast<GetThreads>(dlsym(RTLD_DEFAULT, "openblas_get_num_threads"));
        if (!found.set || !found.get) found = OpenBlas{};
        return found;
    }();
    return library;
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

int forcedThreads = 0;  // SetFactorisationThreads, 0 none

}  // namespace

void SetFactorisationThreads(int threads) { forcedThreads = std::max(threads, 0); }

BlasThreadLimit::BlasThreadLimit(double factorFlops, int64_t factorBytes) {
    constexpr double kOneThreadFlops = 2e9;  // below it more threads do not pay
    constexpr int kMostThreads = 8;          // beyond it they wait more than they work
    const OpenBlas& blas = Library();
    if (!blas.set) return;
    int threads = factorFlops < kOneThreadFlops ? 1 : kMostThreads;
    threads = std::min(threads, static_cast<int>(std::max(::sysconf(_SC_NPROCESSORS_ONLN), 1L)));
    if (forcedThreads > 0) threads = forcedThreads;
    threads = std::min(threads, ThreadsTheMemoryHolds(factorBytes));
    const int before = blas.get();
    if (before == threads) return;
    restore = before;
    blas.set(threads);
}

BlasThreadLimit::~BlasThreadLimit() {
    if (restore > 0) Library().set(restore);
}

}  // namespace analysis

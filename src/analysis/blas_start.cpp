// OpenBLAS starts one thread per core when it is loaded, before main, and
// each thread costs address space (a stack, an allocation arena, a work
// buffer: some 200 MB): under an address-space limit the start of a program
// that may never factorise can fail, and OpenBLAS then raises SIGINT, or,
// when that signal is ignored, goes on with threads it does not have and
// spins. So OpenBLAS starts with one thread: the executable's preinit
// function, which runs before any library is initialised, gives OpenBLAS
// the two counts its initialiser would have set from OPENBLAS_NUM_THREADS=1
// (blas_num_threads and blas_cpu_number; it computes them only while they
// are 0). The factorisation's parallel work is its own workers' (each on
// one BLAS thread, threads.cpp). A count the user gave in the environment
// is left to OpenBLAS, and another BLAS is not touched.
//
// CHOLMOD's OpenMP loops run on one thread (no active parallel levels): a
// team thread that cannot be made ends the program, and on few cores the
// team of four spends the factorisation waking itself.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "analysis/internal.h"

// OpenBLAS's own, when OpenBLAS is the BLAS: the threads it has, and those
// it runs a call on.
extern "C" int blas_num_threads __attribute__((weak));
extern "C" int blas_cpu_number __attribute__((weak));

namespace analysis {

namespace {

bool blasThreadsFromUser = false;

bool InEnvironment(char** envp, const char* name) {
    size_t length = std::strlen(name);
    for (char** entry = envp; entry && *entry; ++entry)
        if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=') return true;
    return false;
}

// The C library is not started yet: only the environment as given.
void StartBlasWithOneThread(int, char**, char** envp) {
    blasThreadsFromUser = InEnvironment(envp, "OPENBLAS_NUM_THREADS");
    bool userCount = blasThreadsFromUser || InEnvironment(envp, "GOTO_NUM_THREADS") ||
                     InEnvironment(envp, "OMP_NUM_THREADS");
    if (userCount || &blas_num_threads == nullptr || &blas_cpu_number == nullptr) return;
    if (blas_num_threads != 0 || blas_cpu_number != 0) return;  // started already
    blas_num_threads = 1;
    blas_cpu_number = 1;
}

// After the libraries have started, before main.
__attribute__((constructor)) void OpenMpOnOneThread() {
    if (std::getenv("OMP_MAX_ACTIVE_LEVELS") || std::getenv("OMP_THREAD_LIMIT")) return;
    using SetLevels = void (*)(int);
    auto set = reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (set) set(0);
}

}  // namespace

// Runs before the shared libraries' initialisers (executables only).
__attribute__((section(".preinit_array"),
               used)) void (*const kStartBlasWithOneThread)(int, char**,
                                                            char**) = StartBlasWithOneThread;

bool BlasThreadsGivenByUser() { return blasThreadsFromUser; }

}  // namespace analysis

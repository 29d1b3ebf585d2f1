// A large analysis in batch mode runs faster with two settings that the C
// library and the OpenMP runtime take only when a process starts:
//   - transparent huge pages for what malloc hands out
//     (glibc.malloc.hugetlb=1): the matrix, the factor and the stores of a
//     million equations fault in a twentieth of the pages, which a virtual
//     machine pays for dearly;
//   - one thread for CHOLMOD's OpenMP loops (OMP_THREAD_LIMIT=1): CHOLMOD
//     asks for four threads for its scatter loops whatever the machine, and
//     on two cores they spend the factorisation waking each other; the
//     parallel work is OpenBLAS's.
// On the 957,603-equation grid the two take the run from 22 to 14 s. The
// program starts itself again with them when the scheme file is large;
// a small analysis keeps its quick start.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "shell/shell.h"

namespace shell {

namespace {

constexpr long long kLargeSchemeBytes = 16 << 20;  // about 20,000 nodes
constexpr const char* kRestarted = "PELORA_TUNED_RUN";

}  // namespace

void RestartTunedForLargeAnalysis(char** argv, const CommandLine& line) {
    if (!line.batch || line.solver == analysis::SolverChoice::Mumps) return;
    if (std::getenv(kRestarted)) return;  // once only
    struct stat st;
    if (stat(line.analyseFile.c_str(), &st) != 0 || st.st_size < kLargeSchemeBytes) return;
    std::string tunables = "glibc.malloc.hugetlb=1";
    if (const char* before = std::getenv("GLIBC_TUNABLES")) tunables = before + (":" + tunables);
    setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
    setenv("OMP_THREAD_LIMIT", "1", 0);  // a limit the user set stays
    setenv(kRestarted, "1", 1);
    execv("/proc/self/exe", argv);
    // Without an exec the analysis runs as it is, only slower.
}

}  // namespace shell

// Progress of CHOLMOD's supernodal factorisation, and its stop.
//
// CHOLMOD has no progress callback, but it factorises the diagonal block of
// every supernode with LAPACK's dpotrf, one supernode after another. The
// program defines dpotrf_ itself: the dynamic linker binds CHOLMOD's calls
// to this definition, which tells the analysis how far the factorisation
// has come (the work of the supernodes done over the work of all) and then
// passes the call on to LAPACK's dpotrf_ (found with dlsym(RTLD_NEXT)).
// Once the user has stopped the analysis it answers "not positive definite"
// without factorising; CHOLMOD then returns at once
// (quick_return_if_not_posdef), and the analysis ends as stopped.

#include <dlfcn.h>

#include <vector>

#include "analysis/internal.h"

namespace analysis {

namespace {

struct Watch {
    bool active = false;
    std::vector<double> workDone;  // work of supernodes 0..s-1 at s, all of it at the end
    size_t next = 0;               // supernodes factorised so far
};
Watch watch;

using Dpotrf = void (*)(const char*, const int*, double*, const int*, int*);

Dpotrf LapackDpotrf() {
    static Dpotrf lapack = reinterpret_cast<Dpotrf>(dlsym(RTLD_NEXT, "dpotrf_"));
    return lapack;
}

// True when the factorisation should stop.
bool SupernodeDone() {
    if (!watch.active) return false;
    const std::vector<double>& w = watch.workDone;
    size_t s = std::min(watch.next++, w.size() - 1);
    return Progressing(w.back() > 0 ? w[s] / w.back() : 0);
}

}  // namespace

void WatchFactorisation(const std::vector<double>& supernodeWork) {
    watch.workDone.assign(supernodeWork.size() + 1, 0.0);
    for (size_t s = 0; s < supernodeWork.size(); ++s)
        watch.workDone[s + 1] = watch.workDone[s] + supernodeWork[s];
    watch.next = 0;
    watch.active = true;
}

void EndWatch() {
    watch.active = false;
    std::vector<double>().swap(watch.workDone);
}

}  // namespace analysis

extern "C" void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info) {
    analysis::Dpotrf lapack = analysis::LapackDpotrf();
    if (analysis::SupernodeDone() || !lapack) {
        *info = 1;  // "the leading minor of order 1 is not positive definite"
        return;
    }
    lapack(uplo, n, a, lda, info);
}

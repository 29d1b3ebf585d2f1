// The numeric factorisation of the sparse path over CHOLMOD's supernodal
// symbolic analysis (supernodal.cpp). Only the sparse path includes this.
#pragma once

#include <cholmod.h>

#include <cstdint>

namespace analysis {

enum class FactorResult {
    Factorised,
    NotPositiveDefinite,  // at failedColumn, in the factor's order
    Stopped,              // the user stopped it
    OutOfMemory,
};

struct FactorRun {
    int workers = 1;        // threads that factorise
    int failedColumn = -1;  // NotPositiveDefinite: the first column that failed
};

// Factorises the symmetric matrix A (upper triangle stored, the symbolic
// factor's own numbering) into L, the supernodal symbolic factor of
// cholmod_analyze, which becomes a numeric LL' factor that cholmod_solve
// takes. The numbers do not depend on run.workers. While it runs, the
// calling thread reports the progress (Progressing) and passes a stop on.
FactorResult FactoriseSupernodes(const cholmod_sparse* A, cholmod_factor* L, FactorRun& run,
                                 cholmod_common* c);

// The threads a factorisation of so many operations takes: the processors
// this process may run on, fewer for a small one.
int FactorWorkers(double factorFlops, int asked);

}  // namespace analysis

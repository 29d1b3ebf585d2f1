// The numeric factorisation of the sparse path over CHOLMOD's supernodal
// symbolic analysis (supernodal.cpp), and the reduced system as the sparse
// path assembles it (sparse.cpp), for the benchmark that runs CHOLMOD
// alone on it. The sparse path and the benchmarks include this.
#pragma once

#include <cholmod.h>

#include <cstdint>
#include <vector>

namespace analysis {

struct NodeAdjacency;  // internal.h

// The node graph's pattern for CHOLMOD's orderings: its upper triangle
// (column v holds the neighbours below v), without values; nullptr when
// CHOLMOD has no memory. The caller frees it (cholmod_free_sparse).
cholmod_sparse* NodeGraphPattern(const NodeAdjacency& graph, cholmod_common* c);

enum class FactorResult {
    Factorised,
    NotPositiveDefinite,  // at failedColumn, in the factor's order
    Stopped,              // the user stopped it
    OutOfMemory,
    NotATree,  // supernodes it cannot take (nothing done, the matrix kept): CHOLMOD's then
};

struct FactorRun {
    int workers = 1;        // threads that factorise
    int failedColumn = -1;  // NotPositiveDefinite: the first column that failed
    int64_t workBytes = 0;  // held beside the factor: the matrix, the updates (on one worker)
};

// Factorises the symmetric matrix *A (upper triangle stored, the symbolic
// factor's own numbering) into L, the supernodal symbolic factor of
// cholmod_analyze, which becomes a numeric LL' factor that cholmod_solve
// takes. *A is freed (and set to nullptr) once copied, to make room for
// the factor. The numbers do not depend on run.workers. The calling thread
// takes part, reports the progress (Progressing) and passes a stop on.
FactorResult FactoriseSupernodes(cholmod_sparse** A, cholmod_factor* L, FactorRun& run,
                                 cholmod_common* c);

// x := A^-1 b with the factor of FactoriseSupernodes (b and x in A's
// numbering, n each, apart from each other): forward and back substitution,
// the subtrees on the workers. False when there is no memory for it.
// The numbers do not depend on workers.
bool SolveSupernodes(const cholmod_factor* L, const double* b, double* x, int workers);
// The same for k right-hand sides at once (b and x: k columns of n, one
// after the other), every panel read once for all of them.
bool SolveSupernodesColumns(const cholmod_factor* L, const double* b, double* x, int k,
                            int workers);

// The threads a factorisation of so many operations takes: the processors
// this process may run on, fewer for a small one.
int FactorWorkers(double factorFlops, int asked);

// The reduced system of the current scheme exactly as the sparse path
// factorises it: the free equations' matrix (upper triangle by columns,
// zero-stiffness equations given 1.0E-5), its right-hand side and the
// fill-reducing order the program finds for it. False when the scheme
// does not get that far (check errors, no memory).
struct ReducedSystem {
    int n = 0;
    std::vector<int> start, row;  // column j: row[start[j] .. start[j + 1] - 1]
    std::vector<double> value, rhs;
    std::vector<int> order;  // the program's permutation of the equations
};
bool CopyReducedSystem(ReducedSystem& system);

}  // namespace analysis

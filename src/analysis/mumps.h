// The distributed path of the analysis: MUMPS over MPI. Rank 0 holds the
// scheme, checks it and shares out the node table, the supports and the
// elements (a contiguous range of element numbers per rank); every rank
// assembles the matrices of its own elements only and hands them to MUMPS as
// distributed input, so no rank holds the whole matrix. The right-hand side
// and the solution live on rank 0, which computes the reactions and element
// forces and writes the records. A run without mpirun is one process.
#pragma once

#include <cstdint>

#include "analysis/analysis.h"

namespace analysis {

// Starts MPI (once; a process started without mpirun is a single rank).
// False when MPI cannot start.
bool StartProcesses();
int ProcessRank();   // 0 before StartProcesses
int ProcessCount();  // 1 before StartProcesses

// Ranks other than 0: take part in every analysis rank 0 runs, until rank 0
// finishes. Returns the status rank 0 finished with.
int ServeAnalyses();
// Rank 0 tells the other ranks to finish with status (they return it from
// ServeAnalyses); then MPI ends on the calling rank. Returns status.
int FinishProcesses(int status);

// The analysis on MUMPS, run by rank 0 (RunAnalysis with SolverChoice::Mumps):
// scheme check, shared assembly, ordering, factorisation, solution with one
// correction, reactions and element forces. A mechanism (a pivot negligible
// by kNegligiblePivot against the diagonal its equation had as assembled)
// is reported with the zero-pivot messages and nothing is written into the
// records. Its messages go through the analysis's own Say, to the message
// sink of the RunAnalysis options, as those of the other paths.
AnalysisOutcome RunMumps();

struct MumpsFigures {
    int processes = 0;
    int equations = 0;          // all equations of the scheme
    int freeEquations = 0;      // those left after the supports
    int64_t matrixEntries = 0;  // entries handed to MUMPS, all ranks together
    int64_t factorEntries = 0;  // entries of the factor
    int64_t largestRankMb = 0;  // MUMPS's own memory on the rank that used most
    int64_t totalMb = 0;        // MUMPS's memory on all ranks together
    int64_t largestPeakKb = 0;  // peak resident memory of the largest process
    int zeroStiffness = 0;      // equations without stiffness, given 1.0E-5
    int loadedWithoutStiffness = 0;
    int mechanismEquation = 0;  // equation of the first negligible pivot, 0 none
};
const MumpsFigures& LastMumpsFigures();

// The functions above as the module libpelora_mumps.so gives them; the ones
// above load it when MPI is first started (mumps_loader.cpp).
struct MumpsModule {
    bool (*startProcesses)();
    int (*processRank)();
    int (*processCount)();
    int (*serveAnalyses)();
    int (*finishProcesses)(int status);
    AnalysisOutcome (*runMumps)();
    const MumpsFigures& (*lastMumpsFigures)();
};

}  // namespace analysis

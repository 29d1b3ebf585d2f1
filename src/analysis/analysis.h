// Linear static analysis of the scheme: the matrix store and the equation
// solver, element stiffness matrices, the analysis driver (scheme check,
// assembly, supports) and the results (reactions, element forces).
//
// Equation k is degree of freedom (k - 1) mod DofPerNode + 1 of node
// (k - 1) div DofPerNode + 1. The right-hand side, the solution, the
// reactions and the element forces are kept in double precision until the
// analysis has all of them; only then do they go into the records, where
// they are 32-bit floats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace analysis {

enum class AnalysisOutcome {
    Solved,         // results written
    Singular,       // a mechanism or a load without stiffness: the results are meaningless
                    // (written on the dense path, kept from before on the sparse one or when
                    // the solution is not finite)
    CheckFailed,    // the scheme check found errors; nothing solved
    NoNodes,        // no equations
    Refused,        // a scheme kind without element formulations (space frame)
    StorageFailed,  // a temporary file failed; the analysis stopped
    OutOfMemory,    // the memory would not hold the analysis (refused with the figures, or an
                    // allocation failed); it stopped, the records keep their former values
    Stopped,        // the user stopped it; the records keep their former values
};

// ---- Phases and progress
// An analysis runs these phases in turn (the dense path: the elimination
// is the factorisation, the back substitution the solution).
enum class Phase { Check, Assembly, Ordering, Factorisation, Solution, Results };
constexpr int kPhaseCount = 6;
const char* PhaseName(Phase phase);  // "check", "assembly", ... (batch output)
// Seconds each phase of the last RunAnalysis took; 0 for those it did not
// reach.
struct PhaseTimes {
    double seconds[kPhaseCount] = {};
};
const PhaseTimes& LastPhaseTimes();

// ---- How an analysis reports
// Told the phase and the percentage of it done, at the start of every phase
// and every progress interval while an analysis runs; returns true when the
// user wants the analysis stopped. It then ends with Stopped and puts the
// former results back. The window shows them and asks whether to stop when
// Esc is pressed; batch mode and the tests take NoStop or a recorder.
using ProgressAnswer = bool (*)(Phase phase, int percent);
bool NoStop(Phase phase, int percent);
// One line of the analysis's messages: the panel row (0 to 3; row 0 clears
// the panel first) and the text in code page 866. The window puts it on the
// message line, batch mode on standard error; NoMessages drops it. Errors
// go through the error channel (base::ReportError) as everywhere.
using MessageSink = void (*)(int row, const std::string& text);
void NoMessages(int row, const std::string& text);

// ---- Options
// Which solver an analysis uses: Auto takes the dense matrix store when the
// matrix and its saved support rows fit in the allocated blocks and the
// system is below the crossover, and the sparse path otherwise; Dense and
// Sparse force one. Mumps is the distributed path of batch mode
// (analysis/mumps.h).
enum class SolverChoice { Auto, Dense, Sparse, Mumps };
// How the sparse path finds its fill-reducing ordering: nested dissection
// (METIS) or minimum degree (AMD) on the graph of the nodes, expanded to
// their equations; nested dissection on the graph of the equations;
// CHOLMOD's own choice on the equations (minimum degree, then nested
// dissection when that fills much). Automatic takes CHOLMOD's choice up to
// kSmallSystem free equations, where minimum degree is found in a tenth of
// the time and the factor costs little, and nested dissection on the node
// graph above: the shortest ordering and factorisation together on the
// benchmark's grids, walls and plates (bench/RESULTS.md), though the
// equations' graph gives smaller factors.
enum class SparseOrdering {
    NodeNestedDissection,
    NodeMinimumDegree,
    EquationNestedDissection,
    EquationDefault,
    Automatic
};
constexpr int kSmallSystem = 50000;
// Tests only: nested dissection of the node graph splits a graph of more
// than twice this many nodes by separators into parts of at most this many
// (0: the usual 20,000), so that a small scheme takes the split path.
void SetDissectionPartForTests(int nodes);
// Threads of the sparse path's factorisation and solution. Both share the
// processors out among workers of their own, each calling the BLAS on one
// thread: OpenBLAS's threads would split every call again and spin while
// they wait. CHOLMOD's own OpenMP loops ask for four threads whatever the
// machine; on one they cost a few per cent on fifteen cores and save much
// on two, or wherever other work holds the cores (bench/RESULTS.md). The
// user's OPENBLAS_NUM_THREADS, and OMP_NUM_THREADS, OMP_THREAD_LIMIT or
// OMP_MAX_ACTIVE_LEVELS, are obeyed over these.
struct ThreadSettings {
    int blas = 0;                  // most OpenBLAS threads in each BLAS call; 0: one
    bool loopsOnOneThread = true;  // false: the four CHOLMOD's loops ask for
    // Workers of the factorisation and the solution; 0: the processors the
    // process may use, fewer for a small factor. The factor and the
    // solution are the same on any number.
    int workers = 0;
};

// Everything an analysis is told, as CHOLMOD is told everything in its
// common object. The defaults: the automatic choices, no stop, no messages.
struct AnalysisOptions {
    SolverChoice solver = SolverChoice::Auto;
    SparseOrdering ordering = SparseOrdering::Automatic;
    ThreadSettings threads;
    ProgressAnswer progress = NoStop;
    MessageSink say = NoMessages;
    double progressInterval = 0.1;  // seconds between two reports within a phase
    // The results of every load case are kept even for a scheme of one case
    // without combinations (batch mode's report of cases and envelopes).
    bool keepCaseResults = false;
};

// Check, choose the path, assemble, solve and recover the results.
AnalysisOutcome RunAnalysis(const AnalysisOptions& options);

// ---- Matrix store
// Entry (i, j) has linear index p = (i - 1)(C2 - C1 + 1) + (j - C1 + 1). Indices
// up to the capacity live in memory blocks; p > capacity is record
// p - capacity of MAT.TMP in the run directory (base/run_directory.h).
constexpr int kBlockEntries = 16380;
constexpr int kMaxBlocks = 2000;

// Frees the blocks of an earlier call, allocates new ones (stopping at the
// first failure or at mostBlocks, 1..2000) and reports the figures. Fewer
// blocks let a test run the disk path with a small matrix.
void AllocateMatrixMemory(MessageSink say, int mostBlocks = kMaxBlocks);
int MatrixBlockCount();
long MatrixCapacity();  // 16380 * blocks - 1

void SetColumnRange(int c1, int c2);
// Out-of-range indices and file failures are reported (model::StoreFailed)
// and not carried out.
void MAT_GET(int64_t p, double& value);
void MAT_PUT(int64_t p, double value);
void GetEntry(int i, int j, double& value);
void PutEntry(int i, int j, double value);
// Reports the volume of a matrix of n entries; creates MAT.TMP when n
// exceeds the capacity.
void SizeMatrix(int64_t n, MessageSink say);
// A pivot whose magnitude is at most this fraction of the diagonal its
// equation had before the elimination is a zero pivot: all that rounding
// leaves of a mechanism. The dense and the sparse path apply the same rule.
constexpr double kNegligiblePivot = 1e-10;
// Zero pivots met by the elimination, each reported with the zero-pivot
// messages and replaced by 1.0E-5. An equation without any stiffness and
// without load (the rotation of a node where only hinged rods meet) leaves
// the rest of the solution valid; every other one makes it meaningless.
struct PivotCounts {
    int replaced = 0;  // all zero pivots
    int singular = 0;  // those that make the solution meaningless
};
// Gaussian elimination without pivoting of rows and columns 1..n. values
// holds the right-hand side at 1..n and receives the solution there; both
// stay in double precision. Progress and the zero pivots go to say.
PivotCounts Solve(int n, std::vector<double>& values, MessageSink say);
// Solves the system the last Solve eliminated again, for the right-hand
// side in values (1..n), with what the elimination left in the store.
void SolveAgain(int n, std::vector<double>& values);

// ---- Element stiffness
// 12 x 12, indexed from 1: entry ((a-1)*DofPerNode + i, (b-1)*DofPerNode + j)
// couples degree of freedom i of node slot a with j of node slot b.
using ElementMatrix = double[13][13];

void AddRodStiffness(int a, int b, const double P1[3], const double P2[3], double E, double A,
                     ElementMatrix& k);
void MembraneTriangle(int a, int b, int c, const double P1[3], const double P2[3],
                      const double P3[3], double E, double t, ElementMatrix& k);
// Fetches element e and its nodes and fills k (all zero for elements
// without a formulation in the current scheme kind).
void ElementStiffness(int e, ElementMatrix& k);

// ---- Analysis driver
// Auto takes the dense path only below the crossover the benchmark measures
// (bench/bench_analysis.cpp, Crossover): at most this many equations, and
// equations x bandwidth^2 (the work of the elimination) at most this.
constexpr int64_t kDenseMostEquations = 400;
constexpr double kDenseMostWork = 3e6;
// The widest distance between two equations of one element.
int EquationBandwidth();
// True when an analysis of this many equations and supports of the
// current scheme takes the sparse path under the solver choice, the
// matrix capacity and the crossover.
bool UsesSparsePath(SolverChoice solver, int64_t equations, int supports);
// The path the last RunAnalysis took (Dense before any).
SolverChoice LastPath();

// ---- Results
// What the last analysis wrote into the records, in double precision as
// it was computed. Empty (written false) when it wrote nothing: a check
// error, a mechanism found by the sparse path, a solution that is not
// finite, a failing temporary file.
struct ElementForces {
    bool computed = false;  // the element has a force formula in the scheme's kind
    double N = 0, QX = 0, MX = 0;
};
struct PreciseResults {
    bool written = false;
    int dofPerNode = 0;
    std::vector<double> displacements;  // equation k at k - 1
    std::vector<double> reactions;      // support s at s - 1 (0 for one that does not apply)
    std::vector<ElementForces> forces;  // element e at e - 1
};
const PreciseResults& LastResults();

// ---- Sparse path
// The element matrices go into a sparse symmetric matrix (compressed
// columns, upper triangle); supported equations are eliminated with their
// imposed displacements moved to the right-hand side; the rest is
// factorised (supernodal LL' after a fill-reducing ordering, SparseOrdering:
// CHOLMOD's symbolic analysis, the program's own numeric factorisation).
// Displacements, reactions and element forces land in the same records as
// from the dense path.
struct SparseFigures {
    int equations = 0;               // all equations of the scheme
    int freeEquations = 0;           // those left after the supports
    int64_t matrixNonZeros = 0;      // upper triangle of the reduced matrix
    double factorNonZeros = 0;       // entries of L
    double factorFlops = 0;          // floating-point operations of the factorisation
    double factorEntries = 0;        // numbers the factor holds (supernodes: with their zeros)
    int64_t memoryBytes = 0;         // peak of the factorisation plus the matrices kept
    int zeroStiffness = 0;           // equations without stiffness, given 1.0E-5
    int loadedWithoutStiffness = 0;  // of those, the ones with a load: singular
    int mechanismEquation = 0;       // equation the factorisation stopped at, 0 none
    int factorWorkers = 0;           // threads the factorisation ran on
};
const SparseFigures& LastSparseFigures();

}  // namespace analysis

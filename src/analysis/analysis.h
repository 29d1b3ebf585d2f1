// Linear static analysis of the scheme: the matrix store and the equation
// solver, element stiffness matrices, the analysis driver (scheme check,
// assembly, supports) and the results (reactions, element forces).
//
// The right-hand side and the solution of equation k live in the UX, UY, UZ
// fields of its node (model::GetEquationValue / PutEquationValue); the solver
// reaches them through the equation-value hooks below.
#pragma once

#include <cstdint>

namespace analysis {

enum class AnalysisOutcome {
    Solved,         // results written
    Singular,       // a zero pivot occurred; results written but meaningless
    CheckFailed,    // the scheme check found errors; nothing solved
    NoNodes,        // no equations
    Refused,        // a scheme kind without element formulations (space frame)
    StorageFailed,  // a temporary file failed; the analysis stopped
};

// ---- Equation-value hooks (default: model::GetEquationValue / PutEquationValue)
extern void (*GetEquationValueHook)(int k, float& value);
extern void (*PutEquationValueHook)(int k, float value);

// ---- Matrix store
// Entry (i, j) has linear index p = (i - 1)(C2 - C1 + 1) + (j - C1 + 1). Indices
// up to the capacity live in memory blocks; p > capacity is record
// p - capacity of MAT.TMP in the current directory.
constexpr int kBlockEntries = 16380;
constexpr int kMaxBlocks = 2000;

// Most blocks AllocateMatrixMemory may take (1..2000; 2000 at start). Lets a
// test run the disk path with a small matrix.
void SetMatrixBlockLimit(int blocks);
// Frees the blocks of an earlier call, allocates new ones (stopping at the
// first failure or the limit) and reports the figures on the message line.
void AllocateMatrixMemory();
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
void SizeMatrix(int64_t n);
// Gaussian elimination without pivoting of rows and columns 1..n; the
// solution replaces the right-hand side (through the hooks). Returns the
// number of zero pivots replaced by 1.0E-5.
int Solve(int n);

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
// Which solver an analysis uses: Auto takes the dense matrix store when the
// matrix and its saved support rows fit in the allocated blocks and the
// sparse path otherwise; Dense and Sparse force one. Auto at start; the
// command line's --solver sets it.
enum class SolverChoice { Auto, Dense, Sparse };
void SetSolverChoice(SolverChoice choice);
SolverChoice CurrentSolverChoice();
// True when an analysis of this many equations and supports takes the
// sparse path under the current choice and matrix capacity.
bool UsesSparsePath(int64_t equations, int supports);
// The path the last RunAnalysis took (Dense before any).
SolverChoice LastPath();

// Check, choose the path, assemble, solve and recover the results.
AnalysisOutcome RunAnalysis();
// Check, size, assemble, loads and supports. On failure the reason goes to
// *outcome when given.
bool AssembleSystem(AnalysisOutcome* outcome = nullptr);
// Returns the number of errors, each reported on the message line.
int CheckScheme();
void AssembleElement(int e, const ElementMatrix& k);

// ---- Results
AnalysisOutcome SolveAndRecover();
void ComputeReactions();
void ComputeElementForces();

// ---- Sparse path
// The element matrices go into a sparse symmetric matrix (compressed
// columns, upper triangle); supported equations are eliminated with their
// imposed displacements moved to the right-hand side; CHOLMOD factorises
// the rest (supernodal LL' after its fill-reducing ordering). Displacements,
// reactions and element forces land in the same records as from the dense
// path. RunAnalysis runs the phases in turn; each returns false (with the
// reason in *outcome) when the analysis cannot go on.
struct SparseFigures {
    int equations = 0;           // all equations of the scheme
    int freeEquations = 0;       // those left after the supports
    int64_t matrixNonZeros = 0;  // upper triangle of the reduced matrix
    double factorNonZeros = 0;   // entries of L
    int64_t memoryBytes = 0;     // peak of the factorisation plus the matrices kept
    int zeroStiffness = 0;       // equations without stiffness, given 1.0E-5
    int mechanismEquation = 0;   // equation the factorisation stopped at, 0 none
};
// Scheme check, assembly, supports.
bool SparseAssemble(AnalysisOutcome* outcome = nullptr);
// Zero-stiffness pivots, ordering and factorisation. A mechanism is
// reported (the zero-pivot messages with its equation) and nothing is
// written into the records.
bool SparseFactorise(AnalysisOutcome* outcome = nullptr);
// Forward and back substitution.
bool SparseSolve(AnalysisOutcome* outcome = nullptr);
// Displacements into the nodes, reactions, element forces.
bool SparseRecover(AnalysisOutcome* outcome = nullptr);
// Frees the matrices and the factor of the last sparse analysis.
void SparseRelease();
const SparseFigures& LastSparseFigures();

}  // namespace analysis

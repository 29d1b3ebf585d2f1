// Shared between the files of the analysis; nothing outside src/analysis/
// includes this.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "base/parallel.h"
#include "model/scheme.h"

namespace analysis {

// matrix.cpp: whole ranges of linear indices, memory part copied block by
// block, file part through the MAT.TMP cache. False after a reported failure.
int64_t LinearIndex(int i, int j);
double* EntryInMemory(int64_t p);  // nullptr when p is not held in memory
bool ReadEntries(int64_t p, int64_t count, double* out);
bool WriteEntries(int64_t p, int64_t count, const double* in);
bool ZeroEntries(int64_t p, int64_t count);

// Message helpers: a message of the analysis under way from UTF-8 text (to
// the message sink of its options), and errors through the error channel.
void Say(int row, const std::string& utf8);
void ReportAnalysisError(const std::string& utf8, const std::string& secondUtf8 = "");
std::string Width(long value, int width);

// The work of SizeMatrix and Solve, reporting to the analysis under way.
void ReserveMatrix(int64_t n);
PivotCounts Eliminate(int n, std::vector<double>& values);

// The two messages of a zero pivot at equation i of n.
void ZeroPivotMessages(int i, int n);
// Whether a pivot is a zero pivot against the diagonal its equation had
// as assembled (kNegligiblePivot); NaN counts as zero.
bool NegligiblePivot(double pivot, double diagonal);

// Progress messages: Due every step + 1 calls (every call for step 0); the
// first call is due when counter starts at step.
struct Progress {
    int step, counter;
    bool Due() {
        if (++counter > step) {
            counter = 0;
            return true;
        }
        return false;
    }
    // Whether the call-th call of Due (from 1) on this progress is due, as
    // a loop run in parts asks it.
    bool DueAt(int64_t call) const {
        int64_t first = std::max<int64_t>(1, static_cast<int64_t>(step) - counter + 1);
        return call >= first && (call - first) % (static_cast<int64_t>(step) + 1) == 0;
    }
};
// Progress over n steps: about a hundred messages.
inline Progress ProgressOver(int n) {
    int step = std::max(n / 100, 1);
    return Progress{step, step};
}

// progress.cpp: the analysis under way. While a ReportingTo lives, the
// messages and the progress go to its options (those of the one before it
// come back when it ends, and a stop asked for ends with it); without one
// they go nowhere and nothing stops.
struct ReportingTo {
    explicit ReportingTo(const AnalysisOptions& options);
    ~ReportingTo();
    ReportingTo(const ReportingTo&) = delete;
    ReportingTo& operator=(const ReportingTo&) = delete;
    const AnalysisOptions* before;
};
const AnalysisOptions& RunOptions();
// The phases of one analysis. StartPhases begins the clock;
// BeginPhase ends the phase before (its time kept) and starts the next;
// EndPhases ends the last. Progressing(fraction of the phase done) is cheap
// enough for every few thousand elements: it reports when a report is due
// and returns true once the user has asked to stop (as StopRequested).
void StartPhases();
void BeginPhase(Phase phase);
void EndPhases();
bool Progressing(double fraction);
bool StopRequested();
// Runs part(p) for p in 0..parts-1 on several threads (base::RunParts)
// while this one goes on reporting the current phase at fractions from
// `from` to `to` as the parts end; the parts touch no record store and
// report no progress themselves. What they say (Say) and the errors they
// report (ReportAnalysisError) are kept and handed on in part order once
// all have run, as one thread running them in turn would have. Once the
// user asks to stop, parts not begun are left out and false is returned.
bool RunPartsReporting(int parts, const std::function<void(int)>& part, double from, double to);
// In a part of RunPartsReporting: keeps the message for later and returns
// true; elsewhere false.
bool KeepMessage(bool error, int row, const std::string& utf8, const std::string& secondUtf8);
// Runs work(context) on a second thread while this one goes on reporting
// the current phase at the given fraction; returns when work has. For the
// calls into CHOLMOD that run for seconds without coming back.
void RunReporting(void (*work)(void*), void* context, double fraction);

// threads.cpp: while one lives, in the thread that made it, OpenBLAS runs
// each call on one thread, or on the settings' count, and CHOLMOD's OpenMP
// loops on one thread where the settings say so (ThreadSettings); what the
// user set in the environment stays. Made around the factorisation and the
// solution.
// The threads OpenBLAS splits a call among now (1 for another BLAS).
int BlasThreadsNow();
struct ThreadLimit {
    explicit ThreadLimit(const ThreadSettings& settings);
    ~ThreadLimit();
    ThreadLimit(const ThreadLimit&) = delete;
    ThreadLimit& operator=(const ThreadLimit&) = delete;
    int blasRestore = 0;     // the OpenBLAS count to give back; 0 when it was not changed
    int levelsRestore = -1;  // the OpenMP active levels to give back; -1 when not changed
};

// driver.cpp: the phases of the dense path, each false (with the reason in
// *outcome when given) when the analysis cannot go on. AssembleSystem
// checks, sizes, assembles and applies the loads and supports (the
// right-hand side is kept beside the matrix); DenseSolve eliminates;
// DenseRecover computes the reactions and element forces into the records;
// SolveAndRecover does both with the end message.
bool AssembleSystem(AnalysisOutcome* outcome = nullptr);
bool DenseSolve(AnalysisOutcome* outcome = nullptr);
bool DenseRecover(AnalysisOutcome* outcome = nullptr);
AnalysisOutcome SolveAndRecover();

// blas_start.cpp: whether the user gave OPENBLAS_NUM_THREADS (the program
// then leaves the count alone).
bool BlasThreadsGivenByUser();

extern const char* const kEndMessage;
int EquationCount();  // DofPerNode * node count
// Sets *outcome (when given) to why; returns false.
bool Fail(AnalysisOutcome* outcome, AnalysisOutcome why);
// A support takes part when its direction and equation fit the scheme.
bool SupportApplies(const model::SupportRecord& s, int neq);
// The boundary-condition error of support number s, with its key wait.
void ReportSupportError(int s, const model::SupportRecord& sup);

// sparse.cpp: the phases of the sparse path in turn, each false (with the
// reason in *outcome) when the analysis cannot go on. SparseAssemble
// checks, assembles and applies the supports; SparseOrder finds the
// zero-stiffness pivots, the ordering and the symbolic analysis;
// SparseFactorise factorises (a mechanism, a pivot negligible by
// kNegligiblePivot or one the factorisation could not take, is reported
// with the zero-pivot messages of its equation, and nothing is written into
// the records); SparseSolve substitutes forward and back; SparseRecover
// puts the displacements into the nodes and computes the reactions and
// element forces. SparseRelease frees the matrices and the factor.
bool SparseAssemble(AnalysisOutcome* outcome);
bool SparseOrder(AnalysisOutcome* outcome);
bool SparseFactorise(AnalysisOutcome* outcome);
bool SparseSolve(AnalysisOutcome* outcome);
bool SparseRecover(AnalysisOutcome* outcome);
void SparseRelease();
// The load cases on the sparse path (cases.cpp): SparseSolve hands over to
// SparseSolveCases, which solves every case together; SparseRecover ends
// with SparseRecoverCases. SparseSolveColumns is the one call the cases
// need of the factor: x := A^-1 b for k right-hand sides of the free
// equations (column after column, each as long as the free equations), in
// one solve; false when the factor is gone or there is no memory.
bool SparseSolveCases(AnalysisOutcome* outcome);
bool SparseRecoverCases(AnalysisOutcome* outcome);
bool SparseSolveColumns(const double* b, int k, double* x);

// Coordinates and loads of every node, read in one pass over the node
// store; index 0 unused (all zero).
struct NodeData {
    float X, Y, Z;
    float values[3];  // PX, PY, PZ
};
bool ReadNodeTable(std::vector<NodeData>& nodes);
// Every element as fetched (model::ReadElements), element e at e - 1.
bool ReadElementTable(model::ElementTable& elements);
// The elements of the analysis under way, read once by PrepareAnalysis for
// every later phase; empty between analyses.
const model::ElementTable& AnalysisElements();
// While the sparse factor needs the room the elements are let go;
// HoldAnalysisElements (on the analysis's own thread) reads them again
// when they were, false when the store failed.
void LetGoOfAnalysisElements();
bool HoldAnalysisElements();
// Loops over the elements in parts: how many parts, and the elements
// [first, last) (0-based) of part p.
int ElementParts(const model::ElementTable& elements);
void ElementsOfPart(const model::ElementTable& elements, int parts, int p, int& first, int& last);
// The entry of node |n|, entry 0 when |n| is not in the table.
const NodeData& TableEntry(const std::vector<NodeData>& nodes, int n);
void TablePoint(const std::vector<NodeData>& nodes, int n, double P[3]);  // node |n|
// The scheme check with the coordinates and the elements at hand. Returns
// the number of errors, each reported through the error channel: nodes out
// of range or unused, unknown element types, wrong node counts, section and
// material numbers out of range, degenerate shapes, bad element data, and a
// second support of a node in the same direction.
int CheckSchemeWith(const std::vector<NodeData>& nodes, const model::ElementTable& elements);
// Everything before the matrix: equation count, scheme kind, the check.
// Fills neq and the node table; false with the reason in *outcome.
// tablesRead, when given, runs once the node and element tables are read,
// before the check (the sparse path starts its ordering there).
bool PrepareAnalysis(AnalysisOutcome* outcome, int& neq, std::vector<NodeData>& nodes,
                     void (*tablesRead)() = nullptr);

// The graph of the nodes both ways: the neighbours of node v (0-based) are
// adjacency[start[v] .. start[v + 1]), ascending.
struct NodeAdjacency {
    std::vector<int64_t> start;
    std::vector<int> adjacency;
};
// ordering.cpp: the node graph of the elements (e at e - 1): the nodes of
// each element with a formulation pairwise, over the node slots the
// assembly gives equations (EquationList).
void BuildNodeGraph(int nodes, const model::ElementTable& elements, NodeAdjacency& graph);
// order[k] is the node eliminated k-th by nested dissection
// of the graph (METIS; a large graph split by separators and its parts
// ordered on several threads). False when METIS failed (no memory).
bool NestedDissectionOrder(const NodeAdjacency& graph, std::vector<int>& order);

// The residual P - K u of every equation (equation k at k - 1) for the
// solution u: K applied element by element in extended precision, so that
// one correction with the factor of the rounded assembled matrix brings
// the solution to what the element matrices give. False after a store
// failure.
bool Residual(const std::vector<double>& u, const std::vector<NodeData>& nodes,
              std::vector<double>& residual);

// Equations of the element's node slots in order (0 for a node that does
// not fit), list[1..m]; returns m.
int EquationList(const model::ElementRecord& el, int list[13]);

// elements.cpp: nodes the formulation of an element type uses (0: no
// formulation), node slots an element's formulation uses (0: none), and
// the element matrix from the element and its node points.
int NodesNeeded(int type);
int FormulationNodes(const model::ElementRecord& el);
void ElementStiffnessOf(const model::ElementRecord& el, const double P[4][3], ElementMatrix& k);
// The same with the node points from the node table.
void TableElementStiffness(const model::ElementRecord& el, const std::vector<NodeData>& nodes,
                           ElementMatrix& k);

// results.cpp: the results of a solution, for both solver paths. u holds
// the solution of every equation (equation k at k - 1), rowTimesU the
// saved row of every support times u (0 for a support that does not
// apply), nodes the coordinates and loads. The reactions are the saved
// rows times u less the loads on the supported equations; the element
// forces follow from u. All of it is computed in double and checked before
// a record is written: when a value is not finite or beyond a 32-bit float
// the records stay as they were, the analysis is singular and false is
// returned. Progress on the element forces as given.
bool RecordResults(const std::vector<double>& u, const std::vector<double>& rowTimesU,
                   const std::vector<NodeData>& nodes, Progress progress, AnalysisOutcome* outcome);
// Forgets the results of the analysis before.
void ForgetResults();
// The forces of one element from the solution u (equation k at k - 1), as
// RecordResults computes them; not computed for an element without a
// force formula in the scheme's kind.
ElementForces ForcesFromSolution(const model::ElementRecord& el, const std::vector<double>& u,
                                 const std::vector<NodeData>& nodes);
bool HasForceFormula(const model::ElementRecord& el);  // what computed would say

// cases.cpp: the load cases of one analysis. When the scheme keeps the
// results of every case (model::KeepsCaseResults), each path solves the
// right-hand sides of all cases together with its one factor, the records'
// case among them, corrects them together, and computes the saved rows
// times every solution; the records take the current case as ever, and the
// results of every case go into the scheme when the analysis ends.
// Columns are the cases in order (case k is column k - 1); a column of
// equations holds equation q at q - 1.
struct HeldValue {
    int equation;  // 1-based
    double value;
};
void StartCaseRun(const AnalysisOptions& options);
bool SolvingCases();  // this analysis solves every case
// The loads and imposed displacements of every case over the equations,
// the current one from the node table and the support records. False after
// a store failure.
bool GatherCases(const std::vector<NodeData>& nodes, int neq);
int CaseCount();
int CurrentCaseColumn();
const double* CaseLoads(int column);                    // equations 1..neq at 0..neq-1
const std::vector<HeldValue>& CaseImposed(int column);  // the displacements not zero
// Columns of every case over the equations, one after another: arrays of
// tens of megabytes whose pages are first touched on several threads.
using CaseColumns = base::LargeVector<double>;
// The solutions, CaseCount() columns of neq; the paths fill them.
CaseColumns& CaseSolutions();
// The residual P - K U of every column (same layout), K applied element by
// element in extended precision as in Residual; with diagonal given, also
// the diagonal the elements give each equation. False after a store failure.
bool CaseResiduals(const std::vector<NodeData>& nodes, CaseColumns& residuals,
                   std::vector<double>* diagonal = nullptr);
// Where columns of values over the equations are kept: the value of column
// c at equation q (1-based) at c * column + (q - 1 - before) * equation. Columns one
// after another: {neq, 1}; the columns of an equation side by side:
// {1, columns}.
struct ColumnLayout {
    size_t column, equation;
    int64_t before = 0;  // equations 1..before not held: equation before + 1 comes first
    size_t At(int c, int64_t q) const {
        return static_cast<size_t>(c) * column + static_cast<size_t>(q - 1 - before) * equation;
    }
};
// Adds the element's matrix times each of the columns of U (in layout inU)
// to the same column of force (in layout inForce), in extended precision,
// for the equations q with first < q <= last; with diagonal given, also the
// element's diagonal entries there.
void AddElementTimesColumns(const model::ElementRecord& el, const std::vector<NodeData>& nodes,
                            const double* U, int columns, ColumnLayout inU, long double* force,
                            ColumnLayout inForce, double* diagonal = nullptr, int64_t first = 0,
                            int64_t last = INT64_MAX);
// A case that loads an equation without stiffness has a meaningless
// solution: it is not corrected, and it is reported singular. Cases may be
// marked on threads of their own, each case on one.
void MarkCaseSingular(int column);
bool CaseSingular(int column);
// Reactions (the saved rows times every solution, supports per column,
// less the loads on the supported equations) and element forces of every
// case, in one pass over the elements; kept until the analysis ends. A case
// whose values are not finite is singular and keeps zeros.
bool RecordCaseResults(const std::vector<NodeData>& nodes, const std::vector<double>& rowTimesU,
                       AnalysisOutcome* outcome);
// At the end of the analysis: the case results into the scheme (shown: the
// current case) when the records took the results; a scheme of one case
// solves its case so too when the options ask for them
// (AnalysisOptions::keepCaseResults). Singular when any case is.
void FinishCaseRun(AnalysisOutcome& outcome);

// Vectors of three doubles. base/geometry.h has the same operations in
// 32-bit floats for drawing; the element matrices and forces are computed
// in double, and rounding them through floats would change the results.
inline double Dot3(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline void Sub3(const double a[3], const double b[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}
inline void Cross3(const double a[3], const double b[3], double out[3]) {
    double x = a[1] * b[2] - b[1] * a[2];
    double y = a[2] * b[0] - b[2] * a[0];
    double z = a[0] * b[1] - b[0] * a[1];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
inline double Length3(const double a[3]) { return std::sqrt(Dot3(a, a)); }
// Makes v unit length; a zero vector is left unchanged. Returns the length.
inline double Unit3(double v[3]) {
    double length = Length3(v);
    if (length > 0)
        for (int i = 0; i < 3; ++i) v[i] /= length;
    return length;
}

// Local frame of a triangle (rows e1, e2, e3) and the local coordinates of
// its corners; twice its area and the determinant the shear uses.
struct TriangleFrame {
    double e1[3], e2[3], e3[3];
    double x[3], y[3];
    double doubleArea;   // |x1(y2-y3) + x2(y3-y1) + x3(y1-y2)|
    double determinant;  // (x2-x1)(y3-y1) - (x3-x1)(y2-y1)
};
void MakeTriangleFrame(const double P1[3], const double P2[3], const double P3[3],
                       TriangleFrame& frame);

// Side-midpoint distances of a quadrilateral plate: a between sides 1-2 and
// 3-4, b between sides 1-4 and 2-3, d = sqrt(a^2 + b^2).
void QuadDimensions(const double P[4][3], double& a, double& b, double& d);
// Plate mode 2 splits along 2-4 when that diagonal is not the longer one.
bool SplitAlong24(const double P[4][3]);

// Determinant of the rows (1, X, Y, Z) of a tetrahedron and the shape
// function derivatives (cofactors over the determinant).
double TetrahedronDerivatives(const double P[4][3], double dN[4][3]);

// Coordinates of node |n| (the sign of a frame rod's node marks a hinge).
void NodePoint(int n, double P[3]);
int NodeIndex(int n);  // |n|, or 0 when |n| does not fit

}  // namespace analysis

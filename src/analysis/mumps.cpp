// The analysis on MUMPS over MPI. Every rank runs the same steps, and every
// branch between collective calls is taken on values all ranks share, so
// that no rank is left waiting:
//  1. rank 0 checks the scheme, broadcasts the scheme's settings, the node
//     table and the supports, and sends each rank its range of elements;
//  2. each rank computes the matrices of its elements, keeps the upper
//     triangle of the free equations (supported equations eliminated
//     symmetrically, their imposed displacements moved to the right-hand
//     side) and merges its duplicates; the assembled diagonal is summed over
//     the ranks;
//  3. the matrix is scaled to a unit diagonal, so that MUMPS's absolute
//     null-pivot threshold is the rule of both other paths: a pivot is zero
//     when it is at most kNegligiblePivot of the diagonal its equation had
//     as assembled;
//  4. MUMPS factorises (symmetric L D L', with its null-pivot detection; a
//     negative pivot is a mechanism as in the positive definite
//     factorisation) and solves with the right-hand side on rank 0; one
//     correction follows with the residual of the element matrices, summed
//     over the ranks in extended precision;
//  5. the same sums K u give rank 0 the rows of the supported equations for
//     the reactions; rank 0 computes the element forces and writes the
//     records.
//
// The ordering is found on rank 0 and given to MUMPS: the nested dissection
// of the node graph that the sparse path uses (ordering.cpp), or AMD for a
// small system. PT-Scotch, MUMPS's parallel ordering, calls MPI from threads
// of its own; after a plain MPI_Init two runs in six on four processes
// crashed or hung in it, and under MPI_THREAD_MULTIPLE it took 8 s at
// 238,803 equations with two threads a process, 0.44 s with one, against
// 0.28 s here; at 957,603 equations 2.2 s against 1.2 s, and its factor
// took no less time (bench/RESULTS.md).

#include "analysis/mumps.h"

#include <dlfcn.h>
#include <dmumps_c.h>
#include <mpi.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "analysis/internal.h"
#include "model/load_cases.h"
#include "model/scheme.h"

namespace analysis {

using model::Scheme;

namespace {

constexpr int kAnalyse = 1, kFinish = 2;
constexpr int kUseCommWorld = -987654;  // MUMPS: the Fortran handle of MPI_COMM_WORLD
constexpr int kElementTag = 7;
constexpr size_t kChunkBytes = size_t{1} << 30;  // MPI counts are int

// What rank 0 broadcasts at the start of every analysis, and at the end.
struct JobHeader {
    int command = kFinish, status = 0;
    int nodeCount = 0, elementCount = 0, dofPerNode = 0, frameFlag = 0, plateMode = 0;
    int materialCount = 0, supportCount = 0;
    int anyImposed = 0;  // a support with a displacement other than zero
    int caseCount = 0;   // load cases solved together; 0: the records' case alone
    float edgeRodFactor = 0, diagonalRodFactor = 0;
    float materials[model::kMaxMaterials + 1] = {};
};

// What the stiffness of an element needs of its record.
struct ShareElement {
    int32_t type, nodeCount, material, nodes[4];
    float F, Jx;
};

struct HeldEquation {
    int equation;  // 1-based
    double displacement;
};

struct Triplet {
    int row, col;  // reduced, 0-based, row <= col
    double value;
};

// One analysis on one rank.
struct Job {
    int rank = 0, processes = 1;
    int neq = 0, nfree = 0;
    bool anyImposed = false;
    int caseCount = 0;                  // JobHeader::caseCount
    std::vector<int> noStiffness;       // equations (0-based) without stiffness
    std::vector<double> caseRowTimesU;  // rank 0: the supports per load case
    std::vector<NodeData> nodes;
    std::vector<ShareElement> elements;  // this rank's range, for K and later K u
    std::vector<int> reduced;            // equation - 1 -> reduced column, -1 held
    std::vector<double> imposed;         // equation - 1 -> imposed displacement
    std::vector<double> scale;           // reduced column -> 1/sqrt(assembled diagonal)
    std::vector<int> rows, cols;         // this rank's entries, 1-based for MUMPS
    std::vector<double> values;
    // Rank 0 only.
    std::vector<int> freeEquation;  // reduced column -> equation - 1
    std::vector<double> rhs;        // of the reduced system, unscaled
    std::vector<double> u;          // every equation
    DMUMPS_STRUC_C mumps;
    bool mumpsStarted = false;
};

// The processes of the run and the figures of the last analysis.
struct MpiState {
    bool started = false;
    int rank = 0, processes = 1;
    int threads = 1;  // BLAS threads of this process
    MumpsFigures figures;
};
MpiState mpi;

template <typename T>
void Drop(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

void BroadcastBytes(void* data, size_t bytes) {
    char* at = static_cast<char*>(data);
    for (size_t done = 0; done < bytes; done += kChunkBytes) {
        int count = static_cast<int>(std::min(kChunkBytes, bytes - done));
        MPI_Bcast(at + done, count, MPI_BYTE, 0, MPI_COMM_WORLD);
    }
}

// A vector from rank 0 to every rank (resized on the others).
template <typename T>
void BroadcastVector(std::vector<T>& v, int rank) {
    int64_t size = static_cast<int64_t>(v.size());
    MPI_Bcast(&size, 1, MPI_INT64_T, 0, MPI_COMM_WORLD);
    if (rank != 0) v.resize(static_cast<size_t>(size));
    BroadcastBytes(v.data(), static_cast<size_t>(size) * sizeof(T));
}

// True on every rank when ok is true on every rank.
bool Agree(bool ok) {
    int mine = ok ? 1 : 0, all = 0;
    MPI_Allreduce(&mine, &all, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    return all == 1;
}

void SendElements(const std::vector<ShareElement>& share, int to) {
    int64_t count = static_cast<int64_t>(share.size());
    MPI_Send(&count, 1, MPI_INT64_T, to, kElementTag, MPI_COMM_WORLD);
    const char* at = reinterpret_cast<const char*>(share.data());
    size_t bytes = share.size() * sizeof(ShareElement);
    for (size_t done = 0; done < bytes; done += kChunkBytes)
        MPI_Send(at + done, static_cast<int>(std::min(kChunkBytes, bytes - done)), MPI_BYTE, to,
                 kElementTag, MPI_COMM_WORLD);
}

void ReceiveElements(std::vector<ShareElement>& share) {
    int64_t count = 0;
    MPI_Recv(&count, 1, MPI_INT64_T, 0, kElementTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    share.resize(static_cast<size_t>(count));
    char* at = reinterpret_cast<char*>(share.data());
    size_t bytes = share.size() * sizeof(ShareElement);
    for (size_t done = 0; done < bytes; done += kChunkBytes)
        MPI_Recv(at + done, static_cast<int>(std::min(kChunkBytes, bytes - done)), MPI_BYTE, 0,
                 kElementTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
}

JobHeader HeaderOfScheme() {
    JobHeader h;
    h.command = kAnalyse;
    h.nodeCount = Scheme.NodeCount;
    h.elementCount = Scheme.ElementCount;
    h.dofPerNode = Scheme.DofPerNode;
    h.frameFlag = Scheme.FrameFlag;
    h.plateMode = Scheme.PlateMode;
    h.materialCount = Scheme.MaterialCount;
    h.supportCount = Scheme.SupportCount;
    h.caseCount = SolvingCases() ? model::LoadCaseCount() : 0;
    h.edgeRodFactor = Scheme.EdgeRodFactor;
    h.diagonalRodFactor = Scheme.DiagonalRodFactor;
    std::copy(std::begin(Scheme.Materials), std::end(Scheme.Materials), h.materials);
    return h;
}

// The other ranks take the settings the element matrices read.
void TakeSchemeSettings(const JobHeader& h) {
    Scheme.NodeCount = h.nodeCount;
    Scheme.ElementCount = h.elementCount;
    Scheme.DofPerNode = h.dofPerNode;
    Scheme.FrameFlag = h.frameFlag;
    Scheme.PlateMode = h.plateMode;
    Scheme.MaterialCount = h.materialCount;
    Scheme.SupportCount = h.supportCount;
    Scheme.EdgeRodFactor = h.edgeRodFactor;
    Scheme.DiagonalRodFactor = h.diagonalRodFactor;
    std::copy(std::begin(h.materials), std::end(h.materials), Scheme.Materials);
}

ShareElement Compact(const model::ElementRecord& el) {
    ShareElement s{el.type, el.nodeCount, el.material, {0, 0, 0, 0}, el.F, el.Jx};
    for (int slot = 0; slot < 4; ++slot) s.nodes[slot] = el.nodes[slot];
    return s;
}

model::ElementRecord Expand(const ShareElement& s) {
    model::ElementRecord el;
    el.type = s.type;
    el.nodeCount = s.nodeCount;
    el.material = s.material;
    for (int slot = 0; slot < 4; ++slot) el.nodes[slot] = s.nodes[slot];
    el.F = s.F;
    el.Jx = s.Jx;
    return el;
}

// Elements first .. last of rank r of p (1-based, inclusive; empty when
// last < first).
void ElementRange(int elements, int r, int p, int& first, int& last) {
    first = static_cast<int>(static_cast<int64_t>(elements) * r / p) + 1;
    last = static_cast<int>(static_cast<int64_t>(elements) * (r + 1) / p);
}

// The supports that apply, read by rank 0 (with the boundary-condition
// messages of those that do not), then known to every rank with the
// reduced numbering.
bool ShareSupports(Job& job) {
    std::vector<HeldEquation> held;
    bool ok = true;
    if (job.rank == 0) {
        for (int s = 1; s <= Scheme.SupportCount && !model::StoreFailed(); ++s) {
            const model::SupportRecord sup = model::Support(s);
            if (!SupportApplies(sup, job.neq)) {
                ReportSupportError(s, sup);
                continue;
            }
            held.push_back(HeldEquation{sup.equation, sup.displacement});
        }
        ok = !model::StoreFailed();
    }
    BroadcastVector(held, job.rank);
    job.reduced.assign(job.neq, 0);
    job.imposed.assign(job.neq, 0.0);
    for (const HeldEquation& h : held) {
        job.reduced[h.equation - 1] = -1;
        job.imposed[h.equation - 1] = h.displacement;
    }
    job.nfree = 0;
    for (int q = 0; q < job.neq; ++q) {
        if (job.reduced[q] < 0) continue;
        job.reduced[q] = job.nfree++;
        if (job.rank == 0) job.freeEquation.push_back(q);
    }
    return Agree(ok);
}

// Rank 0 sends each rank its range of the elements the check read; it
// holds one range at a time besides its own.
bool ShareElements(Job& job) {
    if (job.rank != 0) {
        ReceiveElements(job.elements);
        return Agree(true);
    }
    const model::ElementTable& elements = AnalysisElements();
    for (int r = 0; r < job.processes; ++r) {
        int first = 0, last = 0;
        ElementRange(Scheme.ElementCount, r, job.processes, first, last);
        std::vector<ShareElement> share;
        share.reserve(static_cast<size_t>(std::max(last - first + 1, 0)));
        for (int e = first; e <= last; ++e) share.push_back(Compact(elements[e - 1]));
        if (r == 0)
            job.elements.swap(share);
        else
            SendElements(share, r);
    }
    return Agree(true);
}

// The upper triangle of this rank's element matrices over the free
// equations, merged, 1-based; the assembled diagonal and the moved imposed
// displacements as this rank's share of them.
void AssembleShare(Job& job, std::vector<double>& diagonal, std::vector<double>& shift) {
    std::vector<Triplet> triplets;
    triplets.reserve(job.elements.size() * 21);
    diagonal.assign(job.nfree, 0.0);
    if (job.anyImposed) shift.assign(job.nfree, 0.0);
    ElementMatrix k;
    int list[13];
    for (const ShareElement& s : job.elements) {
        const model::ElementRecord el = Expand(s);
        if (FormulationNodes(el) == 0) continue;
        TableElementStiffness(el, job.nodes, k);
        int m = EquationList(el, list);
        for (int r = 1; r <= m; ++r) {
            if (list[r] == 0) continue;
            int i = job.reduced[list[r] - 1];
            if (i < 0) continue;
            for (int t = 1; t <= m; ++t) {
                if (list[t] == 0 || k[r][t] == 0) continue;
                int j = job.reduced[list[t] - 1];
                if (j < 0) {
                    if (job.anyImposed) shift[i] -= k[r][t] * job.imposed[list[t] - 1];
                } else if (i <= j) {
                    triplets.push_back(Triplet{i, j, k[r][t]});
                    if (i == j) diagonal[i] += k[r][t];
                }
            }
        }
    }
    std::sort(triplets.begin(), triplets.end(), [](const Triplet& a, const Triplet& b) {
        return a.col != b.col ? a.col < b.col : a.row < b.row;
    });
    size_t merged = 0;
    for (size_t a = 0; a < triplets.size(); ++a) {
        if (merged > 0 && triplets[merged - 1].row == triplets[a].row &&
            triplets[merged - 1].col == triplets[a].col)
            triplets[merged - 1].value += triplets[a].value;
        else
            triplets[merged++] = triplets[a];
    }
    job.rows.resize(merged);
    job.cols.resize(merged);
    job.values.resize(merged);
    for (size_t a = 0; a < merged; ++a) {
        job.rows[a] = triplets[a].row + 1;
        job.cols[a] = triplets[a].col + 1;
        job.values[a] = triplets[a].value;
    }
}

// The element matrices of this rank times u, summed over the ranks into
// force on rank 0 (every equation, extended precision).
void ApplyStiffness(Job& job, std::vector<double>& u, std::vector<long double>& force) {
    BroadcastVector(u, job.rank);
    force.assign(job.neq, 0.0L);
    const ColumnLayout byColumn{static_cast<size_t>(job.neq), 1};
    for (const ShareElement& s : job.elements)
        AddElementTimesColumns(Expand(s), job.nodes, u.data(), 1, byColumn, force.data(), byColumn);
    if (job.rank == 0)
        MPI_Reduce(MPI_IN_PLACE, force.data(), job.neq, MPI_LONG_DOUBLE, MPI_SUM, 0,
                   MPI_COMM_WORLD);
    else
        MPI_Reduce(force.data(), nullptr, job.neq, MPI_LONG_DOUBLE, MPI_SUM, 0, MPI_COMM_WORLD);
}

double LoadOf(const Job& job, int q) {
    int dof = Scheme.DofPerNode;
    return q % dof < 3 ? job.nodes[q / dof + 1].values[q % dof] : 0.0;
}

int& Control(Job& job, int number) { return job.mumps.icntl[number - 1]; }
int Global(const Job& job, int number) { return job.mumps.infog[number - 1]; }

// An entry count as MUMPS gives it: negative means millions.
int64_t Count(int value) { return value >= 0 ? value : -static_cast<int64_t>(value) * 1000000; }

void CallMumps(Job& job, int phase) {
    job.mumps.job = phase;
    dmumps_c(&job.mumps);
}

bool StartMumps(Job& job) {
    job.mumps = DMUMPS_STRUC_C{};
    job.mumps.comm_fortran = kUseCommWorld;
    job.mumps.par = 1;  // rank 0 works too
    // Symmetric, factorised as L D L'. MUMPS finds null pivots (ICNTL(24))
    // only in this mode: in the positive definite one (SYM = 1) a pivot that
    // rounding left of a mechanism passes unnoticed and the solution is
    // meaningless without a word. A negative pivot, which the positive
    // definite factorisations refuse, counts as a mechanism here too.
    job.mumps.sym = 2;
    CallMumps(job, -1);
    job.mumpsStarted = Global(job, 1) >= 0;
    if (!job.mumpsStarted) return false;
    // Failures are reported on the message line by rank 0, not by MUMPS.
    Control(job, 1) = -1;
    Control(job, 2) = -1;
    Control(job, 3) = -1;
    Control(job, 4) = 0;
    Control(job, 5) = 0;   // assembled matrix
    Control(job, 18) = 3;  // distributed by the user
    Control(job, 8) = 0;   // already scaled to a unit diagonal
    // The ordering on rank 0 (see Factorise): AMD, or for a large system the
    // order of the nodes' nested dissection, given.
    Control(job, 28) = 1;
    Control(job, 7) = 0;
    Control(job, 24) = 1;  // null pivots: |pivot| <= -CNTL(3)
    job.mumps.cntl[2] = -kNegligiblePivot;
    Control(job, 20) = 0;  // right-hand side and solution on rank 0
    Control(job, 21) = 0;
    return true;
}

void EndMumps(Job& job) {
    if (job.mumpsStarted) CallMumps(job, -2);
    job.mumpsStarted = false;
}

// A failure MUMPS reported (the same on every rank); rank 0 says what it was.
bool MumpsFailed(Job& job, AnalysisOutcome* outcome) {
    int code = Global(job, 1);
    if (job.rank == 0) {
        bool memory = code == -8 || code == -9 || code == -13 || code == -14 || code == -15 ||
                      code == -17 || code == -19 || code == -20;
        if (memory)
            ReportAnalysisError(
                " Недостаточно памяти для MUMPS",
                " INFOG(1) = " + Width(code, 4) + " INFOG(2) = " + Width(Global(job, 2), 12));
        else
            ReportAnalysisError(" Ошибка MUMPS INFOG(1) = " + Width(code, 4) +
                                " INFOG(2) = " + Width(Global(job, 2), 12));
    }
    return Fail(outcome, AnalysisOutcome::StorageFailed);
}

// After the factorisation: a negligible pivot (MUMPS's null-pivot rows of
// the unit-diagonal matrix), a negative one or a breakdown is a mechanism.
bool Mechanism(Job& job) {
    int code = Global(job, 1);
    bool singular = code == -10 || (code >= 0 && (Global(job, 28) > 0 || Global(job, 12) > 0));
    if (!singular) return false;
    if (job.rank == 0) {
        // The column of the first null pivot, or the one the elimination
        // stopped at: the next after the INFOG(2) pivots it eliminated.
        int column = -1;
        if (code >= 0 && Global(job, 28) > 0 && job.mumps.pivnul_list) {
            column = job.mumps.pivnul_list[0] - 1;
        } else if (code == -10 && job.mumps.sym_perm) {
            for (int j = 0; j < job.nfree && column < 0; ++j)
                if (job.mumps.sym_perm[j] == Global(job, 2) + 1) column = j;
        }
        if (column >= 0 && column < job.nfree)
            mpi.figures.mechanismEquation = job.freeEquation[column] + 1;
        if (mpi.figures.mechanismEquation > 0)
            ZeroPivotMessages(mpi.figures.mechanismEquation, job.neq);
        else
            Say(1, " Деление на нуль - система не имеет решения");
        Say(2, " Система вырождена: результаты не записаны");
    }
    return true;
}

// Solves the reduced system for b (unscaled, on rank 0) into x.
bool SolveReduced(Job& job, const std::vector<double>& b, std::vector<double>& x) {
    std::vector<double> y;
    if (job.rank == 0) {
        y.resize(job.nfree);
        for (int j = 0; j < job.nfree; ++j) y[j] = b[j] * job.scale[j];
        job.mumps.rhs = y.data();
        job.mumps.nrhs = 1;
        job.mumps.lrhs = job.nfree;
    }
    CallMumps(job, 3);
    if (Global(job, 1) < 0) return false;
    if (job.rank == 0) {
        x.resize(job.nfree);
        for (int j = 0; j < job.nfree; ++j) x[j] = y[j] * job.scale[j];
    }
    return true;
}

// Steps 2 and 3: the share assembled, the diagonal known everywhere, the
// equations without stiffness given 1.0E-5, the entries scaled.
bool AssembleTogether(Job& job) {
    std::vector<double> diagonal, shift;
    bool ok = true;
    try {
        AssembleShare(job, diagonal, shift);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!Agree(ok)) {
        if (job.rank == 0) ReportAnalysisError(" Недостаточно памяти для разреженной матрицы");
        return false;
    }
    MPI_Allreduce(MPI_IN_PLACE, diagonal.data(), job.nfree, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
    if (job.anyImposed) {
        if (job.rank == 0)
            MPI_Reduce(MPI_IN_PLACE, shift.data(), job.nfree, MPI_DOUBLE, MPI_SUM, 0,
                       MPI_COMM_WORLD);
        else
            MPI_Reduce(shift.data(), nullptr, job.nfree, MPI_DOUBLE, MPI_SUM, 0, MPI_COMM_WORLD);
    }
    if (job.rank == 0) {
        job.rhs.resize(job.nfree);
        for (int j = 0; j < job.nfree; ++j)
            job.rhs[j] = LoadOf(job, job.freeEquation[j]) + (job.anyImposed ? shift[j] : 0.0);
    }
    // Every rank finds the same equations without stiffness; rank 0 enters
    // their 1.0E-5 and says so.
    job.scale.resize(job.nfree);
    int counted = 0;
    for (int j = 0; j < job.neq; ++j) {
        int jr = job.reduced[j];
        if (jr < 0) continue;
        ++counted;
        if (diagonal[jr] == 0) {
            job.noStiffness.push_back(j);
            diagonal[jr] = 1.0E-5;
            ++mpi.figures.zeroStiffness;
            if (LoadOf(job, j) != 0) ++mpi.figures.loadedWithoutStiffness;
            if (job.rank == 0) {
                ZeroPivotMessages(j + 1, job.neq);
                job.rows.push_back(jr + 1);
                job.cols.push_back(jr + 1);
                job.values.push_back(1.0E-5);
            }
        }
        job.scale[jr] = 1.0 / std::sqrt(std::fabs(diagonal[jr]));
    }
    for (size_t a = 0; a < job.values.size(); ++a)
        job.values[a] *= job.scale[job.rows[a] - 1] * job.scale[job.cols[a] - 1];
    int64_t mine = static_cast<int64_t>(job.values.size()), all = 0;
    MPI_Allreduce(&mine, &all, 1, MPI_INT64_T, MPI_SUM, MPI_COMM_WORLD);
    mpi.figures.matrixEntries = all;
    return counted == job.nfree;
}

// The pivot order of the free equations (MUMPS's PERM_IN, rank 0): the
// nodes in the order of the nested dissection of their graph (ordering.cpp),
// each node's free equations in turn; perm[j] is the place (from 1) of
// reduced column j. False when METIS had no memory.
bool PivotOrder(const Job& job, std::vector<int>& perm) {
    NodeAdjacency graph;
    BuildNodeGraph(Scheme.NodeCount, AnalysisElements(), graph);
    std::vector<int> nodeOrder;
    if (!NestedDissectionOrder(graph, nodeOrder)) return false;
    const int dof = Scheme.DofPerNode;
    perm.assign(static_cast<size_t>(job.nfree), 0);
    int place = 0;
    for (int node : nodeOrder)
        for (int q = node * dof; q < (node + 1) * dof; ++q)
            if (job.reduced[q] >= 0) perm[job.reduced[q]] = ++place;
    return place == job.nfree;
}

// Step 4 up to the factor; false with the reason in *outcome.
bool Factorise(Job& job, AnalysisOutcome* outcome) {
    if (!StartMumps(job)) return MumpsFailed(job, outcome);
    job.mumps.n = job.nfree;
    job.mumps.nnz_loc = static_cast<MUMPS_INT8>(job.values.size());
    job.mumps.irn_loc = job.rows.data();
    job.mumps.jcn_loc = job.cols.data();
    job.mumps.a_loc = job.values.data();
    if (job.rank == 0) {
        BeginPhase(Phase::Ordering);
        Say(0, " Упорядочение ");
    }
    std::vector<int> pivotOrder;
    if (job.nfree > kSmallSystem) {
        Control(job, 7) = 1;  // given in perm_in
        if (job.rank == 0 && PivotOrder(job, pivotOrder)) job.mumps.perm_in = pivotOrder.data();
        if (!Agree(job.rank != 0 || job.mumps.perm_in)) {
            if (job.rank == 0) ReportAnalysisError(" Недостаточно памяти для разреженной матрицы");
            return Fail(outcome, AnalysisOutcome::StorageFailed);
        }
    }
    CallMumps(job, 1);
    if (Global(job, 1) < 0) return MumpsFailed(job, outcome);
    if (job.rank == 0) {
        BeginPhase(Phase::Factorisation);
        Say(0, " Разложение ");
    }
    CallMumps(job, 2);
    if (Mechanism(job)) return Fail(outcome, AnalysisOutcome::Singular);
    if (Global(job, 1) < 0) return MumpsFailed(job, outcome);
    // The factor holds what MUMPS needs; the entries go.
    Drop(job.rows);
    Drop(job.cols);
    Drop(job.values);
    job.mumps.irn_loc = job.mumps.jcn_loc = nullptr;
    job.mumps.a_loc = nullptr;
    mpi.figures.factorEntries = Count(Global(job, 29));
    mpi.figures.largestRankMb = Global(job, 21);
    mpi.figures.totalMb = Global(job, 22);
    if (job.rank == 0) {
        Say(0, " MUMPS. Уравнений " + Width(job.neq, 8) + " Ненулевых в множителе " +
                   Width(static_cast<long>(mpi.figures.factorEntries), 10));
        Say(1, " Процессов " + Width(job.processes, 4) + " Память MUMPS " +
                   Width(static_cast<long>(mpi.figures.largestRankMb), 7) + " МБ на процесс, " +
                   Width(static_cast<long>(mpi.figures.totalMb), 7) + " МБ всего");
    }
    return true;
}

// Step 4 from the factor, and step 5 up to the records: the solution of
// every equation on rank 0 and the rows of the supported ones times it.
bool SolveTogether(Job& job, std::vector<double>& rowTimesU, AnalysisOutcome* outcome) {
    if (job.rank == 0) BeginPhase(Phase::Solution);
    std::vector<double> x;
    if (job.rank == 0) job.u = job.imposed;
    if (job.nfree > 0) {
        if (!SolveReduced(job, job.rhs, x)) return MumpsFailed(job, outcome);
        if (job.rank == 0)
            for (int j = 0; j < job.nfree; ++j) job.u[job.freeEquation[j]] = x[j];
    }
    std::vector<long double> force;
    // One correction with the residual of the element matrices; a singular
    // system has no solution to refine.
    if (job.nfree > 0 && mpi.figures.loadedWithoutStiffness == 0) {
        ApplyStiffness(job, job.u, force);
        std::vector<double> residual;
        if (job.rank == 0) {
            residual.resize(job.nfree);
            for (int j = 0; j < job.nfree; ++j) {
                int q = job.freeEquation[j];
                residual[j] = static_cast<double>(LoadOf(job, q) - force[q]);
            }
        }
        if (!SolveReduced(job, residual, x)) return MumpsFailed(job, outcome);
        if (job.rank == 0)
            for (int j = 0; j < job.nfree; ++j) job.u[job.freeEquation[j]] += x[j];
    }
    EndMumps(job);
    ApplyStiffness(job, job.u, force);
    if (job.rank != 0) return true;
    Say(0, " Реакции");
    int supports = std::max(Scheme.SupportCount, 0);
    rowTimesU.assign(static_cast<size_t>(supports), 0.0);
    for (int s = 1; s <= supports && !model::StoreFailed(); ++s) {
        const model::SupportRecord sup = model::Support(s);
        if (SupportApplies(sup, job.neq))
            rowTimesU[s - 1] = static_cast<double>(force[sup.equation - 1]);
    }
    if (model::StoreFailed()) return Fail(outcome, AnalysisOutcome::StorageFailed);
    return true;
}

// ---- Load cases (cases.cpp): every case solved with the one factor.

// The element matrices of this rank times every column of U (neq each,
// rank 0's broadcast), summed over the ranks into force on rank 0.
void ApplyStiffnessColumns(Job& job, std::vector<double>& U, int columns,
                           std::vector<long double>& force) {
    BroadcastVector(U, job.rank);
    const size_t size = static_cast<size_t>(job.neq) * columns;
    force.assign(size, 0.0L);
    const ColumnLayout byColumn{static_cast<size_t>(job.neq), 1};
    for (const ShareElement& s : job.elements)
        AddElementTimesColumns(Expand(s), job.nodes, U.data(), columns, byColumn, force.data(),
                               byColumn);
    for (size_t done = 0; done < size; done += kChunkBytes / sizeof(long double)) {
        int count = static_cast<int>(std::min(kChunkBytes / sizeof(long double), size - done));
        if (job.rank == 0)
            MPI_Reduce(MPI_IN_PLACE, force.data() + done, count, MPI_LONG_DOUBLE, MPI_SUM, 0,
                       MPI_COMM_WORLD);
        else
            MPI_Reduce(force.data() + done, nullptr, count, MPI_LONG_DOUBLE, MPI_SUM, 0,
                       MPI_COMM_WORLD);
    }
}

// Solves the reduced system for k columns of b (unscaled, on rank 0, nfree
// each) into x in one call.
bool SolveReducedColumns(Job& job, const std::vector<double>& b, int k, std::vector<double>& x) {
    std::vector<double> y;
    if (job.rank == 0) {
        y.resize(static_cast<size_t>(job.nfree) * k);
        for (int c = 0; c < k; ++c)
            for (int j = 0; j < job.nfree; ++j)
                y[static_cast<size_t>(c) * job.nfree + j] =
                    b[static_cast<size_t>(c) * job.nfree + j] * job.scale[j];
        job.mumps.rhs = y.data();
        job.mumps.nrhs = k;
        job.mumps.lrhs = job.nfree;
    }
    CallMumps(job, 3);
    if (Global(job, 1) < 0) return false;
    if (job.rank == 0) {
        x.resize(y.size());
        for (int c = 0; c < k; ++c)
            for (int j = 0; j < job.nfree; ++j)
                x[static_cast<size_t>(c) * job.nfree + j] =
                    y[static_cast<size_t>(c) * job.nfree + j] * job.scale[j];
    }
    return true;
}

// Rank 0's right-hand sides of every case: the records' case as assembled,
// the others from their loads less K times their imposed displacements
// (summed over the ranks, for the cases that impose any); every rank takes
// part. The cases that load an equation without stiffness are singular.
bool CaseRightHandSides(Job& job, std::vector<double>& B) {
    const int k = job.caseCount, neq = job.neq, nfree = job.nfree;
    int anyImposed = 0;
    std::vector<double> held;
    if (job.rank == 0) {
        held.assign(static_cast<size_t>(neq) * k, 0.0);
        for (int c = 0; c < k; ++c) {
            if (c == CurrentCaseColumn()) continue;
            for (const HeldValue& h : CaseImposed(c)) {
                held[static_cast<size_t>(c) * neq + h.equation - 1] = h.value;
                anyImposed = 1;
            }
        }
    }
    MPI_Bcast(&anyImposed, 1, MPI_INT, 0, MPI_COMM_WORLD);
    std::vector<long double> force;
    if (anyImposed) ApplyStiffnessColumns(job, held, k, force);
    if (job.rank != 0) return true;
    B.assign(static_cast<size_t>(nfree) * k, 0.0);
    for (int c = 0; c < k; ++c) {
        double* b = &B[static_cast<size_t>(c) * nfree];
        const double* load = CaseLoads(c);
        for (int j = 0; j < nfree; ++j) {
            int q = job.freeEquation[j];
            b[j] = c == CurrentCaseColumn() ? job.rhs[j]
                   : anyImposed
                       ? static_cast<double>(load[q] - force[static_cast<size_t>(c) * neq + q])
                       : load[q];
        }
        for (int q : job.noStiffness)
            if (load[q] != 0) MarkCaseSingular(c);
    }
    return true;
}

// SolveTogether for every load case: one solution and one correction of
// all columns together, then the supported rows times every solution.
bool SolveCasesTogether(Job& job, std::vector<double>& rowTimesU, AnalysisOutcome* outcome) {
    const int k = job.caseCount, neq = job.neq, nfree = job.nfree;
    if (!Agree(job.rank != 0 || GatherCases(job.nodes, neq)))
        return Fail(outcome, AnalysisOutcome::StorageFailed);
    std::vector<double> B, X, U;
    if (!CaseRightHandSides(job, B)) return Fail(outcome, AnalysisOutcome::StorageFailed);
    if (job.rank == 0) {
        U.assign(static_cast<size_t>(neq) * k, 0.0);
        for (int c = 0; c < k; ++c)
            for (const HeldValue& h : CaseImposed(c))
                U[static_cast<size_t>(c) * neq + h.equation - 1] = h.value;
    }
    std::vector<long double> force;
    if (nfree > 0) {
        if (!SolveReducedColumns(job, B, k, X)) return MumpsFailed(job, outcome);
        for (int c = 0; c < k && job.rank == 0; ++c)
            for (int j = 0; j < nfree; ++j)
                U[static_cast<size_t>(c) * neq + job.freeEquation[j]] =
                    X[static_cast<size_t>(c) * nfree + j];
        ApplyStiffnessColumns(job, U, k, force);
        for (int c = 0; c < k && job.rank == 0; ++c) {
            const double* load = CaseLoads(c);
            for (int j = 0; j < nfree; ++j) {
                int q = job.freeEquation[j];
                B[static_cast<size_t>(c) * nfree + j] =
                    CaseSingular(c)
                        ? 0.0
                        : static_cast<double>(load[q] - force[static_cast<size_t>(c) * neq + q]);
            }
        }
        if (!SolveReducedColumns(job, B, k, X)) return MumpsFailed(job, outcome);
        for (int c = 0; c < k && job.rank == 0; ++c)
            for (int j = 0; j < nfree; ++j)
                U[static_cast<size_t>(c) * neq + job.freeEquation[j]] +=
                    X[static_cast<size_t>(c) * nfree + j];
    }
    EndMumps(job);
    ApplyStiffnessColumns(job, U, k, force);
    if (job.rank != 0) return true;
    Say(0, " Реакции");
    const int supports = std::max(Scheme.SupportCount, 0);
    job.caseRowTimesU.assign(static_cast<size_t>(supports) * k, 0.0);
    for (int s = 1; s <= supports && !model::StoreFailed(); ++s) {
        const model::SupportRecord sup = model::Support(s);
        if (!SupportApplies(sup, neq)) continue;
        for (int c = 0; c < k; ++c)
            job.caseRowTimesU[static_cast<size_t>(c) * supports + s - 1] =
                static_cast<double>(force[static_cast<size_t>(c) * neq + sup.equation - 1]);
    }
    if (model::StoreFailed()) return Fail(outcome, AnalysisOutcome::StorageFailed);
    const int current = CurrentCaseColumn();
    rowTimesU.assign(job.caseRowTimesU.begin() + static_cast<int64_t>(current) * supports,
                     job.caseRowTimesU.begin() + static_cast<int64_t>(current + 1) * supports);
    job.u.assign(U.begin() + static_cast<int64_t>(current) * neq,
                 U.begin() + static_cast<int64_t>(current + 1) * neq);
    CaseSolutions().assign(U.begin(), U.end());
    return true;
}

// The peak resident memory of every rank; the largest on rank 0.
void GatherPeakMemory(const Job& job) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    int64_t mine = usage.ru_maxrss, largest = 0;
    MPI_Reduce(&mine, &largest, 1, MPI_INT64_T, MPI_MAX, 0, MPI_COMM_WORLD);
    mpi.figures.largestPeakKb = largest;
    if (job.rank == 0)
        Say(0, " Пик памяти процесса " + Width(static_cast<long>(largest / 1024), 8) + " МБ");
}

// Steps 1 to 5 on every rank; the outcome on rank 0. Rank 0 has checked
// the scheme and filled the node table.
bool AnalyseTogether(Job& job, AnalysisOutcome* outcome) {
    if (job.rank == 0) BeginPhase(Phase::Assembly);
    BroadcastVector(job.nodes, job.rank);
    if (!ShareSupports(job) || !ShareElements(job))
        return Fail(outcome, AnalysisOutcome::StorageFailed);
    int anyImposed = 0;
    if (job.rank == 0)
        for (int q = 0; q < job.neq && !anyImposed; ++q)
            anyImposed = job.reduced[q] < 0 && job.imposed[q] != 0;
    MPI_Bcast(&anyImposed, 1, MPI_INT, 0, MPI_COMM_WORLD);
    job.anyImposed = anyImposed != 0;
    mpi.figures.freeEquations = job.nfree;

    if (job.rank == 0) Say(0, " Матрица ");
    if (!AssembleTogether(job)) return Fail(outcome, AnalysisOutcome::StorageFailed);
    if (job.nfree > 0 && !Factorise(job, outcome)) {
        EndMumps(job);
        return false;
    }
    std::vector<double> rowTimesU;
    bool solved = job.caseCount > 0 ? SolveCasesTogether(job, rowTimesU, outcome)
                                    : SolveTogether(job, rowTimesU, outcome);
    EndMumps(job);
    GatherPeakMemory(job);
    if (!solved || job.rank != 0) return solved;

    BeginPhase(Phase::Results);
    Say(0, " Усилия в элементах");
    if (!RecordResults(job.u, rowTimesU, job.nodes, ProgressOver(Scheme.ElementCount), outcome))
        return false;
    if (job.caseCount > 0 && !RecordCaseResults(job.nodes, job.caseRowTimesU, outcome))
        return false;
    if (outcome)
        *outcome = mpi.figures.loadedWithoutStiffness > 0 ? AnalysisOutcome::Singular
                                                          : AnalysisOutcome::Solved;
    return true;
}

const MumpsFigures& Figures() { return mpi.figures; }

// The processors this process may run on, and how many processes of this
// machine have the same ones: mpirun binds each process to a core of its
// own, or (beyond two processes) all of them to the same processors.
int ThreadsOfThisProcess() {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if (sched_getaffinity(0, sizeof mine, &mine) != 0) return 1;
    MPI_Comm machine;
    MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &machine);
    int here = 1;
    MPI_Comm_size(machine, &here);
    std::vector<cpu_set_t> all(static_cast<size_t>(here));
    MPI_Allgather(&mine, sizeof mine, MPI_BYTE, all.data(), sizeof mine, MPI_BYTE, machine);
    MPI_Comm_free(&machine);
    int sharing = 0;
    for (const cpu_set_t& other : all) sharing += CPU_EQUAL(&other, &mine) ? 1 : 0;
    return std::max(1, CPU_COUNT(&mine) / std::max(sharing, 1));
}

// OpenBLAS (MUMPS's dense kernels) on this many threads, not on every
// processor of the machine in every process. A count the user set in
// OPENBLAS_NUM_THREADS stays.
void SetThreads(int threads) {
    if (std::getenv("OPENBLAS_NUM_THREADS")) return;
    using SetCount = void (*)(int);
    if (auto set = reinterpret_cast<SetCount>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads")))
        set(threads);
}

// MPI is called by the main thread only, while others of the process work
// (the ordering of the nodes, the element forces on rank 0).
bool Start() {
    if (mpi.started) return true;
    int provided = MPI_THREAD_SINGLE;
    if (MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided) != MPI_SUCCESS)
        return false;
    mpi.started = true;
    MPI_Comm_rank(MPI_COMM_WORLD, &mpi.rank);
    MPI_Comm_size(MPI_COMM_WORLD, &mpi.processes);
    mpi.threads = ThreadsOfThisProcess();
    SetThreads(mpi.threads);
    return true;
}

int Rank() { return mpi.rank; }
int Count() { return mpi.processes; }

int Serve() {
    for (;;) {
        JobHeader header;
        MPI_Bcast(&header, sizeof header, MPI_BYTE, 0, MPI_COMM_WORLD);
        if (header.command != kAnalyse) return header.status;
        TakeSchemeSettings(header);
        mpi.figures = MumpsFigures{};
        Job job;
        job.rank = mpi.rank;
        job.processes = mpi.processes;
        job.neq = header.nodeCount * header.dofPerNode;
        job.caseCount = header.caseCount;
        AnalyseTogether(job, nullptr);
    }
}

int Finish(int status) {
    if (!mpi.started) return status;
    if (mpi.rank == 0) {
        JobHeader header;
        header.command = kFinish;
        header.status = status;
        MPI_Bcast(&header, sizeof header, MPI_BYTE, 0, MPI_COMM_WORLD);
    }
    MPI_Finalize();
    mpi.started = false;
    return status;
}

AnalysisOutcome Run() {
    AnalysisOutcome outcome = AnalysisOutcome::Solved;
    mpi.figures = MumpsFigures{};
    if (!mpi.started || mpi.rank != 0) {
        ReportAnalysisError(" Расчет MUMPS только в пакетном режиме");
        return AnalysisOutcome::Refused;
    }
    Job job;
    job.rank = 0;
    job.processes = mpi.processes;
    if (!PrepareAnalysis(&outcome, job.neq, job.nodes)) return outcome;
    mpi.figures.processes = mpi.processes;
    mpi.figures.equations = job.neq;
    Say(0, " MUMPS. Уравнений " + Width(job.neq, 8) + " Процессов " + Width(mpi.processes, 4));
    JobHeader header = HeaderOfScheme();
    job.caseCount = header.caseCount;
    MPI_Bcast(&header, sizeof header, MPI_BYTE, 0, MPI_COMM_WORLD);
    AnalyseTogether(job, &outcome);
    return outcome;
}

}  // namespace

}  // namespace analysis

// The module's table (base/module.h), read by mumps_loader.cpp.
extern "C" const analysis::MumpsModule pelora_mumps_module = {
    analysis::Start,  analysis::Rank, analysis::Count,   analysis::Serve,
    analysis::Finish, analysis::Run,  analysis::Figures,
};

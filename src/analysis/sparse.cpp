// The sparse path of the analysis: the element matrices go into a sparse
// symmetric matrix (compressed columns, upper triangle, built once), the
// supported equations are eliminated symmetrically with their imposed
// displacements moved to the right-hand side, and what is left is
// factorised (supernodal LL': CHOLMOD's symbolic analysis, the numbers our
// own, supernodal.cpp). The saved rows of the supported equations give the
// reactions as on the dense path.
//
// The fill-reducing ordering of a large system is found on the graph of
// the nodes: every degree of freedom of a node has the same neighbours, so
// that graph says almost the same with a third (space) or half (plane) of
// the vertices and a ninth or a quarter of the edges. Nested dissection
// (METIS, on several threads for a large graph: ordering.cpp) orders it,
// started as soon as the check has read the elements, so that it runs
// while the scheme is checked and the matrix assembled; the order of the
// nodes, each node's free equations in turn, is the permutation CHOLMOD's
// analysis is given. A small system takes CHOLMOD's own choice on the
// equations (minimum degree first), found in a tenth of the time.
//
// The element matrices are assembled in parts of the elements on several
// threads, each part's entries sorted by blocks of columns, and the blocks
// compressed on their threads: the entries of a column are summed in
// element order, as one thread walking the elements sums them.
//
// The equations' own graph gives a smaller factor where rods couple single
// displacements (a space grid of chords along the axes: 79 against 147
// billion operations at 957,603 equations), but METIS takes five times as
// long on it, more than the factorisation saves: 24.3 + 25.2 s against 4.5
// + 31.2 s there (bench/RESULTS.md). It stays a choice for the benchmark.

#include <cholmod.h>
#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "analysis/internal.h"
#include "analysis/supernodal.h"
#include "base/memory_limit.h"
#include "base/parallel.h"
#include "model/scheme.h"

namespace analysis {

using model::Scheme;

namespace {

struct Triplet {
    int row, col;  // 0-based, row <= col
    double value;
};

// Rows of the supported equations as assembled, by saved-row index.
struct SavedRows {
    std::vector<int64_t> start;  // entries of row r: start[r] .. start[r + 1] - 1
    std::vector<int> column;     // 0-based equation
    std::vector<double> value;
};

// One sparse analysis, from assembly to results.
struct SparseState {
    int neq = 0, dof = 0;
    std::vector<NodeData> nodes;
    std::vector<int> reduced;       // equation -> column of the reduced matrix, -1 supported
    std::vector<int> freeEquation;  // column of the reduced matrix -> equation
    std::vector<double> imposed;    // displacement of each supported equation
    std::vector<int> savedRow;      // equation -> saved row, -1 free
    SavedRows rows;
    std::vector<double> rhs;       // of the reduced system
    std::vector<double> diagonal;  // of the reduced matrix as assembled
    std::vector<double> u;         // solution of every equation
    // The nodes' nested dissection, started on a thread of its own with the
    // assembly (it needs only the elements), and the order it finds.
    std::future<bool> nodeOrdering;
    std::vector<int> nodeOrder;
    bool started = false;
    cholmod_common common;
    cholmod_sparse* A = nullptr;
    cholmod_factor* L = nullptr;
    SparseFigures figures;             // kept after the release
    int64_t factorWorkBytes = 0;       // what the factorisation held beside the factor
    bool factorisedByCholmod = false;  // supernodes our own does not take (FactoriseWithCholmod)
};

SparseState state;

// Whether the ordering of this analysis needs the node graph (Automatic:
// beyond kSmallSystem equations not held by supports).
bool OrdersNodes() {
    const SparseOrdering ordering = RunOptions().ordering;
    return ordering == SparseOrdering::NodeNestedDissection ||
           ordering == SparseOrdering::NodeMinimumDegree ||
           (ordering == SparseOrdering::Automatic &&
            Scheme.DofPerNode * static_cast<int64_t>(Scheme.NodeCount) -
                    std::max(Scheme.SupportCount, 0) >
                kSmallSystem);
}

template <typename T>
void Drop(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

template <typename T>
int64_t Bytes(const std::vector<T>& v) {
    return static_cast<int64_t>(v.capacity() * sizeof(T));
}

// Memory that the factorisation cannot have: reported, and the analysis
// ends in order.
bool OutOfMemory(AnalysisOutcome* outcome) {
    ReportAnalysisError(" Недостаточно памяти для разреженной матрицы");
    return Fail(outcome, AnalysisOutcome::OutOfMemory);
}

// What the numeric factorisation will take, from the symbolic factor: the
// factor itself, CHOLMOD's update workspace and its integer work arrays.
int64_t FactorBytes(const cholmod_factor* L, int64_t equations) {
    double entries = L->is_super ? static_cast<double>(L->xsize) + static_cast<double>(L->maxcsize)
                                 : 1.5 * static_cast<double>(state.common.lnz);
    return static_cast<int64_t>(8 * entries) + 32 * equations;
}

// Address space beside it for the work buffer and stack of the BLAS thread
// that runs it (OpenBLAS maps 128 MB at its first call).
constexpr int64_t kBlasThreadBytes = int64_t{160} << 20;

int64_t Megabytes(int64_t bytes) { return (bytes + (1 << 20) - 1) >> 20; }

// A factor that the memory the process may still use (its address-space
// limit, its control group, the system's available memory) cannot hold is
// refused with both figures before it is tried: a factorisation that runs
// out half way can take the machine with it.
bool FactorFits(AnalysisOutcome* outcome) {
    int64_t needed = FactorBytes(state.L, static_cast<int64_t>(state.freeEquation.size()));
    base::MemoryRoom room = base::UsableMemory();
    int64_t want = needed, have = room.memory;
    if (room.addressSpace >= 0 && needed + kBlasThreadBytes > room.addressSpace &&
        (have < 0 || room.addressSpace - kBlasThreadBytes < have)) {
        want = needed + kBlasThreadBytes;
        have = room.addressSpace;
    }
    if (have < 0 || want <= have) return true;
    ReportAnalysisError(" Недостаточно памяти для разложения: нужно " +
                            std::to_string(Megabytes(want)) + " МБ, доступно " +
                            std::to_string(Megabytes(have)) + " МБ",
                        " Схема слишком велика для памяти, отведенной программе");
    return Fail(outcome, AnalysisOutcome::OutOfMemory);
}

// The triplets of one part of the elements, ordered by the block of
// columns they fall in (in element order within a block): block b's are
// triplets[blockStart[b] .. blockStart[b + 1]).
struct PartTriplets {
    std::vector<Triplet> triplets;
    std::vector<int64_t> blockStart;
};

// Columns of the matrix in blocks of this many, each block compressed on
// its own thread.
int ColumnBlockWidth(int n) { return std::max(4096, (n + 63) / 64); }

// The element matrices of elements [first, last), upper triangle, as
// triplets in element order. The equation list is the one the dense
// assembly uses.
void CollectPart(int first, int last, int blockWidth, int blocks, PartTriplets& part) {
    const model::ElementTable& elements = AnalysisElements();
    std::vector<Triplet> triplets;
    triplets.reserve(part.triplets.capacity());
    ElementMatrix k;
    for (int e = first; e < last; ++e) {
        const model::ElementRecord& el = elements[e];
        if (FormulationNodes(el) == 0) continue;  // no formulation: an all-zero matrix
        TableElementStiffness(el, state.nodes, k);
        int list[13];
        int m = EquationList(el, list);
        for (int r = 1; r <= m; ++r) {
            if (list[r] == 0) continue;
            for (int t = 1; t <= m; ++t) {
                if (list[t] == 0 || list[r] > list[t] || k[r][t] == 0) continue;
                triplets.push_back(Triplet{list[r] - 1, list[t] - 1, k[r][t]});
            }
        }
    }
    // Into their blocks, keeping their order within each.
    part.blockStart.assign(static_cast<size_t>(blocks) + 1, 0);
    for (const Triplet& t : triplets) ++part.blockStart[t.col / blockWidth + 1];
    for (int b = 0; b < blocks; ++b) part.blockStart[b + 1] += part.blockStart[b];
    part.triplets.resize(triplets.size());  // mostly within what the assembly reserved
    std::vector<int64_t> next(part.blockStart.begin(), part.blockStart.end() - 1);
    for (const Triplet& t : triplets) part.triplets[next[t.col / blockWidth]++] = t;
}

// Every element's triplets, in parts on several threads. False when the
// user stopped it.
bool CollectTriplets(int blockWidth, std::vector<PartTriplets>& parts) {
    const model::ElementTable& elements = AnalysisElements();
    const int partCount = ElementParts(elements);
    const int blocks = (state.neq + blockWidth - 1) / blockWidth;
    parts.assign(static_cast<size_t>(partCount), PartTriplets{});
    // Room for every part's triplets (21 an element, as a rod of a space
    // truss gives) taken by this thread: what the parts' threads take in
    // their own heaps stays with the process when freed, what this one
    // takes goes back before the factorisation.
    for (int p = 0; p < partCount; ++p) {
        int first = 0, last = 0;
        ElementsOfPart(elements, partCount, p, first, last);
        parts[p].triplets.reserve(static_cast<size_t>(last - first) * 21);
    }
    return RunPartsReporting(
        partCount,
        [&](int p) {
            int first = 0, last = 0;
            ElementsOfPart(elements, partCount, p, first, last);
            CollectPart(first, last, blockWidth, blocks, parts[p]);
        },
        0, 0.7);
}

// Sorts the rows of one column (a few dozen entries: insertion sort, which
// keeps equal rows in element order) and sums the repeats; returns the
// entries left, at begin.
int64_t MergeColumn(int* Ki, double* Kx, int64_t begin, int64_t end) {
    for (int64_t a = begin + 1; a < end; ++a) {
        int row = Ki[a];
        double value = Kx[a];
        int64_t b = a;
        for (; b > begin && Ki[b - 1] > row; --b) {
            Ki[b] = Ki[b - 1];
            Kx[b] = Kx[b - 1];
        }
        Ki[b] = row;
        Kx[b] = value;
    }
    int64_t out = begin;
    for (int64_t a = begin; a < end; ++a) {
        if (out > begin && Ki[out - 1] == Ki[a]) {
            Kx[out - 1] += Kx[a];
        } else {
            Ki[out] = Ki[a];
            Kx[out] = Kx[a];
            ++out;
        }
    }
    return out - begin;
}

// One block of columns compressed in its region [at, at + its triplets)
// of row and value: its entries taken from the parts in part order (so
// that every column holds them in element order), rows sorted within a
// column, repeats summed, the columns then one behind the other from at;
// count receives each column's entries.
void CompressBlock(const std::vector<PartTriplets>& parts, int b, int firstColumn, int columns,
                   int64_t at, int* row, double* value, int64_t* count) {
    // The parts' triplets of block b.
    auto each = [&](auto visit) {
        for (const PartTriplets& part : parts)
            for (int64_t a = part.blockStart[b]; a < part.blockStart[b + 1]; ++a)
                visit(part.triplets[a]);
    };
    std::vector<int64_t> start(static_cast<size_t>(columns) + 1, 0);
    each([&](const Triplet& t) { ++start[t.col - firstColumn + 1]; });
    start[0] = at;
    for (int j = 0; j < columns; ++j) start[j + 1] += start[j];
    {
        std::vector<int64_t> next(start.begin(), start.end() - 1);
        each([&](const Triplet& t) {
            int64_t to = next[t.col - firstColumn]++;
            row[to] = t.row;
            value[to] = t.value;
        });
    }
    int64_t out = at;
    for (int j = 0; j < columns; ++j) {
        int64_t kept = MergeColumn(row, value, start[j], start[j + 1]);
        // The column's entries down behind those of the columns before.
        std::copy(row + start[j], row + start[j] + kept, row + out);
        std::copy(value + start[j], value + start[j] + kept, value + out);
        count[j] = kept;
        out += kept;
    }
}

// Compressed columns of the upper triangle: rows sorted within a column,
// repeats summed in element order. The blocks of columns are compressed on
// several threads, each in its own region of one array, then put one behind
// the other. The arrays are this thread's: large arrays of the parts'
// threads would stay with the process when freed.
void CompressColumns(std::vector<PartTriplets>& parts, int n, int blockWidth,
                     std::vector<int64_t>& Kp, std::vector<int>& Ki, std::vector<double>& Kx) {
    const int blockCount = (n + blockWidth - 1) / blockWidth;
    std::vector<int64_t> region(static_cast<size_t>(blockCount) + 1, 0);
    for (const PartTriplets& part : parts)
        for (int b = 0; b < blockCount; ++b)
            region[b + 1] += part.blockStart[b + 1] - part.blockStart[b];
    for (int b = 0; b < blockCount; ++b) region[b + 1] += region[b];
    base::LargeVector<int> row(static_cast<size_t>(region[blockCount]));
    base::LargeVector<double> value(static_cast<size_t>(region[blockCount]));
    Kp.assign(static_cast<size_t>(n) + 1, 0);
    base::RunParts(blockCount, [&](int b) {
        int first = b * blockWidth;
        CompressBlock(parts, b, first, std::min(blockWidth, n - first), region[b], row.data(),
                      value.data(), &Kp[first + 1]);
    });
    parts.clear();
    // The columns' counts become their starts; each block's merged columns
    // go behind those of the blocks before.
    std::vector<int64_t> blockStart(static_cast<size_t>(blockCount) + 1, 0);
    for (int b = 0; b < blockCount; ++b) {
        int first = b * blockWidth, last = std::min(first + blockWidth, n);
        for (int j = first; j < last; ++j) Kp[j + 1] += Kp[j];
        blockStart[b + 1] = Kp[last];
    }
    Ki.resize(static_cast<size_t>(Kp[n]));
    Kx.resize(static_cast<size_t>(Kp[n]));
    base::RunParts(blockCount, [&](int b) {
        int64_t kept = blockStart[b + 1] - blockStart[b];
        std::copy(row.begin() + region[b], row.begin() + region[b] + kept,
                  Ki.begin() + blockStart[b]);
        std::copy(value.begin() + region[b], value.begin() + region[b] + kept,
                  Kx.begin() + blockStart[b]);
    });
}

// The supports in order: the boundary-condition messages for those that do
// not fit, the imposed displacement of the others (the last one of an
// equation holds, as on the dense path).
bool ReadSupports(std::vector<char>& supported) {
    const int neq = state.neq;
    supported.assign(neq, 0);
    state.imposed.assign(neq, 0.0);
    for (int s = 1; s <= Scheme.SupportCount && !model::StoreFailed(); ++s) {
        const model::SupportRecord sup = model::Support(s);
        if (!SupportApplies(sup, neq)) {
            ReportSupportError(s, sup);
            continue;
        }
        supported[sup.equation - 1] = 1;
        state.imposed[sup.equation - 1] = sup.displacement;
    }
    return !model::StoreFailed();
}

// Splits K into the reduced matrix of the free equations (into CHOLMOD),
// the right-hand side with the imposed displacements moved over, and the
// saved rows of the supported equations.
bool ReduceSystem(const std::vector<int64_t>& Kp, const std::vector<int>& Ki,
                  const std::vector<double>& Kx, const std::vector<char>& supported) {
    const int neq = state.neq, dof = state.dof;
    state.reduced.assign(neq, -1);
    state.savedRow.assign(neq, -1);
    Drop(state.freeEquation);
    state.freeEquation.reserve(neq);
    int savedCount = 0;
    for (int q = 0; q < neq; ++q) {
        if (supported[q]) {
            state.savedRow[q] = savedCount++;
        } else {
            state.reduced[q] = static_cast<int>(state.freeEquation.size());
            state.freeEquation.push_back(q);
        }
    }
    const int nfree = static_cast<int>(state.freeEquation.size());

    // Sizes first: off-diagonal free entries per column, saved-row lengths.
    int64_t offDiagonal = 0;
    std::vector<int64_t> rowLength(static_cast<size_t>(savedCount) + 1, 0);
    for (int j = 0; j < neq; ++j) {
        for (int64_t a = Kp[j]; a < Kp[j + 1]; ++a) {
            int i = Ki[a];
            if (i != j && !supported[i] && !supported[j]) ++offDiagonal;
            if (supported[i]) ++rowLength[state.savedRow[i]];
            if (supported[j] && i != j) ++rowLength[state.savedRow[j]];
        }
    }
    SavedRows& rows = state.rows;
    rows.start.assign(static_cast<size_t>(savedCount) + 1, 0);
    for (int r = 0; r < savedCount; ++r) rows.start[r + 1] = rows.start[r] + rowLength[r];
    rows.column.assign(rows.start[savedCount], 0);
    rows.value.assign(rows.start[savedCount], 0.0);
    std::vector<int64_t> rowNext(rows.start.begin(), rows.start.end() - 1);
    Drop(rowLength);

    state.rhs.assign(nfree, 0.0);
    for (int jr = 0; jr < nfree; ++jr) {
        int q = state.freeEquation[jr];
        state.rhs[jr] = state.nodes[q / dof + 1].values[q % dof];
    }
    state.diagonal.assign(nfree, 0.0);

    int64_t nnz = offDiagonal + nfree;
    state.figures.matrixNonZeros = nnz;
    if (nnz > INT_MAX) return false;  // beyond CHOLMOD's 32-bit indices
    // With every equation held there is nothing to factorise; the saved
    // rows are still needed.
    int* Ap = nullptr;
    int* Ai = nullptr;
    double* Ax = nullptr;
    if (nfree > 0) {
        state.A = cholmod_allocate_sparse(nfree, nfree, nnz, 1, 1, 1, CHOLMOD_REAL, &state.common);
        if (!state.A) return false;
        Ap = static_cast<int*>(state.A->p);
        Ai = static_cast<int*>(state.A->i);
        Ax = static_cast<double*>(state.A->x);
    }

    int64_t at = 0;
    for (int j = 0; j < neq; ++j) {
        int jr = state.reduced[j];
        if (jr >= 0) Ap[jr] = static_cast<int>(at);
        double diagonal = 0;
        for (int64_t a = Kp[j]; a < Kp[j + 1]; ++a) {
            int i = Ki[a];
            double v = Kx[a];
            if (supported[i]) {
                int64_t r = rowNext[state.savedRow[i]]++;
                rows.column[r] = j;
                rows.value[r] = v;
            }
            if (supported[j] && i != j) {
                int64_t r = rowNext[state.savedRow[j]]++;
                rows.column[r] = i;
                rows.value[r] = v;
            }
            if (i == j) {
                diagonal = v;
            } else if (!supported[i] && !supported[j]) {
                Ai[at] = state.reduced[i];
                Ax[at] = v;
                ++at;
            } else if (!supported[j]) {
                state.rhs[jr] -= v * state.imposed[i];
            } else if (!supported[i]) {
                state.rhs[state.reduced[i]] -= v * state.imposed[j];
            }
        }
        if (jr >= 0) {
            // The diagonal closes the column (rows ascend); its value may
            // still change to 1.0E-5 before the factorisation.
            Ai[at] = jr;
            Ax[at] = diagonal;
            state.diagonal[jr] = diagonal;
            ++at;
        }
    }
    if (Ap) Ap[nfree] = static_cast<int>(at);
    return true;
}

}  // namespace

cholmod_sparse* NodeGraphPattern(const NodeAdjacency& graph, cholmod_common* c) {
    const int nodes = static_cast<int>(graph.start.size()) - 1;
    int64_t upper = 0;
    for (int v = 0; v < nodes; ++v)
        for (int64_t a = graph.start[v]; a < graph.start[v + 1]; ++a)
            upper += graph.adjacency[a] < v;
    cholmod_sparse* G = cholmod_allocate_sparse(nodes, nodes, std::max<int64_t>(upper, 1), 1, 1, 1,
                                                CHOLMOD_PATTERN, c);
    if (!G) return nullptr;
    int* Gp = static_cast<int*>(G->p);
    int* Gi = static_cast<int*>(G->i);
    int at = 0;
    for (int v = 0; v < nodes; ++v) {
        Gp[v] = at;
        for (int64_t a = graph.start[v]; a < graph.start[v + 1] && graph.adjacency[a] < v; ++a)
            Gi[at++] = graph.adjacency[a];
    }
    Gp[nodes] = at;
    return G;
}

namespace {

// The minimum degree order of the node graph (AMD through CHOLMOD, on the
// upper triangle of its pattern).
bool MinimumDegreeOrder(const NodeAdjacency& graph, std::vector<int>& order, cholmod_common* c) {
    const int nodes = static_cast<int>(graph.start.size()) - 1;
    cholmod_sparse* G = NodeGraphPattern(graph, c);
    if (!G) return false;
    order.resize(static_cast<size_t>(nodes));
    int ok = cholmod_amd(G, nullptr, 0, order.data(), c);
    cholmod_free_sparse(&G, c);
    return ok != 0;
}

// How this analysis orders: Automatic made one of the others.
SparseOrdering OrderingOfThisAnalysis() {
    SparseOrdering how = RunOptions().ordering;
    if (how != SparseOrdering::Automatic) return how;
    return OrdersNodes() ? SparseOrdering::NodeNestedDissection : SparseOrdering::EquationDefault;
}

// Starts the nested dissection of the node graph on a thread of its own
// when this analysis orders so: METIS then runs while the scheme is checked
// and the matrix assembled.
void StartNodeOrdering() {
    if (OrderingOfThisAnalysis() != SparseOrdering::NodeNestedDissection) return;
    state.nodeOrdering = std::async(std::launch::async, [] {
        NodeAdjacency graph;
        BuildNodeGraph(Scheme.NodeCount, AnalysisElements(), graph);
        return NestedDissectionOrder(graph, state.nodeOrder);
    });
}

// The fill-reducing order of the free equations: the nodes ordered on
// their graph, each node's free equations in turn. False when METIS or
// CHOLMOD has no memory.
bool OrderEquations(std::vector<int>& perm) {
    const int dof = state.dof, nodes = state.neq / dof;
    std::vector<int>& nodeOrder = state.nodeOrder;
    bool ok = false;
    if (state.nodeOrdering.valid()) {
        ok = state.nodeOrdering.get();
    } else {
        NodeAdjacency graph;
        BuildNodeGraph(nodes, AnalysisElements(), graph);
        ok = RunOptions().ordering == SparseOrdering::NodeMinimumDegree
                 ? MinimumDegreeOrder(graph, nodeOrder, &state.common)
                 : NestedDissectionOrder(graph, nodeOrder);
    }
    if (!ok) return false;
    perm.clear();
    perm.reserve(state.freeEquation.size());
    for (int node : nodeOrder)
        for (int q = node * dof; q < (node + 1) * dof; ++q)
            if (state.reduced[q] >= 0) perm.push_back(state.reduced[q]);
    return perm.size() == state.freeEquation.size();
}

// The ordering and the symbolic analysis: state.L, or nullptr when CHOLMOD
// has no memory.
void Analyse() {
    cholmod_common* c = &state.common;
    const SparseOrdering how = OrderingOfThisAnalysis();
    if (how == SparseOrdering::EquationDefault || how == SparseOrdering::EquationNestedDissection) {
        if (how == SparseOrdering::EquationNestedDissection) {
            c->nmethods = 1;
            c->method[0].ordering = CHOLMOD_METIS;
            c->postorder = 1;
        }
        state.L = cholmod_analyze(state.A, c);
        return;
    }
    std::vector<int> perm;
    bool ordered = OrderEquations(perm);
    Drop(state.nodeOrder);
    if (!ordered) return;
    c->nmethods = 1;
    c->method[0].ordering = CHOLMOD_GIVEN;
    c->postorder = 1;
    state.L = cholmod_analyze_p(state.A, perm.data(), nullptr, 0, c);
}

// The path's figures on the message line: equations, non-zeros of the
// factor, memory (the factorisation's peak and the arrays kept beside it).
void ShowFigures() {
    int64_t held = Bytes(state.nodes) + Bytes(state.reduced) + Bytes(state.freeEquation) +
                   Bytes(state.imposed) + Bytes(state.savedRow) + Bytes(state.rows.start) +
                   Bytes(state.rows.column) + Bytes(state.rows.value) + Bytes(state.rhs) +
                   Bytes(state.diagonal);
    state.figures.memoryBytes =
        static_cast<int64_t>(state.common.memory_usage) + state.factorWorkBytes + held;
    Say(0, " Разреженная матрица. Уравнений " + Width(state.neq, 8) + " Ненулевых в множителе " +
               Width(static_cast<long>(state.figures.factorNonZeros), 10));
    Say(1, " Память " + Width(static_cast<long>(state.figures.memoryBytes), 10) + " байт");
}

}  // namespace

const SparseFigures& LastSparseFigures() { return state.figures; }

void SparseRelease() {
    if (state.started) {
        cholmod_free_factor(&state.L, &state.common);
        cholmod_free_sparse(&state.A, &state.common);
        cholmod_finish(&state.common);
    }
    state.L = nullptr;
    state.A = nullptr;
    state.started = false;
    state.factorWorkBytes = 0;
    state.factorisedByCholmod = false;
    Drop(state.nodes);
    Drop(state.reduced);
    Drop(state.freeEquation);
    Drop(state.imposed);
    Drop(state.savedRow);
    Drop(state.rows.start);
    Drop(state.rows.column);
    Drop(state.rows.value);
    Drop(state.rhs);
    Drop(state.diagonal);
    Drop(state.u);
    if (state.nodeOrdering.valid()) state.nodeOrdering.wait();
    state.nodeOrdering = std::future<bool>();
    Drop(state.nodeOrder);
}

bool SparseAssemble(AnalysisOutcome* outcome) {
    SparseRelease();
    state.figures = SparseFigures{};
    int neq = 0;
    if (!PrepareAnalysis(outcome, neq, state.nodes, StartNodeOrdering)) return false;
    state.neq = neq;
    state.dof = Scheme.DofPerNode;
    state.figures.equations = neq;

    cholmod_start(&state.common);
    state.started = true;
    state.common.print = 0;  // failures are reported on the message line
    state.common.supernodal = CHOLMOD_SUPERNODAL;
    state.common.quick_return_if_not_posdef = 1;

    BeginPhase(Phase::Assembly);
    Say(0, " Разреженная матрица. Уравнений " + Width(neq, 8));
    Say(0, " Матрица ");
    std::vector<int64_t> Kp;
    std::vector<int> Ki;
    std::vector<double> Kx;
    {
        const int blockWidth = ColumnBlockWidth(neq);
        std::vector<PartTriplets> parts;
        if (!CollectTriplets(blockWidth, parts) || StopRequested())
            return Fail(outcome, AnalysisOutcome::Stopped);
        CompressColumns(parts, neq, blockWidth, Kp, Ki, Kx);
    }
    std::vector<char> supported;
    if (!ReadSupports(supported)) return Fail(outcome, AnalysisOutcome::StorageFailed);
    if (!ReduceSystem(Kp, Ki, Kx, supported)) return OutOfMemory(outcome);
    state.figures.freeEquations = static_cast<int>(state.freeEquation.size());
    return true;
}

bool SparseOrder(AnalysisOutcome* outcome) {
    if (!state.started) return Fail(outcome, AnalysisOutcome::NoNodes);  // nothing assembled
    const int neq = state.neq;
    const int nfree = static_cast<int>(state.freeEquation.size());
    // Equations without any stiffness (an empty row and column): the dense
    // solver's zero pivot, 1.0E-5 in its place, and the rest is solved. One
    // that carries a load makes the system singular.
    if (nfree > 0) {
        const int* Ap = static_cast<const int*>(state.A->p);
        double* Ax = static_cast<double*>(state.A->x);
        for (int jr = 0; jr < nfree; ++jr) {
            if (state.diagonal[jr] != 0) continue;
            ZeroPivotMessages(state.freeEquation[jr] + 1, neq);
            Ax[Ap[jr + 1] - 1] = 1.0E-5;
            ++state.figures.zeroStiffness;
            if (state.rhs[jr] != 0) ++state.figures.loadedWithoutStiffness;
        }
    }
    if (nfree == 0) return true;

    cholmod_common* c = &state.common;
    BeginPhase(Phase::Ordering);
    Say(0, " Упорядочение ");
    // METIS and the symbolic analysis run for seconds on a large scheme:
    // on a second thread, while this one shows the progress.
    RunReporting([](void*) { Analyse(); }, nullptr, 0.5);
    if (StopRequested()) return Fail(outcome, AnalysisOutcome::Stopped);
    if (!state.L || c->status < CHOLMOD_OK) return OutOfMemory(outcome);
    state.figures.factorNonZeros = c->lnz;
    state.figures.factorFlops = c->fl;
    // The factor's room: the elements are read again for the residual and
    // the forces (137 MB at 957,603 equations, read in 0.05 s), and the
    // pages freed by the assembly and the ordering go back to the system.
    LetGoOfAnalysisElements();
    malloc_trim(0);
    return true;
}

// CHOLMOD's own factorisation, for a symbolic factor whose supernodes the
// program's does not take (none of CHOLMOD's analyses gives one), without
// progress reports.
static FactorResult FactoriseWithCholmod(FactorRun& run) {
    cholmod_common* c = &state.common;
    run.workers = 1;
    {
        ThreadSettings eight = RunOptions().threads;
        if (eight.blas == 0) eight.blas = 8;
        ThreadLimit threads(eight);
        cholmod_factorize(state.A, state.L, c);
    }
    cholmod_free_sparse(&state.A, c);
    if (c->status == CHOLMOD_NOT_POSDEF) {
        run.failedColumn = static_cast<int>(state.L->minor);
        return FactorResult::NotPositiveDefinite;
    }
    return c->status < CHOLMOD_OK ? FactorResult::OutOfMemory : FactorResult::Factorised;
}

bool SparseFactorise(AnalysisOutcome* outcome) {
    if (!state.started) return Fail(outcome, AnalysisOutcome::NoNodes);  // nothing assembled
    const int neq = state.neq;
    if (state.freeEquation.empty()) {
        ShowFigures();
        return true;
    }
    if (!state.L) return Fail(outcome, AnalysisOutcome::NoNodes);  // not ordered
    if (!FactorFits(outcome)) return false;
    cholmod_common* c = &state.common;
    BeginPhase(Phase::Factorisation);
    Say(0, " Разложение ");
    FactorRun run;
    FactorResult result;
    {
        ThreadLimit threads(RunOptions().threads);
        // A BLAS that splits its calls itself (the user's or the settings'
        // choice) gets them one at a time, unless the workers were asked for.
        run.workers = BlasThreadsNow() > 1 && RunOptions().threads.workers == 0
                          ? 1
                          : FactorWorkers(state.figures.factorFlops, RunOptions().threads.workers);
        state.figures.factorWorkers = run.workers;
        result = FactoriseSupernodes(&state.A, state.L, run, c);
    }
    state.factorisedByCholmod = result == FactorResult::NotATree;
    if (state.factorisedByCholmod) result = FactoriseWithCholmod(run);
    state.factorWorkBytes = run.workBytes;
    if (result == FactorResult::Stopped || StopRequested())
        return Fail(outcome, AnalysisOutcome::Stopped);
    if (result == FactorResult::OutOfMemory) return OutOfMemory(outcome);
    state.figures.factorEntries = static_cast<double>(state.L->xsize);

    // The first column where the factorisation broke down or passed a
    // pivot of no weight against the diagonal of its equation (L(j,j)^2 is
    // the pivot of the elimination in CHOLMOD's order); -1 when every pivot
    // carries stiffness. An equation given 1.0E-5 is judged against that.
    int stopped = -1;
    const cholmod_factor* L = state.L;
    const int* perm = static_cast<const int*>(L->Perm);
    if (result == FactorResult::NotPositiveDefinite) {
        stopped = run.failedColumn;
    } else {
        const int* super = static_cast<const int*>(L->super);
        const int* pi = static_cast<const int*>(L->pi);
        const int* px = static_cast<const int*>(L->px);
        const double* Lx = static_cast<const double*>(L->x);
        for (size_t s = 0; s < L->nsuper && stopped < 0; ++s) {
            int k1 = super[s], k2 = super[s + 1];
            int nsrow = pi[s + 1] - pi[s];
            for (int j = k1; j < k2; ++j) {
                double ljj = Lx[px[s] + static_cast<int64_t>(j - k1) * (nsrow + 1)];
                double diagonal = state.diagonal[perm[j]];
                if (NegligiblePivot(ljj * ljj, diagonal != 0 ? diagonal : 1.0E-5)) {
                    stopped = j;
                    break;
                }
            }
        }
    }
    if (stopped >= 0) {
        int equation = state.freeEquation[perm[stopped]] + 1;
        state.figures.mechanismEquation = equation;
        ZeroPivotMessages(equation, neq);
        Say(2, " Система вырождена: результаты не записаны");
        return Fail(outcome, AnalysisOutcome::Singular);
    }

    ShowFigures();
    return true;
}

// x := A^-1 b over the free equations (b and x may be one vector); false
// when there is no memory for it.
static bool SolveReduced(const std::vector<double>& b, std::vector<double>& x) {
    const int nfree = static_cast<int>(state.freeEquation.size());
    x.resize(nfree);
    // In this thread: the solution runs on a second one (SolveReporting).
    ThreadLimit threads(RunOptions().threads);
    if (!state.factorisedByCholmod)
        return SolveSupernodes(state.L, b.data(), x.data(), state.figures.factorWorkers);
    cholmod_common* c = &state.common;
    cholmod_dense* rhs = cholmod_allocate_dense(nfree, 1, nfree, CHOLMOD_REAL, c);
    if (!rhs) return false;
    std::copy(b.begin(), b.end(), static_cast<double*>(rhs->x));
    cholmod_dense* solution = cholmod_solve(CHOLMOD_A, state.L, rhs, c);
    cholmod_free_dense(&rhs, c);
    if (!solution) return false;
    const double* xv = static_cast<const double*>(solution->x);
    std::copy(xv, xv + nfree, x.begin());
    cholmod_free_dense(&solution, c);
    return true;
}

// SolveReduced on a second thread, the progress shown at fraction.
static bool SolveReporting(const std::vector<double>& b, std::vector<double>& x, double fraction) {
    struct Work {
        const std::vector<double>& b;
        std::vector<double>& x;
        bool ok;
    } work{b, x, false};
    RunReporting(
        [](void* context) {
            Work& w = *static_cast<Work*>(context);
            w.ok = SolveReduced(w.b, w.x);
        },
        &work, fraction);
    return work.ok;
}

bool SparseSolve(AnalysisOutcome* outcome) {
    const int neq = state.neq;
    const int nfree = static_cast<int>(state.freeEquation.size());
    if (!state.started || (nfree > 0 && !state.L)) return Fail(outcome, AnalysisOutcome::NoNodes);
    if (SolvingCases()) return SparseSolveCases(outcome);
    BeginPhase(Phase::Solution);
    state.u.assign(neq, 0.0);
    for (int q = 0; q < neq; ++q)
        if (state.reduced[q] < 0) state.u[q] = state.imposed[q];
    if (nfree == 0) return true;
    std::vector<double> x;
    if (!SolveReporting(state.rhs, x, 0)) return OutOfMemory(outcome);
    for (int jr = 0; jr < nfree; ++jr) state.u[state.freeEquation[jr]] = x[jr];
    // One correction with the residual of the element matrices, as on the
    // dense path; a singular system has no solution to refine.
    if (state.figures.loadedWithoutStiffness == 0) {
        std::vector<double> r;
        if (!Residual(state.u, state.nodes, r))
            return Fail(outcome, AnalysisOutcome::StorageFailed);
        for (int jr = 0; jr < nfree; ++jr) x[jr] = r[state.freeEquation[jr]];
        if (!SolveReporting(x, x, 0.6)) return OutOfMemory(outcome);
        for (int jr = 0; jr < nfree; ++jr) state.u[state.freeEquation[jr]] += x[jr];
    }
    if (StopRequested()) return Fail(outcome, AnalysisOutcome::Stopped);
    // The factor is done with; the results need only the saved rows.
    cholmod_free_factor(&state.L, &state.common);
    cholmod_free_sparse(&state.A, &state.common);
    return true;
}

// Reactions and element forces from the solution in double precision,
// then the records (RecordResults).
bool SparseRecover(AnalysisOutcome* outcome) {
    const int neq = state.neq;
    const std::vector<double>& u = state.u;
    if (!state.started || static_cast<int>(u.size()) != neq)
        return Fail(outcome, AnalysisOutcome::NoNodes);

    // The saved row of every support times the solution. The scheme check
    // lets one support only hold an equation.
    BeginPhase(Phase::Results);
    Say(0, " Реакции");
    int supports = std::max(Scheme.SupportCount, 0);
    std::vector<double> rowTimesU(static_cast<size_t>(supports), 0.0);
    for (int s = 1; s <= supports && !model::StoreFailed(); ++s) {
        const model::SupportRecord sup = model::Support(s);
        if (!SupportApplies(sup, neq)) continue;
        int r = state.savedRow[sup.equation - 1];
        long double sum = 0;
        for (int64_t a = state.rows.start[r]; a < state.rows.start[r + 1]; ++a)
            sum += state.rows.value[a] * static_cast<long double>(u[state.rows.column[a]]);
        rowTimesU[s - 1] = static_cast<double>(sum);
    }
    if (model::StoreFailed()) return Fail(outcome, AnalysisOutcome::StorageFailed);

    // Element forces, with progress every hundredth of the elements.
    Say(0, " Усилия в элементах");
    if (!RecordResults(u, rowTimesU, state.nodes, ProgressOver(Scheme.ElementCount), outcome))
        return false;
    if (SolvingCases() && !SparseRecoverCases(outcome)) return false;
    if (outcome)
        *outcome = state.figures.loadedWithoutStiffness > 0 ? AnalysisOutcome::Singular
                                                            : AnalysisOutcome::Solved;
    return true;
}

bool CopyReducedSystem(ReducedSystem& system) {
    AnalysisOptions quiet;
    quiet.solver = SolverChoice::Sparse;
    ReportingTo reporting(quiet);
    StartPhases();
    AnalysisOutcome outcome = AnalysisOutcome::Solved;
    bool ok = SparseAssemble(&outcome) && SparseOrder(&outcome) && state.A && state.L;
    if (ok) {
        const cholmod_sparse* A = state.A;
        const int n = static_cast<int>(A->ncol);
        const int* Ap = static_cast<const int*>(A->p);
        system.n = n;
        system.start.assign(Ap, Ap + n + 1);
        system.row.assign(static_cast<const int*>(A->i), static_cast<const int*>(A->i) + Ap[n]);
        system.value.assign(static_cast<const double*>(A->x),
                            static_cast<const double*>(A->x) + Ap[n]);
        system.rhs = state.rhs;
        const int* perm = static_cast<const int*>(state.L->Perm);
        system.order.assign(perm, perm + n);
    }
    EndPhases();
    SparseRelease();
    return ok;
}

// ---- Load cases: the right-hand sides of every case solved together with
// the one factor (cases.cpp).

bool SparseSolveColumns(const double* b, int k, double* x) {
    const int nfree = static_cast<int>(state.freeEquation.size());
    if (!state.L || k < 1) return false;
    ThreadLimit threads(RunOptions().threads);
    if (!state.factorisedByCholmod)
        return SolveSupernodesColumns(state.L, b, x, k, state.figures.factorWorkers);
    cholmod_common* c = &state.common;
    cholmod_dense* rhs = cholmod_allocate_dense(nfree, k, nfree, CHOLMOD_REAL, c);
    if (!rhs) return false;
    std::copy(b, b + static_cast<int64_t>(nfree) * k, static_cast<double*>(rhs->x));
    cholmod_dense* solution = cholmod_solve(CHOLMOD_A, state.L, rhs, c);
    cholmod_free_dense(&rhs, c);
    if (!solution) return false;
    const double* xv = static_cast<const double*>(solution->x);
    std::copy(xv, xv + static_cast<int64_t>(nfree) * k, x);
    cholmod_free_dense(&solution, c);
    return true;
}

namespace {

// SparseSolveColumns on a second thread, the progress shown at fraction.
bool SolveColumnsReporting(const CaseColumns& b, int k, CaseColumns& x, double fraction) {
    struct Work {
        const CaseColumns& b;
        int k;
        CaseColumns& x;
        bool ok;
    } work{b, k, x, false};
    x.resize(b.size());
    RunReporting(
        [](void* context) {
            Work& w = *static_cast<Work*>(context);
            w.ok = SparseSolveColumns(w.b.data(), w.k, w.x.data());
        },
        &work, fraction);
    return work.ok;
}

// The reduced right-hand side of a case: its loads on the free equations,
// less the saved rows' entries times its imposed displacements.
void ReducedCaseRhs(int column, double* out) {
    const int nfree = static_cast<int>(state.freeEquation.size());
    const double* load = CaseLoads(column);
    for (int jr = 0; jr < nfree; ++jr) out[jr] = load[state.freeEquation[jr]];
    for (const HeldValue& held : CaseImposed(column)) {
        int r = state.savedRow[held.equation - 1];
        if (r < 0) continue;
        for (int64_t a = state.rows.start[r]; a < state.rows.start[r + 1]; ++a) {
            int jr = state.reduced[state.rows.column[a]];
            if (jr >= 0) out[jr] -= state.rows.value[a] * held.value;
        }
    }
}

}  // namespace

// Every case's reduced right-hand side (the records' case as assembled),
// solved in one call, then corrected together with the residuals of the
// element matrices; a case that loads an equation without stiffness is
// singular and not corrected, as one case alone would not be.
bool SparseSolveCases(AnalysisOutcome* outcome) {
    const int neq = state.neq;
    const int nfree = static_cast<int>(state.freeEquation.size());
    BeginPhase(Phase::Solution);
    if (!GatherCases(state.nodes, neq)) return Fail(outcome, AnalysisOutcome::StorageFailed);
    const int k = CaseCount(), current = CurrentCaseColumn();
    CaseColumns& U = CaseSolutions();
    U.assign(static_cast<size_t>(neq) * k, 0.0);
    CaseColumns B(static_cast<size_t>(nfree) * k), X;
    // Every case on a thread of its own.
    base::RunParts(k, [&](int c) {
        double* u = &U[static_cast<size_t>(c) * neq];
        for (const HeldValue& held : CaseImposed(c)) u[held.equation - 1] = held.value;
        double* b = &B[static_cast<size_t>(c) * nfree];
        if (c == current)
            std::copy(state.rhs.begin(), state.rhs.end(), b);
        else
            ReducedCaseRhs(c, b);
        for (int jr = 0; jr < nfree; ++jr)
            if (state.diagonal[jr] == 0 && b[jr] != 0) MarkCaseSingular(c);
    });
    if (nfree > 0) {
        if (!SolveColumnsReporting(B, k, X, 0)) return OutOfMemory(outcome);
        base::RunParts(k, [&](int c) {
            for (int jr = 0; jr < nfree; ++jr)
                U[static_cast<size_t>(c) * neq + state.freeEquation[jr]] =
                    X[static_cast<size_t>(c) * nfree + jr];
        });
        CaseColumns R;
        if (!CaseResiduals(state.nodes, R)) return Fail(outcome, AnalysisOutcome::StorageFailed);
        base::RunParts(k, [&](int c) {
            for (int jr = 0; jr < nfree; ++jr)
                B[static_cast<size_t>(c) * nfree + jr] =
                    CaseSingular(c) ? 0.0
                                    : R[static_cast<size_t>(c) * neq + state.freeEquation[jr]];
        });
        CaseColumns().swap(R);
        if (!SolveColumnsReporting(B, k, X, 0.6)) return OutOfMemory(outcome);
        base::RunParts(k, [&](int c) {
            for (int jr = 0; jr < nfree; ++jr)
                U[static_cast<size_t>(c) * neq + state.freeEquation[jr]] +=
                    X[static_cast<size_t>(c) * nfree + jr];
        });
    }
    if (StopRequested()) return Fail(outcome, AnalysisOutcome::Stopped);
    state.u.assign(U.begin() + static_cast<int64_t>(current) * neq,
                   U.begin() + static_cast<int64_t>(current + 1) * neq);
    cholmod_free_factor(&state.L, &state.common);
    cholmod_free_sparse(&state.A, &state.common);
    return true;
}

// The saved rows times every case's solution, then the results of every case.
bool SparseRecoverCases(AnalysisOutcome* outcome) {
    const int neq = state.neq, k = CaseCount();
    const int supports = std::max(Scheme.SupportCount, 0);
    const CaseColumns& U = CaseSolutions();
    std::vector<double> rowTimesU(static_cast<size_t>(supports) * k, 0.0);
    for (int s = 1; s <= supports && !model::StoreFailed(); ++s) {
        const model::SupportRecord sup = model::Support(s);
        if (!SupportApplies(sup, neq)) continue;
        int r = state.savedRow[sup.equation - 1];
        for (int c = 0; c < k; ++c) {
            const double* u = &U[static_cast<size_t>(c) * neq];
            long double sum = 0;
            for (int64_t a = state.rows.start[r]; a < state.rows.start[r + 1]; ++a)
                sum += state.rows.value[a] * static_cast<long double>(u[state.rows.column[a]]);
            rowTimesU[static_cast<size_t>(c) * supports + s - 1] = static_cast<double>(sum);
        }
    }
    if (model::StoreFailed()) return Fail(outcome, AnalysisOutcome::StorageFailed);
    return RecordCaseResults(state.nodes, rowTimesU, outcome);
}

}  // namespace analysis

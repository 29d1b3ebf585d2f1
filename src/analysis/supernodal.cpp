// The numeric factorisation of the sparse path: multifrontal, over the
// supernodes that CHOLMOD's symbolic analysis found, into CHOLMOD's own
// factor, so that CHOLMOD's own routines take it as well (the benchmarks
// and the tests solve with cholmod_solve beside our own solution).
//
// The front of a supernode is the dense lower triangle over its rows: its
// own columns (the factor's panel, kept where CHOLMOD keeps it) and the
// update it hands to its parent (the contribution block, held until the
// parent takes it). Into it go the matrix's entries and the children's
// updates; then the panel is factorised a block of columns at a time
// (dpotrf, dtrsm) and each block's product is taken from the columns to
// its right (dsyrk, dgemm), every step a set of independent tasks.
//
// The subtrees below the top of the tree are independent of each other:
// the workers take them from a pool of tasks, the largest first, each
// factorising its subtree alone. A top front, one of the large separators
// of a nested dissection, goes into the pool as soon as its children are
// done, and the tasks of its steps too, which the idle workers take before
// anything else; so the top fronts of different branches run side by side.
// Every BLAS call runs on one thread: OpenBLAS's own threads split each
// call again and spin while they wait, and on the many small supernodes
// that cost more than it gained. The smallest fronts do without the BLAS
// altogether (OpenBLAS takes a lock shared by all threads for the buffer
// of every call).
//
// The solution runs the same tree: forward, the subtrees side by side,
// then the top; backward, the top, then the subtrees.
//
// A front is factorised the same way whichever worker takes it and
// however many workers there are: its blocks and tasks follow from its
// size alone, every task writes entries no other task of its step
// writes, and each entry takes the children's updates in their order.
// So the factor is the same to the last bit on one thread or fifteen,
// run after run.

#include "analysis/supernodal.h"

#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <queue>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/internal.h"
#include "base/parallel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

extern "C" {
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info);
void dtrsm_(const char* side, const char* uplo, const char* transa, const char* diag, const int* m,
            const int* n, const double* alpha, const double* a, const int* lda, double* b,
            const int* ldb);
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* beta, double* c, const int* ldc);
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
            const double* beta, double* c, const int* ldc);
}

namespace analysis {

namespace {

constexpr int kBlock = 256;          // columns of one step of a front
constexpr int kRowChunk = 256;       // rows of one task of a step
constexpr int kColumnChunk = 64;     // columns of one task that adds a child's update
constexpr double kSmallFront = 4e6;  // operations below which a front is not split
constexpr int kSmallRows = 64;       // rows up to which a front is factorised without the BLAS

// ---- The tree of supernodes

struct Supernodes {
    int count = 0;
    const int* super = nullptr;             // first column of each, and the end
    const int* pi = nullptr;                // where each one's rows start in rows
    const int* px = nullptr;                // where each one's panel starts in the factor's numbers
    const int* rows = nullptr;              // rows of each: its own columns first, then ascending
    std::vector<int> parent;                // -1 at a root; a parent comes after its children
    std::vector<int> childStart, children;  // children of s, ascending
    std::vector<double> work;               // operations of each front
    double totalWork = 0;

    int Columns(int s) const { return super[s + 1] - super[s]; }
    int Rows(int s) const { return pi[s + 1] - pi[s]; }
};

// Operations of a front of n rows and k columns: dpotrf, dtrsm, dsyrk.
double FrontWork(double n, double k) {
    double m = n - k;
    return k * k * k / 3 + k * k * m + k * m * m;
}

// Whether the rows a supernode hands on are all rows of its parent, as
// the fronts take them for granted.
bool ChildrenFitTheirParents(const Supernodes& tree, int n) {
    std::vector<int> mark(n, -1);
    for (int p = 0; p < tree.count; ++p) {
        for (int i = tree.pi[p]; i < tree.pi[p + 1]; ++i) mark[tree.rows[i]] = p;
        for (int a = tree.childStart[p]; a < tree.childStart[p + 1]; ++a) {
            const int child = tree.children[a];
            for (int i = tree.pi[child] + tree.Columns(child); i < tree.pi[child + 1]; ++i)
                if (mark[tree.rows[i]] != p) return false;
        }
    }
    return true;
}

// False when a supernode's parent does not follow it or does not hold the
// rows it hands on: not a tree this factorisation can take.
bool ReadTree(const cholmod_factor* L, Supernodes& tree) {
    tree.count = static_cast<int>(L->nsuper);
    tree.super = static_cast<const int*>(L->super);
    tree.pi = static_cast<const int*>(L->pi);
    tree.px = static_cast<const int*>(L->px);
    tree.rows = static_cast<const int*>(L->s);
    const int count = tree.count;
    std::vector<int> superOf(L->n);
    for (int s = 0; s < count; ++s)
        for (int j = tree.super[s]; j < tree.super[s + 1]; ++j) superOf[j] = s;
    tree.parent.assign(count, -1);
    tree.work.assign(count, 0);
    tree.childStart.assign(count + 1, 0);
    for (int s = 0; s < count; ++s) {
        const int k = tree.Columns(s), n = tree.Rows(s);
        for (int i = 0; i < k; ++i)
            if (tree.rows[tree.pi[s] + i] != tree.super[s] + i) return false;
        if (n > k) {
            int p = superOf[tree.rows[tree.pi[s] + k]];
            if (p <= s) return false;
            tree.parent[s] = p;
            ++tree.childStart[p + 1];
        }
        tree.work[s] = FrontWork(n, k);
        tree.totalWork += tree.work[s];
    }
    for (int s = 0; s < count; ++s) tree.childStart[s + 1] += tree.childStart[s];
    tree.children.assign(tree.childStart[count], 0);
    std::vector<int> next(tree.childStart.begin(), tree.childStart.end() - 1);
    for (int s = 0; s < count; ++s)
        if (tree.parent[s] >= 0) tree.children[next[tree.parent[s]]++] = s;
    return ChildrenFitTheirParents(tree, static_cast<int>(L->n));
}

// ---- The matrix in the factor's order

// The lower triangle of the permuted matrix by columns. Within a column
// the entries come in no set order: each goes to a place of its own in
// the front, onto a zero, so the front is the same in any order.
struct LowerColumns {
    std::vector<int64_t> start;
    std::unique_ptr<int[]> row;
    std::unique_ptr<double[]> value;
};

// Starts up to count threads running work; fewer when the system has no
// more to give (the work is shared out all the same).
void StartHelpers(std::vector<std::thread>& helpers, int count, const std::function<void()>& work) {
    try {
        for (int w = 0; w < count; ++w) helpers.emplace_back(work);
    } catch (const std::system_error&) {
    }
}

// Runs part(t, parts) on parts threads, this one among them (on fewer
// when the system gives no more threads: a part is then this one's).
void OnThreads(int parts, const std::function<void(int, int)>& part) {
    std::vector<std::thread> threads;
    for (int t = 1; t < parts; ++t) {
        try {
            threads.emplace_back(part, t, parts);
        } catch (const std::system_error&) {
            part(t, parts);
        }
    }
    part(0, parts);
    for (std::thread& t : threads) t.join();
}

void PermutedLower(const cholmod_sparse* A, const int* perm, int workers, LowerColumns& lower) {
    const int n = static_cast<int>(A->ncol);
    const int* Ap = static_cast<const int*>(A->p);
    const int* Ai = static_cast<const int*>(A->i);
    const double* Ax = static_cast<const double*>(A->x);
    std::vector<int> inverse(n);
    for (int j = 0; j < n; ++j) inverse[perm[j]] = j;
    std::unique_ptr<std::atomic<int64_t>[]> next(new std::atomic<int64_t>[n + 1]);
    for (int j = 0; j <= n; ++j) next[j].store(0, std::memory_order_relaxed);
    const int parts = n > 100000 ? workers : 1;
    auto columnsOf = [n](int t, int parts, int& from, int& to) {
        from = static_cast<int>(static_cast<int64_t>(n) * t / parts);
        to = static_cast<int>(static_cast<int64_t>(n) * (t + 1) / parts);
    };
    OnThreads(parts, [&](int t, int parts) {
        int from, to;
        columnsOf(t, parts, from, to);
        for (int q = from; q < to; ++q)
            for (int a = Ap[q]; a < Ap[q + 1]; ++a)
                next[std::min(inverse[Ai[a]], inverse[q])].fetch_add(1, std::memory_order_relaxed);
    });
    lower.start.assign(static_cast<size_t>(n) + 1, 0);
    for (int j = 0; j < n; ++j) {
        lower.start[j + 1] = lower.start[j] + next[j].load(std::memory_order_relaxed);
        next[j].store(lower.start[j], std::memory_order_relaxed);
    }
    lower.row.reset(new int[lower.start[n]]);
    lower.value.reset(new double[lower.start[n]]);
    OnThreads(parts, [&](int t, int parts) {
        int from, to;
        columnsOf(t, parts, from, to);
        for (int q = from; q < to; ++q)
            for (int a = Ap[q]; a < Ap[q + 1]; ++a) {
                const int r = inverse[Ai[a]], c = inverse[q];
                const int64_t at = next[std::min(r, c)].fetch_add(1, std::memory_order_relaxed);
                lower.row[at] = std::max(r, c);
                lower.value[at] = Ax[a];
            }
    });
}

// ---- What the workers share

struct Shared {
    const Supernodes* tree = nullptr;
    const LowerColumns* lower = nullptr;
    double* Lx = nullptr;
    std::vector<double*> update;  // contribution block of each supernode until its parent takes it
    std::atomic<int> failedColumn{INT_MAX};
    std::atomic<bool> stop{false}, outOfMemory{false};
    std::atomic<int64_t> workDone{0};  // operations, for the progress
    std::thread::id reporter;          // the calling thread
};

// What a worker has of its own.
struct Workspace {
    std::vector<int> where;     // row of the factor -> row of the front being factorised
    std::vector<int> relative;  // rows of a child's update in the front
};

// On the calling thread: the progress so far, and a stop passed on.
void ReportProgress(Shared& shared) {
    if (std::this_thread::get_id() != shared.reporter) return;
    double done = static_cast<double>(shared.workDone.load(std::memory_order_relaxed));
    if (Progressing(done / std::max(shared.tree->totalWork, 1.0))) shared.stop = true;
}

// ---- The workers' pool of tasks

// A moment's wait in a spinning loop.
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// A task runs on whichever worker takes it, with that worker's workspace
// (none for the steps of a front, which use their front's).
using Task = std::function<void(Workspace*)>;

// The most urgent first: the steps of fronts under way, then fronts whose
// children are done, then whole subtrees.
enum Urgency { kStep, kFront, kSubtree, kUrgencies };

struct Pool {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> tasks[kUrgencies];
    std::atomic<int> queued{0};
    int sleeping = 0;     // under the mutex
    bool closed = false;  // under the mutex; no task is left to come
};

// Queues the tasks; returns how many went in (all but when memory ran
// out: the caller runs the others itself).
size_t Push(Pool& pool, Urgency urgency, std::vector<Task>& tasks) {
    bool sleepers;
    size_t pushed = 0;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        try {
            for (; pushed < tasks.size(); ++pushed)
                pool.tasks[urgency].push_back(std::move(tasks[pushed]));
        } catch (const std::bad_alloc&) {
        }
        pool.queued.fetch_add(static_cast<int>(pushed));
        sleepers = pool.sleeping > 0;
    }
    if (sleepers) pool.wake.notify_all();
    return pushed;
}

// Takes the most urgent task up to the given urgency; false when none.
bool Take(Pool& pool, Urgency upTo, Task& task) {
    if (pool.queued.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard<std::mutex> lock(pool.mutex);
    for (int u = 0; u <= upTo; ++u)
        if (!pool.tasks[u].empty()) {
            task = std::move(pool.tasks[u].front());
            pool.tasks[u].pop_front();
            pool.queued.fetch_sub(1);
            return true;
        }
    return false;
}

void Close(Pool& pool) {
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.closed = true;
    }
    pool.wake.notify_all();
}

// The loop of every worker until the pool is closed and empty. Out of
// work it spins a little (the steps of a front follow each other within a
// fraction of a millisecond), then sleeps; the calling thread wakes now
// and then to report the progress (idle).
void WorkInPool(Pool& pool, Workspace* space, const std::function<void()>& idle) {
    Task task;
    for (;;) {
        if (Take(pool, kSubtree, task)) {
            task(space);
            task = nullptr;
            if (idle) idle();
            continue;
        }
        const auto since = std::chrono::steady_clock::now();
        bool waited = false;
        while (pool.queued.load(std::memory_order_acquire) == 0 && !waited) {
            for (int spin = 0; spin < 64; ++spin) Pause();
            if (std::chrono::steady_clock::now() - since < std::chrono::microseconds(200)) continue;
            std::unique_lock<std::mutex> lock(pool.mutex);
            if (pool.closed && pool.queued.load() == 0) return;
            ++pool.sleeping;
            auto ready = [&] { return pool.queued.load() > 0 || pool.closed; };
            if (idle)
                pool.wake.wait_for(lock, std::chrono::milliseconds(5), ready);
            else
                pool.wake.wait(lock, ready);
            --pool.sleeping;
            waited = true;
        }
        if (idle) idle();
    }
}

// Runs task(0 .. count - 1) on the pool (nullptr: on this thread alone);
// this thread takes part, in steps of any front, until all are done.
void RunTasks(Pool* pool, int count, const std::function<void(int)>& task) {
    if (!pool || count <= 1) {
        for (int i = 0; i < count; ++i) task(i);
        return;
    }
    std::atomic<int> left{count};
    std::vector<Task> steps;
    try {
        steps.reserve(count);
        for (int i = 0; i < count; ++i)
            steps.push_back([&task, &left, i](Workspace*) {
                task(i);
                left.fetch_sub(1, std::memory_order_release);
            });
    } catch (const std::bad_alloc&) {
        steps.clear();
    }
    // What could not be queued runs here.
    for (int i = static_cast<int>(Push(*pool, kStep, steps)); i < count; ++i) {
        task(i);
        left.fetch_sub(1, std::memory_order_release);
    }
    Task step;
    for (int spins = 0; left.load(std::memory_order_acquire) > 0;) {
        if (Take(*pool, kStep, step)) {
            step(nullptr);
            step = nullptr;
        } else if (++spins < 4096) {
            Pause();
        } else {
            std::this_thread::yield();
        }
    }
}

// An update of m rows and columns keeps its lower triangle in blocks of
// kBlock columns, each block from its first column's diagonal down (its
// leading dimension the rows from there): half a square, and every block
// a plain matrix for the BLAS.
int64_t UpdateSize(int m) {
    int64_t blocks = (m + kBlock - 1) / kBlock, last = m - (blocks - 1) * kBlock;
    if (m == 0) return 0;
    return kBlock * ((blocks - 1) * m - kBlock * (blocks - 1) * (blocks - 2) / 2) + last * last;
}
// Where the diagonal entry of a column of the update is; the column's rows
// below it follow.
int64_t UpdateDiagonal(int m, int column) {
    int64_t block = column / kBlock, first = block * kBlock, inside = column - first;
    return kBlock * (block * m - kBlock * block * (block - 1) / 2) + inside * (m - first) + inside;
}
int UpdateLead(int m, int column) { return m - column / kBlock * kBlock; }

// A large update gets pages of its own, given back when its parent has
// taken it: the allocator would keep them for later, and a worker's later
// fronts are smaller. (They are zeroed by writing all the same: a first
// read would map the zero page and fault again on the write.)
constexpr size_t kOwnPages = size_t{4} << 20;  // bytes

double* NewUpdate(int m) {
    const size_t bytes = sizeof(double) * UpdateSize(m);
    if (bytes < kOwnPages) return new (std::nothrow) double[UpdateSize(m)];
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : static_cast<double*>(pages);
}

void FreeUpdate(double* block, int m) {
    if (!block) return;
    const size_t bytes = sizeof(double) * UpdateSize(m);
    if (bytes >= kOwnPages)
        munmap(block, bytes);
    else
        delete[] block;
}

// The front of supernode s: n rows, its k columns in the factor (leading
// dimension n), the update's m = n - k in a block of its own.
struct Front {
    int n = 0, k = 0, m = 0;
    double* panel = nullptr;
    double* update = nullptr;

    double* At(int row, int column) const {
        return column < k ? panel + static_cast<int64_t>(column) * n + row
                          : update + UpdateDiagonal(m, column - k) + (row - column);
    }
    int Lead(int column) const { return column < k ? n : UpdateLead(m, column - k); }
};

// The blocks of columns of a front: the panel's, then the update's.
std::vector<int> ColumnBlocks(const Front& f) {
    std::vector<int> edges;
    for (int c = 0; c < f.k; c += kBlock) edges.push_back(c);
    for (int c = f.k; c < f.n; c += kBlock) edges.push_back(c);
    edges.push_back(f.n);
    return edges;
}

// The front's entries to zero, then the matrix's columns of the panel.
void ClearAndAssemble(Shared& shared, int s, const Front& f, const std::vector<int>& edges,
                      const Workspace& space, Pool* team) {
    const int first = shared.tree->super[s];
    const LowerColumns& lower = *shared.lower;
    RunTasks(team, static_cast<int>(edges.size()) - 1, [&](int b) {
        for (int c = edges[b]; c < edges[b + 1]; ++c) {
            if (c < f.k) {
                double* column = f.panel + static_cast<int64_t>(c) * f.n;
                std::memset(column, 0, sizeof(double) * f.n);
                for (int64_t a = lower.start[first + c]; a < lower.start[first + c + 1]; ++a)
                    column[space.where[lower.row[a]]] += lower.value[a];
            } else {
                std::memset(f.At(c, c), 0, sizeof(double) * (f.n - c));
            }
        }
    });
}

// Adds the updates of the children, in their order, and frees them.
void AddChildren(Shared& shared, int s, const Front& f, Workspace& space, Pool* team) {
    const Supernodes& tree = *shared.tree;
    for (int a = tree.childStart[s]; a < tree.childStart[s + 1]; ++a) {
        const int child = tree.children[a];
        const int mc = tree.Rows(child) - tree.Columns(child);
        const int* childRows = tree.rows + tree.pi[child] + tree.Columns(child);
        space.relative.resize(mc);
        for (int i = 0; i < mc; ++i) space.relative[i] = space.where[childRows[i]];
        const double* block = shared.update[child];
        const int* relative = space.relative.data();
        const int tasks = (mc + kColumnChunk - 1) / kColumnChunk;
        auto add = [&](int t) {
            for (int j = t * kColumnChunk; j < std::min(mc, (t + 1) * kColumnChunk); ++j) {
                const int column = relative[j];
                double* target = f.At(column, column);
                const double* source = block + UpdateDiagonal(mc, j);
                for (int i = j; i < mc; ++i) target[relative[i] - column] += source[i - j];
            }
        };
        if (static_cast<double>(mc) * mc < kSmallFront)
            RunTasks(nullptr, tasks, add);
        else
            RunTasks(team, tasks, add);
        FreeUpdate(shared.update[child], mc);
        shared.update[child] = nullptr;
    }
}

// The product of the panel's block [c0, c1) taken from the columns to its
// right: one task for each block of columns and rows of the rest.
void UpdateRight(const Front& f, const std::vector<int>& edges, int c0, int c1, Pool* team) {
    struct Piece {
        int d0, d1, r0, r1;
    };
    std::vector<Piece> pieces;
    for (size_t b = 0; b + 1 < edges.size(); ++b) {
        int d0 = edges[b], d1 = edges[b + 1];
        if (d0 < c1) continue;
        // The first piece holds the diagonal block, whatever its size.
        for (int r0 = d0, r1; r0 < f.n; r0 = r1) {
            r1 = std::min(f.n, std::max(r0 + kRowChunk, r0 == d0 ? d1 : 0));
            pieces.push_back(Piece{d0, d1, r0, r1});
        }
    }
    const int w = c1 - c0;
    const double minusOne = -1, one = 1;
    const double* block = f.panel + static_cast<int64_t>(c0) * f.n;
    RunTasks(team, static_cast<int>(pieces.size()), [&](int t) {
        const Piece& p = pieces[t];
        const int width = p.d1 - p.d0, lead = f.Lead(p.d0);
        int r0 = p.r0;
        if (r0 == p.d0) {
            dsyrk_("L", "N", &width, &w, &minusOne, block + p.d0, &f.n, &one, f.At(p.d0, p.d0),
                   &lead);
            r0 = p.d1;
        }
        const int height = p.r1 - r0;
        if (height > 0)
            dgemm_("N", "T", &height, &width, &w, &minusOne, block + r0, &f.n, block + p.d0, &f.n,
                   &one, f.At(r0, p.d0), &lead);
    });
}

// The first column that failed is the one reported.
void RecordFailure(Shared& shared, int column) {
    int was = shared.failedColumn.load();
    while (column < was && !shared.failedColumn.compare_exchange_weak(was, column)) {
    }
}

// Factorises the panel and forms the update; false when a pivot failed
// (recorded) or the factorisation is to stop.
bool FactorPanel(Shared& shared, int s, const Front& f, const std::vector<int>& edges, Pool* team) {
    const double one = 1;
    for (int c0 = 0; c0 < f.k; c0 += kBlock) {
        if (c0 > 0) ReportProgress(shared);
        if (shared.stop.load(std::memory_order_relaxed)) return false;
        const int c1 = std::min(f.k, c0 + kBlock), w = c1 - c0;
        double* diagonal = f.panel + static_cast<int64_t>(c0) * f.n + c0;
        int info = 0;
        dpotrf_("L", &w, diagonal, &f.n, &info);
        if (info > 0) {
            RecordFailure(shared, shared.tree->super[s] + c0 + info - 1);
            return false;
        }
        const int below = f.n - c1;
        if (below == 0) break;
        const int tasks = (below + kRowChunk - 1) / kRowChunk;
        RunTasks(team, tasks, [&](int t) {
            int r0 = c1 + t * kRowChunk, rows = std::min(f.n, r0 + kRowChunk) - r0;
            dtrsm_("R", "L", "T", "N", &rows, &w, &one, diagonal, &f.n, diagonal + (r0 - c0), &f.n);
        });
        UpdateRight(f, edges, c0, c1, team);
    }
    return true;
}

// The same for a front of a few dozen rows, column by column without the
// BLAS: most supernodes are that small, and OpenBLAS takes a lock shared
// by all threads for the buffer of every call.
bool FactorSmallFront(Shared& shared, int s, const Front& f) {
    for (int j = 0; j < f.k; ++j) {
        double* pivotColumn = f.At(j, j);
        const double pivot = pivotColumn[0];
        if (!(pivot > 0)) {  // as dpotrf: not positive, or not a number
            RecordFailure(shared, shared.tree->super[s] + j);
            return false;
        }
        const double diagonal = std::sqrt(pivot), scale = 1 / diagonal;
        pivotColumn[0] = diagonal;
        for (int i = 1; i < f.n - j; ++i) pivotColumn[i] *= scale;
        for (int c = j + 1; c < f.n; ++c) {
            const double factor = pivotColumn[c - j];
            if (factor == 0) continue;
            double* column = f.At(c, c);
            const double* source = pivotColumn + (c - j);
            for (int i = 0; i < f.n - c; ++i) column[i] -= source[i] * factor;
        }
    }
    return true;
}

// Factorises the front of supernode s, the small ones on this thread
// alone, the others on the team.
void FactoriseFront(Shared& shared, int s, Workspace& space, Pool* team) {
    const Supernodes& tree = *shared.tree;
    if (shared.stop.load(std::memory_order_relaxed) ||
        tree.super[s] > shared.failedColumn.load(std::memory_order_relaxed))
        return;
    // A child that failed or was skipped leaves no update: nothing to build on.
    for (int a = tree.childStart[s]; a < tree.childStart[s + 1]; ++a) {
        int child = tree.children[a];
        if (tree.Rows(child) > tree.Columns(child) && !shared.update[child]) return;
    }
    if (tree.work[s] < kSmallFront) team = nullptr;
    Front f;
    f.n = tree.Rows(s);
    f.k = tree.Columns(s);
    f.m = f.n - f.k;
    f.panel = shared.Lx + tree.px[s];
    if (f.m > 0) {
        f.update = NewUpdate(f.m);
        if (!f.update) {
            shared.outOfMemory = true;
            shared.stop = true;
            return;
        }
    }
    const int* rows = tree.rows + tree.pi[s];
    for (int i = 0; i < f.n; ++i) space.where[rows[i]] = i;
    const std::vector<int> edges = ColumnBlocks(f);
    ClearAndAssemble(shared, s, f, edges, space, team);
    AddChildren(shared, s, f, space, team);
    const bool factorised =
        f.n <= kSmallRows ? FactorSmallFront(shared, s, f) : FactorPanel(shared, s, f, edges, team);
    if (factorised) {
        shared.update[s] = f.update;
        shared.workDone.fetch_add(static_cast<int64_t>(tree.work[s]), std::memory_order_relaxed);
    } else {
        FreeUpdate(f.update, f.m);
    }
}

// The same; memory that a front's bookkeeping cannot have stops them all.
void FactoriseGuarded(Shared& shared, int s, Workspace& space, Pool* team) {
    try {
        FactoriseFront(shared, s, space, team);
    } catch (const std::bad_alloc&) {
        shared.outOfMemory = true;
        shared.stop = true;
    }
}

// ---- The schedule

// The subtrees the workers take in turn (their roots, largest first) and
// the top supernodes above them, ascending.
struct Schedule {
    std::vector<int> subtreeRoots;
    std::vector<std::vector<int>> subtreeMembers;  // ascending
    std::vector<int> top;
};

// Splits the largest subtree at its root until every one holds at most a
// share of what is left below the top that keeps the workers even.
Schedule MakeSchedule(const Supernodes& tree, const std::vector<double>& work, int workers) {
    const int count = tree.count;
    std::vector<double> below(work);  // work of each subtree
    for (int s = 0; s < count; ++s)
        if (tree.parent[s] >= 0) below[tree.parent[s]] += below[s];
    auto lighter = [&](int a, int b) {
        return below[a] < below[b] || (below[a] == below[b] && a > b);
    };
    std::priority_queue<int, std::vector<int>, decltype(lighter)> heap(lighter);
    double left = 0;
    for (int s = 0; s < count; ++s)
        if (tree.parent[s] < 0) {
            heap.push(s);
            left += below[s];
        }
    std::vector<char> isTop(count, 0);
    while (workers > 1 && !heap.empty()) {
        int s = heap.top();
        if (below[s] <= left / (2.0 * workers)) break;
        int children = tree.childStart[s + 1] - tree.childStart[s];
        if (children == 0) break;
        heap.pop();
        isTop[s] = 1;
        left -= work[s];
        for (int a = tree.childStart[s]; a < tree.childStart[s + 1]; ++a)
            heap.push(tree.children[a]);
    }
    Schedule plan;
    while (!heap.empty()) {
        plan.subtreeRoots.push_back(heap.top());
        heap.pop();
    }
    std::vector<int> owner(count, -1);
    for (size_t r = 0; r < plan.subtreeRoots.size(); ++r) owner[plan.subtreeRoots[r]] = r;
    for (int s = count - 1; s >= 0; --s)
        if (!isTop[s] && owner[s] < 0 && tree.parent[s] >= 0) owner[s] = owner[tree.parent[s]];
    plan.subtreeMembers.resize(plan.subtreeRoots.size());
    for (int s = 0; s < count; ++s) {
        if (isTop[s])
            plan.top.push_back(s);
        else
            plan.subtreeMembers[owner[s]].push_back(s);
    }
    return plan;
}

struct Run {
    Shared shared;
    Schedule plan;
    Pool pool;
    std::unique_ptr<std::atomic<int>[]> pending;  // children of each top front not yet done
    std::atomic<int> unfinished{0};               // subtrees and top fronts
    int workers = 1;
    int n = 0;
};

void TopFront(Run& run, int s, Workspace* space);

// A subtree or a top front is done: its parent may be ready. Without the
// memory to queue it, this worker takes it on at once.
void Finished(Run& run, int s, Workspace* space) {
    const int parent = run.shared.tree->parent[s];
    if (parent >= 0 && run.pending[parent].fetch_sub(1) == 1) {
        std::vector<Task> next;
        try {
            next.push_back([&run, parent](Workspace* space) { TopFront(run, parent, space); });
        } catch (const std::bad_alloc&) {
        }
        if (Push(run.pool, kFront, next) == 0) TopFront(run, parent, space);
    }
    if (run.unfinished.fetch_sub(1) == 1) Close(run.pool);
}

void TopFront(Run& run, int s, Workspace* space) {
    FactoriseGuarded(run.shared, s, *space, &run.pool);
    ReportProgress(run.shared);
    Finished(run, s, space);
}

void Subtree(Run& run, int t, Workspace* space) {
    for (int s : run.plan.subtreeMembers[t]) {
        FactoriseGuarded(run.shared, s, *space, nullptr);
        ReportProgress(run.shared);
    }
    Finished(run, run.plan.subtreeRoots[t], space);
}

void Worker(Run& run, bool reports) {
    Workspace space;
    try {
        space.where.assign(run.n, 0);
    } catch (const std::bad_alloc&) {
        run.shared.outOfMemory = true;
        run.shared.stop = true;
    }
    std::function<void()> idle;
    if (reports) idle = [&run] { ReportProgress(run.shared); };
    WorkInPool(run.pool, &space, idle);
}

// The subtrees go into the pool, largest first; a top front follows as
// soon as its children are done. The calling thread works and reports.
void Factorise(Run& run) {
    const Supernodes& tree = *run.shared.tree;
    run.pending.reset(new std::atomic<int>[tree.count]);
    for (int s = 0; s < tree.count; ++s)
        run.pending[s].store(tree.childStart[s + 1] - tree.childStart[s]);
    const int subtrees = static_cast<int>(run.plan.subtreeRoots.size());
    run.unfinished = subtrees + static_cast<int>(run.plan.top.size());
    std::vector<Task> tasks;
    for (int t = 0; t < subtrees; ++t)
        tasks.push_back([&run, t](Workspace* space) { Subtree(run, t, space); });
    if (tasks.empty()) Close(run.pool);
    if (Push(run.pool, kSubtree, tasks) < tasks.size()) throw std::bad_alloc();
    std::vector<std::thread> helpers;
    StartHelpers(helpers, run.workers - 1, [&run] { Worker(run, false); });
    Worker(run, true);
    for (std::thread& t : helpers) t.join();
}

// The most the updates hold at once on one worker (more workers hold
// more, as the runs allow): a figure that is the same on any machine.
int64_t UpdatesHeldAtMost(const Supernodes& tree) {
    int64_t held = 0, most = 0;
    for (int s = 0; s < tree.count; ++s) {
        held += sizeof(double) * UpdateSize(tree.Rows(s) - tree.Columns(s));
        most = std::max(most, held);
        for (int a = tree.childStart[s]; a < tree.childStart[s + 1]; ++a) {
            const int child = tree.children[a];
            held -= sizeof(double) * UpdateSize(tree.Rows(child) - tree.Columns(child));
        }
    }
    return most;
}

int ProcessorsAvailable() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

int FactorWorkers(double factorFlops, int asked) {
    if (asked > 0) return asked;
    constexpr double kFlopsPerWorker = 5e7;  // below it a worker costs more than it saves
    double worth = std::max(1.0, factorFlops / kFlopsPerWorker);
    return static_cast<int>(std::min<double>(ProcessorsAvailable(), worth));
}

FactorResult FactoriseSupernodes(cholmod_sparse** A, cholmod_factor* L, FactorRun& factor,
                                 cholmod_common* c) {
    factor.failedColumn = -1;
    if (!L->is_super) return FactorResult::NotATree;
    Run run;
    run.n = static_cast<int>(L->n);
    run.workers = std::max(1, factor.workers);
    Supernodes tree;
    LowerColumns lower;
    try {
        if (!ReadTree(L, tree)) return FactorResult::NotATree;
        PermutedLower(*A, static_cast<const int*>(L->Perm), run.workers, lower);
        run.plan = MakeSchedule(tree, tree.work, run.workers);
        run.shared.update.assign(tree.count, nullptr);
    } catch (const std::bad_alloc&) {
        return FactorResult::OutOfMemory;
    }
    cholmod_free_sparse(A, c);  // its copy in the factor's order is all that is needed
    if (L->xtype == CHOLMOD_PATTERN && !cholmod_change_factor(CHOLMOD_REAL, 1, 1, 1, 1, L, c))
        return FactorResult::OutOfMemory;
    L->is_ll = 1;
    run.shared.tree = &tree;
    run.shared.lower = &lower;
    run.shared.reporter = std::this_thread::get_id();
    run.shared.Lx = static_cast<double*>(L->x);

    try {
        Factorise(run);
    } catch (const std::bad_alloc&) {  // before any worker started
        run.shared.outOfMemory = true;
    }
    for (int s = 0; s < tree.count; ++s)
        FreeUpdate(run.shared.update[s], tree.Rows(s) - tree.Columns(s));
    factor.workBytes = UpdatesHeldAtMost(tree) +
                       static_cast<int64_t>(lower.start.size()) * sizeof(int64_t) +
                       lower.start.back() * static_cast<int64_t>(sizeof(int) + sizeof(double));

    if (run.shared.outOfMemory) return FactorResult::OutOfMemory;
    if (run.shared.stop) return FactorResult::Stopped;
    const int failed = run.shared.failedColumn.load();
    if (failed != INT_MAX) {
        factor.failedColumn = failed;
        L->minor = failed;
        return FactorResult::NotPositiveDefinite;
    }
    L->minor = L->n;
    return FactorResult::Factorised;
}

// ---- The solution

namespace {

struct SolveRun {
    const Supernodes* tree = nullptr;
    const double* Lx = nullptr;
    Schedule plan;
    std::vector<double> z;           // by the factor's columns
    std::vector<double> sums;        // what each supernode adds to its parent's rows
    std::vector<int64_t> sumsStart;  // where each supernode's sums are
    std::atomic<int> nextSubtree{0};
    std::atomic<bool> failed{false};  // no memory for a worker's part
    int n = 0;
};

// The triangle of a panel's diagonal block: L11 t = front forward, a
// column at a time (the panel is read once).
void ForwardDiagonal(const double* panel, int lead, int k, double* front) {
    for (int j = 0; j < k; ++j) {
        const double* column = panel + static_cast<int64_t>(j) * lead;
        const double value = front[j] / column[j];
        front[j] = value;
        for (int i = j + 1; i < k; ++i) front[i] -= column[i] * value;
    }
}

// The sum of a[i] b[i] over four running sums, always in this order.
double Dot(const double* a, const double* b, int count) {
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < count; ++i) s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
}

// A panel's part of L z = b forward and of L' x = z backward: the diagonal
// block, and the rows below it in parts of kSolveChunk rows (forward) or
// columns (backward), shared by the team when there is one. The parts are
// the same with or without it, and so are the numbers.
constexpr int kSolveChunk = 512;

void ForwardPanel(const double* panel, int n, int k, double* front, Pool* team) {
    ForwardDiagonal(panel, n, k, front);
    RunTasks(team, (n - k + kSolveChunk - 1) / kSolveChunk, [&](int t) {
        const int first = k + t * kSolveChunk, last = std::min(n, first + kSolveChunk);
        for (int j = 0; j < k; ++j) {
            const double* column = panel + static_cast<int64_t>(j) * n;
            const double value = front[j];
            for (int i = first; i < last; ++i) front[i] -= column[i] * value;
        }
    });
}

void BackwardPanel(const double* panel, int n, int k, double* front, Pool* team) {
    if (n > k)
        RunTasks(team, (k + kSolveChunk - 1) / kSolveChunk, [&](int t) {
            const int first = t * kSolveChunk, last = std::min(k, first + kSolveChunk);
            for (int j = first; j < last; ++j) {
                const double* column = panel + static_cast<int64_t>(j) * n;
                front[j] -= Dot(column + k, front + k, n - k);
            }
        });
    for (int j = k - 1; j >= 0; --j) {
        const double* column = panel + static_cast<int64_t>(j) * n;
        front[j] = (front[j] - Dot(column + j + 1, front + j + 1, k - j - 1)) / column[j];
    }
}

constexpr int64_t kSharedPanel = 1 << 16;  // entries from which the team shares a panel

// Forward: the supernode's columns of L z = P b, with its children's sums
// added in their order; what it adds to the rows below goes to its parent.
void Forward(SolveRun& run, int s, std::vector<double>& front, std::vector<int>& where,
             Pool* team) {
    const Supernodes& tree = *run.tree;
    const int n = tree.Rows(s), k = tree.Columns(s), first = tree.super[s];
    const int* rows = tree.rows + tree.pi[s];
    const double* panel = run.Lx + tree.px[s];
    front.assign(n, 0.0);
    for (int i = 0; i < k; ++i) front[i] = run.z[first + i];
    for (int i = 0; i < n; ++i) where[rows[i]] = i;
    for (int a = tree.childStart[s]; a < tree.childStart[s + 1]; ++a) {
        const int child = tree.children[a], kc = tree.Columns(child);
        const int* childRows = tree.rows + tree.pi[child] + kc;
        const double* sum = run.sums.data() + run.sumsStart[child];
        const int mc = tree.Rows(child) - kc;
        for (int i = 0; i < mc; ++i) front[where[childRows[i]]] += sum[i];
    }
    ForwardPanel(panel, n, k, front.data(),
                 static_cast<int64_t>(n) * k >= kSharedPanel ? team : nullptr);
    for (int i = 0; i < k; ++i) run.z[first + i] = front[i];
    std::copy(front.begin() + k, front.end(), run.sums.begin() + run.sumsStart[s]);
}

// Backward: the supernode's columns of L' x = z, the rows below already
// solved.
void Backward(SolveRun& run, int s, std::vector<double>& front, Pool* team) {
    const Supernodes& tree = *run.tree;
    const int n = tree.Rows(s), k = tree.Columns(s), first = tree.super[s];
    const int* rows = tree.rows + tree.pi[s];
    const double* panel = run.Lx + tree.px[s];
    front.resize(n);
    for (int i = 0; i < k; ++i) front[i] = run.z[first + i];
    for (int i = k; i < n; ++i) front[i] = run.z[rows[i]];
    BackwardPanel(panel, n, k, front.data(),
                  static_cast<int64_t>(n) * k >= kSharedPanel ? team : nullptr);
    for (int i = 0; i < k; ++i) run.z[first + i] = front[i];
}

// The walk of every substitution over the tree: the subtrees forward on
// the workers (this thread among them), the top supernodes forward and
// back one after another with their large panels shared, then the subtrees
// back. forward(s, front, where, team) and backward(s, front, team) take
// supernode s; a worker without memory for its part marks the run failed.
template <typename Run, typename Forward, typename Backward>
bool WalkTheTree(Run& run, int workers, Forward forward, Backward backward) {
    auto subtrees = [&](bool down) {
        run.nextSubtree = 0;
        auto work = [&run, &forward, &backward, down] {
            try {
                std::vector<double> front;
                std::vector<int> where(down ? run.n : 0);
                const int count = static_cast<int>(run.plan.subtreeMembers.size());
                for (int t = run.nextSubtree.fetch_add(1); t < count;
                     t = run.nextSubtree.fetch_add(1)) {
                    const std::vector<int>& members = run.plan.subtreeMembers[t];
                    if (down)
                        for (int s : members) forward(s, front, where, nullptr);
                    else
                        for (auto s = members.rbegin(); s != members.rend(); ++s)
                            backward(*s, front, nullptr);
                }
            } catch (const std::bad_alloc&) {
                run.failed = true;  // a subtree left half done
            }
        };
        std::vector<std::thread> helpers;
        StartHelpers(helpers, workers - 1, work);
        work();
        for (std::thread& t : helpers) t.join();
    };
    subtrees(true);
    if (run.failed) return false;
    {
        Pool pool;
        std::vector<std::thread> helpers;
        StartHelpers(helpers, workers - 1,
                     [&pool] { WorkInPool(pool, nullptr, std::function<void()>()); });
        std::vector<double> front;
        std::vector<int> where(run.n);
        for (int s : run.plan.top) forward(s, front, where, &pool);
        for (auto s = run.plan.top.rbegin(); s != run.plan.top.rend(); ++s)
            backward(*s, front, &pool);
        Close(pool);
        for (std::thread& t : helpers) t.join();
    }
    subtrees(false);
    return !run.failed;
}

// The schedule of a substitution: each supernode's share is the numbers of
// its panel, read twice.
Schedule SolveSchedule(const Supernodes& tree, int workers) {
    std::vector<double> entries(tree.count);
    for (int s = 0; s < tree.count; ++s)
        entries[s] = static_cast<double>(tree.Rows(s)) * tree.Columns(s);
    return MakeSchedule(tree, entries, workers);
}

}  // namespace

bool SolveSupernodes(const cholmod_factor* L, const double* b, double* x, int workers) {
    if (!L->is_super || L->xtype != CHOLMOD_REAL || !L->is_ll) return false;
    try {
        SolveRun run;
        Supernodes tree;
        if (!ReadTree(L, tree)) return false;
        run.tree = &tree;
        run.Lx = static_cast<const double*>(L->x);
        run.n = static_cast<int>(L->n);
        workers = std::max(1, workers);
        run.plan = SolveSchedule(tree, workers);
        run.sumsStart.assign(tree.count + 1, 0);
        for (int s = 0; s < tree.count; ++s)
            run.sumsStart[s + 1] = run.sumsStart[s] + tree.Rows(s) - tree.Columns(s);
        run.sums.resize(run.sumsStart[tree.count]);
        const int* perm = static_cast<const int*>(L->Perm);
        run.z.resize(run.n);
        for (int j = 0; j < run.n; ++j) run.z[j] = b[perm[j]];

        auto forward = [&run](int s, std::vector<double>& front, std::vector<int>& where,
                              Pool* team) { Forward(run, s, front, where, team); };
        auto backward = [&run](int s, std::vector<double>& front, Pool* team) {
            Backward(run, s, front, team);
        };
        if (!WalkTheTree(run, workers, forward, backward)) return false;
        for (int j = 0; j < run.n; ++j) x[perm[j]] = run.z[j];
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// ---- The solution for several right-hand sides at once

// As the solution above, for k right-hand sides together: every panel is
// read once for all of them, each row of the fronts and of z holding the k
// values of its equation side by side.

namespace {

struct ColumnsRun {
    const Supernodes* tree = nullptr;
    const double* Lx = nullptr;
    Schedule plan;
    int k = 1;                    // right-hand sides
    base::LargeVector<double> z;  // by the factor's columns, k values each
    // What each supernode adds to its parent's rows, held until the parent
    // has taken it: k times the rows would not all fit.
    std::vector<std::vector<double>> sums;
    std::atomic<int> nextSubtree{0};
    std::atomic<bool> failed{false};
    int n = 0;
};

// Panels from this many entries on go to the BLAS: the fronts' rows are
// then the columns of a k-row matrix (front[i * k + c] its entry (c, i)).
constexpr int64_t kBlasColumnsPanel = 4096;

void ForwardPanelBlas(const double* panel, int n, int ks, int k, double* front, Pool* team) {
    const double one = 1, minusOne = -1;
    dtrsm_("R", "L", "T", "N", &k, &ks, &one, panel, &n, front, &k);
    RunTasks(team, (n - ks + kSolveChunk - 1) / kSolveChunk, [&](int t) {
        const int first = ks + t * kSolveChunk, count = std::min(n, first + kSolveChunk) - first;
        dgemm_("N", "T", &k, &count, &ks, &minusOne, front, &k, panel + first, &n, &one,
               front + static_cast<int64_t>(first) * k, &k);
    });
}

void BackwardPanelBlas(const double* panel, int n, int ks, int k, double* front, Pool* team) {
    const double one = 1, minusOne = -1;
    const int below = n - ks;
    if (below > 0)
        RunTasks(team, (ks + kSolveChunk - 1) / kSolveChunk, [&](int t) {
            const int first = t * kSolveChunk, count = std::min(ks, first + kSolveChunk) - first;
            dgemm_("N", "N", &k, &count, &below, &minusOne, front + static_cast<int64_t>(ks) * k,
                   &k, panel + static_cast<int64_t>(first) * n + ks, &n, &one,
                   front + static_cast<int64_t>(first) * k, &k);
        });
    dtrsm_("R", "L", "N", "N", &k, &ks, &one, panel, &n, front, &k);
}

void ForwardPanelColumns(const double* panel, int n, int ks, int k, double* front, Pool* team) {
    if (static_cast<int64_t>(n) * ks >= kBlasColumnsPanel) {
        ForwardPanelBlas(panel, n, ks, k, front, team);
        return;
    }
    for (int j = 0; j < ks; ++j) {
        const double* column = panel + static_cast<int64_t>(j) * n;
        double* value = front + static_cast<int64_t>(j) * k;
        const double d = column[j];
        for (int c = 0; c < k; ++c) value[c] /= d;
        for (int i = j + 1; i < ks; ++i) {
            double* row = front + static_cast<int64_t>(i) * k;
            const double l = column[i];
            for (int c = 0; c < k; ++c) row[c] -= l * value[c];
        }
    }
    RunTasks(team, (n - ks + kSolveChunk - 1) / kSolveChunk, [&](int t) {
        const int first = ks + t * kSolveChunk, last = std::min(n, first + kSolveChunk);
        for (int j = 0; j < ks; ++j) {
            const double* column = panel + static_cast<int64_t>(j) * n;
            const double* value = front + static_cast<int64_t>(j) * k;
            for (int i = first; i < last; ++i) {
                double* row = front + static_cast<int64_t>(i) * k;
                const double l = column[i];
                for (int c = 0; c < k; ++c) row[c] -= l * value[c];
            }
        }
    });
}

void BackwardPanelColumns(const double* panel, int n, int ks, int k, double* front, Pool* team) {
    if (static_cast<int64_t>(n) * ks >= kBlasColumnsPanel) {
        BackwardPanelBlas(panel, n, ks, k, front, team);
        return;
    }
    if (n > ks)
        RunTasks(team, (ks + kSolveChunk - 1) / kSolveChunk, [&](int t) {
            const int first = t * kSolveChunk, last = std::min(ks, first + kSolveChunk);
            std::vector<double> sum(k);
            for (int j = first; j < last; ++j) {
                const double* column = panel + static_cast<int64_t>(j) * n;
                std::fill(sum.begin(), sum.end(), 0.0);
                for (int i = ks; i < n; ++i) {
                    const double* row = front + static_cast<int64_t>(i) * k;
                    const double l = column[i];
                    for (int c = 0; c < k; ++c) sum[c] += l * row[c];
                }
                double* value = front + static_cast<int64_t>(j) * k;
                for (int c = 0; c < k; ++c) value[c] -= sum[c];
            }
        });
    std::vector<double> sum(k);
    for (int j = ks - 1; j >= 0; --j) {
        const double* column = panel + static_cast<int64_t>(j) * n;
        std::fill(sum.begin(), sum.end(), 0.0);
        for (int i = j + 1; i < ks; ++i) {
            const double* row = front + static_cast<int64_t>(i) * k;
            const double l = column[i];
            for (int c = 0; c < k; ++c) sum[c] += l * row[c];
        }
        double* value = front + static_cast<int64_t>(j) * k;
        for (int c = 0; c < k; ++c) value[c] = (value[c] - sum[c]) / column[j];
    }
}

void ForwardColumns(ColumnsRun& run, int s, std::vector<double>& front, std::vector<int>& where,
                    Pool* team) {
    const Supernodes& tree = *run.tree;
    const int n = tree.Rows(s), ks = tree.Columns(s), first = tree.super[s], k = run.k;
    const int* rows = tree.rows + tree.pi[s];
    const double* panel = run.Lx + tree.px[s];
    front.assign(static_cast<size_t>(n) * k, 0.0);
    std::copy(run.z.begin() + static_cast<int64_t>(first) * k,
              run.z.begin() + static_cast<int64_t>(first + ks) * k, front.begin());
    for (int i = 0; i < n; ++i) where[rows[i]] = i;
    for (int a = tree.childStart[s]; a < tree.childStart[s + 1]; ++a) {
        const int child = tree.children[a], kc = tree.Columns(child);
        const int* childRows = tree.rows + tree.pi[child] + kc;
        const double* sum = run.sums[child].data();
        const int mc = tree.Rows(child) - kc;
        for (int i = 0; i < mc; ++i) {
            double* row = front.data() + static_cast<int64_t>(where[childRows[i]]) * k;
            for (int c = 0; c < k; ++c) row[c] += sum[static_cast<int64_t>(i) * k + c];
        }
        std::vector<double>().swap(run.sums[child]);
    }
    ForwardPanelColumns(panel, n, ks, k, front.data(),
                        static_cast<int64_t>(n) * ks >= kSharedPanel ? team : nullptr);
    std::copy(front.begin(), front.begin() + static_cast<int64_t>(ks) * k,
              run.z.begin() + static_cast<int64_t>(first) * k);
    run.sums[s].assign(front.begin() + static_cast<int64_t>(ks) * k, front.end());
}

void BackwardColumns(ColumnsRun& run, int s, std::vector<double>& front, Pool* team) {
    const Supernodes& tree = *run.tree;
    const int n = tree.Rows(s), ks = tree.Columns(s), first = tree.super[s], k = run.k;
    const int* rows = tree.rows + tree.pi[s];
    const double* panel = run.Lx + tree.px[s];
    front.resize(static_cast<size_t>(n) * k);
    std::copy(run.z.begin() + static_cast<int64_t>(first) * k,
              run.z.begin() + static_cast<int64_t>(first + ks) * k, front.begin());
    for (int i = ks; i < n; ++i)
        std::copy(run.z.begin() + static_cast<int64_t>(rows[i]) * k,
                  run.z.begin() + static_cast<int64_t>(rows[i] + 1) * k,
                  front.begin() + static_cast<int64_t>(i) * k);
    BackwardPanelColumns(panel, n, ks, k, front.data(),
                         static_cast<int64_t>(n) * ks >= kSharedPanel ? team : nullptr);
    std::copy(front.begin(), front.begin() + static_cast<int64_t>(ks) * k,
              run.z.begin() + static_cast<int64_t>(first) * k);
}

}  // namespace

bool SolveSupernodesColumns(const cholmod_factor* L, const double* b, double* x, int k,
                            int workers) {
    if (!L->is_super || L->xtype != CHOLMOD_REAL || !L->is_ll || k < 1) return false;
    try {
        ColumnsRun run;
        Supernodes tree;
        if (!ReadTree(L, tree)) return false;
        run.tree = &tree;
        run.Lx = static_cast<const double*>(L->x);
        run.n = static_cast<int>(L->n);
        run.k = k;
        workers = std::max(1, workers);
        run.plan = SolveSchedule(tree, workers);
        run.sums.resize(tree.count);
        const int* perm = static_cast<const int*>(L->Perm);
        const int64_t n = run.n;
        run.z.resize(n * k);
        const int parts = base::PartCount(n, int64_t{1} << 16);
        auto overColumns = [&](auto copy) {
            base::RunParts(parts, [&](int p) {
                int64_t first = 0, last = 0;
                base::PartRange(n, parts, p, first, last);
                for (int64_t j = first; j < last; ++j) copy(j);
            });
        };
        overColumns([&](int64_t j) {
            for (int c = 0; c < k; ++c) run.z[j * k + c] = b[c * n + perm[j]];
        });

        auto forward = [&run](int s, std::vector<double>& front, std::vector<int>& where,
                              Pool* team) { ForwardColumns(run, s, front, where, team); };
        auto backward = [&run](int s, std::vector<double>& front, Pool* team) {
            BackwardColumns(run, s, front, team);
        };
        if (!WalkTheTree(run, workers, forward, backward)) return false;
        overColumns([&](int64_t j) {
            for (int c = 0; c < k; ++c) x[c * n + perm[j]] = run.z[j * k + c];
        });
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace analysis

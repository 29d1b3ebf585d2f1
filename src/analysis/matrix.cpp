// The matrix store (memory blocks, then MAT.TMP) and the equation solver.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "analysis/internal.h"
#include "base/memory_limit.h"
#include "base/numbers.h"
#include "base/report.h"
#include "base/text.h"
#include "model/scheme.h"
#include "model/store.h"

namespace analysis {

// The matrix store: memory blocks taken once, MAT.TMP beyond them.
struct MatrixState {
    double* blocks[kMaxBlocks] = {};
    // All blocks in one allocation when the system gives it (the pages are
    // only mapped when touched, and one call instead of thousands keeps
    // the start of a small analysis quick); else each block on its own.
    double* whole = nullptr;
    int blockCount = 0;
    int64_t capacity = -1;  // 16380 * blocks - 1
    int columnFirst = 1, columnLast = 1;
    base::RecordFile file;
    bool fileReady = false;
    // First non-zero column of every row before the last elimination:
    // where its multipliers start (SolveAgain).
    std::vector<int> firstColumn;
};
static MatrixState matrix;

void ReportAnalysisError(const std::string& utf8, const std::string& secondUtf8) {
    if (KeepMessage(true, 0, utf8, secondUtf8)) return;  // in a part of a parallel loop
    base::ReportError(base::cp866(utf8), base::cp866(secondUtf8));
}

std::string Width(long value, int width) { return base::FormatInt(value, width); }

// Pages of 1024 entries, 2048 pages (16 MB): the rows a pivot reaches stay
// in the cache from one pivot to the next.
static base::RecordFile& MatFile() {
    if (!matrix.fileReady) {
        base::RecordFileInit(matrix.file, "MAT.TMP", sizeof(double), 1024, 2048);
        matrix.fileReady = true;
    }
    return matrix.file;
}

int MatrixBlockCount() { return matrix.blockCount; }
long MatrixCapacity() { return static_cast<long>(matrix.capacity); }

// Memory the system could still give, in bytes (MemAvailable), or 0.
static long FreeMemory() {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "MemAvailable: %ld kB", &kb) == 1) break;
    std::fclose(f);
    return kb * 1024;
}

// The blocks may take at most a quarter of the memory the process may still
// use: under a limit (ulimit -v, a control group) the rest is left for the
// stores and the sparse path (and its BLAS), which the blocks would
// otherwise starve. A quarter of 400 MB still holds the dense matrix of
// some 3000 equations, well beyond where the sparse path takes over.
static int BlocksTheMemoryAllows() {
    int64_t usable = base::UsableMemoryBytes();
    if (usable < 0) return kMaxBlocks;
    int64_t blocks = usable / 4 / (static_cast<int64_t>(kBlockEntries) * sizeof(double));
    return static_cast<int>(std::clamp<int64_t>(blocks, 1, kMaxBlocks));
}

void AllocateMatrixMemory(MessageSink say, int mostBlocks) {
    // Entries beyond the new capacity map to other file records: forget MAT.TMP.
    base::RecordFileClose(MatFile());
    if (matrix.whole) {
        delete[] matrix.whole;
        matrix.whole = nullptr;
    } else {
        for (int i = 0; i < matrix.blockCount; ++i) delete[] matrix.blocks[i];
    }
    matrix.blockCount = 0;
    const int limit = std::min(std::clamp(mostBlocks, 1, kMaxBlocks), BlocksTheMemoryAllows());
    matrix.whole = new (std::nothrow) double[static_cast<size_t>(kBlockEntries) * limit];
    if (matrix.whole)
        for (; matrix.blockCount < limit; ++matrix.blockCount)
            matrix.blocks[matrix.blockCount] =
                matrix.whole + static_cast<size_t>(kBlockEntries) * matrix.blockCount;
    while (matrix.blockCount < limit) {
        double* block = new (std::nothrow) double[kBlockEntries];
        if (!block) break;
        matrix.blocks[matrix.blockCount++] = block;
    }
    matrix.capacity = static_cast<int64_t>(kBlockEntries) * matrix.blockCount - 1;
    long free = FreeMemory();
    say(1, base::cp866(" Свободно " + Width(free, 8)));
    say(0, base::cp866(Width(matrix.blockCount, 4) + " Выделено " +
                       Width(static_cast<long>(matrix.capacity * 8), 8) + " Свободно " +
                       Width(free, 8)));
}

void SetColumnRange(int c1, int c2) {
    matrix.columnFirst = c1;
    matrix.columnLast = c2;
}

int64_t LinearIndex(int i, int j) {
    int64_t width = static_cast<int64_t>(matrix.columnLast) - matrix.columnFirst + 1;
    return (static_cast<int64_t>(i) - 1) * width +
           (static_cast<int64_t>(j) - matrix.columnFirst + 1);
}

static inline double& MemoryEntry(int64_t p) {
    return matrix.blocks[p / kBlockEntries][p % kBlockEntries];
}

double* EntryInMemory(int64_t p) {
    if (p < 1 || p > matrix.capacity) return nullptr;
    return &MemoryEntry(p);
}

void MAT_GET(int64_t p, double& value) {
    if (p < 1) {
        model::ReportStoreError("MAT_GET", "Номер записи вне границ");
        return;
    }
    if (p <= matrix.capacity) {
        value = MemoryEntry(p);
        return;
    }
    model::StoreFileRead(MatFile(), p - matrix.capacity, 1, &value, "MAT_GET");
}

void MAT_PUT(int64_t p, double value) {
    if (p < 1) {
        model::ReportStoreError("MAT_PUT", "Номер записи вне границ");
        return;
    }
    if (p <= matrix.capacity) {
        MemoryEntry(p) = value;
        return;
    }
    model::StoreFileWrite(MatFile(), p - matrix.capacity, 1, &value, "MAT_PUT");
}

void GetEntry(int i, int j, double& value) { MAT_GET(LinearIndex(i, j), value); }
void PutEntry(int i, int j, double value) { MAT_PUT(LinearIndex(i, j), value); }

// Calls chunk(pointer, count) for the in-memory part of [p, p + count),
// block by block; returns how many entries that part held.
template <typename Chunk>
static int64_t ForMemoryChunks(int64_t p, int64_t count, Chunk chunk) {
    int64_t done = 0;
    while (done < count && p + done <= matrix.capacity) {
        int64_t q = p + done;
        int64_t slot = q % kBlockEntries;
        int64_t n = std::min({count - done, kBlockEntries - slot, matrix.capacity - q + 1});
        chunk(&matrix.blocks[q / kBlockEntries][slot], done, n);
        done += n;
    }
    return done;
}

static bool RangeValid(int64_t p, int64_t count, const char* op) {
    if (p < 1 || count < 0) {
        model::ReportStoreError(op, "Номер записи вне границ");
        return false;
    }
    return true;
}

bool ReadEntries(int64_t p, int64_t count, double* out) {
    if (!RangeValid(p, count, "MAT_GET")) return false;
    int64_t done = ForMemoryChunks(p, count, [&](double* src, int64_t at, int64_t n) {
        std::memcpy(out + at, src, n * sizeof(double));
    });
    if (done == count) return true;
    return model::StoreFileRead(MatFile(), p + done - matrix.capacity, count - done, out + done,
                                "MAT_GET");
}

bool WriteEntries(int64_t p, int64_t count, const double* in) {
    if (!RangeValid(p, count, "MAT_PUT")) return false;
    int64_t done = ForMemoryChunks(p, count, [&](double* dst, int64_t at, int64_t n) {
        std::memcpy(dst, in + at, n * sizeof(double));
    });
    if (done == count) return true;
    return model::StoreFileWrite(MatFile(), p + done - matrix.capacity, count - done, in + done,
                                 "MAT_PUT");
}

bool ZeroEntries(int64_t p, int64_t count) {
    if (!RangeValid(p, count, "MAT_PUT")) return false;
    int64_t done = ForMemoryChunks(
        p, count, [&](double* dst, int64_t, int64_t n) { std::fill(dst, dst + n, 0.0); });
    static const std::vector<double> zeros(65536, 0.0);
    while (done < count) {
        int64_t n = std::min<int64_t>(count - done, static_cast<int64_t>(zeros.size()));
        if (!model::StoreFileWrite(MatFile(), p + done - matrix.capacity, n, zeros.data(),
                                   "MAT_PUT"))
            return false;
        done += n;
    }
    return true;
}

void SizeMatrix(int64_t n, MessageSink say) {
    AnalysisOptions options;
    options.say = say;
    ReportingTo reporting(options);
    ReserveMatrix(n);
}

void ReserveMatrix(int64_t n) {
    Say(0, " Объем матрицы " + Width(static_cast<long>(n), 8));
    int64_t m = std::max<int64_t>(0, std::min(n, matrix.capacity));
    Say(1, " В основной памяти       " + Width(static_cast<long>(m), 8) + " " +
               Width(static_cast<long>(m * 8), 8) + "байт");
    if (n <= matrix.capacity) return;
    int64_t disk = n - matrix.capacity + 1;
    Say(2, " На диске                " + Width(static_cast<long>(disk), 8) + " " +
               Width(static_cast<long>(disk * 8), 8) + "байт");
    base::RecordFile& file = MatFile();
    if (!model::StoreFileCreate(file, "MAT_PUT")) return;
    // The file spans every entry beyond the capacity from the start.
    MAT_PUT(matrix.capacity + 1, 0.0);
    MAT_PUT(n, 0.0);
    model::StoreFileFlush(file, "MAT_PUT");
}

void ZeroPivotMessages(int i, int n) {
    Say(0, " Уравнение " + Width(i, 6) + " Уравнений " + Width(n, 6));
    Say(1, " Деление на нуль - система не имеет решения");
}

// ---- Solver
//
// Gaussian elimination without pivoting, every zero skipped. Arithmetic in
// long double (x87 extended), entries and right-hand sides stored as
// doubles after every update, so the results do not depend on where an
// entry lives:
//  - the pivot row is read once per pivot and its non-zero columns listed;
//  - row k can only hold a non-zero in column i if its first non-zero
//    column (before elimination) is at most i: eliminating never puts a
//    non-zero left of it. Only such rows are visited;
//  - a pivot is judged against the diagonal its row had before the
//    elimination (kNegligiblePivot), so that the test does not depend on
//    the units of the equation.
// What is left in the store solves the system again for another right-hand
// side (SolveAgain): right of the diagonal the pivot rows scaled to a unit
// diagonal, on it the pivots, left of it the multipliers each row was
// eliminated with.

namespace {

// Column of the first non-zero in row k (n + 1 for an all-zero row).
int FirstNonZero(int k, int n, std::vector<double>& buffer) {
    int64_t base = LinearIndex(k, 0);
    int64_t chunk = static_cast<int64_t>(buffer.size());
    for (int j0 = 1; j0 <= n; j0 += static_cast<int>(chunk)) {
        int64_t count = std::min<int64_t>(chunk, n - j0 + 1);
        if (base + j0 + count - 1 <= matrix.capacity) {
            for (int64_t j = j0; j < j0 + count; ++j)
                if (MemoryEntry(base + j) != 0) return static_cast<int>(j);
            continue;
        }
        if (!ReadEntries(base + j0, count, buffer.data())) return n + 1;
        for (int64_t t = 0; t < count; ++t)
            if (buffer[t] != 0) return static_cast<int>(j0 + t);
    }
    return n + 1;
}

// The pivot of equation i, or 1.0E-5 in place of a zero one (reported and
// counted). An equation that never had stiffness and has no load keeps a
// zero solution whatever the pivot, so it does not make the system singular.
double CheckedPivot(double pivot, double diagonal, double load, int i, int n, PivotCounts& counts) {
    if (!NegligiblePivot(pivot, diagonal)) return pivot;
    ZeroPivotMessages(i, n);
    ++counts.replaced;
    if (diagonal != 0 || load != 0) ++counts.singular;
    return 1.0E-5;
}

// Back substitution through the scaled pivot rows; b holds the forward
// values at 1..n.
void BackSubstitute(int n, std::vector<double>& b, std::vector<double>& buffer,
                    Progress& progress) {
    for (int m = 1; m <= n - 1; ++m) {
        int i = n - m;
        if (progress.Due()) Say(0, " Обратный ход. Уравнение " + Width(i + 1, 6));
        if (!ReadEntries(LinearIndex(i, i + 1), n - i, buffer.data())) break;
        long double bi = b[i];
        for (int j = i + 1; j <= n; ++j) {
            double e = buffer[j - i - 1];
            if (e != 0) bi -= b[j] * static_cast<long double>(e);
        }
        b[i] = static_cast<double>(bi);
    }
}

}  // namespace

bool NegligiblePivot(double pivot, double diagonal) {
    return !(std::fabs(pivot) > kNegligiblePivot * std::fabs(diagonal));
}

PivotCounts Solve(int n, std::vector<double>& values, MessageSink say) {
    AnalysisOptions options;
    options.say = say;
    ReportingTo reporting(options);
    return Eliminate(n, values);
}

PivotCounts Eliminate(int n, std::vector<double>& values) {
    PivotCounts counts;
    std::vector<int>& firstColumn = matrix.firstColumn;
    firstColumn.clear();
    if (n < 1) return counts;
    if (static_cast<int>(values.size()) < n + 1) values.resize(static_cast<size_t>(n) + 1, 0.0);
    std::vector<double>& b = values;
    Progress progress = ProgressOver(n);

    // Rows grouped by their first non-zero column, entering the active set
    // when the pivot reaches that column; the diagonals as assembled.
    std::vector<double> buffer(std::max(n, 4096) + 1);
    std::vector<int> bucketHead(n + 2, 0), bucketNext(n + 1, 0);
    std::vector<double> diagonal(n + 1, 0.0);
    firstColumn.assign(static_cast<size_t>(n) + 1, n + 1);
    for (int k = n; k >= 1; --k) {
        int first = FirstNonZero(k, n, buffer);
        firstColumn[k] = first;
        if (first < k) {
            bucketNext[k] = bucketHead[first];
            bucketHead[first] = k;
        }
        if (first <= k) MAT_GET(LinearIndex(k, k), diagonal[k]);
    }
    if (model::StoreFailed()) return counts;

    std::vector<int> active;
    std::vector<double> pivotRow(n + 1);
    std::vector<int> columns;
    columns.reserve(n);

    for (int i = 1; i <= n - 1; ++i) {
        if (progress.Due()) Say(0, " Уравнение " + Width(i, 6) + " Уравнений " + Width(n, 6));
        if (i % 64 == 0 && Progressing(static_cast<double>(i) / n)) break;

        int64_t pivotBase = LinearIndex(i, 0);
        if (!ReadEntries(pivotBase + i, n - i + 1, &pivotRow[i])) break;
        const double d = CheckedPivot(pivotRow[i], diagonal[i], b[i], i, n, counts);
        const long double r = 1.0L / d;
        columns.clear();
        for (int j = i + 1; j <= n; ++j) {
            if (pivotRow[j] == 0) continue;
            pivotRow[j] = static_cast<double>(pivotRow[j] * r);
            if (pivotRow[j] != 0) columns.push_back(j);
        }
        pivotRow[i] = d;
        if (!WriteEntries(pivotBase + i, n - i + 1, &pivotRow[i])) break;
        b[i] = static_cast<double>(b[i] * r);
        const long double bi = b[i];
        const int lastColumn = columns.empty() ? i : columns.back();

        // Row k loses f times the scaled pivot row; f stays in column i.
        for (int k = bucketHead[i]; k != 0; k = bucketNext[k]) active.push_back(k);
        size_t kept = 0;
        for (size_t a = 0; a < active.size(); ++a) {
            int k = active[a];
            if (k <= i) continue;  // row k has been a pivot
            active[kept++] = k;
            int64_t rowBase = LinearIndex(k, 0);
            if (rowBase + lastColumn <= matrix.capacity) {
                const long double f = MemoryEntry(rowBase + i);
                if (f == 0) continue;
                for (int j : columns) {
                    double& e = MemoryEntry(rowBase + j);
                    e = static_cast<double>(e - pivotRow[j] * f);
                }
                b[k] = static_cast<double>(b[k] - bi * f);
            } else {
                int64_t count = lastColumn - i + 1;
                if (!ReadEntries(rowBase + i, count, buffer.data())) break;
                const long double f = buffer[0];
                if (f == 0) continue;
                for (int j : columns) {
                    double& e = buffer[j - i];
                    e = static_cast<double>(e - pivotRow[j] * f);
                }
                if (!WriteEntries(rowBase + i, count, buffer.data())) break;
                b[k] = static_cast<double>(b[k] - bi * f);
            }
        }
        active.resize(kept);
        if (model::StoreFailed()) break;
    }
    if (model::StoreFailed() || StopRequested()) return counts;

    // Last row.
    double d = 0;
    MAT_GET(LinearIndex(n, n), d);
    d = CheckedPivot(d, diagonal[n], b[n], n, n, counts);
    b[n] = static_cast<double>(b[n] * (1.0L / d));
    MAT_PUT(LinearIndex(n, n), d);

    BackSubstitute(n, b, buffer, progress);
    return counts;
}

void SolveAgain(int n, std::vector<double>& values) {
    const std::vector<int>& firstColumn = matrix.firstColumn;
    if (n < 1 || static_cast<int>(firstColumn.size()) != n + 1) return;
    if (static_cast<int>(values.size()) < n + 1) values.resize(static_cast<size_t>(n) + 1, 0.0);
    std::vector<double>& b = values;
    std::vector<double> buffer(std::max(n, 4096) + 1);
    // Forward: each row less its multipliers times the values before it,
    // over its pivot.
    for (int k = 1; k <= n && !model::StoreFailed(); ++k) {
        int first = std::min(firstColumn[k], k);
        if (!ReadEntries(LinearIndex(k, first), k - first + 1, buffer.data())) break;
        long double bk = b[k];
        for (int i = first; i < k; ++i)
            if (buffer[i - first] != 0) bk -= b[i] * static_cast<long double>(buffer[i - first]);
        b[k] = static_cast<double>(bk / buffer[k - first]);
    }
    Progress quiet{INT_MAX, 0};
    if (!model::StoreFailed()) BackSubstitute(n, b, buffer, quiet);
}

}  // namespace analysis

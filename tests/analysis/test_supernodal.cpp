// The sparse path's own factorisation and solution against CHOLMOD's: the
// same factor and solution on matrices whose fronts are small and large
// (several steps of columns, shared by the workers), the same bits on any
// number of workers, and the same first column where a matrix that is not
// positive definite fails, in a subtree or in the top separator.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/supernodal.h"

namespace {

// A symmetric positive definite matrix (upper triangle by columns) from a
// grid of nx x ny x nz points, each coupled to its neighbours along the
// axes and the diagonals of the xy plane; dof unknowns per point, coupled
// among themselves. Row sums keep it diagonally dominant.
struct Matrix {
    int n = 0;
    std::vector<int> start, row;
    std::vector<double> value;
};

Matrix GridMatrix(int nx, int ny, int nz, int dof) {
    auto point = [&](int i, int j, int k) { return (k * ny + j) * nx + i; };
    const int points = nx * ny * nz;
    std::vector<std::vector<std::pair<int, double>>> columns(points * dof);
    auto couple = [&](int a, int b, double w) {
        for (int p = 0; p < dof; ++p)
            for (int q = 0; q < dof; ++q) {
                int r = a * dof + p, c = b * dof + q;
                if (r < c) columns[c].push_back({r, -w * (p == q ? 1.0 : 0.25)});
            }
    };
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                int a = point(i, j, k);
                if (i + 1 < nx) couple(a, point(i + 1, j, k), 1.0);
                if (j + 1 < ny) couple(a, point(i, j + 1, k), 1.3);
                if (k + 1 < nz) couple(a, point(i, j, k + 1), 0.7);
                if (i + 1 < nx && j + 1 < ny) couple(a, point(i + 1, j + 1, k), 0.4);
                if (i > 0 && j + 1 < ny) couple(point(i - 1, j + 1, k), a, 0.4);
            }
    Matrix m;
    m.n = points * dof;
    std::vector<double> rowSum(m.n, 0.0);
    for (int c = 0; c < m.n; ++c)
        for (auto& e : columns[c]) {
            rowSum[c] += std::fabs(e.second);
            rowSum[e.first] += std::fabs(e.second);
        }
    m.start.push_back(0);
    for (int c = 0; c < m.n; ++c) {
        std::sort(columns[c].begin(), columns[c].end());
        for (auto& e : columns[c]) {
            m.row.push_back(e.first);
            m.value.push_back(e.second);
        }
        m.row.push_back(c);
        m.value.push_back(rowSum[c] * 1.01 + 0.01 * (c % 7));
        m.start.push_back(static_cast<int>(m.row.size()));
    }
    return m;
}

// CHOLMOD's view of the arrays (nothing copied).
cholmod_sparse View(Matrix& m) {
    cholmod_sparse A{};
    A.nrow = A.ncol = m.n;
    A.nzmax = m.row.size();
    A.p = m.start.data();
    A.i = m.row.data();
    A.x = m.value.data();
    A.stype = 1;
    A.itype = CHOLMOD_INT;
    A.xtype = CHOLMOD_REAL;
    A.dtype = CHOLMOD_DOUBLE;
    A.sorted = 1;
    A.packed = 1;
    return A;
}

// OpenBLAS on one thread, as the analysis runs it: its threads would
// only wait for each other on these small blocks.
void OneBlasThread() {
    auto set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads"));
    if (set) set(1);
}

struct Cholmod {
    cholmod_common common;
    Cholmod() {
        OneBlasThread();
        cholmod_start(&common);
        common.print = 0;
        common.supernodal = CHOLMOD_SUPERNODAL;
        common.quick_return_if_not_posdef = 1;
        // Nested dissection: a tree of subtrees under large separators.
        common.nmethods = 1;
        common.method[0].ordering = CHOLMOD_METIS;
        common.postorder = 1;
    }
    ~Cholmod() { cholmod_finish(&common); }
};

struct Factored {
    analysis::FactorResult result = analysis::FactorResult::OutOfMemory;
    int failedColumn = -1;
    std::vector<double> factor, solution;
};

// The program's factorisation and solution with so many workers.
Factored Ours(Matrix& m, int workers, const std::vector<double>& b) {
    Cholmod c;
    cholmod_sparse view = View(m);
    cholmod_factor* L = cholmod_analyze(&view, &c.common);
    EXPECT_NE(L, nullptr);
    Factored f;
    if (!L) return f;
    cholmod_sparse* A = cholmod_copy_sparse(&view, &c.common);
    analysis::FactorRun run;
    run.workers = workers;
    f.result = analysis::FactoriseSupernodes(&A, L, run, &c.common);
    EXPECT_EQ(A, nullptr);  // freed once copied
    f.failedColumn = run.failedColumn;
    if (f.result == analysis::FactorResult::Factorised) {
        const double* x = static_cast<const double*>(L->x);
        f.factor.assign(x, x + L->xsize);
        f.solution.assign(m.n, 0.0);
        EXPECT_TRUE(analysis::SolveSupernodes(L, b.data(), f.solution.data(), workers));
    }
    cholmod_free_factor(&L, &c.common);
    return f;
}

Factored Theirs(Matrix& m, const std::vector<double>& b) {
    Cholmod c;
    cholmod_sparse view = View(m);
    cholmod_factor* L = cholmod_analyze(&view, &c.common);
    Factored f;
    if (!L) return f;
    cholmod_factorize(&view, L, &c.common);
    if (c.common.status == CHOLMOD_NOT_POSDEF) {
        f.result = analysis::FactorResult::NotPositiveDefinite;
        f.failedColumn = static_cast<int>(L->minor);
    } else {
        f.result = analysis::FactorResult::Factorised;
        const double* x = static_cast<const double*>(L->x);
        f.factor.assign(x, x + L->xsize);
        cholmod_dense* rhs = cholmod_allocate_dense(m.n, 1, m.n, CHOLMOD_REAL, &c.common);
        std::copy(b.begin(), b.end(), static_cast<double*>(rhs->x));
        cholmod_dense* x1 = cholmod_solve(CHOLMOD_A, L, rhs, &c.common);
        const double* xv = static_cast<const double*>(x1->x);
        f.solution.assign(xv, xv + m.n);
        cholmod_free_dense(&x1, &c.common);
        cholmod_free_dense(&rhs, &c.common);
    }
    cholmod_free_factor(&L, &c.common);
    return f;
}

double Largest(const std::vector<double>& v) {
    double largest = 0;
    for (double x : v) largest = std::max(largest, std::fabs(x));
    return largest;
}

double WorstDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

std::vector<double> RightHandSide(int n) {
    std::vector<double> b(n);
    for (int i = 0; i < n; ++i) b[i] = std::sin(0.37 * i) + (i % 5 == 0 ? 2 : 0);
    return b;
}

// The columns of CHOLMOD's order: the equation at the first column of the
// first supernode (deep in a subtree) and the one at the first column of
// the last (the top separator).
struct Columns {
    int firstSupernode = -1, lastSupernode = -1;  // equations
    int lastSupernodeColumn = -1;                 // its column in the order
    int laterInLastSupernode = -1;  // the equation 300 columns on, or at its last column
};

Columns PlacesInTheOrder(Matrix& m) {
    Cholmod c;
    cholmod_sparse view = View(m);
    cholmod_factor* L = cholmod_analyze(&view, &c.common);
    Columns places;
    const int* perm = static_cast<const int*>(L->Perm);
    const int* super = static_cast<const int*>(L->super);
    places.firstSupernode = perm[0];
    places.lastSupernodeColumn = super[L->nsuper - 1];
    places.lastSupernode = perm[places.lastSupernodeColumn];
    places.laterInLastSupernode =
        perm[std::min(places.lastSupernodeColumn + 300, static_cast<int>(L->n) - 1)];
    cholmod_free_factor(&L, &c.common);
    return places;
}

void SetDiagonal(Matrix& m, int equation, double value) {
    m.value[m.start[equation + 1] - 1] = value;
}

struct Case {
    const char* what;
    int nx, ny, nz, dof;
};
// Small fronts only; several hundred columns in the top fronts; a plane of
// many subtrees.
const Case kCases[] = {
    {"small 3D", 5, 4, 3, 2},
    {"3D block", 17, 17, 12, 2},
    {"plane", 70, 60, 1, 1},
};

TEST(SupernodalFactorisation, AgreesWithCholmodOnAnyNumberOfWorkers) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Matrix m = GridMatrix(c.nx, c.ny, c.nz, c.dof);
        const std::vector<double> b = RightHandSide(m.n);
        Factored reference = Theirs(m, b);
        ASSERT_EQ(reference.result, analysis::FactorResult::Factorised);
        Factored one = Ours(m, 1, b);
        ASSERT_EQ(one.result, analysis::FactorResult::Factorised);
        ASSERT_EQ(one.factor.size(), reference.factor.size());
        EXPECT_LE(WorstDifference(one.factor, reference.factor), 1e-13 * Largest(reference.factor));
        EXPECT_LE(WorstDifference(one.solution, reference.solution),
                  1e-12 * Largest(reference.solution));
        for (int workers : {2, 3, 8}) {
            SCOPED_TRACE(workers);
            Factored many = Ours(m, workers, b);
            ASSERT_EQ(many.result, analysis::FactorResult::Factorised);
            ASSERT_EQ(many.factor.size(), one.factor.size());
            EXPECT_EQ(std::memcmp(many.factor.data(), one.factor.data(),
                                  sizeof(double) * one.factor.size()),
                      0);
            EXPECT_EQ(std::memcmp(many.solution.data(), one.solution.data(),
                                  sizeof(double) * one.solution.size()),
                      0);
        }
    }
}

TEST(SupernodalFactorisation, FailsAtTheColumnCholmodFailsAt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Matrix good = GridMatrix(c.nx, c.ny, c.nz, c.dof);
        const Columns places = PlacesInTheOrder(good);
        const std::vector<double> b = RightHandSide(good.n);
        struct Broken {
            const char* where;
            std::vector<int> equations;
        } broken[] = {
            {"in a subtree", {places.firstSupernode}},
            {"in the top separator", {places.lastSupernode}},
            {"in both", {places.lastSupernode, places.firstSupernode}},
            {"in a later step of the top separator", {places.laterInLastSupernode}},
        };
        for (const Broken& k : broken) {
            SCOPED_TRACE(k.where);
            Matrix m = good;
            for (int equation : k.equations) SetDiagonal(m, equation, -1.0);
            Factored reference = Theirs(m, b);
            ASSERT_EQ(reference.result, analysis::FactorResult::NotPositiveDefinite);
            for (int workers : {1, 3, 8}) {
                SCOPED_TRACE(workers);
                Factored ours = Ours(m, workers, b);
                EXPECT_EQ(ours.result, analysis::FactorResult::NotPositiveDefinite);
                EXPECT_EQ(ours.failedColumn, reference.failedColumn);
            }
        }
        // The top separator's first column is where that failure shows.
        Matrix m = good;
        SetDiagonal(m, places.lastSupernode, -1.0);
        EXPECT_EQ(Ours(m, 4, b).failedColumn, places.lastSupernodeColumn);
    }
}

}  // namespace

// Several right-hand sides at once: each column as the solution of it
// alone, and the same bits on any number of workers.
TEST(SupernodalSolution, SeveralRightHandSidesAtOnceAsEachAlone) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Matrix m = GridMatrix(c.nx, c.ny, c.nz, c.dof);
        Cholmod ch;
        cholmod_sparse view = View(m);
        cholmod_factor* L = cholmod_analyze(&view, &ch.common);
        ASSERT_NE(L, nullptr);
        cholmod_sparse* A = cholmod_copy_sparse(&view, &ch.common);
        analysis::FactorRun run;
        run.workers = 3;
        ASSERT_EQ(analysis::FactoriseSupernodes(&A, L, run, &ch.common),
                  analysis::FactorResult::Factorised);
        const int k = 3;
        std::vector<double> b(static_cast<size_t>(m.n) * k);
        for (int i = 0; i < m.n; ++i) {
            b[i] = std::sin(0.37 * i);
            b[m.n + i] = i % 4 == 0 ? -3.0 : 0.0;
            b[2 * m.n + i] = std::cos(0.11 * i) * (i % 3);
        }
        std::vector<double> one(b.size()), many(b.size());
        EXPECT_TRUE(analysis::SolveSupernodesColumns(L, b.data(), one.data(), k, 1));
        EXPECT_TRUE(analysis::SolveSupernodesColumns(L, b.data(), many.data(), k, 8));
        EXPECT_EQ(std::memcmp(one.data(), many.data(), sizeof(double) * one.size()), 0);
        for (int col = 0; col < k; ++col) {
            std::vector<double> alone(m.n),
                part(one.begin() + col * m.n, one.begin() + (col + 1) * m.n);
            EXPECT_TRUE(analysis::SolveSupernodes(L, b.data() + col * m.n, alone.data(), 2));
            EXPECT_LE(WorstDifference(part, alone), 1e-13 * Largest(alone)) << col;
        }
        cholmod_free_factor(&L, &ch.common);
    }
}

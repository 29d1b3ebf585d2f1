// The sparse path against the dense one: the same displacements, reactions
// and forces on every kind of scheme, the same treatment of equations
// without stiffness, a mechanism reported without results, and the choice
// between the paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "base/parallel.h"
#include "builder.h"
#include "results_compare.h"
#include "support/run_files.h"

using analysis::AnalysisOutcome;
using analysis::SolverChoice;
using namespace build;

namespace {

class Sparse : public InTempDir {
protected:
    static AnalysisOutcome Run(SolverChoice path, std::string* messages = nullptr) {
        Options().solver = path;
        return Analyse(messages);
    }
};

// Equation numbers of the zero-pivot messages, in order.
std::vector<int> ZeroPivotEquations(const std::string& messages) {
    std::vector<int> equations;
    const std::string key = " Уравнение ";
    for (size_t at = messages.find(key); at != std::string::npos; at = messages.find(key, at + 1)) {
        size_t line = messages.find('\n', at);
        size_t next = messages.find(" Деление на нуль", at);
        if (next != std::string::npos && next == line + 1)
            equations.push_back(std::atoi(messages.c_str() + at + key.size()));
    }
    return equations;
}

// Plane girder of two chords: loads on both chords and on a supported
// degree of freedom, imposed settlements and one support that does not fit
// a plane truss.
void PlaneGirder() {
    NewScheme(0, 2);
    const int panels = 40;
    for (int i = 0; i <= panels; ++i) {
        AddNode(i * 1.5, 0, 0, 0.5 * (i % 3), i % 4 == 1 ? -6 : 0);
        AddNode(i * 1.5, 1.8, 0, 0, -2 - i % 5);
    }
    for (int i = 0; i < panels; ++i) {
        int a = 2 * i + 1, b = a + 1, c = a + 2, d = a + 3;
        AddElement(2, {a, c}, 30);
        AddElement(2, {b, d}, 30);
        AddElement(2, {a, b}, 8 + i % 3);
        AddElement(2, {i % 2 ? a : b, i % 2 ? d : c}, 12);
    }
    AddElement(2, {2 * panels + 1, 2 * panels + 2}, 8, 2);
    Fix(1, {1, 2});
    AddSupport(2 * panels + 1, 2, -0.002);
    AddSupport(panels + 1, 2, 0.0005);
    AddSupport(5, 3);
}

// Lattice beam of 4 x 4 nodes per section, every face braced; clamped at
// one end, loaded at the other and along the top.
void SpaceLattice() {
    NewScheme(0, 3);
    const int m = 4, layers = 8;
    auto id = [&](int i, int j, int k) { return i * m * m + j * m + k + 1; };
    for (int i = 0; i < layers; ++i)
        for (int j = 0; j < m; ++j)
            for (int k = 0; k < m; ++k)
                AddNode(i, j * 0.8, k * 0.8, j == 0 ? 1 : 0, i == layers - 1 ? 3 : 0,
                        k == m - 1 ? -2 - i % 3 : 0);
    for (int i = 0; i < layers; ++i)
        for (int j = 0; j < m; ++j)
            for (int k = 0; k < m; ++k) {
                int n = id(i, j, k);
                bool x = i + 1 < layers, y = j + 1 < m, z = k + 1 < m;
                if (x) AddElement(2, {n, id(i + 1, j, k)}, 4);
                if (y) AddElement(2, {n, id(i, j + 1, k)}, 3);
                if (z) AddElement(2, {n, id(i, j, k + 1)}, 3);
                if (x && y) AddElement(2, {n, id(i + 1, j + 1, k)}, 2);
                if (x && z) AddElement(2, {n, id(i + 1, j, k + 1)}, 2);
                if (y && z) AddElement(2, {n, id(i, j + 1, k + 1)}, 1.5);
            }
    for (int j = 0; j < m; ++j)
        for (int k = 0; k < m; ++k) Fix(id(0, j, k), {1, 2, 3});
}

// A stiffened sheet in a plane truss: rods on every grid line, quadrilateral
// plates in the cells and a row of triangles; clamped on the left.
void PlateSheet(int mode) {
    NewScheme(0, 2);
    model::Scheme.PlateMode = mode;
    const int nx = 8, ny = 4;
    auto id = [&](int i, int j) { return i * (ny + 1) + j + 1; };
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j)
            AddNode(i * 0.5, j * 0.4 + 0.02 * i, 0, i == nx ? 1 : 0, i == nx ? -3 - j : 0);
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j) {
            if (i < nx) AddElement(2, {id(i, j), id(i + 1, j)}, 0.2);
            if (j < ny) AddElement(2, {id(i, j), id(i, j + 1)}, 0.2);
        }
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            if (j == ny - 1 && i % 2 == 0) {
                AddElement(3, {id(i, j), id(i + 1, j), id(i + 1, j + 1)}, 0.05, 2);
                AddElement(3, {id(i, j), id(i + 1, j + 1), id(i, j + 1)}, 0.05, 2);
            } else {
                AddElement(4, {id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)}, 0.05, 2);
            }
        }
    for (int j = 0; j <= ny; ++j) Fix(id(0, j), {1, 2});
}

// Two-bay, four-storey plane frame with fixed feet; some beams hinged at
// one end, one at both.
void HingedFrame() {
    NewScheme(1, 3);
    const int bays = 2, storeys = 4;
    auto id = [&](int column, int level) { return level * (bays + 1) + column + 1; };
    for (int level = 0; level <= storeys; ++level)
        for (int column = 0; column <= bays; ++column)
            AddNode(column * 6.0, level * 3.5, 0, column == 0 && level > 0 ? 4 : 0,
                    level > 0 ? -20 : 0, column == 1 && level == storeys ? 5 : 0);
    for (int level = 0; level < storeys; ++level)
        for (int column = 0; column <= bays; ++column)
            AddElement(2, {id(column, level), id(column, level + 1)}, 60, 1, 8000);
    for (int level = 1; level <= storeys; ++level) {
        int a = id(0, level), b = id(1, level), c = id(2, level);
        AddElement(2, {level % 2 ? -a : a, b}, 40, 1, 12000);
        AddElement(2, {b, level == 2 ? -c : c}, 40, 1, 12000);
    }
    AddElement(2, {-id(0, 2), -id(1, 3)}, 10, 1, 100);  // a pin-ended brace
    for (int column = 0; column <= bays; ++column) Fix(id(column, 0), {1, 2, 3});
}

// A block of cubes, each split into six tetrahedra along its diagonal;
// clamped at the bottom, pushed sideways and down at the top.
void TetrahedronBlock() {
    NewScheme(0, 3);
    const int nx = 3, ny = 2, nz = 2;
    auto id = [&](int i, int j, int k) { return (i * (ny + 1) + j) * (nz + 1) + k + 1; };
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j)
            for (int k = 0; k <= nz; ++k) AddNode(i, j, k, k == nz ? 2 : 0, 0, k == nz ? -5 : 0);
    static const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                   {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k)
                for (const auto& a : axes) {
                    int p[3] = {i, j, k};
                    int n0 = id(p[0], p[1], p[2]);
                    ++p[a[0]];
                    int n1 = id(p[0], p[1], p[2]);
                    ++p[a[1]];
                    int n2 = id(p[0], p[1], p[2]);
                    AddElement(5, {n0, n1, n2, id(i + 1, j + 1, k + 1)}, 1, 3);
                }
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j) Fix(id(i, j, 0), {1, 2, 3});
}

// Every equation held: a rod pulled by a settlement of one end.
void EverythingHeld() {
    NewScheme(0, 2);
    AddNode(0, 0, 0, 3, 1);
    AddNode(2, 1, 0, 0, -4);
    AddElement(2, {1, 2}, 5);
    Fix(1, {1, 2});
    AddSupport(2, 1, 0.001);
    AddSupport(2, 2);
}

// A flat sheet of plates in a space truss, held along its edges: the
// inner nodes have no stiffness across the sheet. One of them carries a
// load across it.
void FlatSheetInSpace() {
    NewScheme(0, 3);
    model::Scheme.PlateMode = 2;
    const int n = 4;
    auto id = [&](int i, int j) { return i * n + j + 1; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            AddNode(i, j, 0, j == 1 ? 1 : 0, i == 2 ? -1 : 0, i == 1 && j == 2 ? 0.5 : 0);
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j)
            AddElement(4, {id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)}, 0.1);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i == 0 || j == 0 || i == n - 1 || j == n - 1) Fix(id(i, j), {1, 2, 3});
}

}  // namespace

TEST_F(Sparse, AgreesWithTheDensePath) {
    struct Case {
        const char* what;
        void (*make)();
    } cases[] = {
        {"plane girder", PlaneGirder},
        {"space lattice", SpaceLattice},
        {"shear panels", [] { PlateSheet(0); }},
        {"plates of rods", [] { PlateSheet(1); }},
        {"plates of triangles", [] { PlateSheet(2); }},
        {"hinged frame", HingedFrame},
        {"tetrahedra", TetrahedronBlock},
        {"everything held", EverythingHeld},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        std::string denseMessages, sparseMessages;
        ASSERT_EQ(Run(SolverChoice::Dense, &denseMessages), AnalysisOutcome::Solved)
            << denseMessages;
        EXPECT_EQ(analysis::LastPath(), SolverChoice::Dense);
        ResultSet dense = TakePreciseResults();
        EXPECT_LT(EquilibriumResidual(), 1e-9);
        ASSERT_EQ(Run(SolverChoice::Sparse, &sparseMessages), AnalysisOutcome::Solved)
            << sparseMessages;
        EXPECT_EQ(analysis::LastPath(), SolverChoice::Sparse);
        EXPECT_TRUE(Has(sparseMessages, " Разреженная матрица. Уравнений ")) << sparseMessages;
        EXPECT_TRUE(Has(sparseMessages, " Ненулевых в множителе ")) << sparseMessages;
        ResultSet sparse = TakePreciseResults();
        EXPECT_LT(EquilibriumResidual(), 1e-9);
        ExpectAgree(dense, sparse, c.what);
        const analysis::SparseFigures& figures = analysis::LastSparseFigures();
        EXPECT_EQ(figures.factorNonZeros > 0, figures.freeEquations > 0);
        EXPECT_GT(LargestMagnitude(sparse.displacements), 0);
        EXPECT_EQ(Has(denseMessages, " ***   Ошибка в граничных условиях   ***"),
                  Has(sparseMessages, " ***   Ошибка в граничных условиях   ***"));
    }
}

// A space lattice of 6 x 6 x 6 nodes with mechanisms: nodes held only by
// two rods in one inclined line, one in the middle of the block, one on a
// face (the nested dissection puts them in different places of its tree).
void LatticeWithMechanisms(bool inside, bool onFace) {
    NewScheme(0, 3);
    const int m = 6;
    auto id = [&](int i, int j, int k) { return (i * m + j) * m + k + 1; };
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            for (int k = 0; k < m; ++k) AddNode(i, j, k, 0, 0, k == m - 1 ? -1 - (i + j) % 3 : 0);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            for (int k = 0; k < m; ++k) {
                int n = id(i, j, k);
                bool x = i + 1 < m, y = j + 1 < m, z = k + 1 < m;
                if (x) AddElement(2, {n, id(i + 1, j, k)}, 4);
                if (y) AddElement(2, {n, id(i, j + 1, k)}, 3);
                if (z) AddElement(2, {n, id(i, j, k + 1)}, 3);
                if (x && y) AddElement(2, {n, id(i + 1, j + 1, k)}, 2);
                if (x && z) AddElement(2, {n, id(i + 1, j, k + 1)}, 2);
                if (y && z) AddElement(2, {n, id(i, j + 1, k + 1)}, 1.5);
            }
    const int last = m * m * m;
    if (inside) {
        AddNode(2.5, 2.5, 2.5);
        AddElement(2, {id(2, 2, 2), last + 1}, 1);
        AddElement(2, {last + 1, id(3, 3, 3)}, 1);
    }
    if (onFace) {
        AddNode(2.5, 0, 4.5);
        AddElement(2, {id(2, 0, 4), model::Scheme.NodeCount}, 1);
        AddElement(2, {model::Scheme.NodeCount, id(3, 0, 5)}, 1.2);
    }
    for (int j = 0; j < m; ++j)
        for (int k = 0; k < m; ++k) Fix(id(0, j, k), {1, 2, 3});
}

// The factorisation and the solution share the work out among workers
// forced here onto small schemes: the results and the messages are the
// same on any number of them, to the last bit.
TEST_F(Sparse, AnyNumberOfWorkersGivesTheSameResults) {
    struct Case {
        const char* what;
        void (*make)();
        AnalysisOutcome outcome;
        int freeNodes;  // the last nodes of the scheme, one of which moves freely
    } cases[] = {
        {"space lattice", SpaceLattice, AnalysisOutcome::Solved, 0},
        {"tetrahedra", TetrahedronBlock, AnalysisOutcome::Solved, 0},
        {"lattice", [] { LatticeWithMechanisms(false, false); }, AnalysisOutcome::Solved, 0},
        {"without stiffness", FlatSheetInSpace, AnalysisOutcome::Singular, 0},
        {"mechanism inside", [] { LatticeWithMechanisms(true, false); }, AnalysisOutcome::Singular,
         1},
        {"mechanism on a face", [] { LatticeWithMechanisms(false, true); },
         AnalysisOutcome::Singular, 1},
        {"two mechanisms", [] { LatticeWithMechanisms(true, true); }, AnalysisOutcome::Singular, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        Options().ordering = analysis::SparseOrdering::NodeNestedDissection;
        std::string first;
        ResultSet one;
        int mechanism = 0;
        for (int workers : {1, 2, 3, 7}) {
            SCOPED_TRACE(workers);
            Options().threads.workers = workers;
            std::string messages;
            ASSERT_EQ(Run(SolverChoice::Sparse, &messages), c.outcome) << messages;
            EXPECT_EQ(analysis::LastSparseFigures().factorWorkers, workers);
            const bool written = analysis::LastResults().written;
            ResultSet results = written ? TakePreciseResults() : TakeResults();
            if (workers == 1) {
                first = messages;
                one = results;
                mechanism = analysis::LastSparseFigures().mechanismEquation;
                continue;
            }
            EXPECT_EQ(messages, first);
            EXPECT_EQ(analysis::LastSparseFigures().mechanismEquation, mechanism);
            EXPECT_EQ(results.displacements, one.displacements);
            EXPECT_EQ(results.reactions, one.reactions);
            EXPECT_EQ(results.forces, one.forces);
        }
        if (c.outcome == AnalysisOutcome::Solved) {
            ASSERT_EQ(Run(SolverChoice::Dense), AnalysisOutcome::Solved);
            ExpectAgree(TakePreciseResults(), one, c.what);
        }
        // A mechanism is named by an equation of a node that moves freely.
        const int dof = model::Scheme.DofPerNode, nodes = model::Scheme.NodeCount;
        if (c.freeNodes > 0) {
            EXPECT_GT(mechanism, (nodes - c.freeNodes) * dof) << first;
        }
    }
}

TEST_F(Sparse, EquationsWithoutStiffnessAreReportedAndTheRestSolved) {
    FlatSheetInSpace();
    std::string denseMessages, sparseMessages;
    ASSERT_EQ(Run(SolverChoice::Dense, &denseMessages), AnalysisOutcome::Singular);
    ResultSet dense = TakePreciseResults();
    ASSERT_EQ(Run(SolverChoice::Sparse, &sparseMessages), AnalysisOutcome::Singular);
    ResultSet sparse = TakePreciseResults();
    ResultSet stored = TakeResults();
    // The Z equations of the four inner nodes (6, 7, 10, 11), named alike.
    std::vector<int> expected = {18, 21, 30, 33};
    EXPECT_EQ(ZeroPivotEquations(denseMessages), expected) << denseMessages;
    EXPECT_EQ(ZeroPivotEquations(sparseMessages), expected) << sparseMessages;
    EXPECT_TRUE(Has(sparseMessages, " Уравнение     18 Уравнений     48"));
    EXPECT_EQ(analysis::LastSparseFigures().zeroStiffness, 4);
    EXPECT_EQ(analysis::LastSparseFigures().loadedWithoutStiffness, 1);
    // The load across the sheet over the pivot 1.0E-5.
    EXPECT_NEAR(stored.nodes[6].UZ, 0.5 / 1e-5, 1e-6 * 0.5 / 1e-5);
    ExpectAgree(dense, sparse, "flat sheet");
    EXPECT_NE(stored.nodes[5].UX, 0.0f);
}

TEST_F(Sparse, MechanismIsReportedAndNothingWritten) {
    // Two rods in one inclined line: the middle node may move across it.
    // With equal rods the factorisation passes a pivot of rounding size,
    // with unequal ones it breaks down; either is a mechanism.
    for (double area : {1.0, 1.3}) {
        SCOPED_TRACE(area);
        NewScheme(0, 2);
        AddNode(0, 0);
        AddNode(1, 1, 0, 2, 0);
        AddNode(2, 2, 0, 0, -1);
        AddElement(2, {1, 2}, 1);
        AddElement(2, {2, 3}, area);
        Fix(1, {1, 2});
        std::string messages;
        EXPECT_EQ(Run(SolverChoice::Dense, &messages), AnalysisOutcome::Singular);
        ResultSet before = TakeResults();
        EXPECT_EQ(Run(SolverChoice::Sparse, &messages), AnalysisOutcome::Singular);
        ResultSet after = TakeResults();
        EXPECT_TRUE(Has(messages, " Деление на нуль - система не имеет решения")) << messages;
        std::vector<int> stopped = ZeroPivotEquations(messages);
        ASSERT_EQ(stopped.size(), 1u) << messages;
        EXPECT_GE(stopped[0], 3);  // a free equation
        EXPECT_EQ(analysis::LastSparseFigures().mechanismEquation, stopped[0]);
        EXPECT_TRUE(Has(messages, " Уравнений      6")) << messages;
        EXPECT_FALSE(Has(messages, " Реакции"));
        EXPECT_TRUE(Has(messages, " Конец расчета методом конечных элементов"));
        // The records are as the dense run left them, byte for byte.
        EXPECT_EQ(
            std::memcmp(before.nodes.data(), after.nodes.data(), sizeof(model::NodeRecord) * 3), 0);
        EXPECT_EQ(std::memcmp(before.elements.data(), after.elements.data(),
                              sizeof(model::ElementRecord) * 2),
                  0);
        EXPECT_EQ(std::memcmp(before.supports.data(), after.supports.data(),
                              sizeof(model::SupportRecord) * 2),
                  0);
    }
}

// A node 1e38 away: the solution does not fit a 32-bit record. Both paths
// call the system singular and write nothing.
TEST_F(Sparse, SolutionBeyondTheRecordsIsSingularAndNotWritten) {
    NewScheme(0, 2);
    AddNode(0, 0);
    AddNode(1e38, 0, 0, 10, 0);
    AddNode(0, 1000, 0, 0, -5);
    AddElement(2, {1, 2}, 100);
    AddElement(2, {2, 3}, 100);
    AddElement(2, {1, 3}, 100);
    Fix(1, {1, 2});
    AddSupport(3, 1);
    // Results of an analysis before, which must stay.
    model::NodeRecord node = model::Node(2);
    node.UX = 7;
    model::PutNode(2, node);
    model::ElementRecord rod = model::Element(1);
    rod.N = 3;
    model::PutElement(1, rod);
    model::SupportRecord support = model::Support(1);
    support.reaction = 2;
    model::PutSupport(1, support);
    const ResultSet before = TakeResults();
    for (SolverChoice path : {SolverChoice::Dense, SolverChoice::Sparse}) {
        SCOPED_TRACE(path == SolverChoice::Dense ? "dense" : "sparse");
        std::string messages;
        EXPECT_EQ(Run(path, &messages), AnalysisOutcome::Singular);
        EXPECT_TRUE(Has(messages, " Решение не конечно: система вырождена")) << messages;
        EXPECT_FALSE(analysis::LastResults().written);
        ResultSet after = TakeResults();
        EXPECT_EQ(after.displacements, before.displacements);
        EXPECT_EQ(after.forces, before.forces);
        EXPECT_EQ(after.reactions, before.reactions);
    }
}

TEST_F(Sparse, AutoTakesTheDenseStoreWhenTheMatrixFits) {
    Options().solver = SolverChoice::Auto;
    NewScheme(0, 2);
    AddNode(0, 0);
    AddNode(3, 0);
    AddNode(0, 4, 0, 10, 0);
    AddElement(2, {1, 2}, 1);
    AddElement(2, {2, 3}, 1);
    AddElement(2, {1, 3}, 1);
    Fix(1, {1, 2});
    AddSupport(2, 2);
    std::string messages;
    ASSERT_EQ(Analyse(&messages), AnalysisOutcome::Solved);
    EXPECT_EQ(analysis::LastPath(), SolverChoice::Dense);
    EXPECT_TRUE(Has(messages, " Плотная матрица. Уравнений        6")) << messages;
    EXPECT_FALSE(analysis::UsesSparsePath(SolverChoice::Auto, 6, 3));
    // Beyond the crossover the sparse path is the faster one.
    EXPECT_TRUE(analysis::UsesSparsePath(SolverChoice::Auto, analysis::kDenseMostEquations + 1, 0));

    // One block (16379 entries): the girder's 164 equations and 5 saved rows
    // need 27716 entries, so the sparse path runs and MAT.TMP stays away.
    UseBlocks(1);
    PlaneGirder();
    EXPECT_FALSE(analysis::UsesSparsePath(SolverChoice::Auto, 127, 1));  // 16256 entries fit
    EXPECT_TRUE(analysis::UsesSparsePath(SolverChoice::Auto, 164, 5));
    ASSERT_EQ(Analyse(&messages), AnalysisOutcome::Solved);
    EXPECT_EQ(analysis::LastPath(), SolverChoice::Sparse);
    EXPECT_FALSE(std::filesystem::exists(testsupport::RunFile("MAT.TMP")));
    ResultSet sparse = TakePreciseResults();
    Options().solver = SolverChoice::Dense;
    ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
    EXPECT_TRUE(std::filesystem::exists(testsupport::RunFile("MAT.TMP")));
    ExpectAgree(TakePreciseResults(), sparse, "girder on disk");
}

TEST_F(Sparse, AutoTakesTheSparsePathForAWideBand) {
    Options().solver = SolverChoice::Auto;
    // A chain of 100 nodes closed by a rod from the first to the last: 200
    // equations, a band of 199, an elimination of 200 x 199^2 steps.
    NewScheme(0, 2);
    for (int i = 0; i < 100; ++i) AddNode(i, i % 2, 0, 0, i == 50 ? -5 : 0);
    for (int i = 1; i < 100; ++i) AddElement(2, {i, i + 1}, 1);
    for (int i = 1; i + 2 <= 100; ++i) AddElement(2, {i, i + 2}, 1);
    AddElement(2, {1, 100}, 1);
    Fix(1, {1, 2});
    Fix(100, {2});
    EXPECT_EQ(analysis::EquationBandwidth(), 199);
    EXPECT_TRUE(analysis::UsesSparsePath(SolverChoice::Auto, 200, 3));
    ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
    EXPECT_EQ(analysis::LastPath(), SolverChoice::Sparse);
    ResultSet sparse = TakePreciseResults();
    Options().solver = SolverChoice::Dense;
    ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
    EXPECT_EQ(analysis::LastPath(), SolverChoice::Dense);
    ExpectAgree(TakePreciseResults(), sparse, "wide band");
}

namespace {

// A cube lattice of n x n x n nodes, every cell cut into tetrahedra by its
// face and body diagonals; the bottom held, the top loaded.
void CubeLattice(int n) {
    NewScheme(0, 3);
    auto id = [n](int i, int j, int k) { return (k * n + j) * n + i + 1; };
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                AddNode(i * 1000.0, j * 1000.0, k * 1000.0, 0, 0, k == n - 1 ? -10 : 0);
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                int a = id(i, j, k);
                if (i + 1 < n) model::AddRod(a, id(i + 1, j, k), 10);
                if (j + 1 < n) model::AddRod(a, id(i, j + 1, k), 10);
                if (k + 1 < n) model::AddRod(a, id(i, j, k + 1), 10);
                if (i + 1 < n && j + 1 < n) model::AddRod(a, id(i + 1, j + 1, k), 5);
                if (i + 1 < n && k + 1 < n) model::AddRod(a, id(i + 1, j, k + 1), 5);
                if (j + 1 < n && k + 1 < n) model::AddRod(a, id(i, j + 1, k + 1), 5);
                if (i + 1 < n && j + 1 < n && k + 1 < n)
                    model::AddRod(a, id(i + 1, j + 1, k + 1), 5);
            }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) Fix(id(i, j, 0), {1, 2, 3});
}

int ThreadsOfTheProcess() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return 0;
}

// OpenBLAS starts on one thread; a factorisation that wants more gets them
// made then, and gives the answer one thread gives.
TEST_F(Sparse, AFactorisationOnMoreBlasThreadsGetsThemMadeAndAgrees) {
    CubeLattice(16);
    build::Options().threads.blas = 1;
    ASSERT_EQ(Run(SolverChoice::Sparse), AnalysisOutcome::Solved);
    std::vector<double> one = analysis::LastResults().displacements;
    build::Options().threads.blas = 4;
    ASSERT_EQ(Run(SolverChoice::Sparse), AnalysisOutcome::Solved);
    build::Options().threads.blas = 0;
    EXPECT_GE(ThreadsOfTheProcess(), 4);
    const std::vector<double>& four = analysis::LastResults().displacements;
    ASSERT_EQ(four.size(), one.size());
    double largest = 0, difference = 0;
    for (size_t q = 0; q < one.size(); ++q) {
        largest = std::max(largest, std::fabs(one[q]));
        difference = std::max(difference, std::fabs(one[q] - four[q]));
    }
    EXPECT_GT(largest, 0);
    EXPECT_LE(difference, 1e-9 * largest);
}

// Everything an analysis leaves: its precise results, the records and its
// messages.
struct Everything {
    AnalysisOutcome outcome;
    ResultSet precise, stored;
    std::string messages;
};

Everything AnalyseAll(SolverChoice path) {
    Everything all;
    build::Options().solver = path;
    all.outcome = Analyse(&all.messages);
    if (analysis::LastResults().written) all.precise = TakePreciseResults();
    all.stored = TakeResults();
    return all;
}

void ExpectSame(const Everything& a, const Everything& b) {
    EXPECT_EQ(a.outcome, b.outcome);
    EXPECT_EQ(a.messages, b.messages);
    EXPECT_EQ(a.precise.displacements, b.precise.displacements);
    EXPECT_EQ(a.precise.reactions, b.precise.reactions);
    EXPECT_EQ(a.precise.forces, b.precise.forces);
    EXPECT_EQ(a.stored.displacements, b.stored.displacements);
    EXPECT_EQ(a.stored.reactions, b.stored.reactions);
    EXPECT_EQ(a.stored.forces, b.stored.forces);
    ASSERT_EQ(a.stored.nodes.size(), b.stored.nodes.size());
    for (size_t i = 0; i < a.stored.nodes.size(); ++i)
        EXPECT_EQ(a.stored.nodes[i].mark, b.stored.nodes[i].mark) << "node " << i + 1;
}

// A scheme with faults in many elements and nodes: the check's messages
// come in element order, then the nodes.
void FaultyLattice() {
    SpaceLattice();
    for (int e = 3; e <= model::Scheme.ElementCount; e += 7) {
        model::ElementRecord el = model::Element(e);
        if (e % 3 == 0) el.material = 9;
        if (e % 3 == 1) el.nodes[1] = 999;
        if (e % 3 == 2) el.type = 7;
        model::PutElement(e, el);
    }
    model::AddNode(50, 50, 50);  // joined to nothing
}

}  // namespace

// The check, the assembly and the element forces run in parts on several
// threads: any size of part, on one thread or four, gives the same bits,
// the same records and the same messages in the same order.
TEST_F(Sparse, PartsAndThreadsChangeNothing) {
    struct Case {
        const char* what;
        void (*make)();
    } cases[] = {
        {"plane girder", PlaneGirder},
        {"space lattice", SpaceLattice},
        {"plates of triangles", [] { PlateSheet(2); }},
        {"hinged frame", HingedFrame},
        {"tetrahedra", TetrahedronBlock},
        {"flat sheet", FlatSheetInSpace},
        {"faults in the check", FaultyLattice},
    };
    for (const Case& c : cases) {
        for (SolverChoice path : {SolverChoice::Dense, SolverChoice::Sparse}) {
            SCOPED_TRACE(std::string(c.what) +
                         (path == SolverChoice::Dense ? " dense" : " sparse"));
            c.make();
            const Everything whole = AnalyseAll(path);
            if (whole.outcome == AnalysisOutcome::Solved) {
                // The progress of the element forces, as one walk of the
                // elements gives it: every element on the dense path, every
                // hundredth on the sparse one.
                const int elements = model::Scheme.ElementCount;
                const int step = path == SolverChoice::Dense ? 1 : std::max(elements / 100, 1) + 1;
                std::string expected;
                for (int e = 1; e <= elements; e += step)
                    expected += " Усилия в элементах " + base::FormatInt(e, 4) + "\n";
                std::string found;
                for (size_t at = whole.messages.find(" Усилия в элементах ");
                     at != std::string::npos;
                     at = whole.messages.find(" Усилия в элементах ", at + 1))
                    found += whole.messages.substr(at, whole.messages.find('\n', at) - at + 1);
                EXPECT_EQ(found, expected);
            }
            for (int threads : {1, 4})
                for (int64_t partSize : {1, 3, 50}) {
                    SCOPED_TRACE(std::to_string(threads) + " threads, parts of " +
                                 std::to_string(partSize));
                    base::SetWorkersForTests(threads);
                    base::SetPartSizeForTests(partSize);
                    c.make();
                    ExpectSame(AnalyseAll(path), whole);
                    base::SetWorkersForTests(0);
                    base::SetPartSizeForTests(0);
                }
        }
    }
}

// Nested dissection split by separators, its parts ordered on several
// threads: the results agree with the dense path and do not depend on the
// number of threads.
TEST_F(Sparse, SplitDissectionAgreesAndIsTheSameOnAnyThreads) {
    build::Options().ordering = analysis::SparseOrdering::NodeNestedDissection;
    SpaceLattice();
    ASSERT_EQ(Run(SolverChoice::Dense), AnalysisOutcome::Solved);
    const ResultSet dense = TakePreciseResults();
    ASSERT_EQ(Run(SolverChoice::Sparse), AnalysisOutcome::Solved);
    const double unsplitFactor = analysis::LastSparseFigures().factorNonZeros;
    analysis::SetDissectionPartForTests(10);
    std::vector<ResultSet> runs;
    for (int threads : {1, 4, 4}) {
        base::SetWorkersForTests(threads);
        SpaceLattice();
        ASSERT_EQ(Run(SolverChoice::Sparse), AnalysisOutcome::Solved);
        runs.push_back(TakePreciseResults());
        EXPECT_NE(analysis::LastSparseFigures().factorNonZeros, unsplitFactor);  // split
        ExpectAgree(dense, runs.back(), "split dissection");
        EXPECT_EQ(runs.back().displacements, runs.front().displacements);
        EXPECT_EQ(runs.back().forces, runs.front().forces);
    }
    base::SetWorkersForTests(0);
    analysis::SetDissectionPartForTests(0);
}

// One analysis: scheme check, assembly of the stiffness matrix, loads and
// supports, then the solution and the results.

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "analysis/internal.h"
#include "analysis/mumps.h"
#include "base/parallel.h"
#include "model/scheme.h"
#include "model/store.h"

namespace analysis {

using model::Scheme;

const char* const kEndMessage = " Конец расчета методом конечных элементов";

// The product is taken in int. PrepareAnalysis forms the same product in 64 bits and turns away
// anything above INT_MAX / 2 before the scheme check or the assembly relies on it.
int EquationCount() { return Scheme.DofPerNode * Scheme.NodeCount; }

static bool SamePoint(const std::vector<NodeData>& nodes, int a, int b) {
    const NodeData& p = TableEntry(nodes, a);
    const NodeData& q = TableEntry(nodes, b);
    return p.X == q.X && p.Y == q.Y && p.Z == q.Z;
}

// A rod from a node to itself, an element that names a node twice, and
// nodes of a rod or plate that stand at the same point: no length or area
// to divide by, whatever the scheme kind.
static int RepeatedOrCoincidentNodes(const model::ElementRecord& el,
                                     const std::vector<NodeData>& nodes,
                                     const std::string& element) {
    int count = std::min(NodesNeeded(el.type), 4);
    for (int a = 0; a < count; ++a) {
        for (int b = a + 1; b < count; ++b) {
            int na = NodeIndex(el.nodes[a]), nb = NodeIndex(el.nodes[b]);
            if (na == nb) {
                ReportAnalysisError(element + (el.type == model::kRod
                                                   ? "  Стержень из узла в тот же узел"
                                                   : "  Узел" + Width(na, 5) + "  повторяется"));
                return 1;
            }
            if (el.type != model::kSolid && SamePoint(nodes, na, nb)) {
                ReportAnalysisError(
                    element + (el.type == model::kRod ? "  Нулевая длина" : "  Нулевая площадь"));
                return 1;
            }
        }
    }
    return 0;
}

// The degenerate shape of an element whose nodes are all valid, or nullptr.
// Only shapes that the formulation of the current scheme kind divides by.
static const char* DegenerateShape(const model::ElementRecord& el,
                                   const std::vector<NodeData>& nodes) {
    model::SchemeKind kind = model::CurrentSchemeKind();
    bool truss = model::IsTrussKind(kind);
    bool frame = kind == model::SchemeKind::PlaneFrame;
    double P[4][3];
    int count = std::min(el.nodeCount, 4);
    // Only the rows below count are filled. The caller must have compared nodeCount with
    // NodesNeeded first, as CheckSchemeWith does, or the tests below would read coordinates that
    // were not set.
    for (int slot = 0; slot < count; ++slot) TablePoint(nodes, el.nodes[slot], P[slot]);
    if (truss && el.type == model::kTrianglePlate) {
        TriangleFrame f;
        MakeTriangleFrame(P[0], P[1], P[2], f);
        // Two formulas for the same doubled area that round differently, so an exact zero from
        // either one counts as degenerate.
        if (f.doubleArea == 0 || f.determinant == 0) return "  Нулевая площадь";
    } else if (truss && el.type == model::kQuadPlate) {
        double a, b, d;
        QuadDimensions(P, a, b, d);
        double d13[3], d24[3], n[3];
        Sub3(P[2], P[0], d13);
        Sub3(P[3], P[1], d24);
        Cross3(d13, d24, n);
        // The cross product of the diagonals has twice the area as its length. For the unit square
        // the diagonals are (1, 1, 0) and (-1, 1, 0), which gives 2. It vanishes when the
        // diagonals are parallel or one of them has no length, even where a and b are not zero.
        if (a == 0 || b == 0 || d == 0 || Length3(n) == 0) return "  Нулевая площадь";
        // In this mode PlateOfTriangles builds the plate from two triangles. A quadrilateral with
        // three corners on one line has area, yet one of its triangles may have none, so the same
        // split is tested here.
        if (Scheme.PlateMode == 2) {
            int split[2][3] = {{0, 1, 3}, {1, 2, 3}}, other[2][3] = {{0, 1, 2}, {0, 2, 3}};
            auto& corners = SplitAlong24(P) ? split : other;
            for (auto& t : corners) {
                TriangleFrame f;
                MakeTriangleFrame(P[t[0]], P[t[1]], P[t[2]], f);
                if (f.doubleArea == 0) return "  Нулевая площадь";
            }
        }
    } else if (kind == model::SchemeKind::SpaceTruss && el.type == model::kSolid) {
        double dN[4][3];
        // A zero determinant means the four corners lie in one plane; the shape derivatives would
        // be divided by it.
        if (TetrahedronDerivatives(P, dN) == 0) return "  Нулевой объем";
    } else if (frame && el.type == model::kRod) {
        // Rods are tested in the plane frame only: FrameBeam divides by the length, whereas
        // AddRodStiffness gives a truss rod of zero length no stiffness.
        double d[3];
        Sub3(P[1], P[0], d);
        if (Length3(d) == 0) return "  Нулевая длина";
    }
    return nullptr;
}

// Records are read from the stores in batches of this many.
constexpr int kBatch = 65536;
// Elements a part of a parallel loop takes.
constexpr int64_t kElementsPerPart = 32768;

// Element data that no formulation can take: it would give plausible
// forces of the wrong sign or size, or a singular system, depending on the
// path the scheme's size chooses. The values are those the element has when
// fetched (its section type's, when it has one). Messages are appended to
// the element's own text; the count of faults is returned.
static int BadElementData(const model::ElementRecord& el, const std::vector<NodeData>& nodes,
                          const std::string& element) {
    int faults = 0;
    auto fault = [&](const std::string& what) {
        ReportAnalysisError(element + what);
        ++faults;
    };
    if (model::MaterialInRange(el.material) && !(model::MaterialModulus(el.material) > 0))
        fault("  Модуль упругости не больше нуля");
    if (el.type == model::kRod && !(el.F > 0)) fault("  Площадь сечения не больше нуля");
    if (model::IsPlate(el.type) && !(el.F > 0)) fault("  Толщина не больше нуля");
    faults += RepeatedOrCoincidentNodes(el, nodes, element);
    return faults;
}

bool ReadNodeTable(std::vector<NodeData>& nodes) {
    int count = std::max(Scheme.NodeCount, 0);
    nodes.assign(static_cast<size_t>(count) + 1, NodeData{0, 0, 0, {0, 0, 0}});
    std::vector<model::NodeRecord> batch;
    for (int done = 0; done < count && !model::StoreFailed(); done += kBatch) {
        int n = std::min(kBatch, count - done);
        batch.resize(static_cast<size_t>(n));
        if (!model::ReadNodes(done + 1, n, batch.data())) break;
        for (int k = 0; k < n; ++k) {
            const model::NodeRecord& r = batch[k];
            nodes[done + 1 + k] = NodeData{r.X, r.Y, r.Z, {r.PX, r.PY, r.PZ}};
        }
    }
    return !model::StoreFailed();
}

bool ReadElementTable(model::ElementTable& elements) {
    elements.resize(static_cast<size_t>(std::max(Scheme.ElementCount, 0)));
    return model::ReadElements(1, static_cast<int>(elements.size()), elements.data());
}

int ElementParts(const model::ElementTable& elements) {
    return base::PartCount(static_cast<int64_t>(elements.size()), base::PartSize(kElementsPerPart));
}

void ElementsOfPart(const model::ElementTable& elements, int parts, int p, int& first, int& last) {
    int64_t begin = 0, end = 0;
    base::PartRange(static_cast<int64_t>(elements.size()), parts, p, begin, end);
    first = static_cast<int>(begin);
    last = static_cast<int>(end);
}

const NodeData& TableEntry(const std::vector<NodeData>& nodes, int n) {
    // NodeIndex drops the sign, which marks a hinge in a plane frame, so -7 and 7 find the same
    // node.
    size_t index = static_cast<size_t>(NodeIndex(n));
    return nodes[index < nodes.size() ? index : 0];  // 0: the origin, all zero
}

void TablePoint(const std::vector<NodeData>& nodes, int n, double P[3]) {
    const NodeData& d = TableEntry(nodes, n);
    P[0] = d.X;
    P[1] = d.Y;
    P[2] = d.Z;
}

// A second support of a node in the same direction: which imposed
// displacement holds, and which of the two carries the reaction, would be
// a matter of their order. Supports that do not fit the scheme are left to
// the boundary-condition message of the assembly.
static int RepeatedSupports() {
    int errors = 0;
    int neq = EquationCount();
    // For each equation the number of the support that took it first, 0 while it is free.
    std::vector<int> first(static_cast<size_t>(std::max(neq, 0)) + 1, 0);
    for (int s = 1; s <= Scheme.SupportCount && !model::StoreFailed(); ++s) {
        const model::SupportRecord sup = model::Support(s);
        if (!SupportApplies(sup, neq)) continue;
        // SupportApplies has just confirmed that the equation is within 1..neq, so the index fits.
        // If supports 3, 7 and 9 share an equation, 7 and 9 are both reported against 3, because
        // the holder is not replaced.
        int& holder = first[sup.equation];
        if (holder == 0) {
            holder = s;
            continue;
        }
        ReportAnalysisError(" Опора" + Width(s, 5) + "  Узел" + Width(sup.node, 5) +
                            "  Направление" + Width(sup.direction, 3) + "  Повторяет опору" +
                            Width(holder, 5));
        ++errors;
    }
    return errors;
}

// The checks of element e (record el); its nodes get their marks. Runs
// in parts on several threads: a mark is the node's own number whoever
// writes it, and the errors are kept in element order.
static int CheckElement(int e, const model::ElementRecord& el, const std::vector<NodeData>& nodes,
                        std::vector<int>& marks) {
    int errors = 0;
    auto element = [e] { return " Элемент" + Width(e, 5); };
    int slots = std::clamp(el.nodeCount, 0, 8);
    bool nodesValid = true;
    for (int slot = 0; slot < slots; ++slot) {
        long n = el.nodes[slot] == INT_MIN ? -static_cast<long>(INT_MIN) : std::abs(el.nodes[slot]);
        if (n >= 1 && n <= Scheme.NodeCount) {
            std::atomic_ref<int>(marks[n]).store(static_cast<int>(n), std::memory_order_relaxed);
        } else {
            ReportAnalysisError(element() + "  Узел" + Width(n, 5) +
                                "  Номер узла выходит за границы");
            ++errors;
            nodesValid = false;
        }
    }
    int needed = NodesNeeded(el.type);
    if (needed == 0) {
        // Not one of the element types: its matrix would be left out
        // without a word.
        ReportAnalysisError(element() + "  Неизвестный тип элемента" + Width(el.type, 5));
        return errors + 1;
    }
    if (el.nodeCount < needed || el.nodeCount > 4) {
        ReportAnalysisError(element() + "  Неверное число узлов" + Width(el.nodeCount, 5));
        return errors + 1;
    }
    if (!model::SectionTypeInRange(el.sectionType)) {
        ReportAnalysisError(element() + "  Сечение" + Width(el.sectionType, 5) +
                            "  Номер сечения выходит за границы");
        ++errors;
    }
    if (!model::MaterialInRange(el.material)) {
        ReportAnalysisError(element() + "  Материал" + Width(el.material, 5) +
                            "  Номер материала выходит за границы");
        ++errors;
    }
    if (!nodesValid) return errors;
    int dataErrors = BadElementData(el, nodes, element());
    errors += dataErrors;
    if (dataErrors > 0) return errors;  // its shape says nothing more
    if (const char* shape = DegenerateShape(el, nodes)) {
        ReportAnalysisError(element() + shape);
        ++errors;
    }
    return errors;
}

// The elements are checked in parts on several threads; the marks are
// gathered in memory and written in one pass over the nodes, so that a
// large scheme costs one walk of UZEL.TMP, not a seek per element node.
int CheckSchemeWith(const std::vector<NodeData>& nodes, const model::ElementTable& elements) {
    std::vector<int> marks(static_cast<size_t>(std::max(Scheme.NodeCount, 0)) + 1, 0);
    const int parts = ElementParts(elements);
    std::vector<int> partErrors(static_cast<size_t>(parts), 0);
    bool checked = RunPartsReporting(
        parts,
        [&](int p) {
            int first = 0, last = 0;
            ElementsOfPart(elements, parts, p, first, last);
            for (int e = first; e < last; ++e)
                partErrors[p] += CheckElement(e + 1, elements[e], nodes, marks);
        },
        0, 1);
    int errors = 0;
    for (int partError : partErrors) errors += partError;
    if (!checked) return errors;
    std::vector<model::NodeRecord> batch;
    for (int done = 0; done < Scheme.NodeCount && !model::StoreFailed(); done += kBatch) {
        int count = std::min(kBatch, Scheme.NodeCount - done);
        batch.resize(static_cast<size_t>(count));
        if (!model::ReadNodes(done + 1, count, batch.data())) break;
        for (int k = 0; k < count; ++k) batch[k].mark = marks[done + 1 + k];
        model::PutNodes(done + 1, count, batch.data());
        for (int n = done + 1; n <= done + count; ++n) {
            if (marks[n] == 0) {
                ReportAnalysisError(" Узел" + Width(n, 5) + " не связан с элементами");
                ++errors;
            }
        }
    }
    return errors + RepeatedSupports();
}

// Fills list[1..m] with the global equation of each matrix row and returns m. With two degrees of
// freedom, nodes 3 and -5 give 5, 6, 9, 10. A node number outside the scheme gives zeros, which
// hold its place in the matrix and which the callers skip.
int EquationList(const model::ElementRecord& el, int list[13]) {
    int dof = Scheme.DofPerNode;
    if (dof < 1) return 0;
    // The second limit keeps m within the 12 rows of an element matrix: six degrees of freedom per
    // node leave room for two nodes, three for four.
    int slots = std::clamp(el.nodeCount, 0, std::min(4, 12 / dof));
    int m = 0;
    for (int a = 0; a < slots; ++a) {
        int node = NodeIndex(el.nodes[a]);
        for (int c = 1; c <= dof; ++c)
            list[++m] = (node >= 1 && node <= Scheme.NodeCount) ? (node - 1) * dof + c : 0;
    }
    return m;
}

// Adds the full square, both triangles, to what is already stored. The matrix entries must
// therefore have been zeroed before the first element.
static void AddElementMatrix(const model::ElementRecord& el, const ElementMatrix& k) {
    int list[13];
    int m = EquationList(el, list);
    for (int r = 1; r <= m; ++r) {
        if (list[r] == 0) continue;
        for (int t = 1; t <= m; ++t) {
            if (list[t] == 0) continue;
            int64_t p = LinearIndex(list[r], list[t]);
            // Entries held in memory are changed in place. The others need a read and a write
            // through the store, and a failure there is left for the caller to find with
            // StoreFailed().
            if (double* entry = EntryInMemory(p)) {
                *entry += k[r][t];
            } else {
                double value = 0;
                MAT_GET(p, value);
                MAT_PUT(p, value + k[r][t]);
            }
        }
    }
}

void AddElementTimesColumns(const model::ElementRecord& el, const std::vector<NodeData>& nodes,
                            const double* U, int columns, ColumnLayout inU, long double* force,
                            ColumnLayout inForce, double* diagonal, int64_t first, int64_t last) {
    if (FormulationNodes(el) == 0) return;
    int list[13];
    const int m = EquationList(el, list);
    bool touches = false;
    for (int r = 1; r <= m && !touches; ++r) touches = list[r] > first && list[r] <= last;
    if (!touches) return;
    ElementMatrix k;
    TableElementStiffness(el, nodes, k);
    for (int r = 1; r <= m; ++r) {
        if (list[r] <= first || list[r] > last) continue;
        if (diagonal) diagonal[list[r] - 1] += k[r][r];
        for (int c = 0; c < columns; ++c) {
            long double sum = 0;
            for (int t = 1; t <= m; ++t)
                if (list[t] != 0 && k[r][t] != 0)
                    sum += k[r][t] * static_cast<long double>(U[inU.At(c, list[t])]);
            force[inForce.At(c, list[r])] += sum;
        }
    }
}

// In parts over ranges of equations: each part walks every element and
// adds only to its own equations, so that every equation's sum is made in
// element order as one walk makes it, the same bits on any number of
// threads.
bool Residual(const std::vector<double>& u, const std::vector<NodeData>& nodes,
              std::vector<double>& residual) {
    const int neq = static_cast<int>(u.size()), dof = Scheme.DofPerNode;
    std::vector<long double> force(static_cast<size_t>(neq), 0.0L);
    residual.assign(static_cast<size_t>(neq), 0.0);
    if (!HoldAnalysisElements()) return false;
    const model::ElementTable& elements = AnalysisElements();
    const ColumnLayout byColumn{static_cast<size_t>(neq), 1};
    const int parts = base::PartCount(neq, base::PartSize(int64_t{1} << 16));
    bool finished = RunPartsReporting(
        parts,
        [&](int p) {
            int64_t first = 0, last = 0;
            base::PartRange(neq, parts, p, first, last);
            for (const model::ElementRecord& el : elements)
                AddElementTimesColumns(el, nodes, u.data(), 1, byColumn, force.data(), byColumn,
                                       nullptr, first, last);
        },
        0.5, 0.5);
    // Stopped: no correction (the analysis ends as stopped).
    if (!finished) return !model::StoreFailed();
    for (int q = 0; q < neq && dof >= 1; ++q) {
        long double load = q % dof < 3 ? nodes[q / dof + 1].values[q % dof] : 0.0f;
        residual[q] = static_cast<double>(load - force[q]);
    }
    return !model::StoreFailed();
}

// The equation number is used as an index into the matrix and the vectors, so assembly, recovery
// and the search for repeated supports all pass through this test first.
bool SupportApplies(const model::SupportRecord& s, int neq) {
    return s.direction >= 1 && s.direction <= Scheme.DofPerNode && s.equation >= 1 &&
           s.equation <= neq;
}

void ReportSupportError(int s, const model::SupportRecord& sup) {
    ReportAnalysisError(" ***   Ошибка в граничных условиях   ***",
                        " Опора " + Width(s, 4) + " Узел " + Width(sup.node, 4) + " Направление " +
                            Width(sup.direction, 4));
}

// Returns false whatever the reason, so that a caller can record the outcome and leave in one
// statement. A null outcome is allowed.
bool Fail(AnalysisOutcome* outcome, AnalysisOutcome why) {
    if (outcome) *outcome = why;
    return false;
}

static model::ElementTable& TheElements();

bool PrepareAnalysis(AnalysisOutcome* outcome, int& neq, std::vector<NodeData>& nodes,
                     void (*tablesRead)()) {
    int64_t neq64 = static_cast<int64_t>(Scheme.DofPerNode) * Scheme.NodeCount;
    if (neq64 <= 0) {
        Say(0, kEndMessage);
        return Fail(outcome, AnalysisOutcome::NoNodes);
    }
    // Only these kinds have element formulations; anything else would give
    // meaningless numbers.
    model::SchemeKind kind = model::CurrentSchemeKind();
    if (!model::IsTrussKind(kind) && kind != model::SchemeKind::PlaneFrame) {
        ReportAnalysisError(Scheme.DofPerNode == 6 ? " Расчет пространственной рамы не предусмотрен"
                                                   : " Расчет схемы этого типа не предусмотрен");
        return Fail(outcome, AnalysisOutcome::Refused);
    }
    if (neq64 > INT_MAX / 2) {
        model::ReportStoreError("MAT_PUT", "Запись файла");
        return Fail(outcome, AnalysisOutcome::StorageFailed);
    }
    neq = static_cast<int>(neq64);

    BeginPhase(Phase::Check);
    Say(0, " Контроль схемы ");
    model::ElementTable& elements = TheElements();
    // RunAnalysis read the elements with the former results.
    bool read = ReadNodeTable(nodes) && (static_cast<int>(elements.size()) == Scheme.ElementCount ||
                                         ReadElementTable(elements));
    if (read && tablesRead) tablesRead();
    int errors = read ? CheckSchemeWith(nodes, elements) : 0;
    if (model::StoreFailed()) return Fail(outcome, AnalysisOutcome::StorageFailed);
    if (StopRequested()) return Fail(outcome, AnalysisOutcome::Stopped);
    if (errors > 0) {
        Say(0, kEndMessage);
        return Fail(outcome, AnalysisOutcome::CheckFailed);
    }
    return true;
}

// The dense system between its phases: the right-hand side and then the
// solution of equations 1..neq (index 0 unused), and the zero pivots the
// elimination met.
struct DenseSystem {
    int neq = 0;
    std::vector<double> values;
    // The table read for the scheme check, kept so that the refinement and the results use the
    // same coordinates and loads without another walk of the store.
    std::vector<NodeData> nodes;
    std::vector<char> supported;  // by equation, 1..neq
    PivotCounts pivots;
    // They keep the phases in order: AssembleSystem sets the first at its very end, DenseSolve
    // needs it and sets the second, and DenseRecover needs the second and clears both.
    bool assembled = false, solved = false;
};

// The driver's state: the elements and the dense system of the analysis
// under way, and the path the last analysis took.
static struct {
    model::ElementTable elements;
    bool elementsLetGo = false;  // the factor has their room until they are read again
    DenseSystem dense;
    SolverChoice lastPath = SolverChoice::Dense;
} driver;

static model::ElementTable& TheElements() { return driver.elements; }
const model::ElementTable& AnalysisElements() { return driver.elements; }

void LetGoOfAnalysisElements() {
    model::ElementTable().swap(driver.elements);
    driver.elementsLetGo = true;
}

bool HoldAnalysisElements() {
    if (!driver.elementsLetGo) return true;
    driver.elementsLetGo = false;
    return ReadElementTable(driver.elements);
}

bool AssembleSystem(AnalysisOutcome* outcome) {
    DenseSystem& dense = driver.dense;
    dense.assembled = dense.solved = false;
    std::vector<double>().swap(dense.values);
    std::vector<char>().swap(dense.supported);
    int neq = 0;
    std::vector<NodeData>& nodes = dense.nodes;
    if (!PrepareAnalysis(outcome, neq, nodes)) return false;
    int supports = std::max(Scheme.SupportCount, 0);
    SetColumnRange(1, neq);
    BeginPhase(Phase::Assembly);

    Say(0, " Плотная матрица. Уравнений " + Width(neq, 8));
    Say(0, " Матрица ");
    ReserveMatrix((static_cast<int64_t>(neq) + supports) * neq);
    ZeroEntries(1, static_cast<int64_t>(neq) * neq);
    if (model::StoreFailed()) return Fail(outcome, AnalysisOutcome::StorageFailed);

    // One walk of the elements; the node coordinates come from the table.
    ElementMatrix k;
    const double elementCount = std::max(Scheme.ElementCount, 1);
    for (int e = 1; e <= Scheme.ElementCount; ++e) {
        if (e % 1024 == 0 && Progressing(e / elementCount))
            return Fail(outcome, AnalysisOutcome::Stopped);
        const model::ElementRecord& el = driver.elements[e - 1];
        TableElementStiffness(el, nodes, k);
        AddElementMatrix(el, k);
        if (model::StoreFailed()) return Fail(outcome, AnalysisOutcome::StorageFailed);
    }

    // Right-hand side: the nodal loads (in a plane frame PZ is the moment).
    const int dof = Scheme.DofPerNode;
    dense.values.assign(static_cast<size_t>(neq) + 1, 0.0);
    for (int n = 1; n <= Scheme.NodeCount; ++n)
        for (int c = 0; c < dof && c < 3; ++c)
            dense.values[(n - 1) * dof + c + 1] = nodes[n].values[c];
    dense.supported.assign(static_cast<size_t>(neq) + 1, 0);

    // Supports: keep the assembled row, replace it by a unit row, and the
    // imposed displacement replaces the right-hand side.
    std::vector<double> row(neq);
    for (int s = 1; s <= supports; ++s) {
        const model::SupportRecord sup = model::Support(s);
        if (!SupportApplies(sup, neq)) {
            ReportSupportError(s, sup);
            continue;
        }
        int q = sup.equation;
        ReadEntries(LinearIndex(q, 1), neq, row.data());
        WriteEntries(LinearIndex(neq + s, 1), neq, row.data());
        ZeroEntries(LinearIndex(q, 1), neq);
        PutEntry(q, q, 1.0);
        dense.values[q] = sup.displacement;
        dense.supported[q] = 1;
        if (model::StoreFailed()) return Fail(outcome, AnalysisOutcome::StorageFailed);
    }
    dense.neq = neq;
    dense.assembled = true;
    return true;
}

// One correction of the solution: the residual of the free equations,
// solved with the eliminated matrix.
static bool RefineDense() {
    DenseSystem& dense = driver.dense;
    const int neq = dense.neq;
    std::vector<double> u(dense.values.begin() + 1, dense.values.end()), r;
    if (!Residual(u, dense.nodes, r)) return false;
    std::vector<double> correction(static_cast<size_t>(neq) + 1, 0.0);
    for (int q = 1; q <= neq; ++q)
        if (!dense.supported[q]) correction[q] = r[q - 1];
    SolveAgain(neq, correction);
    for (int q = 1; q <= neq; ++q) dense.values[q] += correction[q];
    return !model::StoreFailed();
}

// ---- Load cases on the dense path (cases.cpp): the elimination solved the
// records' case; every other case is solved again with what it left, then
// all are corrected. An equation without stiffness that a case loads makes
// that case singular; a zero pivot beyond those makes every case singular.

static bool DenseSolveCases() {
    DenseSystem& dense = driver.dense;
    const int neq = dense.neq;
    if (!GatherCases(dense.nodes, neq)) return false;
    const int k = CaseCount(), current = CurrentCaseColumn();
    CaseColumns& U = CaseSolutions();
    U.assign(static_cast<size_t>(neq) * k, 0.0);
    std::vector<double> values(static_cast<size_t>(neq) + 1);
    for (int c = 0; c < k; ++c) {
        if (c == current) {
            values = dense.values;
        } else {
            const double* load = CaseLoads(c);
            for (int q = 1; q <= neq; ++q) values[q] = dense.supported[q] ? 0.0 : load[q - 1];
            for (const HeldValue& held : CaseImposed(c)) values[held.equation] = held.value;
            SolveAgain(neq, values);
        }
        std::copy(values.begin() + 1, values.end(), U.begin() + static_cast<int64_t>(c) * neq);
    }
    CaseColumns R;
    std::vector<double> diagonal;
    if (!CaseResiduals(dense.nodes, R, &diagonal)) return false;
    int loadedWithoutStiffness = 0;
    for (int q = 1; q <= neq; ++q)
        if (!dense.supported[q] && diagonal[q - 1] == 0 && CaseLoads(current)[q - 1] != 0)
            ++loadedWithoutStiffness;
    const bool mechanism = dense.pivots.singular > loadedWithoutStiffness;
    for (int c = 0; c < k; ++c) {
        bool singular = mechanism;
        for (int q = 1; q <= neq && !singular; ++q)
            singular = !dense.supported[q] && diagonal[q - 1] == 0 && CaseLoads(c)[q - 1] != 0;
        if (singular) {
            MarkCaseSingular(c);
            continue;
        }
        std::vector<double> correction(static_cast<size_t>(neq) + 1, 0.0);
        for (int q = 1; q <= neq; ++q)
            if (!dense.supported[q]) correction[q] = R[static_cast<size_t>(c) * neq + q - 1];
        SolveAgain(neq, correction);
        for (int q = 1; q <= neq; ++q) U[static_cast<size_t>(c) * neq + q - 1] += correction[q];
    }
    std::copy(U.begin() + static_cast<int64_t>(current) * neq,
              U.begin() + static_cast<int64_t>(current + 1) * neq, dense.values.begin() + 1);
    return !model::StoreFailed();
}

// The saved rows times every case's solution, then the results of every case.
static bool DenseRecoverCases(AnalysisOutcome* outcome) {
    const int neq = driver.dense.neq, k = CaseCount();
    const int supports = std::max(Scheme.SupportCount, 0);
    const CaseColumns& U = CaseSolutions();
    std::vector<double> rowTimesU(static_cast<size_t>(supports) * k, 0.0), row(neq);
    for (int s = 1; s <= supports && !model::StoreFailed(); ++s) {
        const model::SupportRecord sup = model::Support(s);
        if (!SupportApplies(sup, neq) || !ReadEntries(LinearIndex(neq + s, 1), neq, row.data()))
            continue;
        for (int c = 0; c < k; ++c) {
            long double sum = 0;
            for (int j = 0; j < neq; ++j)
                if (row[j] != 0)
                    sum += row[j] * static_cast<long double>(U[static_cast<size_t>(c) * neq + j]);
            rowTimesU[static_cast<size_t>(c) * supports + s - 1] = static_cast<double>(sum);
        }
    }
    if (model::StoreFailed()) return Fail(outcome, AnalysisOutcome::StorageFailed);
    return RecordCaseResults(driver.dense.nodes, rowTimesU, outcome);
}

bool DenseSolve(AnalysisOutcome* outcome) {
    DenseSystem& dense = driver.dense;
    if (!dense.assembled) return Fail(outcome, AnalysisOutcome::NoNodes);
    BeginPhase(Phase::Factorisation);
    dense.pivots = Eliminate(dense.neq, dense.values);
    if (model::StoreFailed()) return Fail(outcome, AnalysisOutcome::StorageFailed);
    if (StopRequested()) return Fail(outcome, AnalysisOutcome::Stopped);
    // A singular system has no solution to refine.
    BeginPhase(Phase::Solution);
    if (SolvingCases() ? !DenseSolveCases() : dense.pivots.singular == 0 && !RefineDense())
        return Fail(outcome, AnalysisOutcome::StorageFailed);
    dense.solved = true;
    return true;
}

bool DenseRecover(AnalysisOutcome* outcome) {
    DenseSystem& dense = driver.dense;
    if (!dense.solved) return Fail(outcome, AnalysisOutcome::NoNodes);
    const int neq = dense.neq;
    std::vector<double> u(dense.values.begin() + 1, dense.values.end());
    const std::vector<NodeData>& nodes = dense.nodes;

    // The saved row of every support times the solution.
    BeginPhase(Phase::Results);
    Say(0, " Реакции");
    int supports = std::max(Scheme.SupportCount, 0);
    std::vector<double> rowTimesU(static_cast<size_t>(supports), 0.0), row(neq);
    for (int s = 1; s <= supports && !model::StoreFailed(); ++s) {
        const model::SupportRecord sup = model::Support(s);
        if (!SupportApplies(sup, neq) || !ReadEntries(LinearIndex(neq + s, 1), neq, row.data()))
            continue;
        long double sum = 0;
        for (int j = 0; j < neq; ++j)
            if (row[j] != 0) sum += row[j] * static_cast<long double>(u[j]);
        rowTimesU[s - 1] = static_cast<double>(sum);
    }
    if (model::StoreFailed()) return Fail(outcome, AnalysisOutcome::StorageFailed);

    Say(0, " Усилия в элементах");
    bool recorded = RecordResults(u, rowTimesU, nodes, Progress{0, 0}, outcome);
    if (recorded && SolvingCases()) recorded = DenseRecoverCases(outcome);
    dense.solved = dense.assembled = false;
    std::vector<double>().swap(dense.values);
    std::vector<NodeData>().swap(dense.nodes);
    std::vector<char>().swap(dense.supported);
    if (!recorded) return false;
    if (outcome)
        *outcome = dense.pivots.singular > 0 ? AnalysisOutcome::Singular : AnalysisOutcome::Solved;
    return true;
}

AnalysisOutcome SolveAndRecover() {
    AnalysisOutcome outcome = AnalysisOutcome::Solved;
    if (DenseSolve(&outcome)) DenseRecover(&outcome);
    Say(0, kEndMessage);
    return outcome;
}

// The largest distance between two equation numbers within one element. With two degrees of
// freedom, a rod from node 3 to node 10 has equations 5, 6, 19 and 20, so it gives 15. An element
// without valid equations does not count.
int EquationBandwidth() {
    int widest = 0;
    int list[13];
    for (int e = 1; e <= Scheme.ElementCount && !model::StoreFailed(); ++e) {
        const model::ElementRecord el = model::Element(e);
        int m = EquationList(el, list), low = INT_MAX, high = 0;
        for (int r = 1; r <= m; ++r) {
            if (list[r] == 0) continue;
            low = std::min(low, list[r]);
            high = std::max(high, list[r]);
        }
        if (high > 0) widest = std::max(widest, high - low);
    }
    return widest;
}

bool UsesSparsePath(SolverChoice solver, int64_t equations, int supports) {
    if (solver == SolverChoice::Dense) return false;
    if (solver == SolverChoice::Sparse) return true;
    // The dense store needs the square matrix and one saved row per support
    // in the blocks; MAT.TMP would make it a matter of hours.
    int64_t entries = (equations + std::max(supports, 0)) * equations;
    if (entries > MatrixCapacity()) return true;
    // Where the sparse path is faster (bench/bench_analysis.cpp, Crossover):
    // the elimination costs about equations x bandwidth^2, the sparse path
    // a fixed start of a millisecond or so and then little.
    if (equations > kDenseMostEquations) return true;
    double work = static_cast<double>(equations) * EquationBandwidth() * EquationBandwidth();
    return work > kDenseMostWork;
}

SolverChoice LastPath() { return driver.lastPath; }

// An allocation that fails in spite of the estimates ends the analysis in
// order, as a failing temporary file does.
static AnalysisOutcome AllocationFailed() {
    ReportAnalysisError(" Недостаточно памяти для расчета");
    return AnalysisOutcome::OutOfMemory;
}

static AnalysisOutcome RunSparse() {
    AnalysisOutcome outcome = AnalysisOutcome::Solved;
    try {
        if (SparseAssemble(&outcome) && SparseOrder(&outcome) && SparseFactorise(&outcome) &&
            SparseSolve(&outcome))
            SparseRecover(&outcome);
    } catch (const std::bad_alloc&) {
        outcome = AllocationFailed();
    }
    SparseRelease();
    return outcome;
}

static AnalysisOutcome RunDense() {
    AnalysisOutcome outcome = AnalysisOutcome::Solved;
    try {
        if (AssembleSystem(&outcome)) outcome = SolveAndRecover();
    } catch (const std::bad_alloc&) {
        outcome = AllocationFailed();
    }
    return outcome;
}

// After a temporary file failed half way, or the user stopped the
// analysis: the results of the analysis before come back, so that no
// record holds half of one analysis.
static void KeepFormerResults(const model::ResultsSnapshot& before, AnalysisOutcome outcome) {
    model::ClearStoreError();
    bool restored = model::RestoreResults(before);
    const char* why = outcome == AnalysisOutcome::Stopped ? " Расчет прерван"
                      : outcome == AnalysisOutcome::OutOfMemory
                          ? " Расчет прерван: не хватило памяти"
                          : " Расчет прерван: ошибка временного файла";
    ReportAnalysisError(why, restored ? " Прежние результаты сохранены"
                                      : " Результаты неполные - повторите расчет");
}

AnalysisOutcome RunAnalysis(const AnalysisOptions& options) {
    ReportingTo reporting(options);
    model::ClearStoreError();
    ForgetResults();
    StartPhases();
    model::ResultsSnapshot before;
    // The elements as the analysis uses them come from the same pass.
    if (!model::TakeResults(before, &driver.elements)) {
        EndPhases();
        return AnalysisOutcome::StorageFailed;
    }
    AnalysisOutcome outcome = AnalysisOutcome::Solved;
    int64_t neq = static_cast<int64_t>(Scheme.DofPerNode) * Scheme.NodeCount;
    StartCaseRun(options);
    if (options.solver == SolverChoice::Mumps) {
        driver.lastPath = SolverChoice::Mumps;
        outcome = RunMumps();
    } else if (neq > 0 && UsesSparsePath(options.solver, neq, Scheme.SupportCount)) {
        driver.lastPath = SolverChoice::Sparse;
        outcome = RunSparse();
    } else {
        driver.lastPath = SolverChoice::Dense;
        outcome = RunDense();
    }
    model::ElementTable().swap(driver.elements);
    driver.elementsLetGo = false;
    EndPhases();
    if (outcome == AnalysisOutcome::StorageFailed || outcome == AnalysisOutcome::Stopped ||
        outcome == AnalysisOutcome::OutOfMemory) {
        ForgetResults();
        KeepFormerResults(before, outcome);
    }
    FinishCaseRun(outcome);
    if (outcome != AnalysisOutcome::Stopped) Say(0, kEndMessage);
    return outcome;
}

}  // namespace analysis

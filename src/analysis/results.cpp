// What follows from a solution: support reactions and element forces,
// computed in double precision for both solver paths, checked, and only
// then written into the scheme records.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "analysis/internal.h"
#include "model/scheme.h"

namespace analysis {

using model::Scheme;

// Empty until RecordResults has put a whole analysis into the records; RecordResults clears it on
// entry and fills it as its last step, so it holds no half-finished results.
static PreciseResults precise;

const PreciseResults& LastResults() { return precise; }
void ForgetResults() { precise = PreciseResults{}; }

static void TrussRodForce(const model::ElementRecord& el, double E, const double P[4][3],
                          const double U[4][3], ElementForces& f) {
    const double *P1 = P[0], *P2 = P[1], *U1 = U[0], *U2 = U[1];
    double d[3];
    Sub3(P2, P1, d);
    double length = Length3(d);
    float L = static_cast<float>(length);
    if (L == 0) return;  // a zero-length rod keeps its old force
    float c[3];
    for (int i = 0; i < 3; ++i) c[i] = static_cast<float>(d[i] / length);
    double stretch = 0;
    for (int i = 0; i < 3; ++i) stretch += (U2[i] - U1[i]) * c[i];
    f.N = stretch * E * el.F / L;
}

static void TriangleShearFlow(const model::ElementRecord& el, double E, const double P[4][3],
                              const double U[4][3], ElementForces& out) {
    TriangleFrame f;
    MakeTriangleFrame(P[0], P[1], P[2], f);
    if (f.determinant == 0) return;  // degenerate: the scheme check reports it
    double p[3], q[3];
    for (int i = 0; i < 3; ++i) {
        p[i] = Dot3(U[i], f.e1);
        q[i] = Dot3(U[i], f.e2);
    }
    const double* x = f.x;
    const double* y = f.y;
    double gammaDet = (p[2] - p[0]) * (x[1] - x[0]) - (p[1] - p[0]) * (x[2] - x[0]) +
                      (q[1] - q[0]) * (y[2] - y[0]) - (q[2] - q[0]) * (y[1] - y[0]);
    double gamma = gammaDet / f.determinant;
    const double nu = 0.3f;
    double G = E / (1 - nu * nu) * (1 - nu) / 2;
    out.N = gamma * G * el.F;
}

static void QuadShearFlow(const model::ElementRecord& el, double E, const double P[4][3],
                          const double U[4][3], ElementForces& f) {
    double ea[3], eb[3], ua[3], ub[3];
    for (int i = 0; i < 3; ++i) {
        ea[i] = (P[2][i] + P[3][i]) - (P[0][i] + P[1][i]);
        eb[i] = (P[1][i] + P[2][i]) - (P[0][i] + P[3][i]);
        ua[i] = U[2][i] + U[3][i] - U[0][i] - U[1][i];
        ub[i] = U[1][i] + U[2][i] - U[0][i] - U[3][i];
    }
    double La = Unit3(ea), Lb = Unit3(eb);
    if (La == 0 || Lb == 0) return;  // degenerate: the scheme check reports it
    double gamma = Dot3(ua, eb) / La + Dot3(ub, ea) / Lb;
    f.N = E / 2.6 * el.F * gamma;
}

static void FrameRodForces(const model::ElementRecord& el, double E, const double P[4][3],
                           const double U[4][3], ElementForces& f) {
    const double *P1 = P[0], *P2 = P[1], *U1 = U[0], *U2 = U[1];
    double d[3];
    Sub3(P2, P1, d);
    double L = Length3(d);
    if (L == 0) return;  // degenerate: the scheme check reports it
    double c = d[0] / L, s = d[1] / L;
    double A = el.F, I = el.Jx;
    double du = U2[0] - U1[0], dv = U2[1] - U1[1];
    double theta1 = U1[2], theta2 = U2[2];
    f.N = (c * du + s * dv) * E * A / L;
    double w = -s * du + c * dv;
    bool hinge1 = el.nodes[0] < 0, hinge2 = el.nodes[1] < 0;
    if (hinge1 && hinge2) {
        f.MX = 0;
        f.QX = 0;
        return;
    }
    if (!hinge1 && hinge2) theta2 = -theta1 / 2 + 1.5 * w / L;
    if (hinge1 && !hinge2) theta1 = -theta2 / 2 + 1.5 * w / L;
    f.MX = (theta2 - theta1) * E * I / L;
    f.QX = (-2 * w / L + theta1 + theta2) * 6 * E * I / (L * L);
}

// The force formula of an element in the current scheme kind.
enum class ForceKind { None, TrussRod, Triangle, Quadrilateral, FrameRod };

static ForceKind ForceKindOf(const model::ElementRecord& el) {
    model::SchemeKind kind = model::CurrentSchemeKind();
    bool truss = model::IsTrussKind(kind);
    // An element that contributed no stiffness gets no forces either, and its record is left
    // untouched by StoreResults.
    if (FormulationNodes(el) == 0) return ForceKind::None;
    if (kind == model::SchemeKind::PlaneFrame && el.type == model::kRod) return ForceKind::FrameRod;
    if (truss && el.type == model::kRod) return ForceKind::TrussRod;
    if (truss && el.type == model::kTrianglePlate) return ForceKind::Triangle;
    if (truss && el.type == model::kQuadPlate) return ForceKind::Quadrilateral;
    return ForceKind::None;
}

// The forces of one element from the points and displacements of its
// nodes; an element whose formula leaves a force alone (a truss rod of zero
// length) gives its former value. The records have always had them as
// 32-bit floats (rounded), the load cases keep them as computed.
static ElementForces ForcesOf(const model::ElementRecord& el, ForceKind kind, const double P[4][3],
                              const double U[4][3]) {
    double E = model::MaterialModulus(el.material);
    ElementForces f{true, el.N, el.QX, el.MX};
    switch (kind) {
        case ForceKind::FrameRod:
            FrameRodForces(el, E, P, U, f);
            break;
        case ForceKind::TrussRod:
            TrussRodForce(el, E, P, U, f);
            break;
        case ForceKind::Triangle:
            TriangleShearFlow(el, E, P, U, f);
            break;
        case ForceKind::Quadrilateral:
            QuadShearFlow(el, E, P, U, f);
            break;
        case ForceKind::None:
            return ElementForces{};
    }
    return f;
}

// A value as a 32-bit record holds it. Out of line: GCC 12 vectorizes two
// such conversions side by side into no conversion at all.
[[gnu::noinline]] static double AsRecorded(double value) { return static_cast<float>(value); }

// The forces as the records hold them.
static ElementForces RoundedToRecords(ElementForces f) {
    f.N = AsRecorded(f.N);
    f.QX = AsRecorded(f.QX);
    f.MX = AsRecorded(f.MX);
    return f;
}

// The point and displacements of node |n| from the solution (a plane
// truss has no UZ).
static void NodeMotion(const std::vector<double>& u, const std::vector<NodeData>& nodes, int n,
                       double P[3], double U[3]) {
    TablePoint(nodes, n, P);
    const int dof = Scheme.DofPerNode;
    int node = NodeIndex(n);
    bool known = node >= 1 && node <= Scheme.NodeCount;  // checked before the assembly
    // Equations are numbered node by node: with 3 per node, component 1 of node 5 is u[(5 - 1) * 3
    // + 1] = u[13]. Components beyond dof read as zero.
    for (int c = 0; c < 3; ++c) U[c] = known && c < dof ? u[(node - 1) * dof + c] : 0.0;
}

bool HasForceFormula(const model::ElementRecord& el) { return ForceKindOf(el) != ForceKind::None; }

ElementForces ForcesFromSolution(const model::ElementRecord& el, const std::vector<double>& u,
                                 const std::vector<NodeData>& nodes) {
    ForceKind kind = ForceKindOf(el);
    if (kind == ForceKind::None) return ElementForces{};
    double P[4][3], U[4][3];
    int count = FormulationNodes(el);
    for (int i = 0; i < count; ++i) NodeMotion(u, nodes, el.nodes[i], P[i], U[i]);
    return ForcesOf(el, kind, P, U);
}

// What a 32-bit record can hold.
static bool Storable(double value) { return std::isfinite(value) && std::fabs(value) <= FLT_MAX; }

// Runs over everything before the first write, so a single NaN, infinity or value such as 1e39
// keeps all results out of the records.
static bool AllStorable(const PreciseResults& r) {
    for (double v : r.displacements)
        if (!Storable(v)) return false;
    for (double v : r.reactions)
        if (!Storable(v)) return false;
    for (const ElementForces& f : r.forces)
        if (!Storable(f.N) || !Storable(f.QX) || !Storable(f.MX)) return false;
    return true;
}

// The results into the records, one pass over each store, in batches.
static bool StoreResults(const PreciseResults& r, const model::ElementTable& elements) {
    constexpr int kBatch = 65536;
    const int dof = r.dofPerNode;
    std::vector<model::NodeRecord> nodes;
    for (int done = 0; done < Scheme.NodeCount && !model::StoreFailed(); done += kBatch) {
        int count = std::min(kBatch, Scheme.NodeCount - done);
        nodes.resize(static_cast<size_t>(count));
        if (!model::ReadNodes(done + 1, count, nodes.data())) break;
        for (int k = 0; k < count; ++k) {
            model::NodeRecord& node = nodes[k];
            const double* u = &r.displacements[static_cast<size_t>(done + k) * dof];
            node.UX = static_cast<float>(u[0]);
            node.UY = static_cast<float>(u[1]);
            node.UZ = dof >= 3 ? static_cast<float>(u[2]) : 0.0f;
        }
        model::PutNodes(done + 1, count, nodes.data());
    }
    std::vector<model::SupportRecord> supports(
        static_cast<size_t>(std::max(Scheme.SupportCount, 0)));
    if (!model::StoreFailed() &&
        model::ReadSupports(1, static_cast<int>(supports.size()), supports.data())) {
        for (size_t s = 0; s < supports.size(); ++s)
            supports[s].reaction = static_cast<float>(r.reactions[s]);
        model::PutSupports(1, static_cast<int>(supports.size()), supports.data());
    }
    // The elements as fetched for the analysis, with their new forces; those
    // without a formula are left as they are.
    std::vector<model::ElementRecord> batch;
    const int elementCount = static_cast<int>(elements.size());
    for (int done = 0; done < elementCount && !model::StoreFailed(); done += kBatch) {
        int count = std::min(kBatch, elementCount - done);
        batch.clear();
        int first = done;  // first element of the run in batch
        auto put = [&] {
            if (!batch.empty())
                model::PutElements(first + 1, static_cast<int>(batch.size()), batch.data());
            batch.clear();
        };
        for (int e = done; e < done + count; ++e) {
            const ElementForces& f = r.forces[e];
            if (!f.computed) {
                put();
                first = e + 1;
                continue;
            }
            model::ElementRecord el = elements[e];
            el.N = static_cast<float>(f.N);
            el.QX = static_cast<float>(f.QX);
            el.MX = static_cast<float>(f.MX);
            batch.push_back(el);
        }
        put();
    }
    return !model::StoreFailed();
}

bool RecordResults(const std::vector<double>& u, const std::vector<double>& rowTimesU,
                   const std::vector<NodeData>& nodes, Progress progress,
                   AnalysisOutcome* outcome) {
    ForgetResults();
    PreciseResults r;
    r.dofPerNode = Scheme.DofPerNode;
    r.displacements = u;
    const int neq = static_cast<int>(u.size());

    // Reactions: what the support carries is the force K u at its degree
    // of freedom less the load applied there.
    r.reactions = rowTimesU;
    for (int s = 1; s <= Scheme.SupportCount && !model::StoreFailed(); ++s) {
        const model::SupportRecord sup = model::Support(s);
        if (!SupportApplies(sup, neq)) continue;
        r.reactions[s - 1] -= TableEntry(nodes, sup.node).values[sup.direction - 1];
    }

    // The forces in parts on several threads, each element on its own; the
    // progress messages are those of one walk of the elements in turn.
    if (!HoldAnalysisElements()) return Fail(outcome, AnalysisOutcome::StorageFailed);
    const model::ElementTable& elements = AnalysisElements();
    r.forces.resize(elements.size());
    const int parts = ElementParts(elements);
    bool finished = RunPartsReporting(
        parts,
        [&](int p) {
            int first = 0, last = 0;
            ElementsOfPart(elements, parts, p, first, last);
            for (int e = first; e < last; ++e) {
                if (progress.DueAt(e + 1)) Say(0, " Усилия в элементах " + Width(e + 1, 4));
                const model::ElementRecord& el = elements[e];
                ForceKind kind = ForceKindOf(el);
                if (kind == ForceKind::None) continue;
                double P[4][3], U[4][3];
                int count = FormulationNodes(el);
                for (int i = 0; i < count; ++i) NodeMotion(u, nodes, el.nodes[i], P[i], U[i]);
                r.forces[e] = RoundedToRecords(ForcesOf(el, kind, P, U));
            }
        },
        0, 1);
    if (model::StoreFailed()) return Fail(outcome, AnalysisOutcome::StorageFailed);
    if (!finished || StopRequested()) return Fail(outcome, AnalysisOutcome::Stopped);

    if (!AllStorable(r)) {
        ReportAnalysisError(" Решение не конечно: система вырождена", " Результаты не записаны");
        return Fail(outcome, AnalysisOutcome::Singular);
    }
    if (!StoreResults(r, elements)) return Fail(outcome, AnalysisOutcome::StorageFailed);
    r.written = true;
    precise = std::move(r);
    return true;
}

}  // namespace analysis

// The solution and what follows from it: support reactions and element
// forces, written into the scheme records.

#include <vector>

#include "analysis/internal.h"
#include "model/scheme.h"

namespace analysis {

using model::Scheme;

AnalysisOutcome SolveAndRecover() {
    int neq = EquationCount();
    int zeroPivots = Solve(neq);
    if (!model::StoreFailed()) ComputeReactions();
    if (!model::StoreFailed()) ComputeElementForces();
    Say(0, kEndMessage);
    if (model::StoreFailed()) return AnalysisOutcome::StorageFailed;
    return zeroPivots > 0 ? AnalysisOutcome::Singular : AnalysisOutcome::Solved;
}

void ComputeReactions() {
    Say(0, " Реакции");
    int neq = EquationCount();
    std::vector<float> u(neq + 1, 0.0f);
    for (int j = 1; j <= neq; ++j) GetEquationValueHook(j, u[j]);
    std::vector<double> row(neq + 1);
    for (int s = 1; s <= Scheme.SupportCount && !model::StoreFailed(); ++s) {
        model::SupportRecord sup;
        if (!model::ReadSupport(s, sup)) break;
        float R = 0;
        if (SupportApplies(sup, neq) && ReadEntries(LinearIndex(neq + s, 1), neq, row.data() + 1)) {
            for (int j = 1; j <= neq; ++j)
                R = static_cast<float>(R + row[j] * static_cast<long double>(u[j]));
        }
        sup.reaction = R;
        model::PutSupport(s, sup);
    }
}

static void TrussRodForce(model::ElementRecord& el, double E, const double P[4][3],
                          const double U[4][3]) {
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
    el.N = static_cast<float>(stretch * E * el.F / L);
}

static void TriangleShearFlow(model::ElementRecord& el, double E, const double P[4][3],
                              const double U[4][3]) {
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
    el.N = static_cast<float>(gamma * G * el.F);
}

static void QuadShearFlow(model::ElementRecord& el, double E, const double P[4][3],
                          const double U[4][3]) {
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
    el.N = static_cast<float>(E / 2.6 * el.F * gamma);
}

static void FrameRodForces(model::ElementRecord& el, double E, const double P[4][3],
                           const double U[4][3]) {
    const double *P1 = P[0], *P2 = P[1], *U1 = U[0], *U2 = U[1];
    double d[3];
    Sub3(P2, P1, d);
    double L = Length3(d);
    if (L == 0) return;  // degenerate: the scheme check reports it
    double c = d[0] / L, s = d[1] / L;
    double A = el.F, I = el.Jx;
    double du = U2[0] - U1[0], dv = U2[1] - U1[1];
    double theta1 = U1[2], theta2 = U2[2];
    el.N = static_cast<float>((c * du + s * dv) * E * A / L);
    double w = -s * du + c * dv;
    bool hinge1 = el.nodes[0] < 0, hinge2 = el.nodes[1] < 0;
    if (hinge1 && hinge2) {
        el.MX = 0;
        el.QX = 0;
        return;
    }
    if (!hinge1 && hinge2) theta2 = -theta1 / 2 + 1.5 * w / L;
    if (hinge1 && !hinge2) theta1 = -theta2 / 2 + 1.5 * w / L;
    el.MX = static_cast<float>((theta2 - theta1) * E * I / L);
    el.QX = static_cast<float>((-2 * w / L + theta1 + theta2) * 6 * E * I / (L * L));
}

// The force formula of an element in the current scheme kind.
enum class ForceKind { None, TrussRod, Triangle, Quadrilateral, FrameRod };

static ForceKind ForceKindOf(const model::ElementRecord& el) {
    model::SchemeKind kind = model::CurrentSchemeKind();
    bool truss = model::IsTrussKind(kind);
    if (FormulationNodes(el) == 0) return ForceKind::None;
    if (kind == model::SchemeKind::PlaneFrame && el.type == model::kRod) return ForceKind::FrameRod;
    if (truss && el.type == model::kRod) return ForceKind::TrussRod;
    if (truss && el.type == model::kTrianglePlate) return ForceKind::Triangle;
    if (truss && el.type == model::kQuadPlate) return ForceKind::Quadrilateral;
    return ForceKind::None;
}

void RecoverElementForces(Progress progress, void (*nodeMotion)(int n, double P[3], double U[3])) {
    for (int e = 1; e <= Scheme.ElementCount && !model::StoreFailed(); ++e) {
        if (progress.Due()) Say(0, " Усилия в элементах " + Width(e, 4));
        model::ElementRecord el;
        if (!model::ReadElement(e, el)) break;
        ForceKind kind = ForceKindOf(el);
        if (kind == ForceKind::None) continue;
        double P[4][3], U[4][3];
        int count = FormulationNodes(el);
        for (int i = 0; i < count; ++i) nodeMotion(el.nodes[i], P[i], U[i]);
        double E = model::MaterialModulus(el.material);
        switch (kind) {
            case ForceKind::FrameRod:
                FrameRodForces(el, E, P, U);
                break;
            case ForceKind::TrussRod:
                TrussRodForce(el, E, P, U);
                break;
            case ForceKind::Triangle:
                TriangleShearFlow(el, E, P, U);
                break;
            case ForceKind::Quadrilateral:
                QuadShearFlow(el, E, P, U);
                break;
            case ForceKind::None:
                break;
        }
        model::PutElement(e, el);
    }
}

// Coordinates and stored displacements of every node while the dense path
// recovers the element forces.
static std::vector<NodeData> storedMotions;

static void StoredMotion(int n, double P[3], double U[3]) {
    TablePoint(storedMotions, n, P);
    const float* u = TableEntry(storedMotions, n).values;
    for (int i = 0; i < 3; ++i) U[i] = u[i];
}

void ComputeElementForces() {
    Say(0, " Усилия в элементах");
    ReadNodeTable(storedMotions, NodeValues::Displacements);
    RecoverElementForces(Progress{0, 0}, StoredMotion);  // every element shown
    std::vector<NodeData>().swap(storedMotions);
}

}  // namespace analysis

// Element stiffness matrices in global coordinates, laid out by node slot.

#include <climits>
#include <cmath>
#include <cstdlib>

#include "analysis/internal.h"
#include "model/scheme.h"

namespace analysis {

using model::Scheme;

// Drops the sign of a node number. INT_MIN has no positive counterpart in int, so it becomes 0,
// which is no node's number.
int NodeIndex(int n) {
    if (n == INT_MIN) return 0;
    return std::abs(n);
}

void NodePoint(int n, double P[3]) {
    const model::NodeRecord node = model::Node(NodeIndex(n));
    P[0] = node.X;
    P[1] = node.Y;
    P[2] = node.Z;
}

// Degrees of freedom per node that element matrices use (a 12 x 12 matrix
// holds four nodes of three).
static int MatrixDof() {
    // A result of 0 means that no element matrix can be laid out, and the element routines then
    // add nothing.
    int dof = Scheme.DofPerNode;
    return dof >= 1 && dof <= 3 ? dof : 0;
}

static bool SlotFits(int slot) { return slot >= 1 && slot <= 4; }

// Adds E A / L times the products of the direction cosines, positive within a node and negative
// between the two. For E A / L = 100 and direction (0.6, 0.8) the block of the first node is 36,
// 48, 48, 64. Here a and b are node slots 1..4, not node numbers, and k is added to, so several
// rods can share one matrix.
void AddRodStiffness(int a, int b, const double P1[3], const double P2[3], double E, double A,
                     ElementMatrix& k) {
    int dof = MatrixDof();
    if (dof == 0 || !SlotFits(a) || !SlotFits(b)) return;
    double c[3];
    Sub3(P2, P1, c);
    double L = Unit3(c);
    if (L <= 0) L = 1.0E-18;  // a zero-length rod: no direction, no stiffness
    float s = static_cast<float>(E * A * (1.0 / L));
    for (int i = 1; i <= dof; ++i) {
        for (int j = 1; j <= dof; ++j) {
            double v = s * c[i - 1] * c[j - 1];
            int ai = (a - 1) * dof + i, aj = (a - 1) * dof + j;
            int bi = (b - 1) * dof + i, bj = (b - 1) * dof + j;
            k[ai][aj] += v;
            k[bi][bj] += v;
            k[ai][bj] -= v;
            k[bi][aj] -= v;
        }
    }
}

// Builds axes in the plane of the triangle: e1 along side 1-2, e3 normal to the plane, e2 across.
// Corners on one line give a zero normal, hence a zero e2 and zero areas.
void MakeTriangleFrame(const double P1[3], const double P2[3], const double P3[3],
                       TriangleFrame& t) {
    Sub3(P2, P1, t.e1);
    Unit3(t.e1);
    double w[3];
    Sub3(P3, P1, w);
    Unit3(w);
    Cross3(t.e1, w, t.e3);
    Unit3(t.e3);
    Cross3(t.e3, t.e1, t.e2);
    Unit3(t.e2);
    const double* P[3] = {P1, P2, P3};
    for (int i = 0; i < 3; ++i) {
        // These are projections of the global position, not measured from corner 1, so only their
        // differences have a meaning.
        t.x[i] = Dot3(P[i], t.e1);
        t.y[i] = Dot3(P[i], t.e2);
    }
    const double* x = t.x;
    const double* y = t.y;
    t.doubleArea = std::fabs(x[0] * (y[1] - y[2]) + x[1] * (y[2] - y[0]) + x[2] * (y[0] - y[1]));
    // For corners (0, 0), (4, 0) and (0, 3) both formulas give 12, twice the area of 6.
    t.determinant = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
}

void MembraneTriangle(int a, int b, int c, const double P1[3], const double P2[3],
                      const double P3[3], double E, double t, ElementMatrix& k) {
    int dof = MatrixDof();
    if (dof == 0 || !SlotFits(a) || !SlotFits(b) || !SlotFits(c)) return;
    TriangleFrame f;
    MakeTriangleFrame(P1, P2, P3, f);
    if (f.doubleArea == 0) return;  // degenerate: the scheme check reports it
    const double nu = 0.3f;
    const double* x = f.x;
    const double* y = f.y;
    // Both sets of differences have the opposite sign to the usual shape function derivatives.
    // Each stiffness term multiplies two of them, so the sign drops out.
    double bb[3] = {y[2] - y[1], y[0] - y[2], y[1] - y[0]};
    double cc[3] = {x[1] - x[2], x[2] - x[0], x[0] - x[1]};
    // The differences above are not yet divided by twice the area. That division, squared, and the
    // multiplication by the area are folded into this factor, which leaves one doubled area and a
    // 2 in the denominator.
    double D = E * t / f.doubleArea / 2 / (1 - nu * nu);
    double G = (1 - nu) / 2 * D;

    // Local 6 x 6: (x, y) per corner.
    double local[3][2][3][2];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            local[i][0][j][0] = G * cc[i] * cc[j] + D * bb[i] * bb[j];
            local[i][0][j][1] = G * cc[i] * bb[j] + nu * D * bb[i] * cc[j];
            local[i][1][j][0] = G * bb[i] * cc[j] + nu * D * cc[i] * bb[j];
            local[i][1][j][1] = G * bb[i] * bb[j] + D * cc[i] * cc[j];
        }
    }
    // The local axes as rows turn each 2 x 2 block into global directions. With two degrees of
    // freedom the third component is left out.
    const double* T[2] = {f.e1, f.e2};
    int slots[3] = {a, b, c};
    for (int p = 0; p < 3; ++p) {
        for (int q = 0; q < 3; ++q) {
            for (int i = 0; i < dof; ++i) {
                for (int j = 0; j < dof; ++j) {
                    double sum = 0;
                    for (int r = 0; r < 2; ++r)
                        for (int s = 0; s < 2; ++s) sum += T[r][i] * local[p][r][q][s] * T[s][j];
                    // Added, not assigned: the two triangles of a plate share two corners and both
                    // contribute there.
                    k[(slots[p] - 1) * dof + i + 1][(slots[q] - 1) * dof + j + 1] += sum;
                }
            }
        }
    }
}

// a is the distance between the midpoints of sides 1-2 and 3-4, b that between sides 1-4 and 2-3,
// and d the diagonal of the rectangle with these sides. Corners (0, 0), (3, 0), (3, 4), (0, 4)
// give a = 4, b = 3, d = 5.
void QuadDimensions(const double P[4][3], double& a, double& b, double& d) {
    double va[3], vb[3];
    for (int i = 0; i < 3; ++i) {
        va[i] = (P[2][i] + P[3][i]) - (P[0][i] + P[1][i]);
        vb[i] = (P[1][i] + P[2][i]) - (P[0][i] + P[3][i]);
    }
    a = Length3(va) / 2;
    b = Length3(vb) / 2;
    d = std::sqrt(a * a + b * b);
}

// True if diagonal 2-4 is the shorter one or both are equal. The scheme check and PlateOfTriangles
// must both take the split from here, or the triangles checked would not be the ones built.
bool SplitAlong24(const double P[4][3]) {
    double d24[3], d13[3];
    Sub3(P[3], P[1], d24);
    Sub3(P[2], P[0], d13);
    return Dot3(d24, d24) <= Dot3(d13, d13);
}

// Shear panel: resists only the difference of the diagonals' elongations.
static void ShearPanel(const double P[4][3], double E, double t, ElementMatrix& k) {
    int dof = MatrixDof();
    double a, b, d;
    QuadDimensions(P, a, b, d);
    if (a * b == 0) return;  // degenerate: the scheme check reports it
    double e1[3], e2[3];
    Sub3(P[2], P[0], e1);
    Sub3(P[3], P[1], e2);
    Unit3(e1);  // a diagonal of zero length stays zero
    Unit3(e2);
    double S = E * t * d * d / (10.4 * a * b);
    // g times the displacements is the elongation of diagonal 2-4 minus that of diagonal 1-3. When
    // both stretch alike the product is zero, and so is the force.
    double g[13] = {0};
    for (int i = 0; i < dof; ++i) {
        g[0 * dof + i + 1] = e1[i];
        g[1 * dof + i + 1] = -e2[i];
        g[2 * dof + i + 1] = -e1[i];
        g[3 * dof + i + 1] = e2[i];
    }
    for (int r = 1; r <= 4 * dof; ++r)
        for (int c = 1; c <= 4 * dof; ++c) k[r][c] = S * g[r] * g[c];
}

static void PlateOfRods(const double P[4][3], double E, double t, ElementMatrix& k) {
    double a, b, d;
    QuadDimensions(P, a, b, d);
    double f1 = Scheme.EdgeRodFactor, f2 = Scheme.DiagonalRodFactor;
    // Each edge rod takes its area from the width across it, so the sides 1-2 and 4-3 go with a
    // and the other two with b. With a = 4, b = 3, d = 5 and t = 0.1 the areas are 0.4 and 0.3
    // times f1, and 0.24 times f2 for a diagonal.
    AddRodStiffness(1, 2, P[0], P[1], E, a * t * f1, k);
    AddRodStiffness(4, 3, P[3], P[2], E, a * t * f1, k);
    AddRodStiffness(1, 4, P[0], P[3], E, b * t * f1, k);
    AddRodStiffness(2, 3, P[1], P[2], E, b * t * f1, k);
    if (d == 0) return;  // degenerate: the scheme check reports it
    AddRodStiffness(1, 3, P[0], P[2], E, a * b * t * f2 / d, k);
    AddRodStiffness(2, 4, P[1], P[3], E, a * b * t * f2 / d, k);
}

static void PlateOfTriangles(const double P[4][3], double E, double t, ElementMatrix& k) {
    if (SplitAlong24(P)) {
        MembraneTriangle(1, 2, 4, P[0], P[1], P[3], E, t, k);
        MembraneTriangle(2, 3, 4, P[1], P[2], P[3], E, t, k);
    } else {
        MembraneTriangle(1, 2, 3, P[0], P[1], P[2], E, t, k);
        MembraneTriangle(1, 3, 4, P[0], P[2], P[3], E, t, k);
    }
}

static double Det3(double a, double b, double c, double d, double e, double f, double g, double h,
                   double i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Inverts the matrix of rows (1, x, y, z) by cofactors; row i of dN is then the gradient of the
// shape function of corner i. The result is six times the signed volume. For the origin and the
// three unit points it is 1, and the first gradient is (-1, -1, -1). On a zero result dN is not
// filled.
double TetrahedronDerivatives(const double P[4][3], double dN[4][3]) {
    double M[4][4];
    for (int r = 0; r < 4; ++r) {
        M[r][0] = 1;
        for (int c = 0; c < 3; ++c) M[r][c + 1] = P[r][c];
    }
    double C[4][4];  // cofactors
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double m[9];
            int n = 0;
            for (int rr = 0; rr < 4; ++rr)
                for (int cc = 0; cc < 4; ++cc)
                    if (rr != r && cc != c) m[n++] = M[rr][cc];
            double minor = Det3(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
            C[r][c] = ((r + c) % 2 == 0) ? minor : -minor;
        }
    }
    double det = 0;
    for (int c = 0; c < 4; ++c) det += M[0][c] * C[0][c];
    if (det == 0) return 0;
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) dN[i][c] = C[i][c + 1] / det;
    return det;
}

static void Tetrahedron(const double P[4][3], double E, ElementMatrix& k) {
    if (MatrixDof() != 3) return;  // laid out for three degrees of freedom per node
    double dN[4][3];
    double det = TetrahedronDerivatives(P, dN);
    if (det == 0) return;  // degenerate: the scheme check reports it
    const double nu = 0.3;
    // The sign of the determinant depends on the order of the corners. The gradients do not change
    // with it, so taking the absolute value makes the stiffness independent of that order.
    double V = std::fabs(det) / 6;
    double lambda = nu * E * V / ((1 + nu) * (1 - 2 * nu));
    // The three constants already include the volume, and m equals lambda + 2 mu, the stiffness
    // against strain along one axis.
    double m = (1 - nu) * E * V / ((1 + nu) * (1 - 2 * nu));
    double mu = E * V / (2 * (1 + nu));
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            for (int a = 0; a < 3; ++a) {
                for (int b = 0; b < 3; ++b) {
                    double v;
                    if (a == b) {
                        v = m * dN[i][a] * dN[j][a];
                        for (int c = 0; c < 3; ++c)
                            if (c != a) v += mu * dN[i][c] * dN[j][c];
                    } else {
                        v = mu * dN[i][b] * dN[j][a] + lambda * dN[i][a] * dN[j][b];
                    }
                    k[i * 3 + a + 1][j * 3 + b + 1] = v;
                }
            }
        }
    }
}

// Plane frame beam (u, v, theta per node); a negative node number is a hinge.
static void FrameBeam(const double P1[3], const double P2[3], bool hinge1, bool hinge2, double E,
                      double A, double I, ElementMatrix& k) {
    double d[3];
    Sub3(P2, P1, d);
    double L = Length3(d);
    if (L <= 0) return;  // degenerate: the scheme check reports it
    double c = d[0] / L, s = d[1] / L;
    double loc[7][7] = {{0}};  // local u1 v1 t1 u2 v2 t2, from 1
    double EA = E * A / L;
    loc[1][1] = loc[4][4] = EA;
    loc[1][4] = loc[4][1] = -EA;
    if (!hinge1 && !hinge2) {
        // The usual beam terms, each built from the one before: 2EI/L, 4EI/L, 6EI/L^2 and
        // 12EI/L^3. For EI = 1 and L = 2 they are 1, 2, 1.5 and 1.5.
        double k2 = 2 * E * I / L;
        double k4 = 2 * k2;
        double k6 = 3 * k2 / L;
        double k12 = 2 * k6 / L;
        double v[7][7] = {{0}};
        v[2][2] = k12, v[2][3] = k6, v[2][5] = -k12, v[2][6] = k6;
        v[3][3] = k4, v[3][5] = -k6, v[3][6] = k2;
        v[5][5] = k12, v[5][6] = -k6;
        v[6][6] = k4;
        // Mirrors the upper triangle. Row and column 4 belong to the axial part and are skipped,
        // or the zeros in v would wipe out the EA terms.
        for (int r = 2; r <= 6; ++r)
            for (int q = r; q <= 6; ++q)
                if (r != 4 && q != 4) loc[r][q] = loc[q][r] = v[r][q];
    } else if (hinge1 != hinge2) {
        // With one hinge the rotation at that end is eliminated beforehand and its row and column
        // stay zero. With two hinges neither branch runs and the beam carries axial force alone.
        double k3 = 3 * E * I / (L * L * L);
        double k3L = 3 * E * I / (L * L);
        double k3LL = 3 * E * I / L;
        int t = hinge1 ? 6 : 3;  // the rotation that keeps its stiffness
        loc[2][2] = loc[5][5] = k3;
        loc[2][5] = loc[5][2] = -k3;
        loc[2][t] = loc[t][2] = k3L;
        loc[5][t] = loc[t][5] = -k3L;
        loc[t][t] = k3LL;
    }
    // Global = T^T loc T with u = cU + sV, v = -sU + cV per node.
    double T[7][7] = {{0}};
    for (int n = 0; n < 2; ++n) {
        int o = 3 * n;
        // For a vertical beam c = 0 and s = 1, so the local u is the global V and the local v is
        // minus the global U. The rotation is the same in both systems.
        T[o + 1][o + 1] = c, T[o + 1][o + 2] = s;
        T[o + 2][o + 1] = -s, T[o + 2][o + 2] = c;
        T[o + 3][o + 3] = 1;
    }
    for (int r = 1; r <= 6; ++r) {
        for (int q = 1; q <= 6; ++q) {
            double sum = 0;
            for (int x = 1; x <= 6; ++x) {
                if (T[x][r] == 0) continue;
                for (int y = 1; y <= 6; ++y) sum += T[x][r] * loc[x][y] * T[y][q];
            }
            k[r][q] = sum;
        }
    }
}

int NodesNeeded(int type) {
    switch (type) {
        case model::kRod:
            return 2;
        case model::kTrianglePlate:
            return 3;
        case model::kQuadPlate:
            return 4;
        case model::kSolid:
            return 4;
        default:
            return 0;
    }
}

// Gives 0 for an unknown type as well as for too few nodes, so one test covers both. Surplus nodes
// are ignored.
int FormulationNodes(const model::ElementRecord& el) {
    int needed = NodesNeeded(el.type);
    return el.nodeCount >= needed ? needed : 0;
}

static void ClearMatrix(ElementMatrix& k) {
    for (int r = 0; r <= 12; ++r)
        for (int c = 0; c <= 12; ++c) k[r][c] = 0;
}

// Clears k before anything else, so a caller can reuse one matrix for many elements, and an
// element without a formulation leaves zeros. P must hold as many corners as FormulationNodes
// returns.
void ElementStiffnessOf(const model::ElementRecord& el, const double P[4][3], ElementMatrix& k) {
    ClearMatrix(k);
    if (FormulationNodes(el) == 0) return;
    double E = model::MaterialModulus(el.material);
    // The same field serves as the area of a rod and as the thickness of a plate; the solid does
    // not use it.
    double F = el.F;
    model::SchemeKind kind = model::CurrentSchemeKind();
    if (model::IsTrussKind(kind)) {
        switch (el.type) {
            case model::kRod:
                AddRodStiffness(1, 2, P[0], P[1], E, F, k);
                break;
            case model::kTrianglePlate:
                MembraneTriangle(1, 2, 3, P[0], P[1], P[2], E, F, k);
                break;
            case model::kQuadPlate:
                if (Scheme.PlateMode == 0)
                    ShearPanel(P, E, F, k);
                else if (Scheme.PlateMode == 1)
                    PlateOfRods(P, E, F, k);
                else if (Scheme.PlateMode == 2)
                    PlateOfTriangles(P, E, F, k);
                break;
            case model::kSolid:
                Tetrahedron(P, E, k);
                break;
        }
    } else if (kind == model::SchemeKind::PlaneFrame && el.type == model::kRod) {
        // The hinges come from the signs of the stored node numbers, which were dropped when the
        // coordinates in P were looked up.
        FrameBeam(P[0], P[1], el.nodes[0] < 0, el.nodes[1] < 0, E, F, el.Jx, k);
    }
}

// Reads the element and its nodes from the store, which suits a single element. A walk over all of
// them goes through TableElementStiffness, which takes the coordinates from memory.
void ElementStiffness(int e, ElementMatrix& k) {
    const model::ElementRecord el = model::Element(e);
    double P[4][3];
    int count = FormulationNodes(el);
    for (int slot = 0; slot < count; ++slot) NodePoint(el.nodes[slot], P[slot]);
    ElementStiffnessOf(el, P, k);
}

void TableElementStiffness(const model::ElementRecord& el, const std::vector<NodeData>& nodes,
                           ElementMatrix& k) {
    double P[4][3];
    int count = FormulationNodes(el);
    for (int slot = 0; slot < count; ++slot) TablePoint(nodes, el.nodes[slot], P[slot]);
    ElementStiffnessOf(el, P, k);
}

}  // namespace analysis

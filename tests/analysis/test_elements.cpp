/*
 * Checks element stiffness matrices against closed formulas and against matrices summed by hand
 * from rods and triangles. Nearly every test builds a small scheme with the build helpers, asks
 * ElementStiffness for the matrix of element 1, then compares entries or multiplies by a
 * displacement vector and looks at the forces. The scheme is global state, so the degrees of
 * freedom and the plate mode must be set before the stiffness call. Rows and columns count from 1,
 * node by node.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "builder.h"

namespace {

using analysis::ElementMatrix;

// AddRodStiffness and MembraneTriangle add to what the matrix already holds, so a matrix passed to
// them has to start at zero. The size covers row and column 0 too.
void Clear(ElementMatrix& k) { std::memset(k, 0, sizeof(ElementMatrix)); }

// The tolerance is absolute, so callers choose it to suit the size of their stiffnesses.
void ExpectSameMatrix(const ElementMatrix& a, const ElementMatrix& b, double tolerance) {
    for (int r = 1; r <= 12; ++r)
        for (int c = 1; c <= 12; ++c)
            EXPECT_NEAR(a[r][c], b[r][c], tolerance) << "(" << r << "," << c << ")";
}

// k times a displacement vector given per node slot.
void Multiply(const ElementMatrix& k, const double u[13], double f[13]) {
    for (int r = 1; r <= 12; ++r) {
        f[r] = 0;
        for (int c = 1; c <= 12; ++c) f[r] += k[r][c] * u[c];
    }
}

using Elements = InTempDir;

}  // namespace

// E F / L = 4 * 1 / 2 = 2. These values are exact in binary, hence the exact comparisons. With two
// degrees of freedom per node, slots 1 and 3 are X of the two ends.
TEST_F(Elements, HorizontalRodInPlaneTruss) {
    model::Scheme.DofPerNode = 2;
    ElementMatrix k;
    Clear(k);
    double P1[3] = {1, 5, 0}, P2[3] = {3, 5, 0};
    analysis::AddRodStiffness(1, 2, P1, P2, 4, 1, k);
    EXPECT_EQ(k[1][1], 2);
    EXPECT_EQ(k[3][3], 2);
    EXPECT_EQ(k[1][3], -2);
    EXPECT_EQ(k[3][1], -2);
    // Slots 2 and 4 are Y, across the rod, where a truss rod has no stiffness.
    for (int c = 1; c <= 12; ++c) {
        EXPECT_EQ(k[2][c], 0) << c;
        EXPECT_EQ(k[4][c], 0) << c;
    }
}

TEST_F(Elements, SquareShearPanel) {
    build::NewScheme(0, 2);
    model::Scheme.PlateMode = 0;
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) build::AddNode(x, y);
    build::AddElement(4, {1, 2, 3, 4}, 1.0);
    // Left uninitialised: ElementStiffness zeroes the matrix itself, which the last test of this
    // group checks.
    ElementMatrix k;
    analysis::ElementStiffness(1, k);
    // With G = E / 2.6 and thickness 1, S is G / 2, about 38462.
    const double E = 200000, S = E * 2 / 10.4, h = std::sqrt(0.5);
    // The panel has a single way to deform, so its matrix is S times g times g transposed. The X
    // entries of g sum to zero and so do the Y entries, so a translation gives no force.
    double g[9] = {0, h, h, h, -h, -h, -h, -h, h};  // e1, -e2, -e1, e2
    for (int r = 1; r <= 8; ++r)
        for (int c = 1; c <= 8; ++c) EXPECT_NEAR(k[r][c], S * g[r] * g[c], 1e-9 * S) << r << c;
}

TEST_F(Elements, PlateOfTwoTrianglesSplitsAlongTheShorterDiagonal) {
    build::NewScheme(0, 2);
    model::Scheme.PlateMode = 2;
    struct Case {
        double x3, y3;
        bool along24;
    } cases[] = {
        {1, 1, true},       // square: a tie takes 2-4
        {0.5, 0.5, false},  // 1-3 shorter
        {2, 2, true},       // 2-4 shorter
    };
    for (const Case& c : cases) {
        // A new scheme for each case makes the plate element 1 on nodes 1 to 4 again.
        build::NewScheme(0, 2);
        model::Scheme.PlateMode = 2;
        double P[4][3] = {{0, 0, 0}, {1, 0, 0}, {c.x3, c.y3, 0}, {0, 1, 0}};
        for (auto& p : P) build::AddNode(p[0], p[1]);
        build::AddElement(4, {1, 2, 3, 4}, 0.5);
        ElementMatrix k, expected;
        analysis::ElementStiffness(1, k);
        Clear(expected);
        if (c.along24) {
            analysis::MembraneTriangle(1, 2, 4, P[0], P[1], P[3], 200000, 0.5, expected);
            analysis::MembraneTriangle(2, 3, 4, P[1], P[2], P[3], 200000, 0.5, expected);
        } else {
            analysis::MembraneTriangle(1, 2, 3, P[0], P[1], P[2], 200000, 0.5, expected);
            analysis::MembraneTriangle(1, 3, 4, P[0], P[2], P[3], 200000, 0.5, expected);
        }
        ExpectSameMatrix(k, expected, 1e-6);
    }
}

TEST_F(Elements, PlateOfRodsAreas) {
    build::NewScheme(0, 2);
    model::Scheme.PlateMode = 1;
    double P[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    for (auto& p : P) build::AddNode(p[0], p[1]);
    // The last argument picks material 2, which is why E is 72000 below instead of 200000.
    build::AddElement(4, {1, 2, 3, 4}, 1.0, 2);
    ElementMatrix k, expected;
    analysis::ElementStiffness(1, k);
    Clear(expected);
    const double E = 72000, diagonal = 2 * 0.6 / std::sqrt(5.0);
    // Each edge rod gets 0.4 of the side perpendicular to it: the rods of length 2 have area 0.4,
    // those of length 1 have 0.8. Both diagonals get about 0.537.
    analysis::AddRodStiffness(1, 2, P[0], P[1], E, 1 * 0.4, expected);
    analysis::AddRodStiffness(4, 3, P[3], P[2], E, 1 * 0.4, expected);
    analysis::AddRodStiffness(1, 4, P[0], P[3], E, 2 * 0.4, expected);
    analysis::AddRodStiffness(2, 3, P[1], P[2], E, 2 * 0.4, expected);
    analysis::AddRodStiffness(1, 3, P[0], P[2], E, diagonal, expected);
    analysis::AddRodStiffness(2, 4, P[1], P[3], E, diagonal, expected);
    ExpectSameMatrix(k, expected, 1e-2);
    // Edge rod 1-2 alone: E * 0.4 / 2 in (1,1), plus the diagonal's share.
    double diagonalShare = static_cast<float>(E * diagonal / std::sqrt(5.0)) * 4.0 / 5.0;
    // 14400 from the edge and 17280 * 0.8 = 13824 from the diagonal, 28224 in all. Edge 1-4 is
    // vertical and adds nothing along X.
    EXPECT_NEAR(k[1][1], E * 0.4 / 2 + diagonalShare, 1e-2);
}

TEST_F(Elements, RigidBodyMotionsCostNothing) {
    // Tilted triangle, space tetrahedron and quadrilateral in every mode.
    struct Case {
        // The quadrilateral is slightly warped: the plane through nodes 1, 2 and 4 passes node 3
        // at z = 0.325, while the node is at 0.4.
        int type, plateMode;
        int nodes;
        double P[4][3];
    } cases[] = {
        {3, 0, 3, {{0, 0, 0}, {2, 0.5, 1}, {0.3, 1.5, 0.7}, {0, 0, 0}}},
        {5, 0, 4, {{0, 0, 0}, {1.5, 0.2, 0}, {0.1, 1.2, 0.3}, {0.2, 0.4, 2}}},
        {4, 0, 4, {{0, 0, 0}, {2, 0, 0.2}, {2.1, 1.5, 0.4}, {0, 1.3, 0.1}}},
        {4, 1, 4, {{0, 0, 0}, {2, 0, 0.2}, {2.1, 1.5, 0.4}, {0, 1.3, 0.1}}},
        {4, 2, 4, {{0, 0, 0}, {2, 0, 0.2}, {2.1, 1.5, 0.4}, {0, 1.3, 0.1}}},
    };
    for (const Case& c : cases) {
        build::NewScheme(0, 3);
        model::Scheme.PlateMode = c.plateMode;
        for (int i = 0; i < c.nodes; ++i) build::AddNode(c.P[i][0], c.P[i][1], c.P[i][2]);
        if (c.nodes == 3)
            build::AddElement(c.type, {1, 2, 3}, 0.1);
        else
            build::AddElement(c.type, {1, 2, 3, 4}, 0.1);
        ElementMatrix k;
        analysis::ElementStiffness(1, k);
        double scale = 0;
        for (int r = 1; r <= 12; ++r) scale = std::max(scale, std::fabs(k[r][r]));
        // An all-zero matrix would pass the force checks below, so some stiffness is required
        // first.
        ASSERT_GT(scale, 0) << c.type;
        // Translation along (1, 2, 3) and a small rotation about Z.
        double motions[2][13] = {};
        for (int a = 0; a < c.nodes; ++a) {
            for (int i = 0; i < 3; ++i) motions[0][a * 3 + i + 1] = i + 1;
            // The displacement for a unit angle is (-y, x, 0). The matrix is linear, so the size
            // of the angle does not matter.
            motions[1][a * 3 + 1] = -c.P[a][1];
            motions[1][a * 3 + 2] = c.P[a][0];
        }
        for (auto& u : motions) {
            double f[13];
            Multiply(k, u, f);
            for (int r = 1; r <= 12; ++r)
                EXPECT_NEAR(f[r], 0, 1e-6 * scale) << "type " << c.type << " mode " << c.plateMode;
        }
    }
}

// A negative node number marks a hinge at that end. Slots 3 and 6 are the rotations of the two
// ends.
TEST_F(Elements, FrameBeamWithAndWithoutHinges) {
    build::NewScheme(1, 3);
    build::AddNode(0, 0);
    build::AddNode(3, 4);  // L = 5, c = 0.6, s = 0.8
    const double E = 200000, A = 2, I = 10, L = 5, c = 0.6, s = 0.8;
    struct Case {
        int n1, n2;
    } cases[] = {{1, 2}, {-1, 2}, {1, -2}, {-1, -2}};
    for (const Case& cs : cases) {
        // Dropping the count makes the next rod element 1 again on the same two nodes.
        model::Scheme.ElementCount = 0;
        build::AddElement(2, {cs.n1, cs.n2}, A, 1, I);
        ElementMatrix k;
        analysis::ElementStiffness(1, k);
        for (int r = 1; r <= 6; ++r)
            for (int q = 1; q <= 6; ++q) EXPECT_NEAR(k[r][q], k[q][r], 1e-6) << r << q;
        if (cs.n1 > 0 && cs.n2 > 0) {
            // 80000 * 0.36 + 192000 * 0.64 = 151680.
            EXPECT_NEAR(k[1][1], E * A / L * c * c + 12 * E * I / (L * L * L) * s * s, 1e-6);
            EXPECT_NEAR(k[1][2], (E * A / L - 12 * E * I / (L * L * L)) * c * s, 1e-6);
            EXPECT_NEAR(k[1][3], -6 * E * I / (L * L) * s, 1e-6);
            EXPECT_NEAR(k[2][6], 6 * E * I / (L * L) * c, 1e-6);
            EXPECT_NEAR(k[3][3], 4 * E * I / L, 1e-6);
            EXPECT_NEAR(k[3][6], 2 * E * I / L, 1e-6);
        } else if (cs.n1 < 0 && cs.n2 < 0) {
            // Pin-ended: the truss bar.
            ElementMatrix bar;
            Clear(bar);
            double P1[3] = {0, 0, 0}, P2[3] = {3, 4, 0};
            analysis::AddRodStiffness(1, 2, P1, P2, E, A, bar);
            // The rod lies in the XY plane, so its slots 3 and 6 are zero, as the rotation slots
            // must be with both ends hinged.
            ExpectSameMatrix(k, bar, 1e-6);
        } else {
            // Eliminating the hinged rotation leaves 4EI/L - (2EI/L)^2 / (4EI/L) = 3EI/L at the
            // other end, and an exactly zero row at the hinge.
            int pinned = cs.n1 < 0 ? 3 : 6, kept = cs.n1 < 0 ? 6 : 3;
            for (int q = 1; q <= 6; ++q) EXPECT_EQ(k[pinned][q], 0) << q;
            EXPECT_NEAR(k[kept][kept], 3 * E * I / L, 1e-6);
            EXPECT_NEAR(k[2][kept], 3 * E * I / (L * L) * c, 1e-6);
            EXPECT_NEAR(k[2][2], E * A / L * s * s + 3 * E * I / (L * L * L) * c * c, 1e-6);
        }
    }
}

TEST_F(Elements, KindsWithoutFormulationContributeNothing) {
    struct Case {
        int frame, dof, type;
    } cases[] = {
        {1, 3, 4},  // plate in a plane frame
        {1, 3, 3},  // triangle in a plane frame
        {0, 2, 5},  // solid in a plane truss
        {1, 6, 2},  // rod in a space frame
        {0, 3, 7},  // unknown type
    };
    for (const Case& c : cases) {
        build::NewScheme(c.frame, c.dof);
        build::AddNode(0, 0, 0);
        build::AddNode(1, 0, 0);
        build::AddNode(1, 1, 0);
        // Raised out of the plane so that the solid has a volume of 1/6; its zero matrix does not
        // come from flat geometry.
        build::AddNode(0, 1, 1);
        build::AddElement(c.type, {1, 2, 3, 4}, 1.0, 1, 5.0);
        ElementMatrix k;
        // A known nonzero entry shows that the matrix is cleared even when the element adds
        // nothing.
        k[1][1] = 99;
        analysis::ElementStiffness(1, k);
        for (int r = 0; r <= 12; ++r)
            for (int q = 0; q <= 12; ++q) ASSERT_EQ(k[r][q], 0) << c.type << " " << c.dof;
    }
}

/*
 * Checks the analysis against answers known from statics, beam theory and elasticity, and checks
 * how it behaves when a scheme or its storage fails. A typical test builds a scheme in the global
 * model, runs Analyse, and reads the results back through the node, element and support records,
 * or in double precision from LastResults. The fixture chooses the dense solver, so the number of
 * matrix blocks set by UseBlocks decides whether MAT.TMP comes into play. Nodes, elements and
 * supports are numbered from 1 in the order they are added, so the expected values depend on the
 * order of the Add and Fix calls. A second scheme in the same test has to start with NewScheme, or
 * it would add to the first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "builder.h"
#include "results_compare.h"
#include "support/run_files.h"

using analysis::AnalysisOutcome;
using namespace build;

namespace {

using Results = InTempDir;

// Relative closeness for single-precision results.
void ExpectClose(double actual, double expected, const char* what, double scale = 0) {
    // The scale widens the tolerance where the expected value is small beside the forces that
    // cancel to give it: expecting -5 with scale 10 allows 2e-4 instead of 1e-4. With an expected
    // value of 0 and no scale only 1e-12 is left, so a zero result needs a scale.
    double tolerance = 2e-5 * std::max(std::fabs(expected), scale) + 1e-12;
    EXPECT_NEAR(actual, expected, tolerance) << what;
}

}  // namespace

// 3-4-5 triangle: members by the method of joints, reactions by statics.
TEST_F(Results, StaticallyDeterminatePlaneTruss) {
    // Moments about node 1 give R2y = (10*4 + 5*3) / 8 = 6.875, and so R1y = 10 - 6.875 = 3.125.
    // Both inclined rods have a sine of 3/5, so N23 = -6.875 * 5/3 = -275/24 and N13 = -3.125 *
    // 5/3 = -125/24. The areas differ on purpose: in a determinate truss they must not affect the
    // forces.
    NewScheme(0, 2);
    AddNode(0, 0);
    AddNode(8, 0);
    AddNode(4, 3, 0, 5, -10);
    AddElement(2, {1, 2}, 1.0);
    AddElement(2, {1, 3}, 2.0);
    AddElement(2, {2, 3}, 3.0);
    Fix(1, {1, 2});
    AddSupport(2, 2);
    ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
    ExpectClose(ElementAt(1).N, 4.0 / 5 * 275 / 24, "N12", 10);
    ExpectClose(ElementAt(2).N, -125.0 / 24, "N13", 10);
    ExpectClose(ElementAt(3).N, -275.0 / 24, "N23", 10);
    ExpectClose(Reaction(1), -5, "R1x", 10);
    ExpectClose(Reaction(2), 3.125, "R1y", 10);
    ExpectClose(Reaction(3), 6.875, "R2y", 10);
    // Node 2 moves only along X: elongation of 1-2 = N L / (E F).
    ExpectClose(NodeAt(2).UX, 4.0 / 5 * 275 / 24 * 8 / 200000, "u2", 1e-4);
    // Compared exactly, because a supported displacement must come back as the imposed value
    // itself and not as a solved approximation of it.
    EXPECT_EQ(NodeAt(1).UX, 0.0f);
    EXPECT_EQ(NodeAt(2).UY, 0.0f);
}

// The rod gives node 2 stiffness along Z only, so its X and Y need supports 4 and 5. These must
// report zero, while support 3, the Z direction of node 1, carries the whole load of 10.
TEST_F(Results, VerticalRodInSpaceTruss) {
    NewScheme(0, 3);
    AddNode(0, 0, 0);
    AddNode(0, 0, 1, 0, 0, -10);
    AddElement(2, {1, 2}, 1.0);
    Fix(1, {1, 2, 3});
    Fix(2, {1, 2});
    ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
    ExpectClose(ElementAt(1).N, -10, "N");
    const float expected[] = {0, 0, 10, 0, 0};
    for (int s = 1; s <= 5; ++s) ExpectClose(Reaction(s), expected[s - 1], "R", 10);
    ExpectClose(NodeAt(2).UZ, -10.0 / 200000, "w");
}

// Three equal legs stand on a circle of radius 1 at height 2, so each is sqrt(5) long and takes
// P/3 vertically.
TEST_F(Results, SpaceTripod) {
    NewScheme(0, 3);
    const double P = 30, h = 2, pi = std::acos(-1.0);
    AddNode(0, 0, h, 0, 0, -P);
    for (int i = 0; i < 3; ++i) {
        // AddNode returns the number of the new node. Each base then gets three supports in a row,
        // so the vertical reaction of leg i, counted from 0, is support 3 * i + 3.
        int base = AddNode(std::cos(2 * pi * i / 3), std::sin(2 * pi * i / 3), 0);
        AddElement(2, {1, base}, 1.5);
        Fix(base, {1, 2, 3});
    }
    ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
    double legForce = -P * std::sqrt(5.0) / 6;  // P / (3 sin a), sin a = 2 / sqrt 5
    for (int e = 1; e <= 3; ++e) ExpectClose(ElementAt(e).N, legForce, "leg", P);
    for (int i = 0; i < 3; ++i) ExpectClose(Reaction(3 * i + 3), P / 3, "Rz", P);
    // The leg shortens by N L / (E F) = 25 / 300000, and dividing by sin a turns that into the
    // vertical movement of the apex, about -9.32e-5.
    ExpectClose(NodeAt(1).UZ, legForce * std::sqrt(5.0) / (200000 * 1.5) * std::sqrt(5.0) / 2, "w");
}

// In a plane frame the third direction is the rotation, so UZ holds an angle and the third support
// of node 1 returns a moment. The two elements meet at mid-span to show that the moments are
// reported at the middle of each element.
TEST_F(Results, CantileverPlaneFrame) {
    NewScheme(1, 3);
    const double L = 10, P = 2, E = 200000, I = 100;
    AddNode(0, 0);
    AddNode(L / 2, 0);
    AddNode(L, 0, 0, 0, -P);
    AddElement(2, {1, 2}, 5.0, 1, I);
    AddElement(2, {2, 3}, 5.0, 1, I);
    Fix(1, {1, 2, 3});
    ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
    ExpectClose(NodeAt(3).UY, -P * L * L * L / (3 * E * I), "tip deflection");
    ExpectClose(NodeAt(3).UZ, -P * L * L / (2 * E * I), "tip rotation");
    ExpectClose(Reaction(2), P, "vertical reaction", P);
    ExpectClose(Reaction(3), P * L, "root moment", P * L);
    // Mid-length moments of the two elements: P(L - L/4), P L/4.
    ExpectClose(ElementAt(1).MX, -P * 3 * L / 4, "M1", P * L);
    // With P = 2 and L = 10 the middle of the second element lies 2.5 from the tip, giving -5. The
    // first one's middle lies 7.5 from it, giving -15.
    ExpectClose(ElementAt(2).MX, -P * L / 4, "M2", P * L);
    ExpectClose(ElementAt(1).QX, P, "Q1", P);
    ExpectClose(ElementAt(1).N, 0, "N1", P);
}

// Beam fixed at both ends, loaded at the joint; the right element is hinged
// at the joint, so each side carries P/2 as a propped cantilever.
TEST_F(Results, FrameRodHingedAtOneEnd) {
    NewScheme(1, 3);
    const double L = 4, P = 6, E = 200000, I = 50;
    AddNode(0, 0);
    AddNode(L, 0, 0, 0, -P);
    AddNode(2 * L, 0);
    AddElement(2, {1, 2}, 3.0, 1, I);
    // A negative node number puts a hinge at that end of the rod, here at node 2.
    AddElement(2, {-2, 3}, 3.0, 1, I);
    Fix(1, {1, 2, 3});
    Fix(3, {1, 2, 3});
    ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
    // Each side is a cantilever of length L under P/2 at its end, so the deflection is (P/2) L^3 /
    // (3 E I).
    ExpectClose(NodeAt(2).UY, -P * L * L * L / (6 * E * I), "joint deflection");
    // The rotation stored at the joint is that of the left element, (P/2) L^2 / (2 E I), since the
    // hinged right element does not share it.
    ExpectClose(NodeAt(2).UZ, -P * L * L / (4 * E * I), "joint rotation");
    ExpectClose(Reaction(2), P / 2, "R1y", P);
    ExpectClose(Reaction(5), P / 2, "R3y", P);
    ExpectClose(Reaction(3), P * L / 2, "M1", P * L);
    ExpectClose(Reaction(6), -P * L / 2, "M3", P * L);
    ExpectClose(ElementAt(2).MX, -P * L / 4, "hinged element mid moment", P * L);

    // Both ends hinged: only the axial force.
    model::ElementRecord hinged = model::Element(2);
    hinged.nodes[1] = -3;
    // Nonzero values are put in first, so that the zeros expected below can only come from the
    // analysis writing them.
    hinged.MX = hinged.QX = 7;
    model::PutElement(2, hinged);
    // The supports are cleared before they are added again, because a second support on the same
    // node and direction fails the scheme check. Node 2 still gets rotational stiffness from the
    // left element, so no equation is left without any.
    model::Scheme.SupportCount = 0;
    Fix(1, {1, 2, 3});
    Fix(3, {1, 2, 3});
    ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
    EXPECT_EQ(ElementAt(2).MX, 0.0f);
    EXPECT_EQ(ElementAt(2).QX, 0.0f);
}

// Every degree of freedom is supported and the top edge is moved by delta, which makes the shear
// strain delta / side. With a Poisson ratio of 0.3, G = E / 2.6 and the flow is G t delta / side =
// 19.23. That must hold in all three plate modes; the nodal reactions are compared for mode 0
// only.
TEST_F(Results, ShearPanelUnderPureShear) {
    const double side = 2, t = 0.5, delta = 1e-3, E = 200000;
    for (int mode = 0; mode <= 2; ++mode) {
        NewScheme(0, 2);
        model::Scheme.PlateMode = mode;
        AddNode(0, 0);
        AddNode(side, 0);
        AddNode(side, side);
        AddNode(0, side);
        AddElement(4, {1, 2, 3, 4}, t);
        for (int n = 1; n <= 4; ++n) {
            // Node n gets supports 2n - 1 along X and 2n along Y, so supports 5 and 7 below are
            // the X directions of the moved nodes 3 and 4.
            AddSupport(n, 1, n >= 3 ? delta : 0);
            AddSupport(n, 2);
        }
        ASSERT_EQ(Analyse(), AnalysisOutcome::Solved) << mode;
        ExpectClose(NodeAt(3).UX, delta, "imposed");
        ExpectClose(ElementAt(1).N, E / 2.6 * t * delta / side, "shear flow");
        if (mode == 0) {
            // The top edge carries N * side, half at each node.
            ExpectClose(Reaction(5), E / 2.6 * t * delta / 2, "R3x");
            ExpectClose(Reaction(7), E / 2.6 * t * delta / 2, "R4x");
        }
    }
}

// The imposed field is u = eps * x, so only node 2 moves, by 1e-4 along X. Direction d of node n
// is support 3(n - 1) + d, which makes support 8 the Y direction of node 3 and support 12 the Z
// direction of node 4.
TEST_F(Results, TetrahedronUnderUniformStrain) {
    NewScheme(0, 3);
    const double eps = 1e-4, E = 200000, nu = 0.3;
    const double P[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (auto& p : P) AddNode(p[0], p[1], p[2]);
    AddElement(5, {1, 2, 3, 4}, 0);
    for (int n = 1; n <= 4; ++n)
        for (int d = 1; d <= 3; ++d) AddSupport(n, d, d == 1 ? eps * P[n - 1][0] : 0);
    model::ElementRecord solid = model::Element(1);
    solid.N = 3;  // the solid has no result: kept
    model::PutElement(1, solid);
    ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
    double V = 1.0 / 6;
    // The constrained modulus and Lamé's lambda: the strain across X is held at zero, so stresses
    // of lambda * eps arise there. Here m * eps is about 26.92 and lambda * eps about 11.54, and a
    // sixth of each is the nodal force.
    double m = (1 - nu) * E / ((1 + nu) * (1 - 2 * nu)),
           lambda = nu * E / ((1 + nu) * (1 - 2 * nu));
    // Nodal forces V * B^T sigma: sigma_x = m eps, sigma_y = sigma_z = lambda eps.
    double scale = V * m * eps;
    ExpectClose(Reaction(1), -V * m * eps, "node 1 x", scale);
    ExpectClose(Reaction(2), -V * lambda * eps, "node 1 y", scale);
    ExpectClose(Reaction(4), V * m * eps, "node 2 x", scale);
    ExpectClose(Reaction(5), 0, "node 2 y", scale);
    ExpectClose(Reaction(8), V * lambda * eps, "node 3 y", scale);
    ExpectClose(Reaction(12), V * lambda * eps, "node 4 z", scale);
    EXPECT_EQ(ElementAt(1).N, 3.0f);
}

// A load on a supported degree of freedom goes straight into the support:
// the reaction is K u there less the load. A plane truss has no UZ.
TEST_F(Results, SupportsAndLoadsOnSupportedDegreesOfFreedom) {
    NewScheme(0, 2);
    AddNode(0, 0, 0, 3, -4, 9);  // loads on both supported degrees of freedom; PZ
    AddNode(0, 1, 0, 0, -10, -2);
    AddElement(2, {1, 2}, 1.0);
    Fix(1, {1, 2});
    AddSupport(2, 1, 0.001);  // 3: an imposed displacement across the rod
    AddSupport(2, 3);         // 4: no such direction in a plane truss
    std::string messages;
    // A support in a direction the scheme does not have is reported and left without effect: the
    // analysis still solves and its reaction is 0. A repeated support, by contrast, stops the
    // analysis at the check.
    EXPECT_EQ(Analyse(&messages), AnalysisOutcome::Solved);
    EXPECT_TRUE(Has(messages, " ***   Ошибка в граничных условиях   ***"));
    EXPECT_TRUE(Has(messages, " Опора    4 Узел    2 Направление    3"));
    ExpectClose(NodeAt(2).UY, -10.0 / 200000, "v2");
    EXPECT_EQ(NodeAt(2).UX, 0.001f);
    // The rod carries the 10 at node 2; node 1 takes them and its own 4.
    EXPECT_DOUBLE_EQ(analysis::LastResults().reactions[1], 14);
    // This vector counts from 0 while Reaction counts from 1, so reactions[0] belongs to support
    // 1, which only has to balance the node's own load of 3.
    EXPECT_DOUBLE_EQ(analysis::LastResults().reactions[0], -3);
    EXPECT_EQ(Reaction(2), 14.0f);
    EXPECT_EQ(Reaction(3), 0.0f);
    EXPECT_EQ(Reaction(4), 0.0f);
    EXPECT_LT(EquilibriumResidual(), 1e-12);
    // The PZ loads of 9 and -2 must leave no trace in a scheme with two directions per node.
    EXPECT_EQ(NodeAt(1).UZ, 0.0f);
    EXPECT_EQ(NodeAt(2).UZ, 0.0f);
}

// A large enough scheme solved with the matrix in memory and mostly in
// MAT.TMP: every result bit-identical.
TEST_F(Results, DiskAndMemoryRunsAgree) {
    auto buildScheme = [] {
        NewScheme(0, 2);
        model::Scheme.PlateMode = 0;
        const int panels = 60;
        for (int i = 0; i <= panels; ++i) {
            AddNode(i, 0, 0, 0, i % 7 == 3 ? -5 : 0);
            AddNode(i, 1.2, 0, i % 5 == 1 ? 1 : 0, -1);
        }
        for (int i = 0; i < panels; ++i) {
            int a = 2 * i + 1, b = a + 1, c = a + 2, d = a + 3;
            AddElement(2, {a, c}, 1.0);
            AddElement(2, {b, d}, 1.0);
            AddElement(2, {a, b}, 0.5);
            // Every third panel is braced by a plate and the others by a diagonal; a panel with
            // neither could shear freely. The plate's nodes are given in order round the panel.
            if (i % 3 == 0)
                AddElement(4, {a, c, d, b}, 0.1, 2);
            else
                AddElement(2, {a, d}, 0.7);
        }
        AddElement(2, {2 * panels + 1, 2 * panels + 2}, 0.5);
        Fix(1, {1, 2});
        AddSupport(2 * panels + 1, 2);
    };
    buildScheme();
    ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
    ResultSet memory = TakeResults();
    // Shows that the first run stayed in memory; otherwise the comparison would set one disk run
    // against another.
    ASSERT_FALSE(std::filesystem::exists(testsupport::RunFile("MAT.TMP")));

    // One block in memory forces the rest of the matrix into the file. Nothing has to be restored
    // afterwards, since SetUp allocates the usual number of blocks for each test.
    UseBlocks(1);
    buildScheme();
    ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
    ASSERT_TRUE(std::filesystem::exists(testsupport::RunFile("MAT.TMP")));
    ResultSet disk = TakeResults();
    ASSERT_EQ(memory.nodes.size(), disk.nodes.size());
    // Comparing bytes is stricter than comparing values: even 0 and -0 would count as different.
    EXPECT_EQ(std::memcmp(memory.nodes.data(), disk.nodes.data(),
                          disk.nodes.size() * sizeof(model::NodeRecord)),
              0);
    EXPECT_EQ(std::memcmp(memory.elements.data(), disk.elements.data(),
                          disk.elements.size() * sizeof(model::ElementRecord)),
              0);
    EXPECT_EQ(std::memcmp(memory.supports.data(), disk.supports.data(),
                          disk.supports.size() * sizeof(model::SupportRecord)),
              0);
    // Sanity: the truss really carries load.
    EXPECT_NE(memory.elements[0].N, 0.0f);
}

// Each case breaks one rule in a small scheme and names the message it must produce. The analysis
// has to end with CheckFailed and print no reactions.
TEST_F(Results, SchemeCheckStopsBeforeSolving) {
    struct Case {
        const char* what;
        void (*make)();
        const char* message;
    } cases[] = {
        {"lonely node",
         [] {
             NewScheme(0, 3);
             AddNode(0, 0);
         },
         " Узел    1 не связан с элементами"},
        {"node 0",
         [] {
             NewScheme(0, 2);
             AddNode(0, 0);
             AddNode(1, 0);
             AddElement(2, {1, 0}, 1);
         },
         " Элемент    1  Узел    0  Номер узла выходит за границы"},
        {"zero-area triangle",
         [] {
             NewScheme(0, 2);
             AddNode(0, 0);
             AddNode(1, 1);
             AddNode(2, 2);
             AddElement(3, {1, 2, 3}, 1);
         },
         " Элемент    1  Нулевая площадь"},
        {"zero-area quad",
         [] {
             // Nodes 2 and 3 coincide, and so do 1 and 4, so the quadrilateral collapses to a
             // line.
             NewScheme(0, 3);
             AddNode(0, 0);
             AddNode(1, 0);
             AddNode(1, 0);
             AddNode(0, 0);
             AddElement(4, {1, 2, 3, 4}, 1);
         },
         " Элемент    1  Нулевая площадь"},
        {"flat solid",
         [] {
             NewScheme(0, 3);
             AddNode(0, 0);
             AddNode(1, 0);
             AddNode(0, 1);
             AddNode(1, 1);
             AddElement(5, {1, 2, 3, 4}, 1);
         },
         " Элемент    1  Нулевой объем"},
        {"zero-length frame rod",
         [] {
             NewScheme(1, 3);
             AddNode(1, 1);
             AddNode(1, 1);
             AddElement(2, {1, 2}, 1, 1, 1);
         },
         " Элемент    1  Нулевая длина"},
        {"material",
         [] {
             NewScheme(0, 2);
             AddNode(0, 0);
             AddNode(1, 0);
             // NewScheme sets five materials, so number 7 is out of range.
             AddElement(2, {1, 2}, 1, 7);
         },
         " Элемент    1  Материал    7  Номер материала выходит за границы"},
        {"section",
         [] {
             NewScheme(0, 2);
             AddNode(0, 0);
             AddNode(1, 0);
             AddElement(2, {1, 2}, 1);
             model::ElementRecord rod = model::Element(1);
             rod.sectionType = 4;
             model::PutElement(1, rod);
         },
         " Элемент    1  Сечение    4  Номер сечения выходит за границы"},
        {"node count",
         [] {
             NewScheme(0, 2);
             AddNode(0, 0);
             AddNode(1, 0);
             AddElement(3, {1, 2}, 1);
         },
         " Элемент    1  Неверное число узлов"},
        {"unknown type",
         [] {
             NewScheme(0, 2);
             AddNode(0, 0);
             AddNode(1, 0);
             // A valid element comes first, so the message must name element 2 and not merely the
             // first one.
             AddElement(2, {1, 2}, 1);
             AddElement(7, {1, 2}, 1);
         },
         " Элемент    2  Неизвестный тип элемента    7"},
        {"second support",
         [] {
             NewScheme(0, 2);
             AddNode(0, 0);
             AddNode(1, 0);
             AddElement(2, {1, 2}, 1);
             Fix(1, {1, 2});
             AddSupport(2, 2);
             // This is the fourth support and repeats the second, with a displacement of 0.5
             // against 0, so the two contradict each other.
             AddSupport(1, 2, 0.5);
         },
         " Опора    4  Узел    1  Направление  2  Повторяет опору    2"},
    };
    for (const Case& c : cases) {
        c.make();
        std::string messages;
        EXPECT_EQ(Analyse(&messages), AnalysisOutcome::CheckFailed) << c.what;
        EXPECT_TRUE(Has(messages, c.message)) << c.what << "\n" << messages;
        EXPECT_FALSE(Has(messages, " Реакции")) << c.what;
    }
}

TEST_F(Results, RefusalsAndEmptySchemes) {
    // A frame with six directions per node is a space frame. It is refused before the scheme check
    // starts, which is why the check's heading must be absent.
    NewScheme(1, 6);
    AddNode(0, 0);
    AddNode(1, 0);
    AddElement(2, {1, 2}, 1, 1, 1);
    std::string messages;
    EXPECT_EQ(Analyse(&messages), AnalysisOutcome::Refused);
    EXPECT_TRUE(Has(messages, " Расчет пространственной рамы не предусмотрен"));
    EXPECT_FALSE(Has(messages, " Контроль схемы"));

    NewScheme(0, 3);
    EXPECT_EQ(Analyse(&messages), AnalysisOutcome::NoNodes);
    EXPECT_TRUE(Has(messages, " Конец расчета методом конечных элементов"));
}

// The end of a rod, free across it: with a load across the rod the system
// is singular; without one that equation has neither stiffness nor load,
// it gets the zero-pivot note and the rest of the results hold.
TEST_F(Results, RodEndFreeAcrossTheRod) {
    for (double across : {0.0, 2.0}) {
        SCOPED_TRACE(across);
        NewScheme(0, 2);
        AddNode(0, 0);
        AddNode(1, 0, 0, 1, across);
        AddElement(2, {1, 2}, 1);
        Fix(1, {1, 2});
        std::string messages;
        EXPECT_EQ(Analyse(&messages),
                  across != 0 ? AnalysisOutcome::Singular : AnalysisOutcome::Solved);
        // Equation 4 is the Y direction of node 2: two equations per node, the second of the
        // second node. The note appears in both runs; only the load on that equation decides
        // between Singular and Solved.
        EXPECT_TRUE(Has(messages, " Уравнение      4 Уравнений      4")) << messages;
        EXPECT_TRUE(Has(messages, " Деление на нуль - система не имеет решения"));
        EXPECT_TRUE(Has(messages, " Конец расчета методом конечных элементов"));
        if (across == 0) {
            EXPECT_EQ(ElementAt(1).N, 1.0f);
            EXPECT_EQ(NodeAt(2).UY, 0.0f);
            EXPECT_EQ(Reaction(1), -1.0f);
        }
    }
}

// With a single block in memory, the 142 equations of this chain of 71 nodes need MAT.TMP, which
// has been blocked. The failure must surface as StorageFailed with the file error in the messages,
// and no reactions may follow.
TEST_F(Results, FailingMatrixFileStopsTheAnalysis) {
    UseBlocks(1);
    testsupport::BlockRunFile("MAT.TMP");
    NewScheme(0, 2);
    for (int i = 0; i <= 70; ++i) {
        AddNode(i, 0);
        if (i > 0) AddElement(2, {i, i + 1}, 1);
    }
    Fix(1, {1, 2});
    std::string messages;
    EXPECT_EQ(Analyse(&messages), AnalysisOutcome::StorageFailed);
    EXPECT_TRUE(Has(messages, "MAT_PUT-Открытие файла"));
    EXPECT_FALSE(Has(messages, " Реакции"));
}

// Beyond every in-memory limit: nodes, elements and supports in their
// overflow files, most of the matrix in MAT.TMP. Statics must still hold.
TEST_F(Results, LargeSchemeThroughOverflowFiles) {
    NewScheme(0, 2);
    const int panels = 299;  // 600 nodes, 1198 elements
    double load = 0;
    for (int i = 0; i <= panels; ++i) {
        AddNode(i, 0);
        // The loads repeat as -1, -2, -3 over 300 top nodes, so they add up to -600.
        double p = -1 - (i % 3);
        load += p;
        AddNode(i, 1, 0, 0, p);
    }
    for (int i = 0; i < panels; ++i) {
        int a = 2 * i + 1, b = a + 1, c = a + 2, d = a + 3;
        AddElement(2, {a, c}, 50);
        AddElement(2, {b, d}, 50);
        AddElement(2, {a, b}, 20);
        // The diagonals change direction from panel to panel: a to d in odd panels, b to c in even
        // ones.
        AddElement(2, {i % 2 ? a : b, i % 2 ? d : c}, 20);
    }
    AddElement(2, {2 * panels + 1, 2 * panels + 2}, 20);
    for (int s = 0; s < 5; ++s) AddSupport(1 + 2 * s, 2);  // a few supports, then many
    Fix(1, {1});
    // Starts at node 11, just past nodes 1 to 9 supported above, so that no support is repeated
    // and rejected by the check.
    for (int i = 5; i <= panels; i += 5) AddSupport(2 * i + 1, 2);
    ASSERT_GT(model::Scheme.SupportCount, 10);
    ASSERT_EQ(Analyse(), AnalysisOutcome::Solved);
    EXPECT_FALSE(model::StoreFailed());
    // The files prove that the records and the matrix really outgrew memory; without them the sums
    // below would not test the overflow path.
    for (const char* file : {"UZEL.TMP", "ELEM.TMP", "OPOR.TMP", "MAT.TMP"})
        EXPECT_TRUE(std::filesystem::exists(testsupport::RunFile(file))) << file;
    double vertical = 0, horizontal = 0;
    for (int s = 1; s <= model::Scheme.SupportCount; ++s) {
        model::SupportRecord support = model::Support(s);
        (support.direction == 2 ? vertical : horizontal) += support.reaction;
    }
    // The girder rests on many supports, so single reactions do not follow from statics, but their
    // sum does: 600 within 0.6. The only horizontal support must carry nothing, as no load acts
    // along X.
    EXPECT_NEAR(vertical, -load, 1e-3 * -load);
    EXPECT_NEAR(horizontal, 0, 1e-3 * -load);
}

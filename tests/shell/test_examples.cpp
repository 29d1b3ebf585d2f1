// The example schemes of examples/: each reads back to the same bytes, and
// its analysis gives the values worked out by hand (statics, the method of
// joints, virtual work, uniform strain).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "analysis/analysis.h"
#include "console/console.h"
#include "example_schemes.h"
#include "files/scheme_file.h"
#include "model/scheme.h"
#include "support/error_recorder.h"

namespace {

using analysis::AnalysisOutcome;
using model::Scheme;

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ExamplesTest : public ExampleSchemeTest {
protected:
    static void SetUpTestSuite() {
        console::SetBatchMode(true);
        // A few blocks are plenty for these schemes.
        analysis::AllocateMatrixMemory(analysis::NoMessages, 2);
    }

    void SetUp() override {
        ExampleSchemeTest::SetUp();
        errors.clear();
    }

    // Reads an example into an empty scheme of the given kind.
    static bool Load(const std::string& name, int frameFlag = 0) {
        return ExampleSchemeTest::Load(ExamplePath(name), frameFlag);
    }

    testsupport::ErrorRecorder errors;
};

using model::Element;
using model::Node;
float Reaction(int s) { return model::Support(s).reaction; }

// Results are 32-bit floats: compare to one part in 10^4 of the scale.
void ExpectClose(double actual, double expected, double scale, const char* what, int index) {
    EXPECT_NEAR(actual, expected, 1e-4 * scale) << what << " " << index;
}

TEST_F(ExamplesTest, EveryExampleReadsBackToTheSameBytes) {
    const char* names[] = {"BRIDGE.RMK",   "ROOF.RMK",  "PANELS.RMK",
                           "MEMBRANE.RMK", "FRAME.RMK", "BLOCK.RMK"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Load(name, std::string(name) == "FRAME.RMK" ? 1 : 0));
        EXPECT_EQ(errors.count(), 0u);
        EXPECT_FALSE(Scheme.SchemeTitle.empty());
        std::FILE* out = std::fopen("OUT.RMK", "wb");
        ASSERT_NE(out, nullptr);
        EXPECT_TRUE(files::WriteSchemeFile(out, Scheme.SchemeTitle));
        std::fclose(out);
        EXPECT_EQ(FileBytes("OUT.RMK"), FileBytes(ExamplePath(name)));
    }
}

// Pratt truss, panels of 3 m, 3 m high; 10 kN at nodes 2, 3, 4 and 7.
// Method of joints: reactions 20 kN; bottom chord +20 kN, top chord -30 kN,
// end posts -20*sqrt(2) kN, verticals +10, -10, +10 kN, diagonals
// +10*sqrt(2) kN. Midspan deflection by virtual work (unit load at node 3).
TEST_F(ExamplesTest, BridgeMemberForcesByTheMethodOfJoints) {
    ASSERT_TRUE(Load("BRIDGE.RMK"));
    ASSERT_EQ(analysis::RunAnalysis({}), AnalysisOutcome::Solved);

    const double r2 = std::sqrt(2.0);
    const double expected[14] = {0,      20000,  20000,       20000,       20000,
                                 -30000, -30000, -20000 * r2, -20000 * r2, 10000,
                                 -10000, 10000,  10000 * r2,  10000 * r2};
    for (int e = 1; e <= 13; ++e) ExpectClose(Element(e).N, expected[e], 30000, "N of element", e);

    ExpectClose(Reaction(1), 0, 20000, "reaction", 1);
    ExpectClose(Reaction(2), 20000, 20000, "reaction", 2);
    ExpectClose(Reaction(3), 20000, 20000, "reaction", 3);

    const double EA = 200000.0 * 1000.0, d = 3000 * r2;
    double deflection = (4 * 20000 * 0.5 * 3000 + 2 * 30000 * 1.0 * 3000 +
                         2 * 20000 * r2 * (0.5 * r2) * d + 2 * 10000 * r2 * (0.5 * r2) * d) /
                        EA;
    ExpectClose(Node(3).UY, -deflection, deflection, "UY of node", 3);
    EXPECT_NEAR(Node(1).UX, 0.0, 1e-9);
}

// Double-layer grid on its four corners, 10 kN down at the five inner top
// nodes: by symmetry each corner carries a quarter of the load, the
// horizontal reactions cancel and the four edge nodes sag alike.
TEST_F(ExamplesTest, RoofGridCarriesItsLoadEquallyToTheCorners) {
    ASSERT_TRUE(Load("ROOF.RMK"));
    EXPECT_EQ(Scheme.SupportCount, 12);  // beyond the supports kept in memory
    ASSERT_EQ(analysis::RunAnalysis({}), AnalysisOutcome::Solved);

    // Supports 3c+1..3c+3 hold corner c in X, Y, Z. The grid is symmetric
    // about both diagonals, so every corner has the same horizontal
    // reaction in X and in Y, pointing along its diagonal.
    double sumX = 0, sumY = 0;
    const float horizontal = std::fabs(Reaction(1));
    EXPECT_GT(horizontal, 1.0f);
    for (int c = 0; c < 4; ++c) {
        sumX += Reaction(3 * c + 1);
        sumY += Reaction(3 * c + 2);
        ExpectClose(std::fabs(Reaction(3 * c + 1)), horizontal, horizontal, "X reaction", c);
        ExpectClose(std::fabs(Reaction(3 * c + 2)), horizontal, horizontal, "Y reaction", c);
        ExpectClose(Reaction(3 * c + 3), 12500, 50000, "Z reaction", c);
    }
    EXPECT_NEAR(sumX, 0, 1.0);
    EXPECT_NEAR(sumY, 0, 1.0);

    const float edge = Node(2).UZ;
    EXPECT_LT(edge, 0);
    for (int n : {4, 6, 8}) ExpectClose(Node(n).UZ, edge, std::fabs(edge), "UZ of node", n);
    EXPECT_LT(Node(5).UZ, 0);
    // Section types give the members their areas: the chords and the
    // diagonals both carry force.
    EXPECT_NE(Element(1).N, 0.0f);
    EXPECT_NE(Element(13).N, 0.0f);
}

// Cantilever of rods and plates, 1 m bays, held at nodes 1 (X, Y) and 5 (X),
// 10 kN down at the tip node 8. The reactions follow from statics in every
// plate mode. As shear panels (mode 0) the beam is statically determinate:
// shear flow 10 N/mm in every panel, flange forces M/h at mid-bay, and the
// tip deflection by virtual work.
TEST_F(ExamplesTest, PanelBeamInEachPlateMode) {
    float tip[3] = {0, 0, 0};
    for (int mode = 0; mode <= 2; ++mode) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(Load("PANELS.RMK"));
        Scheme.PlateMode = mode;
        ASSERT_EQ(analysis::RunAnalysis({}), AnalysisOutcome::Solved);
        ExpectClose(Reaction(1), 30000, 30000, "reaction", 1);
        ExpectClose(Reaction(2), 10000, 30000, "reaction", 2);
        ExpectClose(Reaction(3), -30000, 30000, "reaction", 3);
        tip[mode] = Node(8).UY;
        EXPECT_LT(tip[mode], 0);
    }

    ASSERT_TRUE(Load("PANELS.RMK"));
    ASSERT_EQ(analysis::RunAnalysis({}), AnalysisOutcome::Solved);
    const double expected[11] = {0, -25000, -15000, -5000, 25000, 15000, 5000, -5000, 0, 0, -5000};
    for (int e = 1; e <= 10; ++e) ExpectClose(Element(e).N, expected[e], 25000, "N of element", e);
    for (int e = 11; e <= 13; ++e)
        ExpectClose(std::fabs(Element(e).N), 10.0, 10.0, "shear flow", e);

    const double EA = 72000.0 * 500, Gt = 72000.0 / 2.6 * 2, P = 10000;
    double rods = 2 * (25000.0 * 25000 + 15000.0 * 15000 + 5000.0 * 5000) + 2 * 5000.0 * 5000;
    double deflection = (rods * 1000 / EA + 3 * 10.0 * 10.0 * 1000 * 1000 / Gt) / P;
    ExpectClose(tip[0], -deflection, deflection, "tip deflection", 0);
    // The other modes model the plates differently, and it shows.
    EXPECT_GT(std::fabs(tip[1] - tip[0]), 0.01 * deflection);
    EXPECT_GT(std::fabs(tip[2] - tip[0]), 0.01 * deflection);
}

// Plate 2000 x 1000 x 10 under 100 N/mm2 along X, free to contract: the
// constant-strain triangles reproduce the uniform strain exactly.
TEST_F(ExamplesTest, MembraneUnderUniformTension) {
    ASSERT_TRUE(Load("MEMBRANE.RMK"));
    ASSERT_EQ(analysis::RunAnalysis({}), AnalysisOutcome::Solved);
    const double strain = 100.0 / 200000.0;
    for (int j = 0; j <= 2; ++j) {
        for (int i = 0; i <= 4; ++i) {
            int n = 1 + i + 5 * j;
            model::NodeRecord node = Node(n);
            ExpectClose(node.UX, strain * 500 * i, 1.0, "UX of node", n);
            ExpectClose(node.UY, -0.3 * strain * 500 * j, 1.0, "UY of node", n);
        }
    }
    ExpectClose(Reaction(1), -250000, 500000, "reaction", 1);
    ExpectClose(Reaction(2), -500000, 500000, "reaction", 2);
    ExpectClose(Reaction(3), -250000, 500000, "reaction", 3);
    ExpectClose(Reaction(4), 0, 500000, "reaction", 4);
    // Shear flow in each triangle's own axes (along its first side): none in
    // the triangles whose first side runs along X; -sigma * t / 2 in those
    // whose first side is a 45 degree diagonal.
    for (int e = 1; e <= 16; e += 2) ExpectClose(Element(e).N, 0, 1000, "shear flow", e);
    for (int e = 2; e <= 16; e += 2) ExpectClose(Element(e).N, -500, 1000, "shear flow", e);
}

// Three-hinged portal, span 6 m, height 4 m, 10 kN at the crown hinge.
// Statics: V = 5 kN, thrust H = 5 * 3 / 4 = 3.75 kN; corner moments H * 4 m,
// so every member's moment at mid-length is 7.5 kNm. Crown deflection by
// virtual work (bending and axial terms).
TEST_F(ExamplesTest, ThreeHingedFrame) {
    ASSERT_TRUE(Load("FRAME.RMK", 1));
    EXPECT_EQ(Scheme.FrameFlag, 1);
    EXPECT_EQ(Scheme.DofPerNode, 3);
    EXPECT_EQ(Element(2).nodes[1], -3);
    ASSERT_EQ(analysis::RunAnalysis({}), AnalysisOutcome::Solved);

    ExpectClose(Reaction(1), 3750, 10000, "reaction", 1);
    ExpectClose(Reaction(2), 5000, 10000, "reaction", 2);
    ExpectClose(Reaction(3), -3750, 10000, "reaction", 3);
    ExpectClose(Reaction(4), 5000, 10000, "reaction", 4);

    const double axial[5] = {0, -5000, -3750, -3750, -5000};
    const double shear[5] = {0, 3750, 5000, 5000, 3750};
    for (int e = 1; e <= 4; ++e) {
        model::ElementRecord rod = Element(e);
        ExpectClose(rod.N, axial[e], 10000, "N of element", e);
        ExpectClose(std::fabs(rod.QX), shear[e], 10000, "QX of element", e);
        ExpectClose(std::fabs(rod.MX), 7.5e6, 7.5e6, "MX of element", e);
    }

    const double EI = 200000.0 * 5e7, EA = 200000.0 * 5000, P = 10000, M = 1.5e7;
    double bending = M * M / 3 * (2 * 4000 + 2 * 3000) / EI;
    double stretching = (2 * 5000.0 * 5000 * 4000 + 2 * 3750.0 * 3750 * 3000) / EA;
    double deflection = (bending + stretching) / P;
    ExpectClose(Node(3).UY, -deflection, deflection, "UY of node", 3);
}

// Cube of six tetrahedra pulled 0.1 mm at the top, sides free: uniform
// strain 0.001 along Z, -0.0003 across; the top carries E * strain * area.
TEST_F(ExamplesTest, TetrahedralBlockUnderUniformStrain) {
    ASSERT_TRUE(Load("BLOCK.RMK"));
    EXPECT_EQ(Scheme.SupportCount, 11);
    ASSERT_EQ(analysis::RunAnalysis({}), AnalysisOutcome::Solved);
    for (int n = 1; n <= 8; ++n) {
        model::NodeRecord node = Node(n);
        ExpectClose(node.UX, -0.0003 * node.X, 0.1, "UX of node", n);
        ExpectClose(node.UY, -0.0003 * node.Y, 0.1, "UY of node", n);
        ExpectClose(node.UZ, 0.001 * node.Z, 0.1, "UZ of node", n);
    }
    double bottom = 0, top = 0;
    for (int s = 1; s <= 4; ++s) bottom += Reaction(s);
    for (int s = 5; s <= 8; ++s) top += Reaction(s);
    const double force = 200000.0 * 0.001 * 100 * 100;
    ExpectClose(top, force, force, "top reaction", 0);
    ExpectClose(bottom, -force, force, "bottom reaction", 0);
    for (int s = 9; s <= 11; ++s) ExpectClose(Reaction(s), 0, force, "reaction", s);
}

}  // namespace

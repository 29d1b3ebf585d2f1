// Scheme rendering: stress colours, the figures of rods, panels, solids,
// supports and nodes, solid prisms, and the interruptible redraw.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../picture/recording_device.h"
#include "../support/error_recorder.h"
#include "display/display.h"
#include "model/prism_store.h"
#include "model/scheme.h"
#include "picture/output.h"
#include "picture/picture.h"
#include "view/view.h"

namespace {

using testing_device::RecordingDevice;
using testing_device::TempDirectory;

// One model point as read back from the picture buffer.
struct P3 {
    float x, y, z;
};

// Reads one segment of the current figure; segments count from 1. A negative start marks line
// pairs, so its absolute value is the first point, and last is included. If nothing is filled in,
// start 0 and last -1 give an empty result.
std::vector<P3> SegmentPoints(int segment) {
    int start = 0, last = -1, kind = 0, colour = 0;
    picture::GetSegment(segment, start, last, kind, colour);
    std::vector<P3> out;
    for (int j = std::abs(start); j <= last; j++) {
        P3 p{};
        picture::BUF_GET(j, p.x, p.y, p.z);
        out.push_back(p);
    }
    return out;
}

void ExpectPoint(const P3& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, 1e-4);
    EXPECT_NEAR(p.y, y, 1e-4);
    EXPECT_NEAR(p.z, z, 1e-4);
}

class SchemeDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        model::InitScheme();
        display::SetDisplayStartValues();
        view::SetSolidView(0);
        view::LoadView(0, 1);
        picture::ClearPictureError();
        picture::SetSink(picture::kScreenSink);
    }
    void TearDown() override { view::SetSolidView(0); }

    int AddNode(float x, float y, float z) {
        model::NodeRecord node;
        node.X = x;
        node.Y = y;
        node.Z = z;
        int n = ++model::Scheme.NodeCount;
        model::PutNode(n, node);
        return n;
    }
    int AddElement(int type, std::initializer_list<int> nodes, float F = 0, float N = 0) {
        model::ElementRecord element;
        element.type = type;
        element.nodeCount = static_cast<int>(nodes.size());
        int k = 0;
        for (int n : nodes) element.nodes[k++] = n;
        element.F = F;
        element.N = N;
        int e = ++model::Scheme.ElementCount;
        model::PutElement(e, element);
        return e;
    }
    int AddSupport(int node, int direction, float reaction) {
        model::SupportRecord support;
        support.node = node;
        support.direction = direction;
        support.reaction = reaction;
        int s = ++model::Scheme.SupportCount;
        model::PutSupport(s, support);
        return s;
    }
    // Changes one record: read, changed by change, put back.
    template <typename Change>
    void ChangeNode(int n, Change change) {
        model::NodeRecord node = model::Node(n);
        change(node);
        model::PutNode(n, node);
    }
    template <typename Change>
    void ChangeElement(int e, Change change) {
        model::ElementRecord element = model::Element(e);
        change(element);
        model::PutElement(e, element);
    }

    // Members are built in this order and destroyed in reverse, so the temporary directory is
    // there before the device and outlasts it.
    TempDirectory dir;
    RecordingDevice device;
};

TEST(StressColours, FollowTheRatioBands) {
    // A limit belongs to the milder band in compression and to the stronger one in tension: -1.5
    // is still 13 and -1.0 is 8, but 1.0 is already 10 and 1.5 is 11. A ratio that is not a number
    // gets the neutral colour 8.
    struct Case {
        float r;
        int colour;
    } cases[] = {{-1.6f, 12}, {-1.5f, 13}, {-1.2f, 13}, {-1.0f, 8}, {0, 8},  {0.99f, 8},
                 {1.0f, 10},  {1.49f, 10}, {1.5f, 11},  {7, 11},    {NAN, 8}};
    for (const Case& c : cases) EXPECT_EQ(display::StressColour(c.r), c.colour) << c.r;
    EXPECT_EQ(display::StressRatio(100, 0, 300), 0);  // no area: no stress
    EXPECT_EQ(display::StressRatio(100, 2, 0), 0);
    // Force over area over strength: -900 / 2 / 300 = -1.5. A zero area or strength gives 0 above
    // instead of a division by zero.
    EXPECT_FLOAT_EQ(display::StressRatio(-900, 2, 300), -1.5f);
}

TEST_F(SchemeDrawing, ARodAndItsDeformedShape) {
    AddNode(0, 0, 0);
    int n2 = AddNode(100, 0, 0);
    ChangeNode(n2, [](model::NodeRecord& n) {
        n.UX = 1;
        n.UY = -2;
    });
    AddElement(model::kRod, {-1, 2});  // a hinge mark: still node 1
    model::Scheme.Display.displacementScale = 3;
    display::DrawElement(1);
    ASSERT_EQ(picture::SegCount(), 2);
    auto rod = SegmentPoints(1), deformed = SegmentPoints(2);
    ASSERT_EQ(rod.size(), 2u);
    ExpectPoint(rod[0], 0, 0, 0);
    ExpectPoint(rod[1], 100, 0, 0);
    ExpectPoint(deformed[0], 0, 0, 0);
    ExpectPoint(deformed[1], 103, -6, 0);
}

TEST_F(SchemeDrawing, PanelsShowTheSignOfTheShearFlowAndSolidsFourFaces) {
    for (auto p : {P3{0, 0, 0}, P3{100, 0, 0}, P3{100, 100, 0}, P3{0, 100, 0}})
        AddNode(p.x, p.y, p.z);
    AddNode(0, 0, 100);
    AddElement(model::kQuadPlate, {1, 2, 3, 4}, 1, 5);
    AddElement(model::kQuadPlate, {1, 2, 3, 4}, 1, -5);
    AddElement(model::kQuadPlate, {1, 2, 3, 4}, 1, 0);
    AddElement(model::kSolid, {1, 2, 4, 5});

    display::DrawElement(1);
    ASSERT_EQ(picture::SegCount(), 2);
    auto outline = SegmentPoints(1);
    // Four corners and the return to the first point drawn make five points. The centre is (50,
    // 50), so corner (0, 100) moves to x = 0.8 * 0 + 0.2 * 50 = 10 and y = 0.8 * 100 + 0.2 * 50 =
    // 90.
    ASSERT_EQ(outline.size(), 5u);
    ExpectPoint(outline[0], 10, 90, 0);  // the last corner pulled 20 % to the centre
    ExpectPoint(outline[1], 10, 10, 0);
    ExpectPoint(outline[4], 10, 90, 0);
    auto diagonal = SegmentPoints(2);
    ExpectPoint(diagonal[0], 10, 10, 0);  // corners 1 and 3
    ExpectPoint(diagonal[1], 90, 90, 0);

    display::DrawElement(2);
    // The negative force turns the diagonal to the other pair of corners, and a force of 0, drawn
    // next, leaves it out.
    diagonal = SegmentPoints(2);
    ExpectPoint(diagonal[0], 90, 10, 0);  // corners 2 and 4
    ExpectPoint(diagonal[1], 10, 90, 0);

    display::DrawElement(3);
    EXPECT_EQ(picture::SegCount(), 1);

    display::DrawElement(4);
    ASSERT_EQ(picture::SegCount(), 4);
    // Each triangular face is a closed outline of its own: three corners and the first again. A
    // face shrinks towards its own centre, here (33.3, 33.3, 0), so corner (0, 100) lands near
    // (6.7, 86.7).
    for (int s = 1; s <= 4; s++) EXPECT_EQ(SegmentPoints(s).size(), 4u);
    // Face (1, 2, 3) of the solid: nodes 1, 2, 4 of the scheme; starts at its third corner.
    ExpectPoint(SegmentPoints(1)[0], 0.8f * 0 + 0.2f * 100 / 3, 0.8f * 100 + 0.2f * 100 / 3, 0);

    display::SetPlatesShown(0);
    display::DrawElement(1);
    // Zero also proves that the four faces of the solid drawn before are gone, not just that no
    // plate was added.
    EXPECT_EQ(picture::SegCount(), 0);
}

TEST_F(SchemeDrawing, SupportsAndNodeLoads) {
    int n = AddNode(10, 20, 30);
    model::Scheme.Display.supportSize = 0;  // replaced by 5
    model::Scheme.Display.forceScale = 2;
    AddSupport(n, 1, 4);
    AddSupport(n, 4, 4);
    display::DrawSupport(1);
    EXPECT_EQ(model::Scheme.Display.supportSize, 5);
    ASSERT_EQ(picture::SegCount(), 6);  // line, two bars, arrow of three
    ExpectPoint(SegmentPoints(1)[1], 5, 20, 30);
    auto bar = SegmentPoints(2);
    ExpectPoint(bar[0], 5, 17.5f, 30);  // along Y from -w to +w
    ExpectPoint(bar[1], 5, 22.5f, 30);
    bar = SegmentPoints(3);
    ExpectPoint(bar[0], 5, 20, 32.5f);             // along Z from +w to -w
    ExpectPoint(SegmentPoints(4)[1], 13, 20, 30);  // reaction 4 at force scale 2
    display::DrawSupport(2);
    EXPECT_EQ(picture::SegCount(), 0);

    model::Scheme.Display.forceScale = 1;
    ChangeNode(n, [](model::NodeRecord& node) {
        node.PX = 0.5f;
        node.PZ = -1;
    });
    display::DrawNode(n);
    ASSERT_EQ(picture::SegCount(), 4);  // the node and one arrow: PX * 1 is below 1
    ExpectPoint(SegmentPoints(2)[1], 10, 20, 29);
}

TEST_F(SchemeDrawing, SolidRodsArePrismsOfTheirSection) {
    AddNode(0, 0, 0);
    AddNode(100, 0, 0);
    AddElement(model::kRod, {1, 2}, 10);
    view::SetSolidView(1);
    display::DrawElement(1);
    ASSERT_EQ(picture::SegCount(), 4);  // no section type: a 5 by 5 square, four faces
    auto face = SegmentPoints(1);
    ASSERT_EQ(face.size(), 4u);
    // Outline (u, v) lies at P1 + u*c1 + v*c2 + w*a with c1 = Z, c2 = Y, a = X.
    ExpectPoint(face[0], 0, -2.5f, -2.5f);
    ExpectPoint(face[1], 100, -2.5f, -2.5f);
    ExpectPoint(face[2], 100, -2.5f, 2.5f);
    ExpectPoint(face[3], 0, -2.5f, 2.5f);
    int kind = 0, start = 0, last = 0, colour = 0;
    picture::GetSegment(1, start, last, kind, colour);
    EXPECT_EQ(kind, picture::kQuad);
    EXPECT_EQ(model::Scheme.DefaultShapeDimension, 20);

    struct Case {
        int shape, faces;
    } cases[] = {{1, 4}, {2, 6}, {3, 8}, {4, 8}, {5, 12}, {6, 48}, {0, 4}};
    model::Scheme.SectionTypeCount = 2;
    model::SectionTypeEntry& s = model::Scheme.SectionTypes[2];
    s.d[0] = 40;
    s.d[1] = 30;
    s.d[2] = 4;
    s.d[3] = 3;
    ChangeElement(1, [](model::ElementRecord& e) { e.sectionType = 2; });
    for (const Case& c : cases) {
        s.shapeKind = c.shape;
        display::DrawElement(1);
        EXPECT_EQ(picture::SegCount(), c.faces) << c.shape;
    }
}

TEST_F(SchemeDrawing, RodColoursByStressHighlightAndDiagrams) {
    AddNode(0, 0, 0);
    AddNode(100, 0, 0);
    AddElement(model::kRod, {1, 2}, 1, 360);  // r = 1.2: light green
    display::SetDiagramMode(0);
    display::ShowElement(1);
    auto lines = device.Only('l');
    // A rod gives two lines, itself and its deformed shape.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].colour, 10);

    // The element was stored without a section type, which counts as type 0, so it is highlighted:
    // colour 12 replaces the stress colour 10. The line style must be back at 0 afterwards, or
    // later lines would inherit it.
    display::SetHighlightedSectionType(0);
    device.rec.calls.clear();
    display::ShowElement(1);
    EXPECT_EQ(device.Only('l')[0].colour, 12);
    EXPECT_EQ(picture::LineStyleValue(), 0);

    // No element has type -1, so this switches the highlight off.
    display::SetHighlightedSectionType(-1);
    display::SetDiagramMode(1);  // own colour (none: 15), then the diagram in 10 for N >= 0
    device.rec.calls.clear();
    display::ShowElement(1);
    lines = device.Only('l');
    // The two lines of the rod come first, then the band: four points joined by three lines,
    // together five.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].colour, 15);
    EXPECT_EQ(lines[4].colour, 10);
}

TEST_F(SchemeDrawing, TheForceDiagramIsABandAlongTheRod) {
    AddNode(0, 0, 0);
    AddNode(100, 0, 0);
    AddElement(model::kRod, {1, 2}, 1, -50);
    model::Scheme.DofPerNode = 2;
    model::Scheme.Display.diagramScale = 0.1f;
    int colour = 0;
    display::DrawForceDiagram(1, colour);
    // The colour is handed back through the argument: 12 for compression, where tension gives 10.
    EXPECT_EQ(colour, 12);
    auto band = SegmentPoints(1);
    ASSERT_EQ(band.size(), 4u);
    // n = u x (0, 0, 1) = (0, -1, 0); height -50 * 1 * 0.1.
    ExpectPoint(band[1], 0, 5, 0);
    ExpectPoint(band[2], 100, 5, 0);
}

// Before an analysis every N is 0: the rod keeps its own colour, with no
// band of height zero in the tension colour drawn over it.
TEST_F(SchemeDrawing, ARodWithoutAxialForceGetsNoBand) {
    AddNode(0, 0, 0);
    AddNode(100, 0, 0);
    AddElement(model::kRod, {1, 2}, 1, 0);
    ChangeElement(1, [](model::ElementRecord& e) { e.colour = 14; });
    display::SetDiagramMode(1);
    display::ShowElement(1);
    auto lines = device.Only('l');
    ASSERT_EQ(lines.size(), 2u);  // the rod and its deformed shape
    for (const auto& l : lines) EXPECT_EQ(l.colour, 14);
    int colour = 0;
    display::DrawForceDiagram(1, colour);
    EXPECT_EQ(picture::BufCount(), 0);
}

// Plane trusses and plane frames lie in the XY plane: their bands too.
TEST_F(SchemeDrawing, PlaneSchemesDrawTheirBandsInTheirPlane) {
    AddNode(0, 0, 0);
    AddNode(100, 0, 0);
    AddElement(model::kRod, {1, 2}, 1, 50);
    model::Scheme.Display.diagramScale = 0.1f;
    // Three degrees of freedom per node mean a plane frame but a space truss, so the flag and the
    // number have to be read together. Each band is 50 * 0.1 = 5 high; in a plane scheme that
    // height lies along Y with z = 0.
    struct Case {
        int frameFlag, dofPerNode;
        bool inPlane;
    } cases[] = {{0, 2, true}, {1, 3, true}, {0, 3, false}, {1, 6, false}};
    for (const Case& c : cases) {
        model::Scheme.FrameFlag = c.frameFlag;
        model::Scheme.DofPerNode = c.dofPerNode;
        int colour = 0;
        display::DrawForceDiagram(1, colour);
        auto band = SegmentPoints(1);
        ASSERT_EQ(band.size(), 4u);
        EXPECT_EQ(band[1].z == 0 && std::fabs(band[1].y) > 4.9f, c.inPlane)
            << c.frameFlag << " " << c.dofPerNode << ": " << band[1].y << " " << band[1].z;
    }
}

// While nobody set the scales they follow the scheme: the largest load
// 0.15 of its size (the largest support force 0.4 at most), a support 0.03
// of it, the largest displacement 0.08, rounded down to 1, 2 or 5 times a
// power of ten. Scales that were set (in the results menu, by a file) stay.
TEST_F(SchemeDrawing, DefaultScalesFollowTheSchemeUntilOneIsSet) {
    const model::DisplaySettings& d = model::Scheme.Display;
    AddNode(0, 0, 0);
    int top = AddNode(0, 15000, 0);
    ChangeNode(top, [](model::NodeRecord& n) {
        n.PX = 30000;
        n.UX = 10;
    });
    AddSupport(1, 1, -30000);
    AddSupport(1, 2, 60000);
    EXPECT_TRUE(display::DefaultScales());
    EXPECT_TRUE(display::RefreshDefaultScales());
    EXPECT_FLOAT_EQ(d.forceScale, 0.05f);           // 0.15 * 15000 / 30000 = 0.075
    EXPECT_FLOAT_EQ(d.supportSize, 200);            // 450
    EXPECT_FLOAT_EQ(d.displacementScale, 100);      // 120
    EXPECT_FALSE(display::RefreshDefaultScales());  // nothing new
    // A reaction that would reach beyond 0.4 of the size takes the scale down.
    model::SupportRecord support = model::Support(2);
    support.reaction = 300000;
    model::PutSupport(2, support);
    EXPECT_TRUE(display::RefreshDefaultScales());
    EXPECT_FLOAT_EQ(d.forceScale, 0.02f);  // 0.4 * 15000 / 300000
    ChangeNode(top, [](model::NodeRecord& n) { n.UX = 1; });
    EXPECT_TRUE(display::RefreshDefaultScales());
    EXPECT_FLOAT_EQ(d.displacementScale, 1000);

    // One scale set: all three stay as they are from then on.
    model::Scheme.Display.forceScale = 0.3f;
    ChangeNode(top, [](model::NodeRecord& n) { n.UX = 100; });
    EXPECT_FALSE(display::DefaultScales());
    EXPECT_FALSE(display::RefreshDefaultScales());
    EXPECT_FLOAT_EQ(d.forceScale, 0.3f);
    EXPECT_FLOAT_EQ(d.displacementScale, 1000);
    // The start values are the display's own again.
    display::SetDisplayStartValues();
    EXPECT_TRUE(display::RefreshDefaultScales());
    EXPECT_FLOAT_EQ(d.displacementScale, 10);
}

// In a plane frame the third direction of a support is its rotation: its
// reaction is a moment, drawn as three quarters of a circle in the frame's
// plane round the node, no larger than the support; in a space truss it
// is a force along Z.
TEST_F(SchemeDrawing, AFrameSupportsMomentIsACurvedArrowInItsPlane) {
    model::Scheme.FrameFlag = 1;
    model::Scheme.DofPerNode = 3;
    model::Scheme.Display.supportSize = 50;
    model::Scheme.Display.forceScale = 0.05f;
    int n = AddNode(100, 200, 0);
    AddSupport(n, 3, 2.77e7f);
    display::DrawSupport(1);
    int arcPoints = 0;
    for (int s = 1; s <= picture::SegCount(); ++s)
        for (const P3& p : SegmentPoints(s)) {
            if (std::fabs(p.z) > 1e-3) continue;  // the symbol's line along Z
            float r = std::hypot(p.x - 100, p.y - 200);
            EXPECT_LE(r, 1.3f * 50);  // with its head
            if (std::fabs(r - 50) < 0.01f) ++arcPoints;
        }
    EXPECT_GE(arcPoints, 20);
    float lowestZ = 0;
    for (int s = 1; s <= picture::SegCount(); ++s)
        for (const P3& p : SegmentPoints(s)) lowestZ = std::min(lowestZ, p.z);
    EXPECT_GE(lowestZ, -50.01f);  // no arrow of 2.77e7 * 0.05 along Z

    model::Scheme.FrameFlag = 0;
    display::DrawSupport(1);
    float highestZ = -1e30f;
    for (int s = 1; s <= picture::SegCount(); ++s)
        for (const P3& p : SegmentPoints(s)) highestZ = std::max(highestZ, p.z);
    EXPECT_NEAR(highestZ, -50 + 2.77e7f * 0.05f, 1);
}

// "B" fits the scheme itself: a load arrow far below the rod does not
// count, and a margin goes round it; the extents of the picture still hold
// the arrow.
TEST_F(SchemeDrawing, AFitTakesTheSchemeWithoutItsArrows) {
    picture::PictureHost saved = picture::InstalledPictureHost();
    picture::InstallPictureHost({display::RedrawScheme});
    model::Scheme.Display.forceScale = 1;
    model::Scheme.Display.supportSize = 7;  // scales set: they stay
    AddNode(0, 0, 0);
    int n = AddNode(1000, 0, 0);
    ChangeNode(n, [](model::NodeRecord& node) { node.PY = -5000; });
    AddElement(model::kRod, {1, 2}, 1);
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    picture::PictureExtents(x1, y1, x2, y2);
    EXPECT_FLOAT_EQ(y1, -5000);
    view::FitWholePicture();
    const console::WorldMapping& w = console::World();
    EXPECT_NEAR(w.cy, 0, 1e-3);
    EXPECT_NEAR(w.cx, 500, 1e-3);
    // The rod and a margin of 50 each side across the window.
    EXPECT_NEAR(w.kx * (console::GraphicsWindow().width - 7), 1100, 1e-2);
    picture::InstallPictureHost(saved);
}

// Numbers beside the nodes and at the elements' middles while "#" shows
// them, each a figure of its own after the item's (a pick measures only
// the item's), and none in the extents.
TEST_F(SchemeDrawing, NumbersBesideNodesAndAtElementsMiddles) {
    int a = AddNode(0, 0, 0), b = AddNode(100, 0, 0);
    int e = AddElement(model::kRod, {a, b}, 1);
    display::ShowNode(b);
    EXPECT_EQ(picture::TextCount(), 0);
    view::SetNumbersShown(1);
    display::ShowNode(b);
    ASSERT_EQ(picture::TextCount(), 1);
    picture::PictureText text;
    picture::GetText(1, text);
    EXPECT_EQ(text.text, "2");
    EXPECT_GT(text.p0[0], 100);  // to the upper right of the node
    EXPECT_GT(text.p0[1], 0);
    display::DrawNode(b);
    EXPECT_EQ(picture::TextCount(), 0);
    display::ShowElement(e);
    ASSERT_EQ(picture::TextCount(), 1);
    picture::GetText(1, text);
    EXPECT_EQ(text.text, "1");
    EXPECT_NEAR(text.p0[0], 53, 1);  // the middle, three pixels aside
    picture::SetSink(picture::kExtentsSink);
    display::ShowNode(a);
    EXPECT_EQ(picture::TextCount(), 0);
    picture::SetSink(picture::kScreenSink);
    view::SetNumbersShown(0);
}

// A singular analysis distrusts the results until one solves: the picture
// says so (light red text on the screen); a check error or a stop changes
// nothing.
TEST_F(SchemeDrawing, ResultsOfASingularAnalysisAreNotTrusted) {
    testsupport::ErrorRecorder errors;
    AddNode(0, 0, 0);
    display::AfterAnalysis(false, true);
    EXPECT_FALSE(display::ResultsTrusted());
    EXPECT_TRUE(errors.saw("Результаты недостоверны"));
    device.rec.calls.clear();
    display::RedrawScheme();
    int red = 0;
    for (const auto& c : device.rec.calls) red += c.op == 'L' && c.colour == 12;
    EXPECT_GT(red, 20);
    display::AfterAnalysis(false, false);
    EXPECT_FALSE(display::ResultsTrusted());
    display::AfterAnalysis(true, false);
    EXPECT_TRUE(display::ResultsTrusted());
    device.rec.calls.clear();
    display::RedrawScheme();
    red = 0;
    for (const auto& c : device.rec.calls) red += c.op == 'L' && c.colour == 12;
    EXPECT_EQ(red, 0);
}

TEST_F(SchemeDrawing, AWaitingKeyStopsTheRedrawAtOnce) {
    for (int i = 0; i <= 600; i++) AddNode(static_cast<float>(i), 0, 0);
    for (int i = 1; i <= 600; i++) AddElement(model::kRod, {i, i + 1}, 1, 1);
    // Without diagrams each rod is two lines, so 600 rods give the 1200 expected below.
    display::SetDiagramMode(0);

    display::RedrawScheme();  // the whole scheme, for comparison
    int all = device.Count('l');
    EXPECT_EQ(all, 1200);

    device.rec.calls.clear();
    platform::AppendKey('x');
    display::RedrawScheme();
    EXPECT_EQ(device.Count('l'), 0);
    // The key only interrupts: it stays queued for whoever reads the keyboard next. The colour is
    // back at 15 even though nothing was drawn, and hue 7 follows from it as 15 - 8.
    EXPECT_EQ(platform::KeyQueueCount(), 1);
    EXPECT_EQ(device.rec.colour, 15);
    EXPECT_EQ(console::CurrentHue(), 7);
    // A key left in the queue would stop the next redraw before its first line.
    platform::ClearKeyQueue();

    // A key pressed while the rods are drawn: the rod being drawn is the last.
    device.rec.calls.clear();
    // The device queues a key once it has recorded 101 lines. Fifty whole rods make 100, so the
    // odd count shows that the redraw also stops between the two lines of one rod.
    device.rec.keyAfterLines = 101;
    display::RedrawScheme();
    EXPECT_EQ(device.Count('l'), 101);
    EXPECT_EQ(platform::KeyQueueCount(), 1);
}

}  // namespace

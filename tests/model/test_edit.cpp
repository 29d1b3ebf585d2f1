// Changes of the editing commands: line loads in the three planes, the
// clearing of loads and results, deletion with its refusals and the
// renumbering behind it, turning about an axis, copies, scaling, the reset.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/error_recorder.h"
#include "../support/temp_dir.h"
#include "base/record_file.h"
#include "model/builder.h"
#include "model/edit.h"
#include "model/loads.h"
#include "model/scheme.h"

namespace {

using model::Deletion;
using model::LoadPlane;

class Edit : public testing::Test {
protected:
    void SetUp() override { model::InitScheme(); }
    void TearDown() override {
        base::SetRecordFileFault(0);
        model::SetStorePaging(0, 0);
        model::InitScheme();
    }
    testsupport::TempDirectory dir_{"pelora-edit"};
};

void ExpectVector(const float* got, std::initializer_list<float> want, float tolerance = 1e-4f) {
    int k = 0;
    for (float w : want) {
        EXPECT_NEAR(got[k], w, tolerance) << "component " << k;
        ++k;
    }
}

TEST(LineLoad, IncrementTurnsLeftWithinEachPlane) {
    // Each segment of length 2 along one axis of the plane: half of q times
    // the length, turned a quarter to the left of the direction of travel.
    struct Case {
        LoadPlane plane;
        float p2[3];
        float want[3];
    } cases[] = {
        {LoadPlane::Z, {2, 0, 0}, {0, 10, 0}},    // along X: +Y
        {LoadPlane::Z, {0, 2, 0}, {-10, 0, 0}},   // along Y: -X
        {LoadPlane::X, {0, 2, 0}, {0, 0, 10}},    // along Y: +Z
        {LoadPlane::X, {0, 0, 2}, {0, -10, 0}},   // along Z: -Y
        {LoadPlane::Y, {0, 0, 2}, {10, 0, 0}},    // along Z: +X
        {LoadPlane::Y, {2, 0, 0}, {0, 0, -10}},   // along X: -Z
        {LoadPlane::Z, {0, 0, 2}, {0, 0, 0}},     // across the plane: nothing
        {LoadPlane::Z, {-2, 0, 5}, {0, -10, 0}},  // backwards; the height does not count
    };
    const float p1[3] = {0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.plane));
        float d[3] = {7, 7, 7};
        model::LineLoadIncrement(c.plane, 10, p1, c.p2, d);
        ExpectVector(d, {c.want[0], c.want[1], c.want[2]});
    }
}

TEST_F(Edit, LineLoadAlongAChainAddsToBothEndsOfEverySegment) {
    int a = model::AddNode(0, 0, 0, 1, 2, 3);
    int b = model::AddNode(2, 0, 0);
    int c = model::AddNode(2, 3, 0);
    ASSERT_TRUE(model::AddLineLoad(a, b, LoadPlane::Z, 10));
    ASSERT_TRUE(model::AddLineLoad(b, c, LoadPlane::Z, 10));
    // a: its own load and the first half of segment 1; b: both segments'.
    model::NodeRecord n = model::Node(a);
    ExpectVector(&n.PX, {1, 12, 3});
    n = model::Node(b);
    ExpectVector(&n.PX, {-15, 10, 0});
    n = model::Node(c);
    ExpectVector(&n.PX, {-15, 0, 0});
    // The total is q times the chain's length, turned left.
    float totalX = 0, totalY = 0;
    for (int i : {a, b, c}) {
        totalX += model::Node(i).PX;
        totalY += model::Node(i).PY;
    }
    EXPECT_NEAR(totalX - 1, -30, 1e-4);
    EXPECT_NEAR(totalY - 2, 20, 1e-4);
}

TEST_F(Edit, LineLoadFromANodeBackToItselfCountsTwice) {
    int a = model::AddNode(0, 0, 0);
    int b = model::AddNode(2, 0, 0);
    ASSERT_TRUE(model::AddLineLoad(a, b, LoadPlane::Z, 10));
    ASSERT_TRUE(model::AddLineLoad(b, b, LoadPlane::Z, 10));  // no length: nothing
    EXPECT_FLOAT_EQ(model::Node(b).PY, 10);
}

TEST_F(Edit, NodalLoadsReplace) {
    int n = model::AddNode(0, 0, 0, 3, 4, 5);
    const float load[3] = {5, 0, -1};
    ASSERT_TRUE(model::SetNodeLoad(n, load));
    ASSERT_TRUE(model::SetNodeLoad(n, load));
    model::NodeRecord node = model::Node(n);
    ExpectVector(&node.PX, {5, 0, -1});
}

TEST_F(Edit, ClearingLoadsTakesResultsAndImposedDisplacementsAlong) {
    model::Scheme.SectionTypeCount = 2;
    model::Scheme.SectionTypes[2].F = 77;
    model::NodeRecord node = model::MakeNode(1, 2, 3, 4, 5, 6);
    node.UX = node.UY = node.UZ = 0.5f;
    node.M0 = 9;
    model::AppendNode(node);
    model::AppendNode(model::MakeNode(4, 5, 6));
    model::ElementRecord rod = model::MakeElement(model::kRod, {1, 2}, 12);
    rod.sectionType = 2;  // fetched with the section's area, stored with its own
    rod.N = rod.QX = rod.QY = rod.MX = rod.MY = rod.MK = 8;
    model::AppendElement(rod);
    model::SupportRecord support = model::MakeSupport(1, 2, 0.25);
    support.reaction = 100;
    model::AppendSupport(support);
    for (int k = 0; k < 3; ++k) model::Scheme.MomentLoad[k] = model::Scheme.Rotation[k] = 1;

    ASSERT_TRUE(model::ClearLoadsAndResults());
    node = model::Node(1);
    ExpectVector(&node.X, {1, 2, 3, 0, 0, 0});
    ExpectVector(&node.UX, {0, 0, 0});
    EXPECT_EQ(node.M0, 9);
    model::ElementRecord e = model::Element(1);
    ExpectVector(&e.N, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(e.F, 77);  // the section's
    model::Scheme.SectionTypes[2].F = 1;
    model::ElementRecord own;
    model::Scheme.SectionTypeCount = 1;  // section 2 out of the table: the record's own
    ASSERT_TRUE(model::ReadElement(1, own));
    EXPECT_EQ(own.F, 12);
    model::SupportRecord s = model::Support(1);
    EXPECT_EQ(s.displacement, 0);
    EXPECT_EQ(s.reaction, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(model::Scheme.MomentLoad[k] + model::Scheme.Rotation[k], 0);
}

// Nodes 1..5 in a row; rods 1-2, 2-4, 4-5 (a frame hinge at the 5 end);
// supports on nodes 1 and 5. Node 3 is free.
void FiveNodes() {
    for (int i = 1; i <= 5; ++i) model::AddNode(i, 0, 0, 0, i);
    model::AddRod(1, 2, 1);
    model::AddRod(2, 4, 1);
    model::AppendElement(model::MakeElement(model::kRod, {4, -5}, 1));
    model::AddSupport(1, 1);
    model::AddSupport(5, 2);
}

TEST_F(Edit, DeletingAFreeNodeRenumbersNodesElementsAndSupports) {
    FiveNodes();
    ASSERT_EQ(model::DeleteNode(3), Deletion::Deleted);
    ASSERT_EQ(model::Scheme.NodeCount, 4);
    // Nodes 4 and 5 are now 3 and 4, with their own values.
    EXPECT_EQ(model::Node(3).X, 4);
    EXPECT_EQ(model::Node(4).PY, 5);
    const int want[3][2] = {{1, 2}, {2, 3}, {3, -4}};
    for (int e = 1; e <= 3; ++e) {
        model::ElementRecord rod = model::Element(e);
        EXPECT_EQ(rod.nodes[0], want[e - 1][0]) << e;
        EXPECT_EQ(rod.nodes[1], want[e - 1][1]) << e;
    }
    EXPECT_EQ(model::Support(1).node, 1);
    EXPECT_EQ(model::Support(2).node, 4);
    EXPECT_EQ(model::Support(2).equation, (4 - 1) * 3 + 2);
}

TEST_F(Edit, DeletionRefusalsLeaveTheSchemeAsItWas) {
    FiveNodes();
    model::AddNode(9, 9, 9);  // node 6: only a support
    model::AddSupport(6, 3);
    // Node 5 is held through the hinge's negative reference.
    struct Case {
        int node;
        Deletion want;
    } cases[] = {
        {2, Deletion::NodeHasElements}, {5, Deletion::NodeHasElements},
        {6, Deletion::NodeHasSupports}, {0, Deletion::NoSuchItem},
        {7, Deletion::NoSuchItem},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model::DeleteNode(c.node), c.want) << c.node;
        EXPECT_EQ(model::Scheme.NodeCount, 6);
        EXPECT_EQ(model::Node(6).X, 9);
        EXPECT_EQ(model::Element(3).nodes[1], -5);
    }
    EXPECT_EQ(model::DeleteElement(4), Deletion::NoSuchItem);
    EXPECT_EQ(model::DeleteSupport(0), Deletion::NoSuchItem);
}

TEST_F(Edit, DeletingAnElementOrASupportMovesTheRestDown) {
    FiveNodes();
    ASSERT_EQ(model::DeleteElement(1), Deletion::Deleted);
    ASSERT_EQ(model::Scheme.ElementCount, 2);
    EXPECT_EQ(model::Element(1).nodes[1], 4);
    EXPECT_EQ(model::Element(2).nodes[1], -5);
    ASSERT_EQ(model::DeleteSupport(1), Deletion::Deleted);
    ASSERT_EQ(model::Scheme.SupportCount, 1);
    EXPECT_EQ(model::Support(1).node, 5);
    // Node 1 lost its rod and its support: now it can go.
    EXPECT_EQ(model::DeleteNode(1), Deletion::Deleted);
    EXPECT_EQ(model::Element(1).nodes[0], 1);
    EXPECT_EQ(model::Support(1).node, 4);
}

// A scheme beyond the in-memory records, small pages: a deletion that
// meets a failing disk anywhere leaves the scheme whole, deleted or not.
TEST_F(Edit, DeletionOnAFailingDiskIsWholeOrNothing) {
    testsupport::ErrorRecorder errors;
    model::SetStorePaging(16, 2);
    auto prepare = [] {
        base::SetRecordFileFault(0);
        model::InitScheme();
        for (int i = 1; i <= 600; ++i) model::AddNode(i, 0, 0);
        for (int i = 1; i < 600; ++i)
            if (i != 300 && i != 299) model::AddRod(i, i + 1, 1);
        model::ClearStoreError();
    };
    auto digest = [] {
        std::string d = std::to_string(model::Scheme.NodeCount) + "/" +
                        std::to_string(model::Scheme.ElementCount) + ":";
        for (int i = 1; i <= model::Scheme.NodeCount; ++i)
            d += std::to_string(model::Node(i).X) + ",";
        for (int i = 1; i <= model::Scheme.ElementCount; ++i)
            d += std::to_string(model::Element(i).nodes[0]) + "-" +
                 std::to_string(model::Element(i).nodes[1]) + ",";
        return d;
    };
    prepare();
    const std::string before = digest();
    ASSERT_EQ(model::DeleteNode(300), Deletion::Deleted);
    const std::string after = digest();
    int faults = 0;
    for (long k = 1; k < 200; ++k) {
        prepare();
        long start = base::RecordFileWriteCount();
        base::SetRecordFileFault(k);
        Deletion result = model::DeleteNode(300);
        bool met = base::RecordFileWriteCount() >= start + k;
        base::SetRecordFileFault(0);
        model::ClearStoreError();
        std::string now = digest();
        if (!met) break;
        ++faults;
        EXPECT_TRUE(now == (result == Deletion::Deleted ? after : before)) << "k " << k;
    }
    EXPECT_GT(faults, 0);
}

TEST(TurnAboutAxis, FollowsTheRightHandRuleOfRadiusAndAxis) {
    struct Case {
        float p[3], a[3], b[3];
        double degrees;
        float want[3];
    } cases[] = {
        {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, 90, {0, -1, 0}},
        {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, -90, {0, 1, 0}},
        {{1, 0, 5}, {0, 0, 0}, {0, 0, 2}, 180, {-1, 0, 5}},   // height along the axis kept
        {{3, 3, 0}, {0, 0, 0}, {10, 0, 0}, 180, {3, -3, 0}},  // about X: the mirror in the plan
        {{2, 2, 2}, {1, 1, 1}, {3, 3, 3}, 45, {2, 2, 2}},     // on the axis: stays
        {{0, 1, 0}, {5, 0, 0}, {5, 0, 1}, 360, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        float out[3];
        ASSERT_TRUE(model::TurnAboutAxis(c.p, c.a, c.b, c.degrees / 57.295779, out));
        ExpectVector(out, {c.want[0], c.want[1], c.want[2]});
    }
    const float p[3] = {1, 2, 3}, a[3] = {4, 4, 4};
    float out[3];
    EXPECT_FALSE(model::TurnAboutAxis(p, a, a, 1, out));  // no axis
    ExpectVector(out, {1, 2, 3});
}

TEST_F(Edit, GeometricEditsChangeOnlyCoordinates) {
    model::NodeRecord loaded = model::MakeNode(1, 0, 0, 5, 6, 7);
    loaded.UX = 0.5f;
    loaded.M0 = 3;
    model::AppendNode(loaded);
    const float d[3] = {1, 2, 3}, to[3] = {-1, -2, -3}, a[3] = {0, 0, 0}, b[3] = {0, 0, 1};
    ASSERT_TRUE(model::ShiftNode(1, d));
    EXPECT_EQ(model::Node(1).X, 2);
    ASSERT_TRUE(model::MoveNode(1, to));
    ASSERT_TRUE(model::TurnNode(1, a, b, M_PI));
    ASSERT_TRUE(model::ScaleCoordinates(2));
    model::NodeRecord n = model::Node(1);
    ExpectVector(&n.X, {2, 4, -6});
    ExpectVector(&n.PX, {5, 6, 7});
    EXPECT_EQ(n.UX, 0.5f);
    EXPECT_EQ(n.M0, 3);
    EXPECT_FALSE(model::TurnNode(1, a, a, 1));
}

TEST_F(Edit, ACopyCarriesLoadsAndMassButNoResults) {
    model::NodeRecord node = model::MakeNode(1, 2, 3, 4, 5, 6);
    node.UX = node.UY = node.UZ = 0.5f;
    node.mark = 1;
    node.M0 = 7;
    node.MM = 8;
    model::AppendNode(node);
    const float d[3] = {0, 0, 0};  // A = B: on top of the original
    ASSERT_EQ(model::CopyNode(1, d), 2);
    model::NodeRecord copy = model::Node(2);
    ExpectVector(&copy.X, {1, 2, 3, 4, 5, 6});
    ExpectVector(&copy.UX, {0, 0, 0});
    EXPECT_EQ(copy.mark, 0);
    EXPECT_EQ(copy.M0, 7);
    EXPECT_EQ(copy.MM, 8);
}

// Rods and plates that could not be analysed, and the pair that says where.
TEST_F(Edit, ElementGeometryFindsRepeatedCoincidentAndCollinearCorners) {
    model::AddNode(0, 0, 0);         // 1
    model::AddNode(0, 0, 0);         // 2, at node 1's place
    model::AddNode(1000, 0, 0);      // 3
    model::AddNode(2000, 0, 0);      // 4
    model::AddNode(0, 1000, 0);      // 5
    model::AddNode(2000, 0.01f, 0);  // 6, a hair off the line of 1 and 3
    model::AddNode(3000, 0, 5e-4f);  // 7, on the line within a millionth
    using G = model::ElementGeometry;
    struct Case {
        std::vector<int> nodes;
        G geometry;
        int first, second;
    } cases[] = {
        {{1, 3}, G::Sound, 0, 0},
        {{3, 3}, G::NodeTwice, 0, 1},
        {{1, -1}, G::NodeTwice, 0, 1},  // a hinge mark is the same node
        {{1, 2}, G::CornersCoincide, 0, 1},
        {{3, 1, 2}, G::CornersCoincide, 1, 2},
        {{1, 3, 4}, G::CornersOnALine, 0, 0},
        {{1, 3, 5}, G::Sound, 0, 0},
        {{1, 3, 6}, G::Sound, 0, 0},
        {{1, 3, 7}, G::CornersOnALine, 0, 0},
        {{1, 3, 4, 7}, G::CornersOnALine, 0, 0},
        {{1, 3, 4, 5}, G::Sound, 0, 0},
        {{1, 3, 5, 3}, G::NodeTwice, 1, 3},
    };
    for (const Case& c : cases) {
        int first = -1, second = -1;
        EXPECT_EQ(model::CheckElementGeometry(c.nodes.data(), static_cast<int>(c.nodes.size()),
                                              first, second),
                  c.geometry)
            << c.nodes[0] << " " << c.nodes[1] << " " << c.nodes.size();
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST_F(Edit, ResetEmptiesTheSchemeAndKeepsOneMaterial) {
    FiveNodes();
    model::Scheme.MaterialCount = 5;
    model::ResetScheme();
    const model::SchemeData& s = model::Scheme;
    EXPECT_EQ(s.NodeCount + s.ElementCount + s.SupportCount, 0);
    EXPECT_EQ(s.MaterialCount, 1);
    EXPECT_EQ(s.Materials[2], 72000);  // the table itself stays
}

TEST_F(Edit, AMaterialChosenForElementsJoinsTheTable) {
    struct Case {
        int material, count;
    } cases[] = {{1, 1}, {2, 2}, {8, 8}, {3, 8}, {11, 8}, {0, 8}, {-1, 8}};
    for (const Case& c : cases) {
        model::IncludeMaterial(c.material);
        EXPECT_EQ(model::Scheme.MaterialCount, c.count) << c.material;
    }
}

}  // namespace

// The edit menu: moving, shifting, turning, copying and scaling nodes,
// material and section type of elements, deletion, the new scheme.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_test.h"
#include "view/cursor.h"

namespace {

using namespace editor_test;

void ExpectAt(int node, float x, float y, float z) {
    model::NodeRecord n = model::Node(node);
    EXPECT_NEAR(n.X, x, 1e-4) << node;
    EXPECT_NEAR(n.Y, y, 1e-4) << node;
    EXPECT_NEAR(n.Z, z, 1e-4) << node;
}

class EditMenu : public Editor {
protected:
    void SetUp() override {
        Editor::SetUp();
        model::AddNode(1, 0, 0, 5, 6, 7);   // node 1, loaded
        model::AddNode(3, 4, 0, -1, 0, 0);  // node 2
    }
    void Edit(const std::string& keys, std::vector<SchemePoint> picks = {}) {
        Script(keys, std::move(picks));
        char key = 0;
        editor::EditScheme(key);
    }
};

// The new place given by picking another node moves the coordinates only.
TEST_F(EditMenu, MovingOntoAnotherNodeTakesItsCoordinatesOnly) {
    Edit("1{Esc}", {NodeAt(1), NodeAt(2), NodeAt(2), Free(9, 9, 9), Cancel()});
    ExpectAt(1, 3, 4, 0);
    ExpectAt(2, 9, 9, 9);
    EXPECT_EQ(model::Node(1).PX, 5);
    EXPECT_EQ(model::Node(2).PX, -1);
}

TEST_F(EditMenu, ShiftingMovesEveryPickedNodeByTheSameStep) {
    Edit("4{Esc}", {Free(0, 0), Free(1, 2, 3), NodeAt(1), NodeAt(1), NodeAt(2), Cancel()});
    ExpectAt(1, 3, 4, 6);
    ExpectAt(2, 4, 6, 3);
}

TEST_F(EditMenu, TurningAboutAnAxis) {
    // 90 degrees about Z through the origin: (1, 0, 0) goes to (0, -1, 0).
    Edit("590{Enter}{Esc}", {Free(0, 0, 0), Free(0, 0, 1), NodeAt(1), Cancel()});
    ExpectAt(1, 0, -1, 0);
    // The angle entry starts from the last angle: Enter turns by 90 again.
    Edit("5{Enter}{Esc}", {Free(0, 0, 0), Free(0, 0, 1), NodeAt(1), Cancel()});
    ExpectAt(1, -1, 0, 0);
}

// A cancelled angle or factor changes nothing; a factor of 0 is refused.
TEST_F(EditMenu, CancelledOrEmptyEntriesChangeNothing) {
    struct Case {
        std::string keys;
        std::vector<SchemePoint> picks;
        const char* message;
    } cases[] = {
        {"5{Esc}{Esc}", {Free(0, 0, 0), Free(0, 0, 1)}, nullptr},
        {"5{Esc}", {Free(0, 0, 0), Cancel()}, nullptr},
        {"5{Esc}", {Free(1, 1, 1), Free(1, 1, 1)}, "Начало и конец оси совпадают"},
        {"7{Esc}", {}, nullptr},
        {"7{Enter}", {}, nullptr},  // the factor starts at 1
        {"70{Enter}", {}, "Масштаб 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        errors_.clear();
        Edit(c.keys, c.picks);
        ExpectAt(1, 1, 0, 0);
        ExpectAt(2, 3, 4, 0);
        if (c.message)
            EXPECT_TRUE(errors_.saw(c.message)) << errors_.last();
        else
            EXPECT_EQ(errors_.count(), 0u) << errors_.last();
    }
}

TEST_F(EditMenu, ScalingMultipliesEveryNodeAndLeavesTheMenu) {
    Edit("72{Enter}");
    ExpectAt(1, 2, 0, 0);
    ExpectAt(2, 6, 8, 0);
}

TEST_F(EditMenu, CopiesOfNodesAndOfFreePoints) {
    Edit("6{Esc}", {Free(0, 0), Free(0, 3), NodeAt(1), Free(5, 5), NodeAt(2), Cancel()});
    ASSERT_EQ(model::Scheme.NodeCount, 5);
    ExpectAt(3, 1, 3, 0);
    EXPECT_EQ(model::Node(3).PX, 5);  // a copy carries the loads
    ExpectAt(4, 5, 8, 0);
    EXPECT_EQ(model::Node(4).PX, 0);  // a new node carries none
    ExpectAt(5, 3, 7, 0);
    EXPECT_EQ(model::Node(5).PX, -1);
}

TEST_F(EditMenu, NewSchemeOnlyWhenAnsweredYes) {
    Edit("8N");
    EXPECT_EQ(model::Scheme.NodeCount, 2);
    Edit("8y");
    EXPECT_EQ(model::Scheme.NodeCount, 0);
    EXPECT_EQ(model::Scheme.MaterialCount, 1);
}

TEST_F(EditMenu, MaterialAndSectionForThePickedElements) {
    model::AddRod(1, 2, 1);
    model::AddRod(2, 1, 1);
    model::AddRod(1, 1, 1);
    model::AddNode(0, 5, 0);
    model::AddElement(model::kTrianglePlate, {1, 2, 3}, 2);
    model::Scheme.SectionTypeCount = 3;
    model::SectionTypeEntry& angle = model::Scheme.SectionTypes[2];
    angle.F = 250;
    angle.material = 1;
    // Aluminium, then section type 1 (the start table's pipe, without an
    // area: refused, the list comes again) and 2; a node pick and a free
    // point ask again; the plate takes the material only.
    Edit("22{Esc}12{Esc}",
         {ElementAt(1), NodeAt(1), Free(0, 0), ElementAt(3), ElementAt(4), Cancel()});
    EXPECT_EQ(model::Scheme.CurrentMaterial, 2);
    EXPECT_EQ(model::Scheme.MaterialCount, 2);
    ASSERT_EQ(errors_.count(), 1u);
    EXPECT_EQ(errors_.last(),
              " Типоразмер  1 без площади сечения |  Стержню его дать нельзя: выберите другой");
    for (int e : {1, 3}) {
        model::ElementRecord rod;
        ASSERT_TRUE(model::ReadElement(e, rod));
        EXPECT_EQ(rod.sectionType, 2) << e;
        EXPECT_EQ(rod.F, 250) << e;  // the section's area and material analyse
        EXPECT_EQ(rod.material, 1) << e;
    }
    EXPECT_EQ(model::Element(2).sectionType, 0);
    EXPECT_EQ(model::Element(2).material, 1);
    EXPECT_EQ(model::Element(4).sectionType, 0);
    EXPECT_EQ(model::Element(4).material, 2);
    EXPECT_EQ(model::Element(4).F, 2);
}

// Deletion picks with the cursor: the scheme one model unit per pixel, the
// cursor starting at the remembered point.
TEST_F(EditMenu, DeletionRefusesHeldNodesAndRenumbersAfterAFreeOne) {
    model::AddNode(200, 100, 0);  // node 3, free
    model::AddNode(300, 100, 0);  // node 4
    model::AddRod(2, 4, 1);
    model::AddSupport(1, 1);
    const float atNode1[3] = {1, 0, 0}, atNode3[3] = {200, 100, 0};
    struct Case {
        const float* cursor;
        const char* message;
        int nodes;
    } cases[] = {
        {atNode1, "Узел связан с опорами", 4},
        {atNode3, nullptr, 3},
    };
    for (const Case& c : cases) {
        errors_.clear();
        view::SetRememberedPoint(c.cursor);
        Script("q{Esc}");
        editor::DeleteItems();
        EXPECT_EQ(model::Scheme.NodeCount, c.nodes);
        if (c.message) {
            EXPECT_TRUE(errors_.saw(c.message)) << errors_.last();
        }
    }
    EXPECT_EQ(model::Element(1).nodes[1], 3);  // node 4 is now 3
    ExpectAt(3, 300, 100, 0);
    // Node 2 carries the rod: refused; then the rod goes, then node 2.
    const float atNode2[3] = {3, 4, 0}, atRod[3] = {150, 52, 0};
    view::SetRememberedPoint(atNode2);
    Script("q{Esc}");
    editor::DeleteItems();
    EXPECT_TRUE(errors_.saw("Узел связан с элементами"));
    view::SetRememberedPoint(atRod);
    Script("h{Esc}");
    editor::DeleteItems();
    EXPECT_EQ(model::Scheme.ElementCount, 0);
    view::SetRememberedPoint(atNode2);
    Script("q{Esc}");
    editor::DeleteItems();
    EXPECT_EQ(model::Scheme.NodeCount, 2);
}

}  // namespace

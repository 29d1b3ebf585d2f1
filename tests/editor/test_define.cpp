// The scheme definition menu: the kind question, every builder, the supports
// and the loads menu, run by key scripts with scripted picks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/notice_recorder.h"
#include "editor_test.h"
#include "model/loads.h"

namespace {

using namespace editor_test;

struct Counts {
    int nodes, rods, triangles, quads;
};

Counts Count() {
    Counts c{model::Scheme.NodeCount, 0, 0, 0};
    for (int e = 1; e <= model::Scheme.ElementCount; ++e) {
        int type = model::Element(e).type;
        c.rods += type == model::kRod;
        c.triangles += type == model::kTrianglePlate;
        c.quads += type == model::kQuadPlate;
    }
    return c;
}

std::vector<int> NodesOf(int element) {
    model::ElementRecord e = model::Element(element);
    return std::vector<int>(e.nodes, e.nodes + e.nodeCount);
}

TEST_F(Editor, TheKindIsAskedWhileTheSchemeHasNoNode) {
    struct Case {
        std::string keys;
        int dof;
    } cases[] = {
        {"1{Esc}", 2},
        {"32{Esc}", 3},  // "3" asks again
        {"{Esc}", 6},    // left without a kind: nothing changes
    };
    for (const Case& c : cases) {
        model::Scheme.DofPerNode = 6;
        Script(c.keys);
        char key = 0;
        editor::DefineScheme(key);
        EXPECT_EQ(model::Scheme.DofPerNode, c.dof) << c.keys;
        EXPECT_EQ(model::Scheme.FrameFlag, 0);
    }
    // With a node the menu comes at once.
    model::AddNode(0, 0, 0);
    model::Scheme.DofPerNode = 3;
    Script("{Esc}");
    char key = 0;
    editor::DefineScheme(key);
    EXPECT_EQ(key, 27);
    EXPECT_EQ(model::Scheme.DofPerNode, 3);
}

TEST_F(Editor, EveryBuilderMakesItsElements) {
    struct Case {
        const char* name;
        std::string keys;  // after the kind
        std::vector<SchemePoint> picks;
        Counts want;
    } cases[] = {
        {"nodes, also on a node", "1", {Free(0, 0), Free(1, 0), NodeAt(1), Cancel()}, {3, 0, 0, 0}},
        {"rod, a node picked twice over",
         "22{Enter}",
         {Free(0, 0), Free(1, 0), NodeAt(2), Free(2, 0), Cancel()},
         {3, 2, 0, 0}},
        {"chord of three free points",
         "45{Enter}",
         {Free(0, 0), Free(1, 0), Free(2, 0), Cancel()},
         {3, 2, 0, 0}},
        {"triangles",
         "31{Enter}3",
         {Free(0, 0), Free(1, 0), Free(0, 1), NodeAt(2), Free(1, 1), NodeAt(3), Cancel()},
         {4, 0, 2, 0}},
        {"quadrilateral; the shape asked again after 5",
         "31{Enter}54",
         {Free(0, 0), Free(1, 0), Free(1, 1), Free(0, 1), Cancel()},
         {4, 0, 0, 1}},
        {"girder of four stations",
         "51{Enter}2{Enter}3{Enter}4{Enter}",
         {Free(0, 1), Free(0, 0), Free(1, 1), Free(1, 0), Free(2, 1), Free(2, 0), Free(3, 1),
          Free(3, 0), Cancel()},
         {8, 10, 0, 3}},
        {"stringer panel of four stations",
         "63{Enter}4{Enter}",
         {Free(0, 1), Free(0, 0), Free(1, 1), Free(1, 0), Free(2, 1), Free(2, 0), Free(3, 1),
          Free(3, 0), Cancel()},
         {8, 4, 0, 3}},
        // A cancelled entry leaves before any pick; a station left half way
        // keeps the node picked for it but gets no elements.
        {"rod, area refused", "2{Esc}", {}, {0, 0, 0, 0}},
        {"girder cut short",
         "51{Enter}1{Enter}1{Enter}1{Enter}",
         {Free(0, 1), Free(0, 0), Free(1, 1), Cancel()},
         {3, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::InitScheme();
        Script("2" + c.keys + "{Esc}", c.picks);
        char key = 0;
        editor::DefineScheme(key);
        Counts got = Count();
        EXPECT_EQ(got.nodes, c.want.nodes);
        EXPECT_EQ(got.rods, c.want.rods);
        EXPECT_EQ(got.triangles, c.want.triangles);
        EXPECT_EQ(got.quads, c.want.quads);
        EXPECT_EQ(NextPick(), c.picks.size());
    }
}

// Stations p (first chord) over q (second chord): a post p-q at each, the
// chords p-p' and q-q', and the web p, q, q', p'.
TEST_F(Editor, AGirderGoesStationByStation) {
    Script("255{Enter}2{Enter}3{Enter}4{Enter}{Esc}",
           {Free(0, 1), Free(0, 0), Free(1, 1), Free(1, 0), Free(2, 1), Free(2, 0), Cancel()});
    char key = 0;
    editor::DefineScheme(key);
    ASSERT_EQ(model::Scheme.ElementCount, 9);
    struct Want {
        int type;
        std::vector<int> nodes;
        float F;
    } want[] = {
        {model::kRod, {1, 2}, 3},
        {model::kRod, {3, 4}, 3},
        {model::kRod, {1, 3}, 5},
        {model::kRod, {2, 4}, 2},
        {model::kQuadPlate, {1, 2, 4, 3}, 4},
        {model::kRod, {5, 6}, 3},
        {model::kRod, {3, 5}, 5},
        {model::kRod, {4, 6}, 2},
        {model::kQuadPlate, {3, 4, 6, 5}, 4},
    };
    for (int e = 1; e <= 9; ++e) {
        model::ElementRecord element = model::Element(e);
        EXPECT_EQ(element.type, want[e - 1].type) << e;
        EXPECT_EQ(NodesOf(e), want[e - 1].nodes) << e;
        EXPECT_EQ(element.F, want[e - 1].F) << e;
        EXPECT_EQ(element.material, 1) << e;
    }
}

// A point given on an existing node is that node: the cursor within the
// aperture of its point, typed coordinates exactly on it. "Узел" makes a
// node all the same and says which one it lies on.
TEST_F(Editor, APointOnANodeIsThatNode) {
    testsupport::NoticeRecorder notices;
    model::Scheme.DofPerNode = 2;
    model::AddNode(0, 0, 0);
    model::AddNode(100, 0, 0);
    // "Стержень": from 3 pixels beside node 2 to a point off the nodes; then
    // typed exactly on node 1 to a typed point a hundredth beside node 2.
    Script("21{Enter}{Esc}", {CursorAt(103, 2), CursorAt(200, 0), Free(0, 0), Free(100.01f, 0),
                              CursorAt(111, 0), CursorAt(200, 8), Cancel()});
    char key = 0;
    editor::DefineScheme(key);
    ASSERT_EQ(model::Scheme.ElementCount, 3);
    EXPECT_EQ(NodesOf(1), (std::vector<int>{2, 3}));
    EXPECT_EQ(NodesOf(2), (std::vector<int>{1, 4}));
    // 11 pixels off node 2 is beyond the aperture; 8 pixels off node 3 is not.
    EXPECT_EQ(NodesOf(3), (std::vector<int>{5, 3}));
    EXPECT_EQ(model::Scheme.NodeCount, 5);
    ASSERT_GE(notices.count(), 3u);
    EXPECT_EQ(notices.notices()[0].text, " Точка на узле 2: взят этот узел");

    // "Узел" on node 1 (the cursor 2 pixels off) and on node 4 (picked).
    Script("1{Esc}", {CursorAt(2, 0), NodeAt(4), Cancel()});
    editor::DefineScheme(key);
    EXPECT_EQ(model::Scheme.NodeCount, 7);
    EXPECT_FLOAT_EQ(model::Node(6).X, 2);
    EXPECT_EQ(notices.notices()[notices.count() - 2].text, " Узел 6 совпадает с узлом 1");
    EXPECT_EQ(notices.notices()[notices.count() - 1].text, " Узел 7 совпадает с узлом 4");
}

// What cannot be analysed is not built: a section value of 0 or less is
// asked again, a rod from a node to itself or onto a node at the same
// place, a plate with its corners on one line. Each says why; the builder
// goes on with its next picks.
TEST_F(Editor, BuildersRefuseWhatCannotBeAnalysed) {
    model::Scheme.DofPerNode = 2;
    model::AddNode(0, 0, 0);
    model::AddNode(0, 0, 0);  // at node 1's place
    model::AddNode(1, 0, 0);
    model::AddNode(2, 0, 0);
    Script("20{Enter}-1{Enter}5{Enter}{Esc}",
           {NodeAt(1), NodeAt(1), NodeAt(1), NodeAt(2), NodeAt(1), NodeAt(3), Cancel()});
    char key = 0;
    editor::DefineScheme(key);
    ASSERT_EQ(model::Scheme.ElementCount, 1);
    EXPECT_EQ(NodesOf(1), (std::vector<int>{1, 3}));
    EXPECT_EQ(model::Element(1).F, 5);
    EXPECT_EQ(errors_.count(), 4u);
    EXPECT_TRUE(errors_.saw("Площадь и толщина должны быть больше нуля: 0.000"));
    EXPECT_TRUE(errors_.saw("Площадь и толщина должны быть больше нуля: -1.000"));
    EXPECT_TRUE(errors_.saw("Узел 1 - начало и конец стержня: стержень не создан"));
    EXPECT_TRUE(errors_.saw("Узлы 1 и 2 совпадают: стержень не создан"));

    // Plates: three corners on a line, four on a line, then a sound triangle.
    errors_.clear();
    Script("31{Enter}3{Esc}",
           {NodeAt(1), NodeAt(3), NodeAt(4), NodeAt(1), NodeAt(3), Free(0, 1), Cancel()});
    editor::DefineScheme(key);
    Script("31{Enter}4{Esc}", {NodeAt(1), NodeAt(3), NodeAt(4), Free(3, 0), Cancel()});
    editor::DefineScheme(key);
    ASSERT_EQ(model::Scheme.ElementCount, 2);
    EXPECT_EQ(NodesOf(2), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(errors_.count(), 2u);
    EXPECT_TRUE(errors_.saw("Узлы пластины лежат на одной прямой: пластина не создана"));
    // A chord goes on from its node before a refused rod.
    Script("41{Enter}{Esc}", {NodeAt(3), NodeAt(3), NodeAt(4), Cancel()});
    editor::DefineScheme(key);
    ASSERT_EQ(model::Scheme.ElementCount, 3);
    EXPECT_EQ(NodesOf(3), (std::vector<int>{3, 4}));
}

// Whatever the records read before held, new items start from cleared
// fields; they take the current material, which joins the table.
TEST_F(Editor, NewItemsStartFromClearedFields) {
    model::Scheme.SectionTypeCount = 2;
    model::NodeRecord loaded = model::MakeNode(5, 5, 5, 1, 2, 3);
    loaded.UX = loaded.UY = loaded.UZ = 4;
    loaded.M0 = 6;
    model::AppendNode(loaded);
    model::ElementRecord old = model::MakeElement(model::kRod, {1, 1}, 9);
    old.sectionType = 2;
    old.colour = 3;
    old.N = old.QX = old.MX = 7;
    old.Jx = 8;
    model::AppendElement(old);
    model::Scheme.CurrentMaterial = 3;

    int a = editor::AddNode(1, 2, 3);
    int b = editor::AddNode(4, 5, 6);
    int rod = editor::AddRod(a, b, 10);
    int quad = editor::AddQuadPanel(1, a, b, 1, 2);
    model::NodeRecord n = model::Node(b);
    EXPECT_EQ(n.X + n.Y + n.Z, 15);
    EXPECT_EQ(n.PX + n.PY + n.PZ + n.UX + n.UY + n.UZ + n.M0 + n.MM, 0);
    for (int e : {rod, quad}) {
        model::ElementRecord element = model::Element(e);
        EXPECT_EQ(element.sectionType, 0) << e;
        EXPECT_EQ(element.colour, 0) << e;
        EXPECT_EQ(element.N + element.QX + element.MX + element.Jx, 0) << e;
        EXPECT_EQ(element.material, 3) << e;
    }
    EXPECT_EQ(model::Element(rod).F, 10);
    EXPECT_EQ(model::Element(quad).F, 2);
    EXPECT_EQ(model::Scheme.MaterialCount, 3);
}

TEST_F(Editor, SupportsInTheDirectionsANodeHas) {
    model::AddNode(0, 0, 0);
    model::AddRod(1, 1, 1);
    model::Scheme.DofPerNode = 2;
    // Picks of the node; an element pick asks again; Z and 4 add nothing in
    // a plane truss; a cancelled direction ends.
    Script("1{Enter}2{Enter}3{Enter}4{Enter}{Esc}",
           {NodeAt(1), NodeAt(1), ElementAt(1), NodeAt(1), NodeAt(1), NodeAt(1)});
    editor::CreateSupports();
    ASSERT_EQ(model::Scheme.SupportCount, 2);
    EXPECT_EQ(model::Support(1).direction, 1);
    EXPECT_EQ(model::Support(2).direction, 2);
    EXPECT_EQ(model::Support(2).equation, 2);
    // A free point ends the loop.
    Script("", {Free(1, 1)});
    editor::CreateSupports();
    EXPECT_EQ(model::Scheme.SupportCount, 2);
}

TEST_F(Editor, NodalLoadsReplaceAndLineLoadsAdd) {
    model::AddNode(0, 0, 0, 1, 1, 1);
    model::AddNode(2, 0, 0);
    model::AddNode(2, 2, 0);
    // Nodal: PX 5 twice on node 1, then a free point off the nodes ends.
    // Line load in the plane Z = const, q = 10 along the chain 1, 2, 3.
    Script("15{Enter}0{Enter}0{Enter}2310{Enter}{Esc}",
           {NodeAt(1), NodeAt(1), Free(5, 5), NodeAt(1), NodeAt(2), NodeAt(3), Cancel()});
    char key = 0;
    editor::DefineLoads(key);
    EXPECT_EQ(key, 27);
    const float want[3][3] = {{5, 10, 0}, {-10, 10, 0}, {-10, 0, 0}};
    for (int i = 1; i <= 3; ++i) {
        model::NodeRecord n = model::Node(i);
        EXPECT_FLOAT_EQ(n.PX, want[i - 1][0]) << i;
        EXPECT_FLOAT_EQ(n.PY, want[i - 1][1]) << i;
        EXPECT_FLOAT_EQ(n.PZ, want[i - 1][2]) << i;
    }
}

// Items 1, 2 and 3 of the line-load submenu choose the planes X, Y and Z
// = const: a chain along the plane's first axis turns its load a quarter
// to the left within the plane.
TEST_F(Editor, LineLoadSubmenuChoosesThePlane) {
    struct Case {
        char item;
        float to[3];
        float want[3];
    } cases[] = {
        {'1', {0, 2, 0}, {0, 0, 10}},
        {'2', {0, 0, 2}, {10, 0, 0}},
        {'3', {2, 0, 0}, {0, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        model::InitScheme();
        model::AddNode(0, 0, 0);
        model::AddNode(c.to[0], c.to[1], c.to[2]);
        Script(std::string("2") + c.item + "10{Enter}{Esc}", {NodeAt(1), NodeAt(2), Cancel()});
        char key = 0;
        editor::DefineLoads(key);
        for (int node : {1, 2}) {
            model::NodeRecord n = model::Node(node);
            EXPECT_FLOAT_EQ(n.PX, c.want[0]) << node;
            EXPECT_FLOAT_EQ(n.PY, c.want[1]) << node;
            EXPECT_FLOAT_EQ(n.PZ, c.want[2]) << node;
        }
    }
}

TEST_F(Editor, ClearingLoadsAsksFirst) {
    model::NodeRecord n = model::MakeNode(0, 0, 0, 3, 0, 0);
    n.UX = 1;
    model::AppendNode(n);
    Script("3N3y{Esc}");
    char key = 0;
    editor::DefineLoads(key);
    EXPECT_EQ(model::Node(1).PX, 0);
    EXPECT_EQ(model::Node(1).UX, 0);
    Script("3N{Esc}");
    model::SetNodeLoad(1, std::vector<float>{3, 0, 0}.data());
    editor::DefineLoads(key);
    EXPECT_EQ(model::Node(1).PX, 3);
}

}  // namespace

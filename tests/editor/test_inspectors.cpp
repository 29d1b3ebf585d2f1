// The node and element inspectors, the material chooser and the section
// catalogue; the pick of scheme items; the results menu's switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "editor_test.h"
#include "view/cursor.h"

namespace {

using namespace editor_test;

std::string ItemText(int index) {
    const menu::MenuItem& item = menu::MenuItems(index);
    return base::Utf8FromCp866(item.text + item.valueText);
}

// The item's number as shown, without the padding.
std::string ItemValue(int index) {
    std::string value = base::Utf8FromCp866(menu::MenuItems(index).valueText);
    return value.substr(value.find_first_not_of(' '));
}

// Small scales are shown by their first digit; a count that fills its
// field keeps a blank from its name; results that cannot be believed say
// so in the results menu's title.
TEST_F(Editor, MenusShowSmallScalesLargeCountsAndUntrustedResults) {
    model::DisplaySettings& d = model::Scheme.Display;
    d.forceScale = 0.001f;
    d.diagramScale = 0.00025f;
    d.displacementScale = 0.0002f;
    d.supportSize = 0.05f;
    Script("{Esc}");
    char key = 0;
    editor::ResultsMenu(key);
    EXPECT_EQ(ItemText(5), "Масштаб сил  0.001 0.0003");
    EXPECT_EQ(ItemValue(4), "0.0002");
    EXPECT_EQ(ItemValue(3), "0.05");
    EXPECT_EQ(ItemText(0).rfind("Результат.  Узлов", 0), 0u);
    display::SetResultsTrusted(false);
    Script("{Esc}");
    editor::ResultsMenu(key);
    EXPECT_EQ(ItemText(0), " Результаты недостоверны.  Узлов   0 Элементов   0 Опор   0");
    display::SetResultsTrusted(true);

    model::Scheme.NodeCount = 12345;
    model::Scheme.ElementCount = 1000;
    model::Scheme.SupportCount = 7;
    model::Scheme.DofPerNode = 2;
    Script("{Esc}");
    editor::DefineScheme(key);
    model::Scheme.NodeCount = model::Scheme.ElementCount = model::Scheme.SupportCount = 0;
    EXPECT_EQ(ItemText(0), "Задание схемы.  Узлов 12345 Элементов 1000 Опор  7");
}

TEST_F(Editor, NodeInspectorEditsAndShows) {
    model::NodeRecord n = model::MakeNode(1, 2, 3, 4, 5, 6);
    n.UX = 0.25f;
    n.UY = -0.125f;
    n.UZ = 9;
    model::AppendNode(n);
    // X, then mass; 7 only shows; Esc ends and comes back.
    Script("17{Enter}92.5{Enter}7{Esc}");
    char key = 0;
    editor::NodeInspector(1, key);
    EXPECT_EQ(key, 27);
    model::NodeRecord got = model::Node(1);
    EXPECT_EQ(got.X, 7);
    EXPECT_EQ(got.M0, 2.5f);
    EXPECT_EQ(got.PX, 4);
    EXPECT_EQ(ItemText(0), "Узел       1");
    EXPECT_EQ(ItemValue(1), "7.0");
    EXPECT_EQ(ItemValue(7), "0.250");
    EXPECT_EQ(ItemValue(8), "-0.125");
    EXPECT_EQ(ItemValue(9), "2.500");  // the mass; UZ is not shown
}

TEST_F(Editor, ElementInspectorRefusesNumbersOutsideTheTables) {
    model::AddNode(0, 0, 0);
    model::AddNode(1, 0, 0);
    model::ElementRecord rod = model::MakeElement(model::kRod, {1, 2}, 0);
    rod.N = 5;
    model::AppendElement(rod);
    model::Scheme.MaterialCount = 5;
    // Material 9 and section type 3 are refused; material 2 is taken.
    Script("19{Enter}12{Enter}63{Enter}{Esc}");
    char key = 0;
    editor::ElementInspector(1, key);
    EXPECT_EQ(key, 27);
    ASSERT_EQ(errors_.count(), 2u);
    EXPECT_EQ(errors_.reports()[0], " Материал    9  Номер материала выходит за границы");
    EXPECT_EQ(errors_.reports()[1], " Типоразмер    3  Номер сечения выходит за границы");
    model::ElementRecord got = model::Element(1);
    EXPECT_EQ(got.material, 2);
    EXPECT_EQ(got.sectionType, 0);
    // An area of 0 shows as 1, and the stress with it; the record keeps 0
    // (the area item was not typed into).
    EXPECT_EQ(got.F, 0);
    EXPECT_EQ(ItemText(0), "Стержень   1");
    EXPECT_EQ(ItemValue(2), "72000");
    EXPECT_EQ(ItemValue(3), "1.00");
    EXPECT_EQ(ItemValue(5), "5.00");
    Script("32{Enter}{Esc}");
    editor::ElementInspector(1, key);
    EXPECT_EQ(model::Element(1).F, 2);
    EXPECT_EQ(ItemValue(5), "2.50");
}

// A rod of a section type shows the section's area and material; an edit
// of either, which the section would undo at once, is refused with the
// reason, as is an area of 0 or less.
TEST_F(Editor, ElementInspectorSaysWhatTheSectionTypeDecides) {
    model::AddNode(0, 0, 0);
    model::AddNode(10, 0, 0);
    model::AddRod(1, 2, 4);
    model::Scheme.SectionTypeCount = 2;
    model::SectionTypeEntry& angle = model::Scheme.SectionTypes[2];
    angle.F = 250;
    angle.material = 1;
    Script("62{Enter}31{Esc}");  // 3 and 1 open no entry
    char key = 0;
    editor::ElementInspector(1, key);
    EXPECT_EQ(model::Element(1).sectionType, 2);
    EXPECT_EQ(model::Element(1).F, 250);
    EXPECT_EQ(model::Element(1).material, 1);
    EXPECT_EQ(ItemValue(3), "250.00");
    ASSERT_EQ(errors_.count(), 2u);
    EXPECT_TRUE(errors_.saw(" Площадь сечения стержня задается типоразмером  2"));
    EXPECT_TRUE(errors_.saw(" Материал стержня задается типоразмером  2"));
    // Back to its own values: the area is its own again, but not 0 or less.
    errors_.clear();
    Script("60{Enter}30{Enter}3-2{Enter}37{Enter}{Esc}");
    editor::ElementInspector(1, key);
    EXPECT_EQ(model::Element(1).F, 7);
    EXPECT_EQ(errors_.count(), 2u);
    EXPECT_TRUE(errors_.saw("Площадь и толщина должны быть больше нуля: -2.000"));
}

TEST_F(Editor, ElementInspectorShowsPanelsAndPassesOverSolids) {
    for (int i = 0; i < 4; ++i) model::AddNode(i, i * i, 0);
    model::AddElement(model::kQuadPlate, {1, 2, 3, 4}, 3);
    model::AddElement(model::kSolid, {1, 2, 3, 4}, 0);
    Script("{Esc}");
    char key = 0;
    editor::ElementInspector(1, key);
    EXPECT_EQ(ItemText(0), "Элемент   1");
    EXPECT_EQ(ItemText(3).rfind("Толщина", 0), 0u);
    editor::ElementInspector(2, key);  // no keys: it returns at once
    EXPECT_EQ(key, ']');
}

TEST_F(Editor, MaterialChooserMakesAMaterialCurrent) {
    // Aluminium, then "Другой" 3: material 8 with its modulus.
    Script("2635000{Enter}{Esc}{Esc}");
    editor::ChooseMaterial();
    EXPECT_EQ(model::Scheme.CurrentMaterial, 8);
    EXPECT_EQ(model::Scheme.Materials[8], 5000);
    EXPECT_EQ(model::Scheme.MaterialCount, 8);
    EXPECT_EQ(model::Scheme.Materials[2], 72000);  // built-in ones stay
    EXPECT_EQ(ItemText(0), "Материал   8 Модуль упругости   5000.0");
}

TEST_F(Editor, SectionCatalogueTurnsPagesOfFive) {
    struct Case {
        int count;
        std::string keys;
        int selected;  // -7: unchanged
        const char* firstLine;
    } cases[] = {
        {3, "+1", 1, " 1 A"},    {12, "++2", 9, " 8 H"},  // the last page ends with entry 12
        {12, "++-2", 4, " 3 C"},                          // one page back from offset 7
        {12, "=_=4", 9, " 6 F"}, {12, "--3", 3, " 1 A"}, {3, "{Esc}", -7, " 1 A"},
    };
    for (const Case& c : cases) {
        model::Scheme.SectionTypeCount = c.count;
        for (int i = 1; i <= c.count; ++i)
            model::Scheme.SectionTypes[i].name = std::string(1, 'A' + i - 1);
        Script(c.keys);
        int selected = -7;
        char key = 0;
        editor::ChooseSectionType(selected, key);
        EXPECT_EQ(selected, c.selected) << c.keys;
        EXPECT_EQ(ItemText(1), c.firstLine) << c.keys;
    }
    // A line beyond the table is refused and the list stays.
    model::Scheme.SectionTypeCount = 3;
    Script("4{Esc}");
    int selected = 0;
    char key = 0;
    editor::ChooseSectionType(selected, key);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(key, 27);
    EXPECT_TRUE(errors_.saw("Номер сечения выходит за границы"));
}

// One model unit per pixel; the cursor at (x, y) ends with the key.
SchemePoint Pick(float x, float y, char key) {
    SchemePoint point;
    point.x = x;
    point.y = y;
    point.key = key;
    editor::PickSchemeItem(point);
    return point;
}

// A node is picked by its point: node 4's load arrow runs over node 1,
// which is still found there. Among items equally near the lower number
// wins: node 2 before node 3 on top of it, rod 1 before rod 2 along it.
TEST_F(Editor, PicksTheNearestItemWithinTheAperture) {
    model::AddNode(100, 100, 0);
    model::AddNode(200, 100, 0);
    model::AddNode(200, 100, 0);
    model::AddNode(50, 100, 0, 200, 0, 0);  // an arrow 200 long through nodes 1 and 2
    model::AddRod(1, 2, 1);
    model::AddRod(1, 2, 1);
    model::AddSupport(1, 1);
    struct Case {
        float x, y;
        char key;
        int index;
        ItemKind kind;
    } cases[] = {
        {104, 103, 'q', 1, ItemKind::Node},    {196, 100, 'Q', 2, ItemKind::Node},
        {150, 101, 'q', -1, ItemKind::None},   {52, 100, 'q', 4, ItemKind::Node},
        {150, 106, 'h', 1, ItemKind::Element}, {150, 120, 'H', -1, ItemKind::None},
        {95, 98, 'j', 1, ItemKind::Support},   {400, 400, 'q', -1, ItemKind::None},
        {400, 400, ' ', 0, ItemKind::None},    {150, 100, 'x', -1, ItemKind::None},
    };
    for (const Case& c : cases) {
        SchemePoint p = Pick(c.x, c.y, c.key);
        EXPECT_EQ(p.index, c.index) << c.x << " " << c.y << " " << c.key;
        EXPECT_EQ(p.kind, c.kind) << c.x << " " << c.y << " " << c.key;
    }
    // A picked node gives its coordinates and takes the cursor there.
    SchemePoint p = Pick(104, 103, 'q');
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 100);
    EXPECT_EQ(view::RememberedPoint()[0], 100);
}

TEST_F(Editor, ResultsMenuSwitchesAndScales) {
    model::AddNode(100, 100, 0);
    Script("2683{Esc}37{Enter}52{Enter}0.5{Enter}{Esc}");
    char key = 0;
    editor::ResultsMenu(key);
    EXPECT_EQ(key, 27);
    EXPECT_EQ(display::DiagramMode(), 0);
    EXPECT_EQ(display::PlatesShown(), 0);
    EXPECT_EQ(display::HighlightedSectionType(), -1);  // a cancelled entry: no highlight
    const model::DisplaySettings& d = model::Scheme.Display;
    EXPECT_EQ(d.supportSize, 7);
    EXPECT_EQ(d.forceScale, 2);
    EXPECT_EQ(d.diagramScale, 0.5f);
    EXPECT_EQ(ItemText(5), "Масштаб сил   2.00   0.50");
    EXPECT_EQ(ItemText(6), "Показать пластины");
    // Object inspection: the node's inspector, then a key that goes on,
    // then one that leaves the results menu.
    const float atNode[3] = {100, 100, 0};
    view::SetRememberedPoint(atNode);
    Script("81{Enter}1q]q1{Esc}F");
    editor::ResultsMenu(key);
    EXPECT_EQ(display::HighlightedSectionType(), 1);
    EXPECT_EQ(key, 'F');
    EXPECT_EQ(ItemText(0), "Узел       1");
}

}  // namespace

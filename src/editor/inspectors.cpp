// The node and element inspectors and the material chooser: menus whose
// items show one value each; choosing an item edits it where it can be
// edited, and the menu is built again from the record.
#include "base/numbers.h"
#include "base/report.h"
#include "console/prompts.h"
#include "display/display.h"
#include "editor/internal.h"
#include "menu/menu.h"
#include "model/edit.h"
#include "model/scheme.h"

namespace editor {

namespace {

using menu::SetMenuItem;
using menu::SetMenuItemNumber;

// ---- Node inspector

void FillNodeMenu(int number, const model::NodeRecord& n) {
    // The item numbers here must agree with kFields in NodeField, because NodeInspector takes the
    // typed digit as the index into that table.
    SetMenuItemNumber(0, Text("Узел "), static_cast<float>(number), 6, 0);
    SetMenuItemNumber(1, Text("Координата X= "), n.X, 6, 1);
    SetMenuItemNumber(2, Text("Координата Y= "), n.Y, 6, 1);
    SetMenuItemNumber(3, Text("Координата Z= "), n.Z, 6, 1);
    SetMenuItemNumber(4, Text("Нагрузка по X= "), n.PX, 6, 1);
    SetMenuItemNumber(5, Text("Нагрузка по Y= "), n.PY, 6, 1);
    SetMenuItemNumber(6, Text("Нагрузка по Z= "), n.PZ, 6, 1);
    SetMenuItemNumber(7, Text("Смещение по X= "), n.UX, 6, 3);
    SetMenuItemNumber(8, Text("Смещение по Y= "), n.UY, 6, 3);
    SetMenuItemNumber(9, Text("Масса "), n.M0, 6, 3);
}

// The field an item edits with its prompt; nullptr for the items that
// only show a value.
float* NodeField(model::NodeRecord& n, int item, const char*& prompt) {
    // A pointer to a member names the field without a record, so one constant table serves every
    // node; it is joined to n only in the return below.
    struct Field {
        float model::NodeRecord::*field;
        const char* prompt;
    };
    static const Field kFields[10] = {
        {nullptr, nullptr},
        {&model::NodeRecord::X, " X="},
        {&model::NodeRecord::Y, " Y="},
        {&model::NodeRecord::Z, " Z="},
        {&model::NodeRecord::PX, " Нагрузка по X"},
        {&model::NodeRecord::PY, " Нагрузка по Y"},
        {&model::NodeRecord::PZ, " Нагрузка по Z"},
        {nullptr, nullptr},
        {nullptr, nullptr},
        {&model::NodeRecord::M0, " Масса"},
    };
    // The range is tested before the table is indexed. When nullptr is returned prompt is left as
    // it was, so the caller must test the result before using it.
    if (item < 1 || item > 9 || kFields[item].field == nullptr) return nullptr;
    prompt = kFields[item].prompt;
    // The pointer leads into the caller's copy of the record: it is valid only as long as that
    // copy, and a change through it reaches the scheme only with PutNode.
    return &(n.*kFields[item].field);
}

// ---- Element inspector

// An area or thickness of 0 is shown as 1, and the stress with it.
float ShownArea(float F) { return F == 0 ? 1.0f : F; }

void FillElementMenu(int number, const model::ElementRecord& e) {
    // Whatever is not a rod gets the plate wording; ElementInspector lets only rods and plates
    // come this far.
    bool rod = e.type == model::kRod;
    SetMenuItem(0, Text(rod ? "Стержень " : "Элемент ") + base::FormatInt(number, 3));
    float area = ShownArea(e.F);
    // The divisor is the shown area, never 0: N = 12 with F = 0 gives 12, and with F = 0.5 gives
    // 24.
    double stress = static_cast<double>(e.N) / area;
    SetMenuItemNumber(1, Text(rod ? "Материал" : "Материал        "),
                      static_cast<float>(e.material), 3, 0);
    SetMenuItemNumber(2, Text("Модуль упругости"), model::MaterialModulus(e.material), 8, 0);
    SetMenuItemNumber(3, Text(rod ? "Площадь сечения" : "Толщина         "), area, 6, 2);
    SetMenuItemNumber(4, Text(rod ? "Усилие" : "Поток касат.сил "), e.N, 6, 2);
    SetMenuItemNumber(5, Text(rod ? "Норм.напряжения" : "Касат.напряжения "),
                      static_cast<float>(stress), 6, 2);
    SetMenuItemNumber(6, Text("Типоразмер"), static_cast<float>(e.sectionType), 3, 0);
}

// A number the tables do not hold is refused; the record keeps its value.
bool MaterialAccepted(int material) {
    if (model::MaterialInRange(material)) return true;
    base::ReportError(Text(" Материал") + base::FormatInt(material, 5) +
                      Text("  Номер материала выходит за границы"));
    return false;
}

// Tests and reports only; the caller leaves the record's section type alone on false.
bool SectionAccepted(int section) {
    if (model::SectionTypeInRange(section)) return true;
    base::ReportError(Text(" Типоразмер") + base::FormatInt(section, 5) +
                      Text("  Номер сечения выходит за границы"));
    return false;
}

// A rod of a section type takes its area and material from it: an edit
// of either would be undone at once, so it is refused with the reason.
bool OwnValue(const model::ElementRecord& e, const char* what) {
    if (e.type != model::kRod || e.sectionType <= 0 || !model::SectionTypeInRange(e.sectionType))
        return true;
    base::ReportError(
        Text(what) + Text(" стержня задается типоразмером") + base::FormatInt(e.sectionType, 3),
        Text(" Измените типоразмер (0 - свои значения стержня)"));
    return false;
}

// Edits item 1, 3 or 6 of element e; false for the items that only show.
bool EditElementItem(model::ElementRecord& e, int item) {
    using console::Entry;
    if ((item == 1 && !OwnValue(e, " Материал")) || (item == 3 && !OwnValue(e, " Площадь сечения")))
        return true;
    if (item == 1) {
        int material = e.material;
        if (console::IntegerEntry(Text(" Материал"), material) != Entry::Refused &&
            MaterialAccepted(material))
            e.material = material;
        return true;
    }
    if (item == 3) {
        // Only a number typed replaces the area: an empty entry keeps 0 as 0.
        float area = ShownArea(e.F);
        const char* prompt = e.type == model::kRod ? " Площадь сечения " : " Толщина";
        if (console::NumberEntry(Text(prompt), area) != Entry::Accepted) return true;
        if (area > 0)
            e.F = area;
        else
            base::ReportError(Text(" Площадь и толщина должны быть больше нуля: ") +
                              base::FormatReal(area, 1, 3));
        return true;
    }
    if (item == 6) {
        int section = e.sectionType;
        if (console::IntegerEntry(Text(" Типоразмер"), section) != Entry::Refused &&
            SectionAccepted(section) && (e.type != model::kRod || SectionForRods(section)))
            e.sectionType = section;
        return true;
    }
    return false;
}

// ---- Material chooser

const char* const kMaterialNames[6] = {"",          "Сталь    ",  "Алюминий ",
                                       "Титан    ", "Дерево    ", "Стеклопластик"};
// Divides the table: 1..5 are the named materials, and adding this constant to a menu digit gives
// the user's materials 6..10. The name table above must hold one entry more than this, as its
// index 0 is unused.
constexpr int kBuiltInMaterials = 5;

// A number outside the table gives 0 instead of a read past its bounds.
float TableModulus(int material) {
    return material >= 1 && material <= model::kMaxMaterials ? model::Scheme.Materials[material]
                                                             : 0.0f;
}

// Both steps belong together: the current material must also be one the model has included, as
// CurrentMaterial in append.cpp ensures for new elements.
void MakeCurrent(int material) {
    model::Scheme.CurrentMaterial = material;
    model::IncludeMaterial(material);
}

// Called on every pass of ChooseMaterial, because the title shows the current material and
// OtherMaterials overwrites items 0 to 5.
void FillMaterialMenu() {
    int current = model::Scheme.CurrentMaterial;
    SetMenuItem(0, Text("Материал ") + base::FormatInt(current, 3) + Text(" Модуль упругости ") +
                       base::FormatFixed(TableModulus(current), 8, 1));
    for (int k = 1; k <= kBuiltInMaterials; ++k)
        SetMenuItemNumber(k, Text(kMaterialNames[k]), model::Scheme.Materials[k], 8, 0);
    SetMenuItem(6, Text("Другой"));
}

// The user's materials 6..10: a digit makes one current and asks its modulus.
void OtherMaterials() {
    for (;;) {
        SetMenuItem(0,
                    Text("Другой материал ") + base::FormatInt(model::Scheme.CurrentMaterial, 3));
        // Item k shows table entry 5 + k, so item 1 is material 6 and item 5 is material 10.
        for (int k = 1; k <= kBuiltInMaterials; ++k)
            SetMenuItemNumber(k, " ", model::Scheme.Materials[kBuiltInMaterials + k], 8, 0);
        char key = 0;
        menu::RunMenu(kBuiltInMaterials, key);
        // Goes back to the menu of ChooseMaterial, not out of the chooser.
        if (key < '1' || key > '5') return;
        // For example, '3' gives 5 + 3 = 8.
        int material = kBuiltInMaterials + (key - '0');
        // Done before the modulus is asked, so the material stays current even when that entry is
        // cancelled. The entry itself works directly on the table of the scheme, with no copy to
        // store afterwards.
        MakeCurrent(material);
        EnterNumber(Text(" Материал ") + base::FormatInt(material, 3) + Text(" Модуль упругости ="),
                    model::Scheme.Materials[material]);
    }
}

}  // namespace

// Each pass reads the record again, so the menu shows what is stored and an edit that was not
// stored is dropped. When the node cannot be read the function returns with key unchanged.
void NodeInspector(int node, char& key) {
    for (;;) {
        model::NodeRecord n;
        if (!model::ReadNode(node, n)) return;
        FillNodeMenu(node, n);
        menu::RunMenu(9, key);
        // A key that is not a digit falls outside 1..9 and ends the inspector; it stays in key for
        // the caller.
        int item = key - '0';
        if (item < 1 || item > 9) return;
        const char* prompt = nullptr;
        float* field = NodeField(n, item, prompt);
        // Items 7 and 8 have no field and only bring the menu up again, as does a refused entry;
        // the test for nullptr must come first because the entry dereferences field.
        if (field == nullptr || !EnterNumber(Text(prompt), *field)) continue;
        model::PutNode(node, n);
        RedrawAfterEdit();
    }
}

void ElementInspector(int element, char& key) {
    for (;;) {
        model::ElementRecord e;
        if (!model::ReadElement(element, e)) return;
        if (e.type != model::kRod && !model::IsPlate(e.type)) {
            key = ']';  // nothing to show: as if it had been looked at
            return;
        }
        FillElementMenu(element, e);
        menu::RunMenu(6, key);
        int item = key - '0';
        if (item < 1 || item > 6) return;
        // Items 2, 4 and 5 only show values: the menu returns and nothing is stored.
        if (!EditElementItem(e, item)) continue;
        // The record is stored before ShowElement, which gets only the number and so cannot see
        // the local copy.
        model::PutElement(element, e);
        display::ShowElement(element);
    }
}

// The choice is left in Scheme.CurrentMaterial, where ChangeMaterial reads it for the elements
// picked next. The menu comes up again after each choice with the new material in its title, and a
// key outside 1..6 ends it. That key is local and is not handed back, unlike in the inspectors.
void ChooseMaterial() {
    for (;;) {
        FillMaterialMenu();
        char key = 0;
        menu::RunMenu(6, key);
        if (key >= '1' && key <= '5')
            MakeCurrent(key - '0');
        else if (key == '6')
            OtherMaterials();
        else
            return;
    }
}

}  // namespace editor

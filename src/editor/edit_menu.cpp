// The edit menu "Редактировать схему": move, shift, turn, copy and scale
// nodes, change the material and section type of elements, delete items,
// and start a new scheme. A cancelled entry or pick changes nothing.
#include <cmath>

#include "base/report.h"
#include "console/console.h"
#include "display/display.h"
#include "editor/internal.h"
#include "menu/menu.h"
#include "model/edit.h"
#include "model/scheme.h"
#include "view/cursor.h"
#include "view/view.h"

namespace editor {

namespace {

constexpr double kDegreesPerRadian = 57.295779;

// The angle last entered: the next turn starts from it.
struct EditState {
    float angle = 0;
};
EditState state;

void MoveNodes() {
    for (;;) {
        SchemePoint point;
        int node = PickNode(Text(" Сместить узел - Q :"), point);
        if (node <= 0) return;
        // The new place: a free point or another node's coordinates (its
        // other values stay its own).
        float to[3];
        if (InputPosition(Text(" Сместить узел - новое положение :"), to) &&
            model::MoveNode(node, to))
            RedrawAfterEdit();
    }
}

// Two points A and B of a command; false when either was cancelled.
bool FromTo(const char* command, float a[3], float b[3]) {
    return InputPosition(Text(command) + Text(" Исходная точка :"), a) &&
           InputPosition(Text(command) + Text(" Конечная точка :"), b);
}

void ShiftNodes() {
    float a[3], b[3];
    if (!FromTo(" Сместить узлы.", a, b)) return;
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    for (;;) {
        SchemePoint point;
        int node = PickNode(Text(" Сместить узлы. Укажите узел - Q :"), point);
        if (node <= 0) return;
        if (model::ShiftNode(node, d)) RedrawAfterEdit();
    }
}

void TurnNodes() {
    float a[3], b[3];
    if (!InputPosition(Text(" Повернуть узлы. Начало оси :"), a) ||
        !InputPosition(Text(" Повернуть узлы. Конец оси :"), b))
        return;
    if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) {
        base::ReportError(Text(" Начало и конец оси совпадают: поворот не выполнен"));
        return;
    }
    if (!EnterNumber(Text(" Угол (против часовой стрелки) = "), state.angle)) return;
    double angle = state.angle / kDegreesPerRadian;
    for (;;) {
        SchemePoint point;
        int node = PickNode(Text(" Повернуть узлы. Укажите узел - Q :"), point);
        if (node <= 0) return;
        if (model::TurnNode(node, a, b, angle)) RedrawAfterEdit();
    }
}

// A free point gives a new node; a picked node a copy with its loads.
void CopyNodes() {
    float a[3], b[3];
    if (!FromTo(" Копировать узлы.", a, b)) return;
    const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    for (;;) {
        SchemePoint point;
        int node = PickNode(Text(" Копировать узлы. Укажите узел - Q :"), point);
        if (node < 0) return;
        int copy = node > 0 ? model::CopyNode(node, d)
                            : AddNode(point.x + d[0], point.y + d[1], point.z + d[2]);
        if (copy == 0) return;
        if (node > 0) display::ShowNode(copy);
    }
}

void ScaleScheme() {
    float factor = 1;
    if (!EnterNumber(Text(" Пересчет координат. Масштаб = "), factor)) return;
    // A factor of 0 would put every node at the origin: nothing could undo it.
    if (factor == 0 || !std::isfinite(factor)) {
        base::ReportError(Text(" Масштаб 0: координаты не изменены"));
        return;
    }
    model::ScaleCoordinates(factor);
    view::RedrawWindow();
}

void NewScheme() {
    if (!console::AskYesNo(Text(" Удалить схему (Y/N) ?"))) return;
    model::ResetScheme();
    display::SetResultsTrusted(true);  // no results left to doubt
    display::SetDisplayStartValues();  // a new scheme is shown as one never seen
    view::RedrawWindow();
}

// A section type for rods (0, none, when the list is left): one that rods
// cannot take is said and the list comes again.
int ChooseSectionForRods() {
    for (;;) {
        int section = 0;
        char key = 0;
        ChooseSectionType(section, key);
        if (SectionForRods(section)) return section;
    }
}

// Material and section type for the elements picked next. A section type
// is a rod's: plates take the material only.
void ChangeMaterial() {
    ChooseMaterial();
    int section = ChooseSectionForRods();
    for (;;) {
        int element = PickElement(Text(" Изменить материал элемента - H"));
        if (element < 0) return;
        if (element == 0) continue;
        model::ElementRecord e;
        if (!model::ReadElement(element, e)) return;
        e.material = model::Scheme.CurrentMaterial;
        if (e.type == model::kRod) e.sectionType = section;
        model::PutElement(element, e);
        display::ShowElement(element);
    }
}

void FillEditMenu() {
    const char* const kItems[9] = {"Редактировать схему",
                                   "Сместить узел",
                                   "Изменить материал и типоразмер",
                                   "Удалить",
                                   "Сместить узлы",
                                   "Повернуть",
                                   "Копировать узлы",
                                   "Масштабировать",
                                   "Новая схема"};
    for (int k = 0; k <= 8; ++k) menu::SetMenuItem(k, Text(kItems[k]));
}

// ---- Deletion

void ReportRefusal(model::Deletion result) {
    if (result == model::Deletion::NodeHasElements)
        base::ReportError(Text(" Узел связан с элементами"));
    else if (result == model::Deletion::NodeHasSupports)
        base::ReportError(Text(" Узел связан с опорами"));
}

void Delete(const SchemePoint& item) {
    model::Deletion result = model::Deletion::NoSuchItem;
    if (item.kind == ItemKind::Node) result = model::DeleteNode(item.index);
    if (item.kind == ItemKind::Element) result = model::DeleteElement(item.index);
    if (item.kind == ItemKind::Support) result = model::DeleteSupport(item.index);
    ReportRefusal(result);
    // The window is drawn anew rather than the item erased in XOR, which
    // would take the pixels it shares with its neighbours along.
    if (result == model::Deletion::Deleted) RedrawAfterEdit();
}

}  // namespace

void DeleteItems() {
    for (;;) {
        console::MessageLine(0, Text(" Удалить: Q -узел, H - элемент, J - опору"));
        SchemePoint item;
        view::CursorInput(item.x, item.y, item.z, item.key);
        PickSchemeItem(item);
        if (item.index <= 0) return;
        Delete(item);
    }
}

void EditScheme(char& key) {
    for (;;) {
        FillEditMenu();
        menu::RunMenu(8, key);
        switch (key) {
            case '1':
                MoveNodes();
                break;
            case '2':
                ChangeMaterial();
                break;
            case '3':
                DeleteItems();
                break;
            case '4':
                ShiftNodes();
                break;
            case '5':
                TurnNodes();
                break;
            case '6':
                CopyNodes();
                break;
            case '7':
                ScaleScheme();
                return;
            case '8':
                NewScheme();
                return;
            default:
                return;
        }
    }
}

}  // namespace editor

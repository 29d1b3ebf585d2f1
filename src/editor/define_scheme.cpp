// The scheme definition menu and its builders. Every builder asks its
// section values once and then repeats its picks until one is cancelled; a
// free point gives a new node there. The section values are kept for the
// visit of the menu, so that a builder chosen again starts from them.
#include <initializer_list>

#include "base/numbers.h"
#include "base/report.h"
#include "console/console.h"
#include "editor/internal.h"
#include "menu/menu.h"
#include "model/edit.h"
#include "model/scheme.h"
#include "platform/keys.h"

namespace editor {

namespace {

using namespace platform::keys;

// One instance lives for a visit of the menu and goes to the builders by reference. webThickness
// is shared by GirderBuilder and PanelBuilder, so a web thickness entered in one is the starting
// value in the other; each other field belongs to a single builder.
struct SectionValues {
    float rodArea = 0, thickness = 0;
    float chordArea = 0;
    float firstChord = 0, secondChord = 0, postArea = 0, webThickness = 0;
    float stringerArea = 0;
};

bool Refusal(int key) { return key == kKeyEscape || key == '['; }

// A section value (area or thickness) of a builder: asked again until it is
// above 0; false when refused.
bool EnterSection(const char* prompt, float& value) {
    for (;;) {
        float typed = value;
        if (!EnterNumber(Text(prompt), typed)) return false;
        if (typed > 0) {
            value = typed;
            return true;
        }
        base::ReportError(
            Text(" Площадь и толщина должны быть больше нуля: ") + base::FormatReal(typed, 1, 3),
            Text(" Введите значение еще раз"));
    }
}

// Whether an element on these nodes can be analysed; when not, says why.
bool Analysable(std::initializer_list<int> nodes) {
    int first = 0, second = 0;
    const int* n = nodes.begin();
    model::ElementGeometry g =
        model::CheckElementGeometry(n, static_cast<int>(nodes.size()), first, second);
    bool rod = nodes.size() == 2;
    const char* what = rod ? " стержень не создан" : " пластина не создана";
    switch (g) {
        case model::ElementGeometry::Sound:
            return true;
        case model::ElementGeometry::NodeTwice:
            base::ReportError(Text(" Узел ") + base::FormatInt(n[first], 1) +
                              Text(rod ? " - начало и конец стержня:" : " указан дважды:") +
                              Text(what));
            return false;
        case model::ElementGeometry::CornersCoincide:
            base::ReportError(Text(" Узлы ") + base::FormatInt(n[first], 1) + Text(" и ") +
                              base::FormatInt(n[second], 1) + Text(" совпадают:") + Text(what));
            return false;
        default:
            base::ReportError(Text(" Узлы пластины лежат на одной прямой:") + Text(what));
            return false;
    }
}

// Asked while the scheme has no node. Esc leaves the definition; any other
// key but "1" and "2" asks again.
bool AskSchemeKind() {
    for (;;) {
        int key = console::ReadAnswer(Text(" 1 - Плоская ферма, 2 - Пространственная ферма"));
        if (key == '1' || key == '2') {
            model::Scheme.FrameFlag = 0;
            model::Scheme.DofPerNode = key == '1' ? 2 : 3;
            return true;
        }
        if (Refusal(key)) return false;
    }
}

// A count after its name in a field of width: a count that fills the field
// keeps a blank from the name.
std::string Count(const char* name, int count, int width) {
    std::string number = base::FormatInt(count, width);
    return Text(name) + (number[0] == ' ' ? "" : " ") + number;
}

void FillDefinitionMenu() {
    const model::SchemeData& s = model::Scheme;
    menu::SetMenuItem(0, Text("Задание схемы.  ") + Count("Узлов", s.NodeCount, 4) +
                             Count(" Элементов", s.ElementCount, 4) +
                             Count(" Опор", s.SupportCount, 3));
    const char* const kItems[10] = {"",      "Узел",   "Стержень", "Пластина", "Пояс",
                                    "Балка", "Панель", "Опоры",    "Нагрузки", "Редактировать"};
    for (int k = 1; k <= 9; ++k) menu::SetMenuItem(k, Text(kItems[k]));
}

void NodeBuilder() {
    for (;;) {
        SchemePoint point;
        // Every pick makes a node, at an existing node's place as well; the
        // message line says where it lies on one.
        if (PickNodeOrPoint(Text(" Укажите узел  (G,K - координаты)"), point) < 0) return;
        int existing = point.index > 0 ? point.index : NodeAtPoint(point);
        int made = AddNode(point.x, point.y, point.z);
        if (made == 0) return;
        if (existing > 0) SayCoincidence(made, existing);
    }
}

void RodBuilder(SectionValues& v) {
    if (!EnterSection(" Площадь сечения стержня =", v.rodArea)) return;
    for (;;) {
        int a = PickOrAddNode(Text(" Начало стержня. Укажите узел - Q"));
        if (a == 0) return;
        int b = PickOrAddNodeFrom(Text(" Конец стержня. Укажите узел - Q"), a);
        if (b == 0) return;
        if (Analysable({a, b}) && AddRod(a, b, v.rodArea) == 0) return;
    }
}

// 3 or 4 corners; 0 when refused.
int AskPlateShape() {
    for (;;) {
        int key = console::ReadAnswer(Text(" Пластина. 3 - треугольная, 4 - четырехугольная"));
        if (key == '3' || key == '4') return key - '0';
        if (Refusal(key)) return 0;
    }
}

void PlateBuilder(SectionValues& v) {
    if (!EnterSection(" Пластина. Толщина =", v.thickness)) return;
    int corners = AskPlateShape();
    if (corners == 0) return;
    const char* const kPrompts[4] = {
        " Пластина. Узел 1 :", " Пластина. Узел 2 :", " Пластина. Узел 3 :", " Пластина. Узел 4 :"};
    for (;;) {
        int node[4] = {0, 0, 0, 0};
        for (int k = 0; k < corners; ++k)
            if ((node[k] = PickOrAddNode(Text(kPrompts[k]))) == 0) return;
        bool sound = corners == 3 ? Analysable({node[0], node[1], node[2]})
                                  : Analysable({node[0], node[1], node[2], node[3]});
        if (!sound) continue;
        int made = corners == 3 ? AddTrianglePanel(node[0], node[1], node[2], v.thickness)
                                : AddQuadPanel(node[0], node[1], node[2], node[3], v.thickness);
        if (made == 0) return;
    }
}

// A rod refused goes on from the node before it.
void ChordBuilder(SectionValues& v) {
    if (!EnterSection(" Пояс. Площадь сечения =", v.chordArea)) return;
    int previous = PickOrAddNode(Text(" Пояс. Узел 1 :"));
    while (previous != 0) {
        int next = PickOrAddNodeFrom(Text(" Пояс. Узел :"), previous);
        if (next == 0) return;
        if (!Analysable({previous, next})) continue;
        if (AddRod(previous, next, v.chordArea) == 0) return;
        previous = next;
    }
}

// Two rows of nodes, station by station: a post (or stringer) across each
// station, a web panel between two stations and, for a girder, the two
// chord rods along them.
struct Stations {
    // False for a stiffened panel; the two chord areas are then not read. The structure is filled
    // by position in GirderBuilder and PanelBuilder, so the order of its fields must match those
    // lists.
    bool chords;
    float firstChord, secondChord, post, web;
};

// A station whose elements could not all be analysed makes none of them;
// the next one goes on from the station before.
bool NextStation(const Stations& s, int& p, int& q) {
    int p2 = PickOrAddNodeFrom(Text(" Пояс 1. Узел :"), p);
    if (p2 == 0) return false;
    int q2 = PickOrAddNodeFrom(Text(" Пояс 2. Узел :"), q);
    if (q2 == 0) return false;
    bool sound = Analysable({p2, q2}) &&
                 (!s.chords || (Analysable({p, p2}) && Analysable({q, q2}))) &&
                 Analysable({p, q, q2, p2});
    if (!sound) return true;
    if (AddRod(p2, q2, s.post) == 0) return false;
    if (s.chords && (AddRod(p, p2, s.firstChord) == 0 || AddRod(q, q2, s.secondChord) == 0))
        return false;
    if (AddQuadPanel(p, q, q2, p2, s.web) == 0) return false;
    p = p2;
    q = q2;
    return true;
}

void BuildStations(const Stations& s) {
    int p = 0, q = 0;
    do {
        p = PickOrAddNode(Text(" Пояс 1. Узел 1 :"));
        if (p == 0) return;
        q = PickOrAddNodeFrom(Text(" Пояс 2. Узел 1 :"), p);
        if (q == 0) return;
    } while (!Analysable({p, q}));
    if (AddRod(p, q, s.post) == 0) return;
    while (NextStation(s, p, q)) {
    }
}

void GirderBuilder(SectionValues& v) {
    if (!EnterSection(" Балка. Площадь сечения первого пояса =", v.firstChord) ||
        !EnterSection(" Балка. Площадь сечения второго пояса =", v.secondChord) ||
        !EnterSection(" Балка. Площадь сечения стоек =", v.postArea) ||
        !EnterSection(" Балка. Толщина стенки =", v.webThickness))
        return;
    BuildStations({true, v.firstChord, v.secondChord, v.postArea, v.webThickness});
}

void PanelBuilder(SectionValues& v) {
    if (!EnterSection(" Панель. Площадь сечения стрингеров =", v.stringerArea) ||
        !EnterSection(" Панель. Толщина стенки =", v.webThickness))
        return;
    BuildStations({false, 0, 0, v.stringerArea, v.webThickness});
}

}  // namespace

void DefineScheme(char& key) {
    // Asked before any menu, since the supports depend on DofPerNode. A refusal returns with key
    // as the caller passed it.
    if (model::Scheme.NodeCount < 1 && !AskSchemeKind()) return;
    SectionValues values;
    for (;;) {
        FillDefinitionMenu();
        menu::RunMenu(9, key);
        switch (key) {
            case '1':
                NodeBuilder();
                break;
            case '2':
                RodBuilder(values);
                break;
            case '3':
                PlateBuilder(values);
                break;
            case '4':
                ChordBuilder(values);
                break;
            case '5':
                GirderBuilder(values);
                break;
            case '6':
                PanelBuilder(values);
                break;
            case '7':
                CreateSupports();
                break;
            case '8':
                // The key that ended the submenu lands in key, but the next RunMenu replaces it.
                // The caller gets only a key that ended this menu.
                DefineLoads(key);
                break;
            case '9':
                EditScheme(key);
                break;
            default:
                return;
        }
    }
}

}  // namespace editor

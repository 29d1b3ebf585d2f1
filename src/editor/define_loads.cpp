// The loads menu: nodal forces that replace a node's load, a line load
// spread over a chain of nodes, the clearing of loads and results (all of
// the current load case), and the load cases. The values entered are kept
// for one visit of the menu.
#include "console/console.h"
#include "display/display.h"
#include "editor/internal.h"
#include "menu/menu.h"
#include "model/loads.h"
#include "model/scheme.h"
#include "view/view.h"

namespace editor {

namespace {

struct LoadValues {
    float load[3] = {0, 0, 0};
    float lineLoad = 0;
};

void NodalLoads(LoadValues& v) {
    if (!EnterNumber(Text(" Нагрузка по X ="), v.load[0]) ||
        !EnterNumber(Text(" Нагрузка по Y ="), v.load[1]) ||
        !EnterNumber(Text(" Нагрузка по Z ="), v.load[2]))
        return;
    for (;;) {
        SchemePoint point;
        int node = PickNode(Text(" Узел - Q :"), point);
        if (node <= 0 || !model::SetNodeLoad(node, v.load)) return;
        RedrawAfterEdit();  // a smaller load leaves no arrow behind
    }
}

// The plane of the line load; false when none was chosen.
bool ChoosePlane(model::LoadPlane& plane, char& key) {
    menu::SetMenuItem(0, Text("Распределенная нагрузка"));
    menu::SetMenuItem(1, Text("В плоскости X=Const"));
    menu::SetMenuItem(2, Text("В плоскости Y=Const"));
    menu::SetMenuItem(3, Text("В плоскости Z=Const"));
    menu::RunMenu(3, key);
    if (key < '1' || key > '3') return false;
    static const model::LoadPlane kPlanes[3] = {model::LoadPlane::X, model::LoadPlane::Y,
                                                model::LoadPlane::Z};
    plane = kPlanes[key - '1'];
    return true;
}

void LineLoad(LoadValues& v, char& key) {
    model::LoadPlane plane;
    if (!ChoosePlane(plane, key)) return;
    if (!EnterNumber(Text(" Распределенная нагрузка на цепочку узлов (влево) ="), v.lineLoad))
        return;
    SchemePoint point;
    int a = PickNode(Text(" Первый узел - Q :"), point);
    while (a > 0) {
        int b = PickNode(Text(" Узел - Q :"), point);
        if (b <= 0 || !model::AddLineLoad(a, b, plane, v.lineLoad)) return;
        RedrawAfterEdit();
        a = b;
    }
}

void ClearLoads() {
    if (!console::AskYesNo(Text(" Обнулить нагрузки? (Y/N)"))) return;
    model::ClearLoadsAndResults();
    display::SetResultsTrusted(true);  // no results left to doubt
    view::RedrawWindow();
}

}  // namespace

void DefineLoads(char& key) {
    LoadValues values;
    for (;;) {
        menu::SetMenuItem(0, LoadsMenuTitle());
        menu::SetMenuItem(1, Text("В узлах"));
        menu::SetMenuItem(2, Text("Распределенная"));
        menu::SetMenuItem(3, Text("Обнулить нагрузки"));
        menu::SetMenuItem(4, Text("Нагружения"));
        menu::RunMenu(4, key);
        if (key == '1')
            NodalLoads(values);
        else if (key == '2')
            LineLoad(values, key);
        else if (key == '3')
            ClearLoads();
        else if (key == '4')
            LoadCasesMenu();
        else
            return;
    }
}

}  // namespace editor

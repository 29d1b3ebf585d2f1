// The append commands: each new record starts from cleared fields (no
// loads, displacements, forces or section values of a record read before)
// and is shown as soon as it is stored.
#include <initializer_list>

#include "console/console.h"
#include "console/prompts.h"
#include "display/display.h"
#include "editor/internal.h"
#include "model/builder.h"
#include "model/edit.h"
#include "model/scheme.h"

namespace editor {

namespace {

// New rods and plates take the current material, which the table then holds.
int CurrentMaterial() {
    model::IncludeMaterial(model::Scheme.CurrentMaterial);
    return model::Scheme.CurrentMaterial;
}

int AddElement(const model::ElementRecord& element) {
    int e = model::StoreNewElement(element);
    if (e > 0) display::ShowElement(e);
    return e;
}

int AddPanel(int type, std::initializer_list<int> nodes, float thickness) {
    return AddElement(model::MakeElement(type, nodes, thickness, CurrentMaterial()));
}

// The directions a support can hold: X, Y and, where a node has it, Z.
bool SupportDirection(int direction) {
    return direction >= 1 && direction <= 3 && direction <= model::Scheme.DofPerNode;
}

}  // namespace

int AddNode(float x, float y, float z) {
    int n = model::StoreNewNode(model::MakeNode(x, y, z));
    if (n > 0) display::ShowNode(n);
    return n;
}

int AddRod(int first, int second, float area) {
    return AddElement(model::MakeElement(model::kRod, {first, second}, area, CurrentMaterial()));
}

int AddTrianglePanel(int a, int b, int c, float thickness) {
    return AddPanel(model::kTrianglePlate, {a, b, c}, thickness);
}

int AddQuadPanel(int a, int b, int c, int d, float thickness) {
    return AddPanel(model::kQuadPlate, {a, b, c, d}, thickness);
}

void CreateSupports() {
    for (;;) {
        SchemePoint point;
        int node = PickNode(Text(" Опора. Узел - Q :"), point);
        if (node <= 0) return;
        int direction = 0;
        if (console::IntegerEntry(Text(" Опора. 1 - по X, 2 - по Y, 3 - по Z :"), direction) ==
            console::Entry::Refused)
            return;
        if (!SupportDirection(direction)) continue;
        int s = model::StoreNewSupport(model::MakeSupport(node, direction));
        if (s == 0) return;
        // Supports chosen a size of their own are drawn again at it.
        if (display::RefreshDefaultScales())
            RedrawAfterEdit();
        else
            display::ShowSupport(s);
    }
}

}  // namespace editor

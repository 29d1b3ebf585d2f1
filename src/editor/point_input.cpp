// The scheme's point input. The cursor runs with snapping to the drawing
// first; a key that gives no point there picks an item of the scheme: every
// node (element, support) is drawn into the picture buffer in number order
// and the one whose drawn lines come nearest to the cursor on the screen,
// within the pick aperture, wins (the later one at equal distance).
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "base/numbers.h"
#include "base/report.h"
#include "base/text.h"
#include "console/console.h"
#include "console/prompts.h"
#include "display/display.h"
#include "editor/internal.h"
#include "menu/menu.h"
#include "model/scheme.h"
#include "picture/output.h"
#include "platform/device.h"
#include "view/cursor.h"
#include "view/snap.h"
#include "view/view.h"

namespace editor {

namespace {

PointSource pointSource = InputPoint;

}  // namespace

void ReplacePointInputForTests(PointSource source) { pointSource = source ? source : InputPoint; }

namespace {

// Items are found within this many pixels of the cursor.
constexpr int kPickAperturePixels = 10;
constexpr int kFlashMilliseconds = 200;

struct ItemDrawing {
    ItemKind kind;
    int count;
    void (*draw)(int);
    void (*show)(int);
};

ItemDrawing DrawingOf(ItemKind kind) {
    const model::SchemeData& s = model::Scheme;
    switch (kind) {
        case ItemKind::Node:
            return {kind, s.NodeCount, display::DrawNode, display::ShowNode};
        case ItemKind::Element:
            return {kind, s.ElementCount, display::DrawElement, display::ShowElement};
        default:
            return {kind, s.SupportCount, display::DrawSupport, display::ShowSupport};
    }
}

// The aperture squared, in view units.
float Aperture2() {
    double aperture = kPickAperturePixels * console::World().kx;
    return static_cast<float>(aperture * aperture);
}

struct ViewPoint {
    float x = 0, y = 0;
};

ViewPoint ModelOnScreen(float x, float y, float z) {
    ViewPoint p;
    view::ProjectToView(x, y, z, p.x, p.y);
    return p;
}

ViewPoint NodeOnScreen(int node) {
    model::NodeRecord n = model::Node(std::abs(node));
    return ModelOnScreen(n.X, n.Y, n.Z);
}

float PointDistance2(const ViewPoint& p, float vx, float vy) {
    return (p.x - vx) * (p.x - vx) + (p.y - vy) * (p.y - vy);
}

// How near an item comes to the cursor: by what is drawn of it on the
// screen, then by its own geometry (a node's point, the lines between an
// element's nodes, a support's node), both squared.
struct Nearness {
    float drawn = 0;
    float own = 0;
};

bool Nearer(const Nearness& a, const Nearness& b) {
    return a.drawn < b.drawn || (a.drawn == b.drawn && a.own < b.own);
}

// The lines between an element's nodes on the screen: a rod's one, a
// plate's outline, a solid's six edges.
float ElementDistance2(int element, float vx, float vy) {
    model::ElementRecord e = model::Element(element);
    int n = std::clamp(static_cast<int>(e.nodeCount), 0, 4);
    if (n == 0) return std::numeric_limits<float>::max();
    ViewPoint corner[4];
    for (int k = 0; k < n; k++) corner[k] = NodeOnScreen(e.nodes[k]);
    float best = PointDistance2(corner[0], vx, vy);
    auto edge = [&](int a, int b) {
        best = std::min(best, view::SegmentDistance2(vx, vy, corner[a].x, corner[a].y, corner[b].x,
                                                     corner[b].y));
    };
    if (e.type == model::kSolid) {
        for (int a = 0; a < n; a++)
            for (int b = a + 1; b < n; b++) edge(a, b);
    } else {
        for (int a = 0; a + 1 < n; a++) edge(a, a + 1);
        if (n > 2) edge(n - 1, 0);
    }
    return best;
}

// Item i's nearness; false when it lies beyond the aperture. A node is its
// point alone: its load arrows, and what is drawn of other items, belong
// to no node.
bool ItemNearness(const ItemDrawing& items, int i, float vx, float vy, Nearness& n) {
    float aperture2 = Aperture2();
    if (items.kind == ItemKind::Node) {
        n.drawn = n.own = PointDistance2(NodeOnScreen(i), vx, vy);
        return n.drawn <= aperture2;
    }
    items.draw(i);
    float best = aperture2;
    int found = 0, segment = 0, edge = 0;
    view::NearestFigureEdge(vx, vy, i, best, found, segment, edge);
    if (found == 0) return false;
    n.drawn = best;
    n.own = items.kind == ItemKind::Element
                ? ElementDistance2(i, vx, vy)
                : PointDistance2(NodeOnScreen(model::Support(i).node), vx, vy);
    return true;
}

// The item that comes nearest to the view point within the aperture (at
// equal nearness the lower number); 0 when none does.
int NearestItem(const ItemDrawing& items, float vx, float vy) {
    int found = 0;
    Nearness best;
    for (int i = 1; i <= items.count && !model::StoreFailed(); ++i) {
        Nearness n;
        if (!ItemNearness(items, i, vx, vy, n)) continue;
        if (found == 0 || Nearer(n, best)) {
            found = i;
            best = n;
        }
    }
    return found;
}

// Drawn in the background colour for a moment, then as it is shown.
void Flash(const ItemDrawing& items, int i) {
    display::SetDrawingColour(platform::kBlack);
    items.draw(i);
    picture::OutputFigure();
    platform::Device.Delay(kFlashMilliseconds);
    items.show(i);
}

// A picked node's coordinates, where the cursor then starts.
void TakeNodePoint(SchemePoint& point, int node) {
    model::NodeRecord n;
    if (!model::ReadNode(node, n)) return;
    point.x = n.X;
    point.y = n.Y;
    point.z = n.Z;
    const float at[3] = {n.X, n.Y, n.Z};
    view::SetRememberedPoint(at);
}

void PickNearest(SchemePoint& point, ItemKind kind) {
    float vx, vy;
    view::ProjectToView(point.x, point.y, point.z, vx, vy);
    ItemDrawing items = DrawingOf(kind);
    model::ClearStoreError();
    int found = NearestItem(items, vx, vy);
    if (found == 0) return;
    Flash(items, found);
    point.index = found;
    point.kind = kind;
    if (kind == ItemKind::Node) TakeNodePoint(point, found);
}

// Typed coordinates and displacements give exact points; the other keys
// where the cursor stood (or a knot or an object near it).
bool TypedPoint(char key) {
    switch (key) {
        case 'G':
        case 'g':
        case 'K':
        case 'k':
        case 'D':
        case 'd':
        case 'O':
        case 'o':
        case 'F':
        case 'f':
            return true;
        default:
            return false;
    }
}

float SpaceDistance2(const model::NodeRecord& n, const SchemePoint& p) {
    double dx = n.X - p.x, dy = n.Y - p.y, dz = n.Z - p.z;
    return static_cast<float>(dx * dx + dy * dy + dz * dz);
}

// What a pick made of a point: said on the notice channel, and shown after
// the prompt of the next point input, where it stays without holding the
// user up.
struct PointNote {
    std::string text;
};
PointNote note;

void SayNode(const std::string& text) {
    base::Notice(text, 0);
    note.text = text;
}

// A refused entry gives no point, and the coordinates stay as they were.
void TypedCoordinates(SchemePoint& point) {
    float x = point.x, y = point.y, z = point.z;
    if (!EnterNumber(Text("X = "), x) || !EnterNumber(Text("Y = "), y) ||
        !EnterNumber(Text("Z = "), z))
        return;
    point.x = x;
    point.y = y;
    point.z = z;
    point.index = 0;
}

}  // namespace

std::string Text(const char* utf8) { return base::cp866(utf8); }

int NodeAtPoint(const SchemePoint& point) {
    bool exact = TypedPoint(point.key);
    ViewPoint at = ModelOnScreen(point.x, point.y, point.z);
    float aperture2 = Aperture2();
    int found = 0;
    Nearness best;
    model::ClearStoreError();
    for (int i = 1; i <= model::Scheme.NodeCount && !model::StoreFailed(); ++i) {
        model::NodeRecord n = model::Node(i);
        Nearness near;
        near.own = SpaceDistance2(n, point);
        if (exact) {
            if (near.own != 0) continue;
        } else {
            near.drawn = PointDistance2(ModelOnScreen(n.X, n.Y, n.Z), at.x, at.y);
            if (near.drawn > aperture2) continue;
        }
        if (found == 0 || Nearer(near, best)) {
            found = i;
            best = near;
        }
    }
    return found;
}

void PickSchemeItem(SchemePoint& point) {
    point.index = -1;
    point.kind = ItemKind::None;
    switch (point.key) {
        case ' ':
            point.index = 0;
            break;
        case 'G':
        case 'g':
        case 'K':
        case 'k':
            TypedCoordinates(point);
            break;
        case 'Q':
        case 'q':
            PickNearest(point, ItemKind::Node);
            break;
        case 'H':
        case 'h':
            PickNearest(point, ItemKind::Element);
            break;
        case 'J':
        case 'j':
            PickNearest(point, ItemKind::Support);
            break;
        default:
            break;
    }
}

void InputPoint(SchemePoint& point) {
    int result = 0, segment = 0, pointIndex = 0;
    float x = point.x, y = point.y, z = point.z;
    char key = 0;
    view::SnapPointInput(0, result, segment, pointIndex, x, y, z, key);
    point.key = key;
    point.kind = ItemKind::None;
    if (result == view::kSnapRefused) {  // Esc, or a typed point refused
        point.index = -1;
        return;
    }
    if (result >= 0) {
        point.index = 0;
        point.x = x;
        point.y = y;
        point.z = z;
        return;
    }
    // The cursor's position, for the pick; kept only when something came.
    SchemePoint pick = point;
    pick.x = x;
    pick.y = y;
    pick.z = z;
    PickSchemeItem(pick);
    if (pick.index >= 0)
        point = pick;
    else
        point.index = -1;
}

void PromptedPoint(const std::string& prompt, SchemePoint& point) {
    // Left of the keypad's letters, squeezed when it runs longer.
    console::MessageLineFit(0, note.text.empty() ? prompt : prompt + "   " + note.text,
                            menu::PointKeypadLeft() - console::Metrics().charWidth);
    note.text.clear();
    pointSource(point);
}

int PickNodeOrPoint(const std::string& prompt, SchemePoint& point) {
    for (;;) {
        PromptedPoint(prompt, point);
        if (point.index <= 0 || point.kind == ItemKind::Node) return point.index;
    }
}

int PickNode(const std::string& prompt, SchemePoint& point) {
    if (PickNodeOrPoint(prompt, point) != 0) return point.index;
    int node = NodeAtPoint(point);
    if (node == 0) return 0;
    Flash(DrawingOf(ItemKind::Node), node);
    point.index = node;
    point.kind = ItemKind::Node;
    TakeNodePoint(point, node);
    SayNode(Text(" Точка на узле ") + base::FormatInt(node, 1) + Text(": взят этот узел"));
    return node;
}

void SayCoincidence(int made, int existing) {
    SayNode(Text(" Узел ") + base::FormatInt(made, 1) + Text(" совпадает с узлом ") +
            base::FormatInt(existing, 1));
}

int PickOrAddNode(const std::string& prompt) {
    SchemePoint point;
    int node = PickNode(prompt, point);
    if (node != 0) return node < 0 ? 0 : node;
    return AddNode(point.x, point.y, point.z);
}

int PickOrAddNodeFrom(const std::string& prompt, int from) {
    model::NodeRecord start;
    if (model::ReadNode(from, start)) {
        const float at[3] = {start.X, start.Y, start.Z};
        view::SetAnchor(at);
    }
    int node = PickOrAddNode(prompt);
    view::ClearAnchor();
    return node;
}

bool InputPosition(const std::string& prompt, float position[3]) {
    SchemePoint point;
    if (PickNode(prompt, point) < 0) return false;
    position[0] = point.x;
    position[1] = point.y;
    position[2] = point.z;
    return true;
}

int PickElement(const std::string& prompt) {
    SchemePoint point;
    for (;;) {
        PromptedPoint(prompt, point);
        if (point.index <= 0 || point.kind == ItemKind::Element) return point.index;
    }
}

void RedrawAfterEdit() { view::RedrawWindow(); }

bool EnterNumber(const std::string& prompt, float& value) {
    return console::NumberEntry(prompt, value) != console::Entry::Refused;
}

}  // namespace editor

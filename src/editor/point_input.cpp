// The scheme's point input. The cursor runs with snapping to the drawing
// first; a key that gives no point there picks an item of the scheme: every
// node (element, support) is drawn into the picture buffer in number order
// and the one whose drawn lines come nearest to the cursor on the screen,
// within the pick aperture, wins (the later one at equal distance).
#include "base/text.h"
#include "console/console.h"
#include "console/prompts.h"
#include "display/display.h"
#include "editor/internal.h"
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

// The item whose figure comes nearest to the view point; 0 when none lies
// within the aperture.
int NearestItem(const ItemDrawing& items, float vx, float vy) {
    double aperture = kPickAperturePixels * console::World().kx;
    float best = static_cast<float>(aperture * aperture);
    int found = 0, segment = 0, edge = 0;
    for (int i = 1; i <= items.count && !model::StoreFailed(); ++i) {
        items.draw(i);
        view::NearestFigureEdge(vx, vy, i, best, found, segment, edge);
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
    if (kind != ItemKind::Node) return;
    model::NodeRecord node;
    if (!model::ReadNode(found, node)) return;
    point.x = node.X;
    point.y = node.Y;
    point.z = node.Z;
    const float at[3] = {node.X, node.Y, node.Z};
    view::SetRememberedPoint(at);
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
    console::MessageLine(0, prompt);
    pointSource(point);
}

int PickNode(const std::string& prompt, SchemePoint& point) {
    for (;;) {
        PromptedPoint(prompt, point);
        if (point.index <= 0 || point.kind == ItemKind::Node) return point.index;
    }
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

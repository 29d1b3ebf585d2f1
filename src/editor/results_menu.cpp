// The results menu: the switches and scales of the scheme drawing, each
// change followed by a redraw, and the inspection of picked nodes,
// elements and supports.
#include <cmath>

#include "base/numbers.h"
#include "console/console.h"
#include "console/prompts.h"
#include "display/display.h"
#include "editor/internal.h"
#include "menu/menu.h"
#include "model/case_results.h"
#include "model/load_cases.h"
#include "model/scheme.h"
#include "platform/device.h"
#include "platform/keys.h"
#include "view/cursor.h"
#include "view/view.h"

namespace editor {

namespace {

using namespace platform::keys;
using base::FormatFixed;
using base::FormatInt;

constexpr int kFlashMilliseconds = 200;

// Decimals enough to show a small scale by its first digit (0.001, not
// 0.00), from decimals up to 8.
int ShownDecimals(float value, int decimals) {
    double v = std::fabs(static_cast<double>(value));
    while (decimals < 8 && v > 0 && v * std::pow(10.0, decimals) < 1) ++decimals;
    return decimals;
}

std::string Scale(float value, int width, int decimals) {
    return base::FormatReal(value, width, ShownDecimals(value, decimals));
}

void FillResultsMenu() {
    const model::SchemeData& s = model::Scheme;
    const model::DisplaySettings& d = s.Display;
    // Results that cannot be believed say so before the counts.
    std::string title =
        display::ResultsTrusted() ? Text("Результат.") : display::UntrustedResultsText() + ".";
    // A scheme of several load cases says which the pictures show.
    if (model::KeepsCaseResults()) title += model::SelectionText(model::ShownResults()) + ".";
    menu::SetMenuItem(0, title + Text("  Узлов ") + FormatInt(s.NodeCount, 3) +
                             Text(" Элементов ") + FormatInt(s.ElementCount, 3) + Text(" Опор ") +
                             FormatInt(s.SupportCount, 3));
    menu::SetMenuItem(1, Text("Объект"));
    menu::SetMenuItem(2, Text("Эпюры"));
    menu::SetMenuItemNumber(3, Text("Размеры опор"), d.supportSize, 6,
                            ShownDecimals(d.supportSize, 2));
    menu::SetMenuItemNumber(4, Text("Масштаб перемещ."), d.displacementScale, 6,
                            ShownDecimals(d.displacementScale, 3));
    menu::SetMenuItem(
        5, Text("Масштаб сил ") + Scale(d.forceScale, 6, 2) + Scale(d.diagramScale, 7, 2));
    menu::SetMenuItem(6,
                      Text(display::PlatesShown() > 0 ? "Убрать пластины" : "Показать пластины"));
    menu::SetMenuItemNumber(7, Text("Показывать напряжения"), d.stressLimit, 6, 3);
    menu::SetMenuItemNumber(8, Text("Показывать типоразмер"),
                            static_cast<float>(display::HighlightedSectionType()), 6, 0);
    if (model::KeepsCaseResults()) menu::SetMenuItem(9, Text("Нагружение, сочетание"));
}

// The support blinks (drawn twice in exclusive-or), then its values are
// shown on the message line until a key comes.
void ShowSupportValues(int support, char& key) {
    model::SupportRecord s;
    if (!model::ReadSupport(support, s)) return;
    platform::Device.SetWriteMode(1);
    display::ShowSupport(support);
    platform::Device.Delay(kFlashMilliseconds);
    display::ShowSupport(support);
    platform::Device.SetWriteMode(0);
    console::MessageLine(0, Text(" Опора ") + FormatInt(support, 5) + Text(" Узел ") +
                                FormatInt(s.node, 5) + Text(" Направление ") +
                                FormatInt(s.direction, 5));
    if (s.direction >= 1 && s.direction <= 3) {
        static const char* const kAxes[3] = {"X", "Y", "Z"};
        std::string axis = kAxes[s.direction - 1];
        console::MessageLine(1, Text(" Смещение по ") + axis + "= " +
                                    FormatFixed(s.displacement, 10, 5) + Text("   Реакция по ") +
                                    axis + "= " + FormatFixed(s.reaction, 10, 2));
    }
    key = static_cast<char>(platform::Device.ReadKey());
    if (key == kKeyExtended) platform::Device.ReadRawKey();  // the key is read whole
}

bool GoesOn(char key) {
    return key == kKeyEnter || key == kKeyEscape || key == ' ' || key == '[' || key == ']';
}

// Points at items until a pick gives nothing (true: back to the results
// menu) or the key after an inspector is not one that goes on (false:
// leave the results menu).
bool InspectObjects(char& key) {
    for (;;) {
        console::MessageLine(0, Text(" Укажите: Q -узел, H - элемент, J - опору"));
        SchemePoint item;
        view::CursorInput(item.x, item.y, item.z, item.key);
        PickSchemeItem(item);
        if (item.index < 0) return true;
        if (item.index == 0) continue;
        if (item.kind == ItemKind::Support)
            ShowSupportValues(item.index, key);
        else if (item.kind == ItemKind::Element)
            ElementInspector(item.index, key);
        else
            NodeInspector(item.index, key);
        if (!GoesOn(key)) return false;
    }
}

// Carries out a key of the menu; false when the key leaves it.
bool ResultsCommand(char& key) {
    model::DisplaySettings& d = model::Scheme.Display;
    switch (key) {
        case '1':
            return InspectObjects(key);
        case '2':
            display::SetDiagramMode(1 - display::DiagramMode());
            return true;
        case '3':
            EnterNumber(Text(" Размеры опор"), d.supportSize);
            return true;
        case '4':
            EnterNumber(Text(" Масштаб перемещений"), d.displacementScale);
            return true;
        case '5':
            if (EnterNumber(Text(" Масштаб сил"), d.forceScale))
                EnterNumber(Text(" Масштаб эпюр"), d.diagramScale);
            return true;
        case '6':
            display::SetPlatesShown(1 - display::PlatesShown());
            return true;
        case '7':
            EnterNumber(Text(" Показывать напряжения"), d.stressLimit);
            return true;
        case '9':
            if (!model::KeepsCaseResults()) return false;
            ShowResultsMenu();
            return true;
        case '8': {
            int type = display::HighlightedSectionType();
            bool refused = console::IntegerEntry(Text(" Показывать типоразмер"), type) ==
                           console::Entry::Refused;
            display::SetHighlightedSectionType(refused ? -1 : type);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

void ResultsMenu(char& key) {
    for (;;) {
        FillResultsMenu();
        menu::RunMenu(model::KeepsCaseResults() ? 9 : 8, key);
        if (!ResultsCommand(key)) return;
        view::RedrawWindow();
    }
}

}  // namespace editor

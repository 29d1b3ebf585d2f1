// Numbered menus in the panel: the shared item table, the panel keypad with
// its mouse buttons and the command-key routing.
#include "menu/menu.h"

#include "base/numbers.h"
#include "base/text.h"
#include "console/console.h"
#include "console/prompts.h"
#include "platform/device.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace menu {

using platform::Device;
using namespace platform::keys;

namespace {

// These stand in until a host is installed, so ReadCommandKey can call through the pointers
// without testing them.
void IgnoreExtendedKey(int) {}
void IgnoreViewKey(char) {}
void IgnoreGridStep() {}

// The one menu on show and the one table of panel buttons. The menu and the point keypad take
// turns in that table, each refilling it from the start.
struct MenuState {
    MenuItem items[10];
    // Set by RunMenu alone; setting items does not change it.
    int itemCount = 0;
    PanelButton buttons[33];
    // The index of the last button, not their number: -1 means none. The menu fills 31 places and
    // the point keypad 27, within the 33.
    int buttonCount = -1;
    bool waiting = false;  // RunMenu reads its command key
    MenuHost host = {IgnoreExtendedKey, IgnoreViewKey, IgnoreGridStep};
};

MenuState state;

constexpr size_t kItemTextLimit = 50;
// The title may run longer (a results menu that says its results are not
// to be believed keeps its counts): it is squeezed into its room when drawn.
constexpr size_t kTitleTextLimit = 80;

// Takes y in panel coordinates and stores it in client pixels by adding the height of the graphics
// area; DrawButtons subtracts it again. A button that finds the table full is dropped without
// notice.
void AddButton(int x1, int x2, int y1, int y2, char key, char extKey, const std::string& label) {
    if (state.buttonCount >= 32) return;
    PanelButton& b = state.buttons[++state.buttonCount];
    int g = console::Metrics().graphicsHeight;
    b.x1 = x1;
    b.x2 = x2;
    b.y1 = y1 + g;
    b.y2 = y2 + g;
    b.key = key;
    b.extKey = extKey;
    b.label = label;
}

// Digits are in neither list, so menu numbers get past this test, while the B, R and Z of the view
// pad are caught by it.
bool IsViewKey(unsigned char key) {
    // The Ctrl letters of the views, then the letters and signs (both cases).
    static const uint8_t kControlViewKeys[] = {kKeyCtrlB, kKeyCtrlD, kKeyTab,   kKeyCtrlK,
                                               kKeyCtrlN, kKeyCtrlQ, kKeyCtrlR, kKeyCtrlS,
                                               kKeyCtrlV, kKeyCtrlZ};
    for (uint8_t k : kControlViewKeys)
        if (k == key) return true;
    static const char kViewLetters[] = "!#$,.;<>@BEGRVZbegrvz";
    for (const char* p = kViewLetters; *p != 0; ++p)
        if (static_cast<unsigned char>(*p) == key) return true;
    return false;
}

}  // namespace

// The struct is copied, and its pointers are called untested, so a host has to fill in all three.
void InstallMenuHost(const MenuHost& host) { state.host = host; }
const MenuHost& InstalledMenuHost() { return state.host; }

const MenuItem& MenuItems(int index) {
    static const MenuItem kNone;
    return index >= 0 && index <= 9 ? state.items[index] : kNone;
}

int MenuItemCount() { return state.itemCount; }

// The bound is the table's size, not the current count: beyond PanelButtonCount a button from an
// earlier, longer layout may still be there.
const PanelButton& PanelButtons(int index) {
    static const PanelButton kNone;
    return index >= 0 && index <= 32 ? state.buttons[index] : kNone;
}

int PanelButtonCount() { return state.buttonCount; }

void SetMenuItem(int index, const std::string& text) {
    if (index < 0 || index > 9) return;
    MenuItem& item = state.items[index];
    // The language is selected before the cut, so the limit applies to the text that is kept.
    item.text =
        console::SelectLanguage(text).substr(0, index == 0 ? kTitleTextLimit : kItemTextLimit);
    item.valueText.clear();
    // Setting a text makes the item a plain command again. The number variants therefore call this
    // first and add their part afterwards.
    item.editable = 0;
}

void SetMenuItemNumber(int index, const std::string& text, float value, int width, int decimals) {
    SetMenuItem(index, text);
    // Without a positive width the item keeps its text and shows no number.
    if (index < 0 || index > 9 || width <= 0) return;
    MenuItem& item = state.items[index];
    std::string number = base::FormatReal(value, width, decimals);
    const console::ScreenMetrics& m = console::Metrics();
    // Pushes the number to the right end of the cell; the 3 stands for the blank, digit and blank
    // DrawMenu puts in front. In a cell of 40 characters, a text of 12 and a number of 6 leave 19
    // blanks. The result can be negative, hence the max before the conversion to an unsigned size.
    int pad = index == 0 ? 1
                         : m.columnWidth / m.charWidth - static_cast<int>(item.text.size()) -
                               static_cast<int>(number.size()) - 3;
    // At least one blank parts the name from its value; a line too long for
    // its cell is squeezed into it when drawn.
    item.valueText = std::string(static_cast<size_t>(std::max(pad, 1)), ' ') + number;
    if (item.valueText.size() > kItemTextLimit) item.valueText.resize(kItemTextLimit);
}

void SetMenuItemEditable(int index, const std::string& text, float value, int width, int decimals) {
    SetMenuItemNumber(index, text, value, width, decimals);
    if (index < 0 || index > 9) return;
    // Set after SetMenuItemNumber, which clears the editable mark. This is the full value; the
    // text shows it only to the given decimals.
    state.items[index].value = value;
    state.items[index].editable = 1;
}

// Also gives what was typed into an editable item, as RunMenu has it stored in the same field. A
// bad index leaves the caller's variable as it was.
void GetMenuValue(int index, float& value) {
    if (index < 0 || index > 9) return;
    value = state.items[index].value;
}

void GetMenuValueRounded(int index, int& value) {
    if (index < 0 || index > 9) return;
    // The cast alone would cut the fraction off: 2.7 is to give 3, not 2.
    value = static_cast<int>(base::RoundHalfEven(state.items[index].value));
}

namespace {

void AddViewPad() {
    const console::ScreenMetrics& m = console::Metrics();
    int W = m.columnWidth;
    struct PadCell {
        char key, extKey;
        const char* label;
    };
    // A cell has either a key or an extended code. The arrow cells have no label because
    // DrawButtons draws chevrons on them.
    static const PadCell kPad[9] = {
        {'B', 0, "B"},     {0, kExtUp, ""},   {0, kExtPageUp, "Up"},
        {0, kExtLeft, ""}, {'R', 0, "R"},     {0, kExtRight, ""},
        {'Z', 0, "Z"},     {0, kExtDown, ""}, {0, kExtPageDown, "Dn"},
    };
    // The cells are squares a third of the panel high, starting at the fourth column. DrawButtons
    // repeats this geometry for the chevrons, so the two must change together.
    int s = m.panelHeight / 3;
    for (int i = 0; i < 9; ++i) {
        int row = i / 3, column = i % 3;
        AddButton(3 * W + column * s, 3 * W + (column + 1) * s, row * s, (row + 1) * s, kPad[i].key,
                  kPad[i].extKey, kPad[i].label);
    }
}

// The letters of a point input: the scheme's items, the typed and computed
// points, the knots and objects of the drawing.
constexpr char kPointLetters[] = "QHJGKDOFEUCPLAMSNT";

}  // namespace

// The order is fixed: DrawMenu takes the cell of item i from button i, so the title must come
// first and the nine items straight after it.
void RebuildPanelButtons() {
    const console::ScreenMetrics& m = console::Metrics();
    int h = m.rowHeight, W = m.columnWidth;
    state.buttonCount = -1;
    AddButton(0, 2 * W, -1, h, kKeyEnter, 0, "");
    for (int i = 1; i <= 9; ++i) {
        int column = (i - 1) / 3, r = (i - 1) % 3 + 1;
        AddButton(column * W, (column + 1) * W, r * (h + 1) - 1, (r + 1) * (h + 1) - 1,
                  static_cast<char>('0' + i), 0, "");
    }
    const char* letters = "FPLAMSNTWQJ;";
    // The twelve letters share one column, and the rounding keeps them inside it: a column of 320
    // gives 26 each, 312 together.
    int w = 2 * (W / 24);
    for (int k = 0; k < 12; ++k)
        AddButton(2 * W + k * w, 2 * W + (k + 1) * w, -1, h, letters[k], 0,
                  std::string(1, letters[k]));
    AddViewPad();
}

int PointKeypadLeft() { return 2 * console::Metrics().columnWidth; }

namespace {

void Polyline3(int x1, int y1, int x2, int y2, int x3, int y3) {
    Device.MoveToPoint(x1, y1);
    Device.LineToPoint(x2, y2);
    Device.LineToPoint(x3, y3);
}

// The buttons' bevels and labels, and the pad's chevrons, in the panel's
// viewport.
void DrawButtons() {
    using namespace console;
    const ScreenMetrics& m = Metrics();
    // Above scheme 1 the bevels are drawn one pixel inside the button's edges.
    int d = ScreenScheme() > 1 ? 1 : 0;
    for (int i = 0; i <= state.buttonCount; ++i) {
        const PanelButton& b = state.buttons[i];
        // Back from client pixels to the panel's own, since the viewport begins at the graphics
        // height.
        int x1 = b.x1, x2 = b.x2, y1 = b.y1 - m.graphicsHeight, y2 = b.y2 - m.graphicsHeight;
        SetColour(BevelLightColour());
        Polyline3(x1 + d, y2 - d, x1 + d, y1 + d, x2 - d, y1 + d);
        SetColour(BevelDarkColour());
        Polyline3(x2 - d, y1 + d, x2 - d, y2 - d, x1 + d, y2 - d);
        SetColour(PanelTextColour());
        TextOut(b.label, x1 + 4, y2 - 4, m.charHeight, m.charWidth);
    }
    // Each chevron keeps a quarter cell from the edges. With s = 60 the left one runs from (45,
    // 75) over its tip at (15, 90) to (45, 105), counted from the pad's corner.
    int s = m.panelHeight / 3, q = s / 4, x0 = 3 * m.columnWidth;
    SetColour(PanelTextColour());
    Polyline3(x0 + s - q, s + q, x0 + q, s + 2 * q, x0 + s - q, 2 * s - q);
    Polyline3(x0 + 2 * s + q, s + q, x0 + 3 * s - q, s + 2 * q, x0 + 2 * s + q, 2 * s - q);
    Polyline3(x0 + s + q, s - q, x0 + s + 2 * q, q, x0 + 2 * s - q, s - q);
    Polyline3(x0 + s + q, 2 * s + q, x0 + s + 2 * q, m.panelHeight - q, x0 + 2 * s - q, 2 * s + q);
}

}  // namespace

void DrawPointKeypad() {
    using namespace console;
    const ScreenMetrics& m = Metrics();
    int W = m.columnWidth, h = m.rowHeight;
    // Empties the table, so the menu's buttons stop answering until DrawMenu builds them again.
    state.buttonCount = -1;
    // The array's size includes the closing zero, which gets no button.
    const int count = static_cast<int>(sizeof kPointLetters) - 1;
    int w = W / count;
    for (int k = 0; k < count; ++k)
        AddButton(2 * W + k * w, 2 * W + (k + 1) * w, -1, h, kPointLetters[k], 0,
                  std::string(1, kPointLetters[k]));
    AddViewPad();
    // The bars and buttons below are placed in panel coordinates, so this viewport has to be set
    // first.
    Device.SetViewport(0, m.graphicsHeight, m.screenWidth, m.screenHeight);
    Bar(2 * W, 0, m.screenWidth, h);              // the letters' row
    Bar(3 * W, 0, m.screenWidth, m.panelHeight);  // the pad
    DrawButtons();
    SetInnerViewport();
    SetColour(platform::kWhite);
}

// The right and lower edges are excluded, so a border shared by two buttons belongs to one of
// them. When nothing is hit, key and extKey keep their old values.
bool PanelKeyAt(int x, int y, char& key, char& extKey) {
    bool found = false;
    for (int i = 1; i <= state.buttonCount; ++i) {
        const PanelButton& b = state.buttons[i];
        if (b.x1 <= x && x < b.x2 && b.y1 <= y && y < b.y2) {
            key = b.key;
            extKey = b.extKey;
            found = true;
        }
    }
    return found;
}

void DrawMenu() {
    using namespace console;
    // Comes first, because both DrawButtons and the item lines read their places from the table,
    // which may still hold the point keypad.
    RebuildPanelButtons();
    const ScreenMetrics& m = Metrics();
    Device.SetViewport(0, m.graphicsHeight, m.screenWidth, m.screenHeight);
    Bar(0, 0, m.screenWidth, m.panelHeight);
    DrawButtons();
    // The title is kept left of the key letters, an item line within its
    // cell: a longer one is squeezed to fit.
    TextOutFit(state.items[0].text + state.items[0].valueText, 70, m.rowHeight - 3, m.charHeight,
               m.charWidth, 2 * m.columnWidth - 70 - m.charWidth / 2);
    for (int i = 1; i <= state.itemCount && i <= 9; ++i) {
        const PanelButton& b = state.buttons[i];
        std::string line = std::string(" ") + static_cast<char>('0' + i) + " " +
                           state.items[i].text + state.items[i].valueText;
        TextOutFit(line, b.x1 + 1, b.y2 - m.graphicsHeight - 5, m.charHeight, m.charWidth,
                   m.columnWidth - m.charWidth);
    }
    SetInnerViewport();
    SetColour(platform::kWhite);
}

// Reads one key and deals with view and grid keys itself. The caller gets 0 after an extended key,
// '0' after a view or grid key that calls for a fresh menu, and otherwise the key as the command.
void ReadCommandKey(char& key) {
    Device.ShowPointer();
    unsigned char k = Device.ReadKey();
    Device.HidePointer();
    unsigned char ext = 0;
    // When no button lies there, the Space or Ctrl+E goes on below as an ordinary key.
    if (k == kKeySpace || k == kKeyCtrlE) {
        // A click: the button under it, where it was made; a typed Space
        // the one under the pointer.
        int x = 0, y = 0, button = 0;
        if (!platform::LastKeyWasClick(x, y)) Device.GetPointerPos(x, y, button);
        // These hide the parameter of the same name; the button's key travels on through k and
        // ext.
        char key = 0, extKey = 0;
        if (PanelKeyAt(x, y, key, extKey)) {
            k = static_cast<unsigned char>(key);
            ext = static_cast<unsigned char>(extKey);
        }
    }
    if (k == kKeyExtended) {
        // A pad button brings its code along; only a typed extended key has a second code waiting
        // to be read.
        int code = ext != 0 ? ext : Device.ReadRawKey();
        state.host.viewExtendedKey(code);
        key = 0;
        return;
    }
    if (IsViewKey(k)) {
        state.host.viewKey(static_cast<char>(k));
        // Ctrl+Z is handed on as itself and, being no digit, ends RunMenu, so the caller sees it
        // too.
        key = k == kKeyCtrlZ ? kKeyCtrlZ : '0';
        return;
    }
    if (k == 'X' || k == 'x') {
        state.host.gridStep();
        key = '0';
        return;
    }
    key = static_cast<char>(k);
}

// Shows the items set beforehand and returns the chosen key. Digits without an item and '0' bring
// the menu up again; keys that are no digits, such as F or Enter, end it and are left to the
// caller.
void RunMenu(int count, char& key) {
    if (count < 1) count = 1;
    if (count > 9) count = 9;
    state.itemCount = count;
    for (;;) {
        DrawMenu();
        // Raised only once the menu is drawn and lowered before number entry. The host's handlers
        // run while it is true.
        state.waiting = true;
        // An extended key went to the views and left 0, so the next key is read without redrawing
        // the menu.
        do {
            ReadCommandKey(key);
        } while (key == 0);
        state.waiting = false;
        // With 5 items, '7' gives 7 and is refused, while 'F' gives 22 and passes as a command.
        int d = key - '0';
        if (d == 0 || (d > count && d <= 9)) continue;
        // The number is edited in place. If entry is refused, the menu returns; otherwise the
        // digit goes to the caller, who fetches the value with GetMenuValue. The shown valueText
        // stays old until the item is set again.
        if (d >= 1 && d <= count && state.items[d].editable == 1) {
            if (console::NumberEntry(state.items[d].text, state.items[d].value) ==
                console::Entry::Refused)
                continue;
        }
        break;
    }
    console::SetColour(platform::kWhite);
}

bool MenuWaiting() { return state.waiting; }

void UndefinedCommand(const std::string& name) {
    console::MessageLine(0, base::cp866("Не определена процедура ") + name);
    console::WaitAnyKey();
}

// Goes on by itself after the delay, whereas UndefinedCommand waits for a key.
void NotInThisVersion() {
    console::MessageLine(0, base::cp866("Реализовано в другой версии программы"));
    Device.Delay(500);
}

}  // namespace menu

// Numbered menus in the panel and the panel keypad.
#pragma once

#include <string>

namespace menu {

// Items 0..9 of the menu on show: item 0 is the title, 1..MenuItemCount
// the numbered commands.
struct MenuItem {
    std::string text;
    std::string valueText;
    float value = 0;
    int editable = 0;
};
const MenuItem& MenuItems(int index);  // an empty item outside 0..9
int MenuItemCount();

// The mouse buttons of the panel (0..PanelButtonCount, at most 33), in
// client pixels: the title row, the nine items, the letter row, the keypad.
struct PanelButton {
    int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    char key = 0;
    char extKey = 0;
    std::string label;
};
const PanelButton& PanelButtons(int index);  // an empty button outside 0..32
int PanelButtonCount();

void SetMenuItem(int index, const std::string& text);
void SetMenuItemNumber(int index, const std::string& text, float value, int width, int decimals);
void SetMenuItemEditable(int index, const std::string& text, float value, int width, int decimals);
void GetMenuValue(int index, float& value);
void GetMenuValueRounded(int index, int& value);
void RunMenu(int count, char& key);
void ReadCommandKey(char& key);
void RebuildPanelButtons();
void DrawMenu();
// The keypad of a point input in place of the menu's buttons: at the top
// right of the panel a row of the letters that pick scheme items (Q H J),
// give points (G K D O F E U) and snap to drawing objects (C P L A M S N
// T), and the view pad; the rest of the panel is the point input's own.
void DrawPointKeypad();
// Where the keypad's letters begin (its pad begins a column further): the
// prompt keeps left of them, the hints and coordinates below them.
int PointKeypadLeft();
// The button drawn last (of the menu or the keypad) under client pixel
// (x, y): its key and, for the pad's arrows and pages, the extended code;
// false when there is none.
bool PanelKeyAt(int x, int y, char& key, char& extKey);
// True while RunMenu waits for its command key (a repaint then draws the
// menu again).
bool MenuWaiting();

void UndefinedCommand(const std::string& name);
void NotInThisVersion();

// What a waiting menu hands to the views: the view keys (extended: the
// second code of an extended key; otherwise the key itself) and the grid-step
// key. Installed once at start-up; until then the keys do nothing.
struct MenuHost {
    void (*viewExtendedKey)(int code);
    void (*viewKey)(char key);
    void (*gridStep)();
};
void InstallMenuHost(const MenuHost& host);
const MenuHost& InstalledMenuHost();

}  // namespace menu

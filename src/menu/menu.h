// Numbered menus in the panel, the panel keypad and the command hooks.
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
// True while RunMenu waits for its command key (a repaint then draws the
// menu again).
bool MenuWaiting();

void UndefinedCommand(const std::string& name);
void NotInThisVersion();

// Command hooks filled by higher modules and the shell (shell/wiring.cpp).
// Each starts as a stub that names its command through UndefinedCommand.
extern void (*WID_RIS)();
extern void (*WID_GRAN)(float& x1, float& y1, float& x2, float& y2);
extern void (*WID_DELLAST)();
void StubWidRis();
void StubWidGran(float& x1, float& y1, float& x2, float& y2);
void StubWidDellast();

// View keys and the grid-step key, routed here while a menu waits.
// extended: the second code of an extended key; otherwise the key itself.
extern void (*ViewExtendedKeyHook)(int code);
extern void (*ViewKeyHook)(char key);
extern void (*GridStepHook)();

}  // namespace menu

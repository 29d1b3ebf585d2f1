#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "console/console.h"
#include "harness.h"
#include "menu/menu.h"

using namespace testing_menu;

namespace {

std::vector<int> extendedCodes;
std::string viewKeys;
int gridSteps = 0;

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartHeadless();
        extendedCodes.clear();
        viewKeys.clear();
        gridSteps = 0;
        savedHost_ = menu::InstalledMenuHost();
        menu::InstallMenuHost({[](int code) { extendedCodes.push_back(code); },
                               [](char key) { viewKeys += key; }, [] { ++gridSteps; }});
        menu::SetMenuItem(0, "TITLE");
        for (int i = 1; i <= 9; ++i) menu::SetMenuItem(i, "ITEM " + std::to_string(i));
    }
    void TearDown() override { menu::InstallMenuHost(savedHost_); }
    menu::MenuHost savedHost_;
    // The centre of a panel button, in pointer coordinates.
    static std::string ClickOn(int index) {
        const menu::PanelButton& b = menu::PanelButtons(index);
        return "{Click " + std::to_string((b.x1 + b.x2) / 2) + " " +
               std::to_string((b.y1 + b.y2) / 2) + "}";
    }
    static char Run(int count, const std::string& keys) {
        Keys(keys);
        char key = 0;
        menu::RunMenu(count, key);
        return key;
    }
};

// With four items the digits 5 to 9 and 0 are ignored, so "567890F" returns F, while 3 and 1
// return at once.
TEST_F(MenuTest, IgnoredDigitsKeepWaitingOtherKeysReturn) {
    struct Case {
        const char* keys;
        char key;
    } cases[] = {
        {"567890F", 'F'},
        {"9]", ']'},
        {"[", '['},
        {"0{Enter}", 13},
        {"{Esc}", 27},
        {"{Ctrl+Z}", 26},
        {"3", '3'},
        {"1", '1'},
        {"{Move 500 100}{Space}", ' '},  // Space outside the buttons
        {"q", 'q'},
    };
    for (const Case& k : cases) EXPECT_EQ(Run(4, k.keys), k.key) << k.keys;
    EXPECT_EQ(menu::MenuItemCount(), 4);
}

TEST_F(MenuTest, ViewAndGridKeysActAndTheMenuKeepsWaiting) {
    EXPECT_EQ(Run(4, "B{Left}rX{PgDn}x,{Ctrl+Z}"), 26);
    // Ctrl+Z goes to the view hook and also ends the menu, so 0x1a is recorded as well as
    // returned.
    EXPECT_EQ(viewKeys, std::string("Br,\x1a"));
    EXPECT_EQ(gridSteps, 2);
    EXPECT_EQ(extendedCodes, (std::vector<int>{75, 81}));
}

TEST_F(MenuTest, ClicksBecomeTheButtonsKeys) {
    menu::RebuildPanelButtons();
    EXPECT_EQ(menu::PanelButtonCount(), 30);
    EXPECT_EQ(Run(4, ClickOn(3)), '3');
    EXPECT_EQ(Run(4, ClickOn(12)), 'L');  // the letter row "FPLAMSNTWQJ;"
    // Nine items are needed here, since the digit 9 is ignored in a menu of four.
    EXPECT_EQ(Run(9, ClickOn(9)), '9');
    // The view pad: Left and PgUp chevrons go to the view, "R" to the view keys.
    EXPECT_EQ(Run(4, ClickOn(25) + ClickOn(24) + ClickOn(26) + "F"), 'F');
    EXPECT_EQ(extendedCodes, (std::vector<int>{75, 73}));
    EXPECT_EQ(viewKeys, "R");
    // The title frame is never hit: a click on it stays a Space.
    EXPECT_EQ(Run(4, ClickOn(0)), ' ');
}

// A click waiting in the queue is the button where it was made, wherever
// the pointer went before the menu read it.
TEST_F(MenuTest, AQueuedClickKeepsItsButton) {
    menu::RebuildPanelButtons();
    const std::string click = ClickOn(3);
    EXPECT_EQ(Run(4, click + "{Move 500 100}"), '3');
    // A typed Space takes the button under the pointer.
    std::string moveOn2 = ClickOn(2).replace(1, 5, "Move");
    EXPECT_EQ(Run(4, moveOn2 + "{Space}"), '2');
}

// A point input's keypad: its letters in a row from two columns in, the
// view pad at the right; a click on a letter is that letter.
TEST_F(MenuTest, ThePointKeypadHasTheLettersOfAPointInput) {
    menu::DrawPointKeypad();
    const console::ScreenMetrics& m = console::Metrics();
    EXPECT_EQ(menu::PointKeypadLeft(), 2 * m.columnWidth);
    std::string letters;
    for (int i = 0; i <= menu::PanelButtonCount(); ++i)
        if (menu::PanelButtons(i).key != 0 && menu::PanelButtons(i).y1 < m.graphicsHeight + 10 &&
            menu::PanelButtons(i).x1 < 3 * m.columnWidth)
            letters += menu::PanelButtons(i).key;
    EXPECT_EQ(letters, "QHJGKDOFEUCPLAMSNT");
    char key = 0, extKey = 0;
    const menu::PanelButton& h = menu::PanelButtons(1);
    ASSERT_TRUE(menu::PanelKeyAt(h.x1 + 1, h.y1 + 1, key, extKey));
    EXPECT_EQ(key, 'H');
    EXPECT_EQ(extKey, 0);
    const menu::PanelButton& up = menu::PanelButtons(menu::PanelButtonCount() - 7);
    ASSERT_TRUE(menu::PanelKeyAt(up.x1 + 1, up.y1 + 1, key, extKey));
    EXPECT_EQ(extKey, 72);
    EXPECT_FALSE(menu::PanelKeyAt(10, m.graphicsHeight + 40, key, extKey));  // on the hints
}

TEST_F(MenuTest, PanelButtonsFollowTheMetrics) {
    menu::RebuildPanelButtons();
    const console::ScreenMetrics& m = console::Metrics();
    const menu::PanelButton& item5 = menu::PanelButtons(5);
    EXPECT_EQ(item5.x1, m.columnWidth);
    EXPECT_EQ(item5.y1, m.graphicsHeight + 2 * (m.rowHeight + 1) - 1);
    EXPECT_EQ(item5.key, '5');
    const menu::PanelButton& pgDn = menu::PanelButtons(30);
    // Key 0 means that the button sends an extended code instead, here 81 for PgDn.
    EXPECT_EQ(pgDn.key, 0);
    EXPECT_EQ(pgDn.extKey, 81);
    EXPECT_EQ(pgDn.label, "Dn");
    // The pad begins after three item columns, and its cells are panelHeight / 3 wide in whole
    // units: a height of 100 would give 3 * 33 = 99, so the division has to come first.
    EXPECT_EQ(pgDn.x2, 3 * m.columnWidth + 3 * (m.panelHeight / 3));
    EXPECT_EQ(menu::PanelButtons(21).key, ';');
}

TEST_F(MenuTest, EditableItemRefusalKeepsTheMenuOpen) {
    menu::SetMenuItemEditable(2, "STEP", 1.5f, 8, 2);
    // The 2 opens the input of the item, Esc leaves it without a value, and the menu waits on
    // until F.
    EXPECT_EQ(Run(4, "2{Esc}F"), 'F');
    float value = 0;
    menu::GetMenuValue(2, value);
    EXPECT_EQ(value, 1.5f);
    EXPECT_EQ(Run(4, "2[27.5{Enter}"), '2');
    menu::GetMenuValue(2, value);
    EXPECT_EQ(value, 7.5f);
    int rounded = 0;
    menu::GetMenuValueRounded(2, rounded);
    EXPECT_EQ(rounded, 8);
    EXPECT_EQ(Run(4, "2{Enter}"), '2');  // empty input: chosen, value kept
    menu::GetMenuValue(2, value);
    EXPECT_EQ(value, 7.5f);
    menu::SetMenuItem(2, "PLAIN");
    EXPECT_EQ(Run(4, "2"), '2');  // set again: no longer editable
}

TEST_F(MenuTest, ItemTextsAndNumbers) {
    const console::ScreenMetrics& m = console::Metrics();
    int columns = m.columnWidth / m.charWidth;
    console::SetLanguageIndex(1);
    menu::SetMenuItem(1, base::cp866("Изменить;Change"));
    EXPECT_EQ(menu::MenuItems(1).text, "Change");
    console::SetLanguageIndex(2);
    menu::SetMenuItem(1, base::cp866("Изменить;Change"));
    EXPECT_EQ(menu::MenuItems(1).text, base::cp866("Изменить"));
    console::SetLanguageIndex(0);
    menu::SetMenuItem(1, std::string(60, 'x'));
    EXPECT_EQ(menu::MenuItems(1).text.size(), 50u);

    menu::SetMenuItemNumber(3, "LENGTH", 12.5f, 8, 2);
    EXPECT_EQ(menu::MenuItems(3).valueText, std::string(columns - 6 - 8 - 3, ' ') + "   12.50");
    menu::SetMenuItemNumber(4, "COUNT", 2.5f, 3, 0);
    EXPECT_EQ(menu::MenuItems(4).valueText, std::string(columns - 5 - 3 - 3, ' ') + "  2");
    menu::SetMenuItemNumber(0, "SCHEME", 3, 4, 0);
    EXPECT_EQ(menu::MenuItems(0).valueText, "    3");  // one blank, then the field
    menu::SetMenuItemNumber(5, "NONE", 3, 0, 0);
    EXPECT_EQ(menu::MenuItems(5).valueText, "");
    menu::SetMenuItemNumber(6, std::string(columns - 5, 'w'), 123456, 8, 0);
    // Too wide: one blank still parts the name from the number.
    EXPECT_EQ(menu::MenuItems(6).valueText, "   123456");
    menu::SetMenuItemNumber(7, std::string(columns - 5, 'w'), 1000, 7, 2);
    EXPECT_EQ(menu::MenuItems(7).valueText, " 1000.00");
}

TEST(CommandNotices, MissingCommandAndOtherVersion) {
    StartHeadless();
    console::SetBatchMode(true);
    testing::internal::CaptureStderr();
    menu::UndefinedCommand("WID_GRAN");
    menu::NotInThisVersion();
    std::string out = testing::internal::GetCapturedStderr();
    console::SetBatchMode(false);
    EXPECT_EQ(out,
              "Не определена процедура WID_GRAN\n"
              "Реализовано в другой версии программы\n");
    platform::AppendKey('k');
    menu::UndefinedCommand("X");  // waits for one key
    EXPECT_EQ(platform::KeyQueueCount(), 0);
}

}  // namespace

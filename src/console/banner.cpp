// The start-up banner and the help page of keys, drawn with the stroke font
// into the graphics window on grids of their own.
#include "console/banner.h"

#include <iterator>

#include "base/numbers.h"
#include "base/text.h"
#include "console/console.h"
#include "platform/device.h"

namespace console {

using platform::Device;

namespace {

// The product name in block letters; every non-blank becomes a filled cell.
const char* const kBlockName[9] = {
    "  OOOOOOOOOOO  OOOOOOOOOOO      OOOOOOO    OOOOOOO    OOOOOOOOO        OOO",
    "  OOO     OOO  OOO             OOO  OOO   OOO   OOO   OOO    OOO      OOOOO",
    "  OOO     OOO  OOO             OOO  OOO  OOO     OOO  OOO     OOO    OOO OOO",
    "  OOO     OOO  OOO             OOO  OOO  OOO     OOO  OOO    OOO    OOO   OOO",
    "  OOO     OOO  OOOOOOOOO       OOO  OOO  OOO     OOO  OOOOOOOOO    OOO     OOO",
    "  OOO     OOO  OOO            OOO   OOO  OOO     OOO  OOO          OOOOOOOOOOO",
    "  OOO     OOO  OOO            OOO   OOO  OOO     OOO  OOO          OOO     OOO",
    "  OOO     OOO  OOO           OOO    OOO   OOO   OOO   OOO          OOO     OOO",
    "  OOO     OOO  OOOOOOOOOOO  OOO     OOO    OOOOOOO    OOO          OOO     OOO",
};

// One line of the help page. The blanks are counted in characters and added around the text after
// its conversion to code page 866.
struct HelpLine {
    int leading;
    const char* text;  // UTF-8
    int trailing;
};

// The entries stand in screen order, one to a row; ShowHelpPage takes the count from the array
// itself, so a line can be added without changing a number elsewhere.
const HelpLine kEnglishHelp[] = {
    {11, "Exit: Press Ctrl-Z, and then - key 0.", 0},
    {11, "1,2,...9 - select punkts of menu.  F - main menu (First)", 0},
    {1, "], Enter, right bottom of mouse - \"Complete\" (complete operation or select,", 0},
    {11, "confirm entering number or exit to up menu).", 0},
    {1, "[, Esc -  \"Refuse\" (refuse operation, selected object,", 0},
    {11, "refuse entering number or exit to up menu).", 0},
    {1, "Arrows, Ctrl-arrows - move or rotate picture, R - redraw,", 0},
    {1, "PgUp - increase scale,           PgDn - decrease scale,", 0},
    {1, "Ctrl-V and number - save current scale,     V and number - return to saved scale,", 0},
    {1, "B - maximise scale (zoom all),              Z - zoom,", 0},
    {1, "Shift-2 - two windows, TAB - move between windows, X - set grid step.", 0},
    {1, "Ctrl-D - delete last object,                # - node and element numbers on or off", 0},
    {28, "Kursor control", 0},
    {11, "Arrows - move kursor,  X - set kursor step,", 0},
    {11, "\"+\", \"-\" - increase or decrease kursor step,", 0},
    {1, "Space, left bottom of mouse - centre of kursor, E - knot of grid,", 0},
    {11, "K - input coordinates, D - input displacement from last position,", 0},
    {1, "P - select point, L - line, A - arc, M - polyline,", 0},
    {1, "C - any object (close to kursor end).", 0},
    {1, "T - text, U - knot of polyline.", 0},
};

// Several words keep a Latin "p" in place of the Cyrillic one, as they always read.
const HelpLine kRussianHelp[] = {
    {11, "Выход из пpогpаммы: Нажать Ctrl-Z, а затем - цифpу 0.", 0},
    {11, "1,2,...9 - выбоp пунктов меню.", 0},
    {1, "], Enter, пpавая кнопка мыши - завеpшение (завеpшение опеpации или выбоpа,", 1},
    {11, "подтвеpждение вводимого значения числа или выход в пpедыдущее меню).", 0},
    {1, "[, Esc -  отказ (отказ от опеpации, отказ от выбpанного объекта, отказ от", 1},
    {11, "ввода числа или выход в пpедыдущее меню).", 0},
    {1, "Стpелки, Ctrl-стрелки - смещение и поворот изобpажения,     R - пеpеpисовать,", 0},
    {1, "PgUp - увеличение масштаба,            PgDn - уменьшение масштаба,", 0},
    {1, "Ctrl-V - запомнить текущий масштаб,    V - веpнуться к запомненному масштабу,", 0},
    {1, "B - максимизация изобpажения (наpисовать в максимально возможном масштабе,", 1},
    {5, "в котоpом изобpажение полностью помещается на экpане).", 0},
    {1, "Z - выбоp куpсоpом окна (пpямоугольной области),пpоpисовка его во весь экpан,", 0},
    {1, "Shift-2 - вывод в два окна, TAB-переход из окна в окно, X-задание шага сетки.", 0},
    {1, "Ctrl-D - удалить последний объект,   # - номера узлов и элементов (вкл./выкл.)", 0},
    {31, "Выбоp куpсоpом", 0},
    {11, "Стpелки - смещение куpсоpа,   X - задание шага курсора,", 0},
    {11, "Shift-Стpелки - смещение куpсоpа по Z,", 0},
    {10, "\"+\", \"-\" - изменение шага куpсоpа на одно нажатие стpелки,", 1},
    {1, "Пpобел, левая кнопка мыши - центp куpсоpа, E - ближайший к куpсоpу узел сетки,", 0},
    {7, "K - ввести кооpдинаты,  D - задать смещение от пpедыдущей точки,", 0},
};

// A negative count gives an empty string. ShowBanner relies on this for a title too long to be
// centred.
std::string Blanks(int n) {
    return n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string();
}

// Draws row r of the block letters: each non-blank character at column i fills a cell wb wide and
// 2 * hb high with horizontal lines.
void DrawBlockRow(const char* row, int r, int wb, int hb) {
    for (int i = 0; row[i] != 0; ++i) {
        if (row[i] == ' ') continue;
        // The lines run from 2 * hb * r + 1 to 2 * hb * (r + 1), so rows join without a gap: with
        // hb = 10, row 6 covers 121..140 and row 7 begins at 141.
        for (int k = 1; k <= 2 * hb; ++k) {
            int y = 2 * hb * r + k;
            Device.MoveToPoint(i * wb, y);
            Device.LineToPoint((i + 1) * wb, y);
        }
    }
}

}  // namespace

// The whole banner stands on one grid, with columns wb wide and rows 2 * hb high, which the block
// letters and the text lines share. The title is output as it comes, while the fixed texts are
// converted from UTF-8 here.
void ShowBanner(const std::string& title, float version, int year) {
    SetColour(platform::kWhite);
    // Eighty columns after 20 pixels are set aside, and 25 rows of two hb each: a window of 1300
    // by 1000 gives wb = 16 and hb = 20, so rows are 40 apart.
    int wb = static_cast<int>(base::RoundHalfEven((GraphicsWindow().width - 20) / 80.0));
    int hb = static_cast<int>(base::RoundHalfEven(GraphicsWindow().height / 50.0));
    auto row = [&](int r, const std::string& text) { TextOut(text, 1, 2 * hb * r, hb, wb); };
    for (int r = 1; r <= 5; ++r) row(r, " ");
    // The nine strings of kBlockName take rows 6 to 14, hence the offset of 6.
    for (int r = 6; r <= 14; ++r) DrawBlockRow(kBlockName[r - 6], r, wb, hb);
    row(15, " ");
    row(16, " ");
    row(17, Blanks(20) + base::cp866("СИСТЕМА АВТОМАТИЗИРОВАННОГО ПРОЕКТИРОВАНИЯ"));
    row(18, Blanks(13) + Blanks((55 - static_cast<int>(title.size())) / 2) + title);
    // Centres the title in a field of 55 columns that begins after 13 blanks: 35 characters get 10
    // more blanks and start after 23. The size is taken in bytes, so the title must have one byte
    // per character.
    row(19, Blanks(34) + base::cp866("Версия ") + base::FormatFixed(version, 3, 1) + Blanks(33));
    row(20, " ");
    row(21, Blanks(33) + base::FormatInt(year, 4) + base::cp866("г.") + Blanks(31));
    row(22, " ");
    row(23, " ");
    // Holds the banner for at most nine short delays. A key ends the wait early, but it is only
    // tested for here, not read.
    for (int i = 0; i < 9; ++i) {
        Device.Delay(10);
        if (Device.KeyPressed()) break;
    }
}

// Draws the page in the current language and returns without waiting for a key; a caller that
// wants the page to stay must wait itself, as StartupHelp does.
void ShowHelpPage() {
    SetupGraphicsScreen();
    const ScreenMetrics& m = Metrics();
    // The page is half the screen plus 310 pixels wide and is divided into 78 columns. A screen
    // 1024 wide gives 822 pixels, characters 10 wide and a left margin of 101.
    int wh = (m.screenWidth / 2 + 310) / 78;
    int x0 = (m.screenWidth - (m.screenWidth / 2 + 310)) / 2;
    // On a screen narrower than 620 pixels the page is wider than the screen and the margin would
    // be negative; a margin of one pixel is dropped too.
    if (x0 < 2) x0 = 0;
    // Index 1 selects the English page; any other index gets the Russian one.
    bool english = LanguageIndex() == 1;
    const HelpLine* lines = english ? kEnglishHelp : kRussianHelp;
    int count = english ? static_cast<int>(std::size(kEnglishHelp))
                        : static_cast<int>(std::size(kRussianHelp));
    for (int i = 0; i < count; ++i) {
        std::string line =
            Blanks(lines[i].leading) + base::cp866(lines[i].text) + Blanks(lines[i].trailing);
        // The first line starts two rows and 10 pixels down, and the others follow one row apart:
        // with rows of 20 pixels they begin at 50, 70, 90 and so on.
        TextOut(line, x0, 2 * m.rowHeight + 10 + i * m.rowHeight, m.charHeight, wh);
    }
    if (english) MessageLine(0, base::cp866(" Нажмите любую клавишу"));
}

// A start with arguments returns at once, with neither the page nor the wait for a key, so such a
// run is not held up here.
void StartupHelp(int argumentCount) {
    if (argumentCount > 0) return;
    ShowHelpPage();
    MessageLine(0, base::cp866(" Нажмите любую клавишу"));
    WaitAnyKey();
}

}  // namespace console

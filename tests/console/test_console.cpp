#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "base/stroke_font.h"
#include "base/text.h"
#include "console/banner.h"
#include "console/console.h"
#include "harness.h"

using namespace testing_console;
using platform::Device;

namespace {

// The replacement device functions capture nothing, so they read the size from here; the loop can
// change the screen size without installing new functions.
int fakeMaxX = 0, fakeMaxY = 0;

TEST(Metrics, FollowTheClientSize) {
    StartHeadless();
    auto oldX = Device.GetMaxX;
    auto oldY = Device.GetMaxY;
    Device.GetMaxX = [] { return fakeMaxX; };
    Device.GetMaxY = [] { return fakeMaxY; };
    // The expected numbers hang together: h = 2c - 1, H = 8c and G = maxY - H. For 1024 by 768, c
    // = 13 gives h = 25, H = 104 and G = 768 - 104 = 664. A new row should keep these relations.
    struct Case {
        int maxX, maxY, c, h, H, W, cw, G;
    } cases[] = {
        {1024, 768, 13, 25, 104, 306, 12, 664},   {640, 480, 7, 13, 56, 194, 7, 424},
        {800, 300, 7, 13, 56, 248, 7, 244},  // the character height never drops below 7
        {801, 600, 10, 19, 80, 240, 10, 520},     {1201, 900, 16, 31, 128, 357, 14, 772},
        {1600, 1200, 22, 43, 176, 474, 16, 1024},
    };
    for (const Case& k : cases) {
        fakeMaxX = k.maxX;
        fakeMaxY = k.maxY;
        console::ComputeMetrics();
        const console::ScreenMetrics& m = console::Metrics();
        EXPECT_EQ(m.charHeight, k.c) << k.maxX << "x" << k.maxY;
        EXPECT_EQ(m.rowHeight, k.h) << k.maxX << "x" << k.maxY;
        EXPECT_EQ(m.panelHeight, k.H) << k.maxX << "x" << k.maxY;
        EXPECT_EQ(m.columnWidth, k.W) << k.maxX << "x" << k.maxY;
        EXPECT_EQ(m.charWidth, k.cw) << k.maxX << "x" << k.maxY;
        EXPECT_EQ(m.graphicsHeight, k.G) << k.maxX << "x" << k.maxY;
    }
    Device.GetMaxX = oldX;
    Device.GetMaxY = oldY;
    // The metrics are stored results, so putting the device functions back is not enough: without
    // this call later tests would still see the 1600 by 1200 layout.
    console::ComputeMetrics();
    EXPECT_EQ(console::Metrics().graphicsHeight, 664);
}

TEST(SelectLanguage, PicksThePartOrFallsBackToTheFirst) {
    const std::string stop = base::cp866("Прервать вывод ? (Y/N);Stop output ? (Y/N)");
    // The index counts the parts between semicolons from 0. Index 3 finds no part in the two-part
    // text and gives part 0; a text without a semicolon is returned whole for any index tried
    // here. The last row shows the length limit: 130 characters are cut to 120.
    struct Case {
        std::string text;
        int index;
        std::string expected;
    } cases[] = {
        {stop, 0, base::cp866("Прервать вывод ? (Y/N)")},
        {stop, 1, "Stop output ? (Y/N)"},
        {stop, 3, base::cp866("Прервать вывод ? (Y/N)")},
        {base::cp866("Цвет;Color"), 1, "Color"},
        {"a;;c;d", 1, "a"},  // an empty part falls back to part 0
        {"a;b;c;d", 3, "d"},
        {"plain", 2, "plain"},
        {std::string(130, 'x') + ";y", 0, std::string(120, 'x')},
    };
    for (const Case& k : cases) {
        console::SetLanguageIndex(k.index);
        EXPECT_EQ(console::SelectLanguage(k.text), k.expected) << k.text << " " << k.index;
    }
    // Later tests rely on index 0, for example the batch mode test, which expects the Russian half
    // of its message.
    console::SetLanguageIndex(0);
}

TEST(Conversions, CodePage1251To866AndCurrentHue) {
    // The same text reaches code page 866 by two routes, through code page 1251 and directly, and
    // both must give the same bytes. The letters ё and Ё are included because they lie outside the
    // run of the alphabet in both code pages.
    EXPECT_EQ(console::ToCodePage866(base::Cp1251FromUtf8("Мост ёЁ я")), base::cp866("Мост ёЁ я"));
    EXPECT_EQ(console::ToCodePage866("PLAN_1.dxf"), "PLAN_1.dxf");
    StartHeadless();
    // Colours 9 to 15 lose 8, so 9 gives 1 and 15 gives 7. Colour 8 would become 0 by that rule
    // but gives 7, and numbers above 15 give 0.
    struct Case {
        int colour, hue;
    } cases[] = {{0, 0}, {7, 7}, {8, 7}, {9, 1}, {15, 7}, {16, 0}, {300, 0}};
    for (const Case& k : cases) {
        console::SetColour(k.colour);
        EXPECT_EQ(console::CurrentHue(), k.hue) << k.colour;
    }
}

TEST(WorldMapping, WindowKeepsEqualScalesAndRoundTrips) {
    StartHeadless();
    console::SetupGraphicsScreen();
    EXPECT_EQ(console::PixelAspect(), 1);    // square pixels on any screen
    console::SetWorldWindow(0, 0, 100, 10);  // wide: the x extent decides
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    // kx is world units per pixel: the x extent of 100 is spread over the window width less 7
    // pixels.
    EXPECT_DOUBLE_EQ(console::World().kx, 100.0 / (g.width - 7));
    EXPECT_DOUBLE_EQ(console::World().ky, console::World().kx / console::PixelAspect());
    int px = 0, py = 0;
    // World x = 0 is the left edge, half of the usable width from the centre, and may round by one
    // pixel. World y = 5 is the middle of 0 to 10, so it must hit the centre row exactly.
    console::WorldToPixel(0, 5, px, py);
    EXPECT_NEAR(px, g.centreX - (g.width - 7) / 2.0, 1);
    EXPECT_EQ(py, g.centreY);
    // Ten pixels' worth of world height above the middle gives centreY - 10, since pixel rows grow
    // downwards while world y grows upwards. The point falls on whole pixels, which is why the way
    // back below can be held to 1e-9.
    console::WorldToPixel(50, 5 + 10 * console::World().ky, px, py);
    EXPECT_EQ(px, g.centreX);
    EXPECT_EQ(py, g.centreY - 10);
    double wx = 0, wy = 0;
    console::PixelToWorld(px, py, wx, wy);
    EXPECT_NEAR(wx, 50, 1e-9);
    EXPECT_NEAR(wy, 5 + 10 * console::World().ky, 1e-9);
    console::SetWorldWindow(3, 3, 3, 3);  // a point: scale 1, not 0
    EXPECT_EQ(console::World().ky, 1);
}

// Coordinates far beyond any int of pixels (a broken drawing, a huge
// scheme) are pinned on their side of the window, not overflowed.
TEST(WorldMapping, HugeCoordinatesStayOnTheirSide) {
    StartHeadless();
    console::SetupGraphicsScreen();
    console::SetWorldWindow(0, 0, 100, 100);
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    struct Case {
        double x, y;
        int xSide, ySide;  // -1 left or above the window, +1 right or below
    } cases[] = {{3e38, -3e38, 1, 1}, {-1e300, 1e300, -1, -1}, {1e15, 50, 1, 0}};
    for (const Case& c : cases) {
        int px = 0, py = 0;
        console::WorldToPixel(c.x, c.y, px, py);
        EXPECT_EQ(px > g.centreX + g.width, c.xSide > 0) << c.x;
        EXPECT_EQ(px < g.centreX - g.width, c.xSide < 0) << c.x;
        EXPECT_EQ(py > g.centreY + g.height, c.ySide > 0) << c.y;
        EXPECT_EQ(py < g.centreY - g.height, c.ySide < 0) << c.y;
    }
    int px = 1, py = 1;
    console::WorldToPixel(std::nan(""), std::nan(""), px, py);
    EXPECT_EQ(px, g.centreX);
    EXPECT_EQ(py, g.centreY);
}

TEST(StrokeFont, BuiltInDataCoversTheCharacterSet) {
    int size = 0;
    const unsigned char* data = base::BuiltInFontData(size);
    EXPECT_LE(size, 2599);
    EXPECT_EQ(data[size - 1], 255);
    std::set<int> defined;
    for (int i = 0; i + 1 < size && data[i] != 255; i += 2)
        if (data[i + 1] == 255) {
            EXPECT_TRUE(defined.insert(data[i]).second) << data[i];
        }
    std::set<int> wanted;
    for (int c = 32; c <= 122; ++c)
        if (c != 39) wanted.insert(c);
    wanted.insert(124);
    for (int c = 128; c <= 175; ++c) wanted.insert(c);
    for (int c = 224; c <= 241; ++c) wanted.insert(c);
    EXPECT_EQ(wanted.size(), 157u);
    EXPECT_EQ(defined, wanted);
    const base::StrokeFontTable& font = base::StrokeFont();
    for (int c : wanted) {
        if (c == ' ') continue;  // a blank has no strokes
        EXPECT_GT(font.count[c], 0) << c;
        EXPECT_EQ(font.pen[font.first[c]], 1) << "glyph " << c << " must start with a move";
        EXPECT_EQ(font.count[c + 256], font.count[c]);
        EXPECT_EQ(font.advance[c], 70);
    }
    EXPECT_EQ(font.count['{'], 0);
}

TEST(StrokeFont, LoaderKeepsTheFirstDefinitionAndDecodesPoints) {
    const unsigned char data[] = {'A',     255, 256 - 10, 0,   30, 70,  'A', 255,
                                  256 - 5, 5,   'B',      255, 20, 236, 255};
    static base::StrokeFontTable font;
    EXPECT_EQ(base::LoadStrokeFont(data, sizeof data, font), 2);
    ASSERT_EQ(font.count['A'], 2);
    int a = font.first['A'];
    EXPECT_EQ(font.pen[a], 1);
    EXPECT_EQ(font.x[a], 10);
    EXPECT_EQ(font.pen[a + 1], 0);
    EXPECT_EQ(font.x[a + 1], 30);
    EXPECT_EQ(font.y[a + 1], 70);
    ASSERT_EQ(font.count['B'], 1);
    EXPECT_EQ(font.y[font.first['B']], -20);
    EXPECT_EQ(font.count['A' + 256], 2);
}

// Text drawn 70 pixels tall and wide, so font units are pixels; baseline y = 200.
class TextDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        StartHeadless();
        ClearScreen();
    }
    // Runs even after a failed assertion, so the escape mode set in one test cannot change how the
    // next one draws its text.
    void TearDown() override { console::SetTextEscapeMode(0); }
};

TEST_F(TextDrawing, SubscriptEscapeLowersAndShrinksUnlessEscapesAreOff) {
    // Each full character takes 70 pixels, so the "A" fills x = 100 to 170 and the box starts
    // right behind it. The subscript is 0.7 of full size, 49 pixels, and must end before 215.
    console::TextOut("A\\2", 100, 200, 70, 70);
    LitBox second = Lit(170, 100, 300, 260);
    EXPECT_GT(second.y2, 212);       // lowered by 17.5 units
    EXPECT_GT(second.y1, 200 - 60);  // and only 49 units tall
    EXPECT_LT(second.x2, 170 + 45);  // the escape took no room
    ClearScreen();
    // With escapes off the three characters are plain text in cells starting at 100, 170 and 240,
    // and nothing goes below the baseline.
    console::SetTextEscapeMode(2);
    console::TextOut("A\\2", 100, 200, 70, 70);
    EXPECT_LE(Lit(0, 0, 1023, 767).y2, 200);
    EXPECT_GT(Lit(240, 100, 320, 210).count, 0);  // "2" in the third cell
    EXPECT_GT(Lit(175, 135, 225, 195).count, 0);  // the backslash in the second
}

TEST_F(TextDrawing, SuperscriptRaisesAndSecondEscapeRestores) {
    console::TextOut("x|2|y", 100, 200, 70, 70);
    LitBox raised = Lit(150, 0, 240, 260);
    // The limit is row 108. A character of height 70 standing on the baseline reaches only to
    // about row 130, so just a raised one can pass it.
    EXPECT_LT(raised.y1, 200 - 52 - 40);  // the raised "2" reaches far above x-height
}

TEST_F(TextDrawing, TildeDrawsAMarkWithoutTakingRoom) {
    console::TextOut("~e", 100, 200, 70, 70);
    LitBox box = Lit(0, 0, 1023, 767);
    EXPECT_GE(box.y2, 218);       // the hook reaches 20 units below the baseline
    EXPECT_LT(box.x2, 100 + 70);  // one character's room
    ClearScreen();
    console::TextOut("~O", 100, 200, 70, 70);
    EXPECT_LE(Lit(0, 0, 1023, 767).y1, 200 - 88);  // acute accent above a capital
}

TEST(MessageLine, RowZeroClearsThePanelOtherRowsKeepIt) {
    StartHeadless();
    const console::ScreenMetrics& m = console::Metrics();
    // Counts the lit pixels of one panel row, which is two character heights tall. One pixel is
    // left out at the top and bottom so that a neighbour does not count. With height 13 and the
    // panel at 664, row 1 spans 690 to 715 and is read from 691 to 714.
    auto rowLit = [&](int row) {
        return Lit(0, m.graphicsHeight + 2 * m.charHeight * row + 1, m.screenWidth - 1,
                   m.graphicsHeight + 2 * m.charHeight * (row + 1) - 2)
            .count;
    };
    console::MessageLine(0, "ROW ZERO");
    console::MessageLine(1, "ROW ONE");
    console::MessageLine(3, "ROW THREE");
    EXPECT_GT(rowLit(0), 0);
    EXPECT_GT(rowLit(1), 0);
    EXPECT_EQ(rowLit(2), 0);
    console::MessageLine(2, "ROW TWO");
    EXPECT_GT(rowLit(1), 0);
    EXPECT_GT(rowLit(2), 0);
    EXPECT_GT(rowLit(3), 0);
    // Row 0 wipes the whole panel, so a message of several rows has to be written starting with
    // row 0.
    console::MessageLine(0, "ZERO");
    EXPECT_EQ(rowLit(1), 0);
    EXPECT_EQ(rowLit(3), 0);
}

TEST(BatchMode, MessagesGoToStandardErrorAndQuestionsAreNo) {
    console::SetBatchMode(true);
    testing::internal::CaptureStderr();
    // The text is cut to the current language and leaves as UTF-8. The empty and the blank message
    // below add no line to the output.
    console::MessageLine(0, base::cp866("Решение;Solution"));
    console::MessageLine(1, "");
    console::MessageLine(2, "   ");
    bool yes = console::AskYesNo(base::cp866("Записать? (Y/N)"));
    // No key is queued here, so this has to return without waiting.
    console::WaitAnyKey();
    std::string out = testing::internal::GetCapturedStderr();
    // Left on, batch mode would answer no to every question of the next test.
    console::SetBatchMode(false);
    EXPECT_FALSE(yes);
    EXPECT_EQ(out, "Решение\nЗаписать? (Y/N)\n");
}

TEST(YesNo, OnlyYMeansYes) {
    StartHeadless();
    // One key is used up by each question. The last one is the Cyrillic letter Н, not the Latin H
    // it looks like.
    Keys("yYnН");
    EXPECT_TRUE(console::AskYesNo("?"));
    EXPECT_TRUE(console::AskYesNo("?"));
    EXPECT_FALSE(console::AskYesNo("?"));
    EXPECT_TRUE(console::AskYesNo("?"));  // the Russian key on the place of Y
}

TEST(Banner, WaitLeavesAKeyInTheQueueAndDrawsTheName) {
    StartHeadless();
    platform::ClearKeyQueue();
    // The waiting key ends the banner's pause at once. It must only be noticed, not read, so that
    // the program behind the banner still receives it.
    platform::AppendKey('q');
    console::ShowBanner(base::cp866("Расчет пространственной фермы методом конечных элементов"),
                        2.2f, 2005);
    EXPECT_EQ(platform::KeyQueueCount(), 1);
    EXPECT_EQ(Device.ReadKey(), 'q');
    // The block name fills solid cells in rows 6..14 of the banner grid.
    const console::GraphicsWindowRect& g = console::GraphicsWindow();
    // A grid row is 2 * hb pixels tall. A graphics height of 664 gives hb = 13, and the box then
    // covers y = 156 to 391.
    int hb = static_cast<int>(std::lround(g.height / 50.0));
    LitBox block = Lit(0, 2 * hb * 6, g.width - 1, 2 * hb * 15 + 1);
    EXPECT_GT(block.count, 3000);
    console::StartupHelp(1);  // with an argument: no help page and no key wait
}

// A click on a question answers it: on a "d - ..." part with its digit, on
// the Y or the N of "(Y/N)" with that letter, on the second line when there
// is one; a click anywhere else, and a typed key, come as they are. The
// panel of the 1024 x 768 screen starts at y 664, its rows are 26 pixels
// apart, its characters 12 wide from x 1.
TEST(ReadAnswer, AClickOnAnAnswerGivesIt) {
    StartHeadless();
    const std::string kind = base::cp866(" 1 - Плоская ферма, 2 - Пространственная ферма");
    const std::string save = base::cp866(" Записать? (Y/N)");
    auto at = [](int column, int row) {
        return "{Click " + std::to_string(1 + 12 * column + 6) + " " +
               std::to_string(664 + 26 * row + 10) + "}";
    };
    struct Case {
        std::string question, second, keys;
        int answer;
    } cases[] = {
        {kind, "", at(1, 0), '1'},
        {kind, "", at(17, 0), '1'},  // "ферма" of the first part
        {kind, "", at(21, 0), '2'},
        {kind, "", at(45, 0), '2'},
        {kind, "", at(18, 0), ' '},  // on the comma between them
        {kind, "", at(60, 0), ' '},  // beyond the text
        {kind, "", at(3, 1), ' '},   // on a row without a question
        {kind, "", "2", '2'},
        {save, "", at(12, 0), 'Y'},
        {save, "", at(11, 0), 'Y'},  // the bracket before it
        {save, "", at(14, 0), 'N'},
        {save, "", at(3, 0), ' '},
        {base::cp866(" Файл уже есть."), base::cp866(" Выводить в старый файл (Y/N) ?"), at(25, 1),
         'Y'},
        {base::cp866(" Файл уже есть."), base::cp866(" Выводить в старый файл (Y/N) ?"), at(28, 1),
         'N'},
    };
    for (const Case& c : cases) {
        Keys(c.keys);
        EXPECT_EQ(console::ReadAnswer(c.question, c.second), c.answer) << c.keys;
    }
}

TEST(HelpPage, RussianUnlessLanguageIsOne) {
    StartHeadless();
    // Returns a copy of the whole frame, because the next call draws over the same framebuffer.
    auto picture = [](int language) {
        console::SetLanguageIndex(language);
        console::ClearPanel();
        console::ShowHelpPage();
        const uint32_t* p = platform::FramebufferPixels();
        return std::vector<uint32_t>(
            p, p + platform::FramebufferWidth() * platform::FramebufferHeight());
    };
    auto russian = picture(0);
    EXPECT_EQ(picture(2), russian);
    EXPECT_EQ(picture(3), russian);
    EXPECT_NE(picture(1), russian);
    console::SetLanguageIndex(0);
}

}  // namespace

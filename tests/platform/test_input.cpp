/*
 * Drives keyboard, mouse and typed text through the platform layer without a window, and checks
 * the codes that reach the key queue. Input comes in two ways: event handlers called directly,
 * which fill the queue at once, and a key script, whose events are played only when the program
 * waits for a key or, after {Poll}, looks for one. The queue, the pointer and the installed host
 * are shared by the whole process, so each test starts by clearing the queue. The later tests
 * cover the exit question, resizing and screenshots, which a script can trigger too.
 */
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "base/text.h"
#include "headless.h"

using platform::Device;

namespace {

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartHeadlessOnce());
        platform::ClearKeyQueue();
    }

    // Reads the codes by index, oldest first, without taking them out, and so without playing any
    // of the script.
    static std::vector<int> Queue() {
        std::vector<int> codes;
        for (int i = 0; i < platform::KeyQueueCount(); i++)
            codes.push_back(platform::KeyQueueAt(i));
        return codes;
    }

    // A failed ASSERT here leaves only this helper; the test calling it records the failure but
    // runs on.
    static void Feed(const std::string& script) {
        std::string error;
        ASSERT_TRUE(platform::QueueKeyScript(script, error)) << error;
    }
};

TEST_F(Input, FullQueueDropsOldest) {
    // The queue holds 64 codes: the 65th pushes out code 1, and 2 to 65 stay in order.
    for (int code = 1; code <= 65; code++) platform::AppendKey(static_cast<uint8_t>(code));
    std::vector<int> expected;
    for (int code = 2; code <= 65; code++) expected.push_back(code);
    EXPECT_EQ(Queue(), expected);
}

TEST_F(Input, ExtendedKeysNeedExactModifiers) {
    struct Case {
        platform::VirtualKey key;
        bool ctrl, shift;
        std::vector<int> codes;
    };
    // An extended key queues two bytes, 0 and then its code. A combination without a code, such as
    // Ctrl+Shift+Left, queues nothing at all, not even the 0.
    const Case cases[] = {
        {platform::VkLeft, false, false, {0, 75}},
        {platform::VkLeft, true, false, {0, 115}},
        {platform::VkLeft, true, true, {}},
        {platform::VkRight, false, true, {0, 157}},
        {platform::VkUp, true, false, {0, 141}},
        {platform::VkDown, false, true, {0, 160}},
        {platform::VkPageDown, false, false, {0, 81}},
        {platform::VkPageUp, true, false, {}},
        {platform::VkHome, true, false, {0, 119}},
        {platform::VkEnd, false, false, {0, 79}},
        {platform::VkOther, false, false, {}},
    };
    for (const Case& c : cases) {
        platform::ClearKeyQueue();
        platform::OnKeyDown(c.key, c.ctrl, c.shift);
        EXPECT_EQ(Queue(), c.codes)
            << "key " << c.key << " ctrl " << c.ctrl << " shift " << c.shift;
    }
}

TEST_F(Input, ReadKeyConvertsEachByteReadRawKeyDoesNot) {
    platform::OnKeyDown(platform::VkUp, true, false);
    platform::OnKeyDown(platform::VkUp, true, false);
    EXPECT_EQ(Device.ReadKey(), 0);
    // Conversion looks at one byte at a time and pays no heed to the 0 before it, so the 141 of
    // Ctrl+Up turns into 89 here. Code that tells extended keys apart needs ReadRawKey.
    EXPECT_EQ(Device.ReadKey(), 89);
    EXPECT_EQ(Device.ReadRawKey(), 0);
    EXPECT_EQ(Device.ReadRawKey(), 141);

    Feed("фФ");  // the key that carries both Ф and A, small and capital
    EXPECT_EQ(Device.ReadKey(), 65);
    EXPECT_EQ(Device.ReadRawKey(), 212);

    struct Case {
        int raw, converted;
    };
    const Case cases[] = {{145, 67},  {152, 73},   {155, 83},   {160, 70},
                          {157, 157}, {0xDF, 'Z'}, {0xFA, ']'}, {0xC6, 0x86} /* Ж stays Ж */,
                          {'a', 'a'}, {'[', '['}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::ConvertKeyByte(static_cast<uint8_t>(c.raw)), c.converted) << c.raw;
}

TEST_F(Input, MouseEventsBecomeKeys) {
    platform::OnMouseButton(1, 30, 40, false);
    int x, y, button;
    Device.GetPointerPos(x, y, button);
    EXPECT_EQ((std::vector<int>{x, y, button}), (std::vector<int>{30, 40, 1}));
    platform::OnMouseButton(2, 31, 41, false);
    platform::OnMouseButton(3, 50, 50, false);  // middle with a modifier: nothing
    platform::OnMouseButton(3, 50, 50, true);
    platform::OnMouseWheel(120);
    platform::OnMouseWheel(-120);
    platform::OnMouseWheel(0);
    // Left gives 32, right 13 and the plain middle button 66; the wheel gives the two bytes of
    // PageDown for 120 and 0, 73 for -120. A wheel step of 0 adds nothing.
    EXPECT_EQ(Queue(), (std::vector<int>{32, 13, 66, 0, 81, 0, 73}));
    Device.GetPointerPos(x, y, button);
    // Neither the middle clicks at (50, 50) nor the wheel touched the stored pointer: it still
    // holds the right click.
    EXPECT_EQ((std::vector<int>{x, y, button}), (std::vector<int>{31, 41, 2}));
    // A move replaces the position and sets the button back to 0.
    platform::OnMouseMove(5, 6);
    Device.GetPointerPos(x, y, button);
    EXPECT_EQ((std::vector<int>{x, y, button}), (std::vector<int>{5, 6, 0}));
}

// A click read from the queue says where it was made, however far the
// pointer went meanwhile; a key from the keyboard is no click.
TEST_F(Input, ClicksKeepTheirPlaceInTheQueue) {
    platform::OnMouseButton(1, 30, 40, false);
    platform::OnChar('a');
    platform::OnMouseButton(2, 70, 80, false);
    platform::OnMouseMove(500, 600);
    int x = 0, y = 0;
    EXPECT_EQ(Device.ReadKey(), ' ');
    ASSERT_TRUE(platform::LastKeyWasClick(x, y));
    EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{30, 40}));
    EXPECT_EQ(Device.ReadKey(), 'a');
    EXPECT_FALSE(platform::LastKeyWasClick(x, y));
    EXPECT_EQ(Device.ReadKey(), 13);
    ASSERT_TRUE(platform::LastKeyWasClick(x, y));
    EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{70, 80}));
    // A full queue drops its oldest key with its place.
    platform::OnMouseButton(1, 1, 2, false);
    // The click at (1, 2) and these 63 keys fill the queue of 64, so the next click pushes the
    // first one out. If its place stayed behind, the last read would report (1, 2) instead of (3,
    // 4).
    for (int k = 0; k < platform::kKeyQueueSize - 1; k++) platform::OnChar('b');
    platform::OnMouseButton(1, 3, 4, false);
    for (int k = 0; k < platform::kKeyQueueSize - 1; k++) EXPECT_EQ(Device.ReadKey(), 'b');
    EXPECT_EQ(Device.ReadKey(), ' ');
    ASSERT_TRUE(platform::LastKeyWasClick(x, y));
    EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{3, 4}));
}

// Typed text arrives in code page 1251, as from the keyboard; what 1251
// lacks, control characters and broken UTF-8 type nothing.
TEST_F(Input, TextInputTypesCodePage1251) {
    struct Case {
        const char* utf8;
        std::vector<int> codes;
    };
    // A character that can't be typed is skipped by itself: the b after 中 still arrives.
    const Case cases[] = {
        {"aФ ", {'a', 0xD4, ' '}}, {"€ё", {0x88, 0xB8}}, {"中b", {'b'}},
        {"\t\r\x1b", {}},          {"\xff\xd0", {}},     {"", {}},
    };
    for (const Case& c : cases) {
        platform::ClearKeyQueue();
        platform::OnTextInput(c.utf8);
        EXPECT_EQ(Queue(), c.codes) << c.utf8;
    }
}

TEST_F(Input, ScriptIsHandedOverOnlyToKeyWaits) {
    Feed("{Click 5 6}{RClick 7 8}{Shift+MClick 1 1}{MClick 1 1}{WheelUp}{WheelDown}");
    // Looking for a key does not play the script, so the first click is still to come.
    EXPECT_FALSE(Device.KeyPressed());
    EXPECT_EQ(Device.ReadRawKey(), 32);
    int x, y, button;
    Device.GetPointerPos(x, y, button);
    // Only the first click has been played; the right click at (7, 8) has not moved the pointer
    // yet.
    EXPECT_EQ((std::vector<int>{x, y, button}), (std::vector<int>{5, 6, 1}));
    std::vector<int> rest;
    // Shift+MClick yields no key, so the wait that meets it goes on to the next event. The six
    // reads are 13, 66 and two pairs from the wheel.
    for (int i = 0; i < 6; i++) rest.push_back(Device.ReadRawKey());
    EXPECT_EQ(rest, (std::vector<int>{13, 66, 0, 81, 0, 73}));
}

// {Poll}: the event after it goes to the next look for a waiting key, as
// Esc reaches a running analysis; a key wait takes it as well.
TEST_F(Input, PollHandsTheNextEventToKeyPressed) {
    Feed("a{Poll}{Esc}b{Poll}c");
    EXPECT_FALSE(Device.KeyPressed());
    EXPECT_EQ(Device.ReadRawKey(), 'a');
    // The look plays Esc into the queue but leaves it there for the read that follows.
    EXPECT_TRUE(Device.KeyPressed());
    EXPECT_EQ(Device.ReadRawKey(), 27);
    EXPECT_FALSE(Device.KeyPressed());
    EXPECT_EQ(Device.ReadRawKey(), 'b');
    // Nobody looked for a key after b, so the wait itself takes the c behind {Poll}.
    EXPECT_EQ(Device.ReadRawKey(), 'c');
}

TEST_F(Input, ScriptTokensType) {
    // A doubled brace types one, a closing brace on its own types itself, and the line break types
    // nothing. {Move} gives no code either, but it is played on the way to the last brace, which
    // is why the pointer stands at (9, 8) afterwards.
    Feed("{{a\r\nb{Ctrl+Z}{Enter}{Esc}{Tab}{Bksp}{Space}{Ctrl+Left}{Shift+Up}{Move 9 8}}");
    std::vector<int> codes;
    for (int i = 0; i < 14; i++) codes.push_back(Device.ReadRawKey());
    EXPECT_EQ(codes, (std::vector<int>{'{', 'a', 'b', 26, 13, 27, 9, 8, 32, 0, 115, 0, 152, '}'}));
    int x, y, button;
    Device.GetPointerPos(x, y, button);
    EXPECT_EQ((std::vector<int>{x, y, button}), (std::vector<int>{9, 8, 0}));
}

TEST(KeyScript, CheckNamesTheBadToken) {
    struct Case {
        const char* script;
        bool ok;
        const char* named;
    };
    // Key names are accepted in lower case and a path may hold spaces. A token that is never
    // closed is reported from its opening brace to the end of the script.
    const Case cases[] = {
        {"abc{Enter}{esc}{Ctrl+PgDn}{Shift+End}{Ctrl+a}{Click 1 2}{RClick 3 4}{MClick 5 6}"
         "{Move 7 8}{WheelUp}{WheelDown}{Shot out dir/a.png}{Close}y\n{{}",
         true, ""},
        {"ab{Foo}cd", false, "{Foo}"},
        {"ab{Enter", false, "{Enter"},
        {"{Click 1 x}", false, "{Click 1 x}"},
        {"{Move 1}", false, "{Move 1}"},
        {"{Shot}", false, "{Shot}"},
        {"{Ctrl+Shot a.png}", false, "{Ctrl+Shot a.png}"},
        {"{}", false, "{}"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(platform::CheckKeyScript(c.script, error), c.ok) << c.script;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.script << " -> " << error;
    }
}

// Without a message box the question borrows the screen: what it drew and
// the drawing state it changed are put back after a no; a close pressed
// while it asks is no.
TEST_F(Input, ExitQuestionOnTheOwnScreenPutsTheScreenBack) {
    Device.EnablePixelPlot();
    Device.SetViewport(10, 10, 100, 100);
    Device.SetColor(12);
    Device.SetWriteMode(0);
    Device.MoveToPoint(5, 5);
    Device.LineToPoint(50, 5);
    std::vector<uint32_t> before(platform::FramebufferPixels(),
                                 platform::FramebufferPixels() + kTestWidth * kTestHeight);
    // Static, so the lambda can set it without a capture; it starts as true so that false proves
    // the inner call was made.
    static bool nested = true;
    platform::InstallHost({.exitQuestion = [] {
        Device.SetViewport(0, 0, kTestWidth, kTestHeight);
        Device.SetColor(15);
        Device.MoveToPoint(0, 140);
        Device.LineToPoint(199, 140);
        // The inner call has to return no by itself: asking the host again would enter this lambda
        // without end.
        nested = platform::AskExitOnOwnScreen();  // a second close meanwhile
        return false;
    }});
    EXPECT_FALSE(platform::AskExitOnOwnScreen());
    EXPECT_FALSE(nested);
    std::vector<uint32_t> after(platform::FramebufferPixels(),
                                platform::FramebufferPixels() + kTestWidth * kTestHeight);
    EXPECT_TRUE(before == after);
    // The line from (5, 5) to (50, 5) in the viewport lies on screen row 15, from x = 15 on.
    EXPECT_NE(platform::PixelAt(30, 15), 0u);  // the line drawn before the question
    EXPECT_EQ(Device.GetColor(), 12);
    Device.LineToPoint(50, 30);  // goes on from (50, 5) of the viewport at (10, 10)
    // Screen x = 50 + 10 and y = 15 + 10: lit only if both the viewport and the current position
    // came back.
    EXPECT_NE(platform::PixelAt(60, 25), 0u);
    platform::InstallHost({.exitQuestion = [] { return true; }});
    EXPECT_TRUE(platform::AskExitOnOwnScreen());
}

TEST_F(Input, ExitQuestionAnsweredNoCarriesOn) {
    // The n is used up as the answer to the question, so the first key the caller gets is q.
    Feed("{Close}nq");
    EXPECT_EQ(Device.ReadRawKey(), 'q');
}

using InputDeathTest = Input;

TEST_F(InputDeathTest, ExitQuestionAnsweredYesEndsWithZero) {
    // EXPECT_EXIT runs the statement in a child process, so the exit does not end the test run,
    // and the script is fed in that child only.
    EXPECT_EXIT((Feed("{Close}y"), Device.ReadRawKey()), ::testing::ExitedWithCode(0), "");
}

TEST_F(InputDeathTest, ExhaustedScriptEndsWithThree) {
    // Nothing is fed, so the wait could never be met; it ends the process with code 3 and a
    // message on stderr instead of hanging.
    EXPECT_EXIT(Device.ReadRawKey(), ::testing::ExitedWithCode(3), "key script ended");
}

// Off screen the pointer is the one the events leave, with the client area
// at the screen's origin.
TEST_F(Input, OffScreenPointerIsTheEventsOwn) {
    // Starting from -1 shows that the zeros below were really written.
    int x = -1, y = -1, button = -1;
    Device.GetClientOrigin(kTestWidth, kTestHeight, x, y);
    EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{0, 0}));
    Device.SetPointerScreenPos(40, 50);
    Device.GetPointerPos(x, y, button);
    EXPECT_EQ((std::vector<int>{x, y, button}), (std::vector<int>{40, 50, 0}));
    platform::OnMouseButton(2, 7, 8, false);
    Device.GetPointerScreenPos(x, y, button);
    EXPECT_EQ((std::vector<int>{x, y, button}), (std::vector<int>{7, 8, 2}));
}

// A resize off screen gives the framebuffer the new size and has the host
// paint it, once per resize.
TEST_F(Input, OffScreenResizePaintsTheNewSize) {
    static int paints = 0;
    platform::InstallHost({.paint = [] { paints++; }});
    // Each resize is played by the wait for the letter behind it. The second one restores the size
    // that other tests count on for their pixel positions.
    Feed("{Resize 300 200}a{Resize " + std::to_string(kTestWidth) + " " +
         std::to_string(kTestHeight) + "}b");
    EXPECT_EQ(Device.ReadRawKey(), 'a');
    EXPECT_EQ(
        (std::vector<int>{platform::FramebufferWidth(), platform::FramebufferHeight(), paints}),
        (std::vector<int>{300, 200, 1}));
    EXPECT_EQ(Device.ReadRawKey(), 'b');
    EXPECT_EQ(
        (std::vector<int>{platform::FramebufferWidth(), platform::FramebufferHeight(), paints}),
        (std::vector<int>{kTestWidth, kTestHeight, 2}));
    // Takes the counting paint function out again for the tests that follow.
    platform::InstallHost({});
}

TEST_F(Input, ShotWritesPngOfTheFramebuffer) {
    char dir[] = "/tmp/pelora-shot-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/screen.png";
    // With the viewport at the origin, drawing coordinates are also pixel positions in the
    // picture.
    Device.SetViewport(0, 0, kTestWidth, kTestHeight);
    Device.EnablePixelPlot();
    Device.SetWriteMode(0);
    Device.SetBackground(0);
    Device.SetColor(12);
    // With pixel plotting on, the move alone draws the point (3, 4).
    Device.MoveToPoint(3, 4);
    Feed("{Shot " + path + "}x");
    // The shot comes before x in the script, so the file is written by the time x is returned.
    EXPECT_EQ(Device.ReadRawKey(), 'x');

    png_image image;
    // libpng expects the structure zeroed, with only the version set, before reading begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    // The format must be chosen before the size is computed: PNG_IMAGE_SIZE depends on it, here
    // three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(image.width, static_cast<png_uint_32>(kTestWidth));
    EXPECT_EQ(image.height, static_cast<png_uint_32>(kTestHeight));
    // Row 4, column 3, three bytes a pixel, with no padding between rows.
    size_t at = (4 * kTestWidth + 3) * 3;
    EXPECT_EQ((std::vector<int>{rgb[at], rgb[at + 1], rgb[at + 2]}), (std::vector<int>{255, 0, 0}));
    std::filesystem::remove_all(dir);
}

}  // namespace

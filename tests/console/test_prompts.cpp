/*
 * Runs the console prompts against scripted keys and checks the value, the returned verdict and
 * the messages. The number parser and the layout table are tested as plain functions, while every
 * interactive test first calls StartHeadless. A script has to be queued before the prompt that
 * consumes it, and keys a prompt leaves unread go to the next one. The keyboard layout also
 * outlives a single prompt, so the line-editing fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/error_recorder.h"
#include "base/text.h"
#include "console/console.h"
#include "console/prompts.h"
#include "harness.h"

using namespace testing_console;

namespace {

using console::Entry;

// A number typed as people type it is read; a text that is not one number,
// and a number no float holds, are refused with the value left alone.
TEST(ParseNumber, ReadsNumbersAndRefusesTheRest) {
    // Four hundred nines exceed even a double's range (about 1.8e308), whereas 1e39 exceeds only a
    // float's. The string is a named local because the table keeps its c_str() pointer, which must
    // stay valid through the loop.
    const std::string nines(400, '9');
    struct Case {
        const char* input;
        Entry entry;
        float value;
    } cases[] = {
        {"12.5", Entry::Accepted, 12.5f},
        {"-3,25", Entry::Accepted, -3.25f},
        {",5", Entry::Accepted, 5},
        {"+8", Entry::Accepted, 8},
        {" ,-0.5", Entry::Accepted, -0.5f},
        {".25", Entry::Accepted, 0.25f},
        {"1e5", Entry::Accepted, 1e5f},
        {"2,1E-3", Entry::Accepted, 0.0021f},
        {"-0", Entry::Accepted, 0},
        {"", Entry::Empty, 99},
        {"1.2.3", Entry::Refused, 99},
        {"7x", Entry::Refused, 99},
        {"x", Entry::Refused, 99},
        {"abc", Entry::Refused, 99},
        {"-B", Entry::Refused, 99},
        {",", Entry::Refused, 99},
        {"1e", Entry::Refused, 99},
        {"nan", Entry::Refused, 99},
        {"inf", Entry::Refused, 99},
        {"1e39", Entry::Refused, 99},
        {"1234567890123456789012345678901234567890", Entry::Refused, 99},
        {nines.c_str(), Entry::Refused, 99},
    };
    for (const Case& k : cases) {
        // No accepted row yields 99, so finding it afterwards in the Empty and Refused rows proves
        // that the parser wrote nothing.
        float value = 99;
        EXPECT_EQ(console::ParseNumber(k.input, value), k.entry) << k.input;
        EXPECT_FLOAT_EQ(value, k.value) << k.input;
        // Negative zero compares equal to zero, so the check above cannot tell them apart; only
        // the sign bit can.
        if (value == 0) {
            EXPECT_FALSE(std::signbit(value)) << k.input;  // "-0" is a plain zero
        }
    }
}

TEST(NumberEntry, KeysEndRefuseAndEdit) {
    StartHeadless();
    struct Case {
        const char* keys;
        // An accepted row ends on a value different from its start, so a prompt that forgot to
        // store its result would fail.
        float start, value;
        Entry entry;
    } cases[] = {
        {"12.5{Enter}", 1, 12.5f, Entry::Accepted},
        {"-3,25]", 1, -3.25f, Entry::Accepted},
        {"4{Space}", 1, 4, Entry::Accepted},
        {"{Enter}", 4, 4, Entry::Empty},
        {"5{Esc}", 4, 4, Entry::Refused},
        {"5[", 4, 4, Entry::Refused},
        {"{Left}{PgUp}6{Enter}", 1, 6, Entry::Accepted},  // extended keys change nothing
        {"{Bksp}{Bksp}7{Enter}", 1, 7, Entry::Accepted},  // backspace on empty input
        {"12{Bksp}3{Enter}", 1, 13, Entry::Accepted},
    };
    for (const Case& k : cases) {
        Keys(k.keys);
        float value = k.start;
        EXPECT_EQ(console::NumberEntry(base::cp866("Длина;Length"), value), k.entry) << k.keys;
        EXPECT_FLOAT_EQ(value, k.value) << k.keys;
    }
}

// What is not a number is said and asked again (the recorder takes the
// message, in the window a key passes it); the value stays what it was until a number is taken or
// the entry is left.
TEST(NumberEntry, NonsenseAndOverflowAreSaidAndAskedAgain) {
    StartHeadless();
    struct Case {
        const char* keys;
        // In the last row the first Enter submits the oversized number and the second answers the
        // repeated question with nothing, hence Empty and the starting 4.
        float value;
        Entry entry;
        const char* said;
    } cases[] = {
        {"abc{Enter}5{Enter}", 5, Entry::Accepted, "Введено не число: abc"},
        {"1.2.3{Enter}{Esc}", 4, Entry::Refused, "Введено не число: 1.2.3"},
        {"1234567890123456789012345678901234567890{Enter}{Enter}", 4, Entry::Empty,
         "Число вне допустимых пределов: 1234567890"},
    };
    for (const Case& k : cases) {
        // A fresh recorder for each row makes the count of exactly one message belong to that row
        // alone.
        testsupport::ErrorRecorder errors;
        Keys(k.keys);
        float value = 4;
        EXPECT_EQ(console::NumberEntry("N", value), k.entry) << k.keys;
        EXPECT_EQ(value, k.value) << k.keys;
        ASSERT_EQ(errors.count(), 1u) << k.keys;
        EXPECT_TRUE(errors.saw(k.said)) << errors.last();
    }
}

// The space ends the first entry at 1 and leaves "2{Enter}" queued, which the second call reads
// without any new script.
TEST(NumberEntry, SpaceCompletesSoTwoNumbersCannotBeTyped) {
    StartHeadless();
    Keys("1 2{Enter}");
    float value = 0;
    console::NumberEntry("N", value);
    EXPECT_EQ(value, 1);
    console::NumberEntry("N", value);  // the rest of the keys
    EXPECT_EQ(value, 2);
}

// Halves go to even; what an int cannot hold is refused, and a value that
// was not replaced stays exactly what it was.
TEST(IntegerEntry, RoundsHalvesToEvenAndKeepsWhatItCannotTake) {
    StartHeadless();
    struct Case {
        const char* keys;
        // The start 16777217 is 2^24 + 1, which a float cannot hold: a round trip through float
        // would give back 16777216. The row thus shows that empty input leaves the int itself
        // untouched. In the last row 1e12 fits a float but not an int, so the prompt goes on and
        // Esc then ends it with 7 kept.
        int start, value;
        Entry entry;
    } cases[] = {
        {"2.5{Enter}", 0, 2, Entry::Accepted},
        {"3.5{Enter}", 0, 4, Entry::Accepted},
        {"-2.5{Enter}", 0, -2, Entry::Accepted},
        {"2.6{Enter}", 0, 3, Entry::Accepted},
        {"{Esc}", 7, 7, Entry::Refused},
        {"{Enter}", 7, 7, Entry::Empty},
        {"{Enter}", 16777217, 16777217, Entry::Empty},
        {"1e12{Enter}{Esc}", 7, 7, Entry::Refused},
    };
    for (const Case& k : cases) {
        testsupport::ErrorRecorder errors;
        Keys(k.keys);
        int value = k.start;
        EXPECT_EQ(console::IntegerEntry("N", value), k.entry) << k.keys;
        EXPECT_EQ(value, k.value) << k.keys;
    }
}

// The two strings are paired by position, which works because code page 866 uses one byte per
// character. The sizes are asserted first since the loop indexes both strings. The casts keep
// Cyrillic bytes, which lie above 127, from turning negative where char is signed.
TEST(RussianLayout, TableFollowsTheTypewriterLayout) {
    const std::string latin = "qwertyuiop[]asdfghjkl;'zxcvbnm,./QWERTY{}:\"<>?@#$^&`~| 1-=";
    const std::string russian =
        base::cp866("йцукенгшщзхъфывапролджэячсмитьбю.ЙЦУКЕНХЪЖЭБЮ,\"N;:?ёЁ/ 1-=");
    ASSERT_EQ(latin.size(), russian.size());
    for (size_t i = 0; i < latin.size(); ++i)
        EXPECT_EQ(console::RussianLayout(static_cast<unsigned char>(latin[i])),
                  static_cast<unsigned char>(russian[i]))
            << latin[i];
}

class EditLineTest : public ::testing::Test {
protected:
    void SetUp() override { StartHeadless(); }
    void TearDown() override { console::SetKeyboardLayout(0); }
    // Returns the edited copy and drops EditLine's verdict, so a test that needs the verdict calls
    // EditLine directly.
    std::string Edit(const std::string& start, const std::string& keys) {
        Keys(keys);
        std::string text = start;
        console::EditLine(base::cp866("Заголовок;Title"), text);
        return text;
    }
};

TEST_F(EditLineTest, RussianModeTurnsLatinKeysIntoCyrillic) {
    console::SetKeyboardLayout(1);
    EXPECT_EQ(Edit("", "ghbdtn{Enter}"), base::cp866("привет"));
    EXPECT_EQ(Edit("", "Vjcn 12{Enter}"), base::cp866("Мост 12"));
    EXPECT_EQ(console::TextEscapeMode(), 0);
}

// The first edit toggles twice and ends in Latin again; the second toggles once, and the Russian
// layout is still set after EditLine has returned.
TEST_F(EditLineTest, CtrlATogglesTheLayoutForGood) {
    EXPECT_EQ(Edit("", "a{Ctrl+A}a{Ctrl+A}a{Enter}"), base::cp866("aфa"));
    EXPECT_EQ(Edit("", "{Ctrl+A}d{Enter}"), base::cp866("в"));
    EXPECT_EQ(console::KeyboardLayout(), 1);
}

TEST_F(EditLineTest, CyrillicFromTheSystemLayoutIsStoredInCodePage866) {
    // The script types Cyrillic as code page 1251 bytes, as a Russian keyboard does.
    EXPECT_EQ(Edit("", "Мост ёЁ{Enter}"), base::cp866("Мост ёЁ"));
    // With the Russian layout on, letters that arrive as Cyrillic must pass through unchanged
    // rather than be mapped a second time.
    console::SetKeyboardLayout(1);
    EXPECT_EQ(Edit("", "Ферма{Enter}"), base::cp866("Ферма"));
}

// The cursor starts behind the last character, so one Left and a Backspace remove the b of "abc".
// In the second line the fourth Left and the Backspace find nothing before the cursor and do
// nothing.
TEST_F(EditLineTest, CursorKeysBackspaceAndEsc) {
    EXPECT_EQ(Edit("abc", "{Left}{Bksp}{Enter}"), "ac");
    EXPECT_EQ(Edit("abc", "{Left}{Left}{Left}{Left}{Bksp}X{Right}{Right}{Right}Y{Enter}"), "XabcY");
    EXPECT_EQ(Edit("abc", "{Bksp}{Bksp}{Bksp}{Bksp}{Enter}"), "");
    EXPECT_EQ(Edit("title", "x{Esc}"), "");
}

// Tab and Ctrl letters put nothing into the text; it stops growing where
// the panel row ends (1024 pixels of 12-pixel characters, less the
// prompt), a longer start text is kept; Esc says that it was refused.
TEST_F(EditLineTest, ControlKeysAndAnEndlessTypist) {
    EXPECT_EQ(Edit("", "a{Tab}b{Ctrl+B}{Ctrl+Z}c{Enter}"), "abc");
    std::string many(200, 'x');
    std::string typed = Edit("", many + "{Enter}");
    // 1024 / 12 gives 85 whole characters, and the prompt takes some of them; the lower bound
    // catches a limit that cuts in much too early.
    EXPECT_LT(typed.size(), 85u);
    EXPECT_GT(typed.size(), 60u);
    std::string longTitle(120, 'y');
    EXPECT_EQ(Edit(longTitle, "z{Enter}"), longTitle);
    Keys("abc{Esc}");
    std::string text = "title";
    EXPECT_FALSE(console::EditLine("T", text));
    EXPECT_EQ(text, "");
    // Enter on an empty line succeeds with the same empty text that Esc leaves, so only the return
    // value separates the two.
    Keys("{Enter}");
    text = "";
    EXPECT_TRUE(console::EditLine("T", text));
}

// The marker stops at 0 and 15 instead of wrapping round. Enter, "]" and Space (with values
// hidden) accept the marked colour, while Esc and "[" give -1.
TEST(ChooseColour, KeysMoveTheMarkerAndEndTheChooser) {
    StartHeadless();
    struct Case {
        const char* keys;
        int start, showValues, colour;
    } cases[] = {
        {"{Left}{Enter}", 0, 0, 0},        {"{Right}{Enter}", 15, 0, 15},
        {"{Right}{Right}{Esc}", 3, 0, -1}, {"{Right}]", 3, 0, 4},
        {"{Left}{Space}", 3, 0, 2},        {"{Right}[", 3, 1, -1},
        {"x{PgUp}{Left}{Enter}", 3, 1, 2},
    };
    for (const Case& k : cases) {
        Keys(k.keys);
        int values[16] = {};
        int colour = k.start;
        console::ChooseColour("Толщина", k.showValues, colour, values);
        EXPECT_EQ(colour, k.colour) << k.keys;
    }
}

// With values shown, Space opens a number entry for the marked colour instead of ending the
// chooser. That is why the first row needs two Enters: one for the number, one for the chooser. Up
// and Down step by one, so 2 + 1 + 1 - 1 gives 3.
TEST(ChooseColour, ValuesChangeWithUpDownAndNumberEntry) {
    StartHeadless();
    struct Case {
        const char* keys;
        int showValues, expected;
    } cases[] = {
        {"{Space}5{Enter}{Enter}", 1, 5},
        {"{Space}2.5{Enter}{Enter}", 1, 2},
        {"{Space}{Esc}{Enter}", 1, 2},
        {"{Up}{Up}{Down}{Enter}", 1, 3},
        {"{Up}{Enter}", 0, 3},  // changed even when not shown
    };
    for (const Case& k : cases) {
        Keys(k.keys);
        int values[16] = {};
        values[3] = 2;
        int colour = 3;
        console::ChooseColour("T", k.showValues, colour, values);
        EXPECT_EQ(values[3], k.expected) << k.keys;
        EXPECT_EQ(colour, 3) << k.keys;
        // Both neighbours start at 0, so a nonzero sum means that a change landed beside the
        // marked colour.
        EXPECT_EQ(values[2] + values[4], 0) << k.keys;
    }
}

}  // namespace

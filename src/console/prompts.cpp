// Prompts in the panel: number entry, the line editor with its own Russian
// layout, and the colour chooser.
#include "console/prompts.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string_view>

#include "base/numbers.h"
#include "base/parse.h"
#include "base/report.h"
#include "base/text.h"
#include "console/console.h"
#include "platform/device.h"
#include "platform/keys.h"

namespace console {

using platform::Device;
using namespace platform::keys;

namespace {

// Draws one text in the panel in the given colour, then returns to the text colour.
void PanelText(const std::string& text, int x, int y, int colour) {
    // Text is also erased through this helper, by drawing it again at the same place in the
    // panel's background colour. That works only while the string and position are still those
    // that were drawn.
    SetColour(colour);
    TextOut(text, x, y, Metrics().charHeight, Metrics().charWidth);
    SetColour(PanelTextColour());
}

}  // namespace

namespace {

// What a typed text is.
enum class Reading { Number, Empty, NotANumber, OutOfRange };

// The comma belongs here because typed numbers may have a decimal comma.
bool NumberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ',' || c == 'e' ||
           c == 'E';
}

// The number of a typed text; limit: the largest magnitude the value takes.
Reading ReadTyped(const std::string& input, double limit, double& number) {
    // Leading blanks and commas are skipped and the whole rest must be one number: "12,5" reads as
    // 12.5, while "12abc" is refused because the parser stops after two characters. A text of
    // blanks alone is not Empty but NotANumber. The output number is written only on success.
    if (input.empty()) return Reading::Empty;
    size_t start = input.find_first_not_of(" ,");
    if (start == std::string::npos) return Reading::NotANumber;
    std::string_view rest = std::string_view(input).substr(start);
    double v = 0;
    size_t used = base::ParseLeadingDouble(rest, v, /*decimalComma=*/true, /*exponent=*/true);
    if (used == 0) {
        // Digits that no double holds (a 400-digit number, 1e999) are a
        // number all the same, only too large.
        bool numberLike = std::all_of(rest.begin(), rest.end(), NumberCharacter) &&
                          rest.find_first_of("0123456789") != std::string_view::npos;
        return numberLike ? Reading::OutOfRange : Reading::NotANumber;
    }
    if (used != rest.size()) return Reading::NotANumber;
    // Written as a negated comparison so that a value that is not a number, for which every
    // comparison is false, is refused too.
    if (!(std::fabs(v) <= limit)) return Reading::OutOfRange;
    number = v == 0 ? 0.0 : v;  // "-0" reads as a plain zero
    return Reading::Number;
}

constexpr double kFloatLimit = FLT_MAX;
constexpr double kIntegerLimit = INT_MAX - 1.0;  // rounded, still an int

// Says why a typed text was not taken; the entry then asks again.
void ReportNotTaken(Reading reading, const std::string& input) {
    std::string shown = input.substr(0, 40);
    base::ReportError(
        base::cp866(reading == Reading::OutOfRange ? " Число вне допустимых пределов: "
                                                   : " Введено не число: ") +
            shown,
        base::cp866(" Введите число еще раз"));
}

// The entry's keys until a number is taken, nothing is typed or the entry
// is refused; number: what was typed, within limit.
Entry TypeNumber(const std::string& prompt, float value, double limit, double& number) {
    const ScreenMetrics& m = Metrics();
    std::string p = SelectLanguage(prompt);
    // Leaves room for the prompt and the current value. A prompt of 10 characters with a 12-place
    // number makes 26 characters, ending near pixel 5 + 26 * 7 = 187 at width 7; typed characters
    // start at column(1) = 30 * 8 = 240. They are spaced one pixel wider than the prompt's.
    int q = static_cast<int>(p.size()) + 19;
    auto column = [&](int k) { return (q + k) * (m.charWidth + 1); };
    std::string input;
    // The painter captures input by reference, so a repaint after a resize shows what has been
    // typed so far. For the same reason it must be replaced before this function returns.
    PanelPainter before = SetPanelPainter([&] {
        ClearPanel();
        TextOut(p + " " + base::FormatFixed(value, 12, 6) + " = ", 5, m.rowHeight, m.charHeight,
                m.charWidth);
        for (size_t i = 0; i < input.size(); i++)
            TextOut(input.substr(i, 1), column(static_cast<int>(i) + 1), m.rowHeight, m.charHeight,
                    m.charWidth);
    });
    RepaintPanel();
    // Esc and "[" leave the loop without setting a result, so this start value is their answer.
    Entry entry = Entry::Refused;
    for (;;) {
        uint8_t key = Device.ReadKey();
        int n = static_cast<int>(input.size());
        // An extended key arrives as two reads; if the second were left, its code would be taken
        // for a typed character.
        if (key == kKeyExtended) {
            Device.ReadKey();  // extended keys change nothing here
            continue;
        }
        if (key == kKeyBackspace) {
            if (n == 0) continue;
            Device.SetWriteMode(0);
            // The character is overdrawn before it is removed, while its text and column are still
            // known.
            PanelText(input.substr(n - 1, 1), column(n), m.rowHeight, PanelBackColour());
            input.pop_back();
            continue;
        }
        // Space ends the entry as well, so neither it nor the square brackets can become part of
        // the typed text.
        if (key == kKeyEnter || key == ']' || key == ' ') {
            TextOut(input, column(n + 3), m.rowHeight, m.charHeight, m.charWidth);
            Device.Delay(100);
            Reading reading = ReadTyped(input, limit, number);
            if (reading == Reading::Empty) {
                entry = Entry::Empty;
                break;
            }
            if (reading == Reading::Number) {
                // Shows for a moment the number as it was understood. The cast to float is in
                // range because both limits passed in are at most FLT_MAX.
                TextOut(base::FormatFixed(static_cast<float>(number), 10, 3), column(n + 8),
                        m.rowHeight, m.charHeight, m.charWidth);
                Device.Delay(300);
                entry = Entry::Accepted;
                break;
            }
            // The report may use the panel for its message, so the entry starts over with an empty
            // input and a full repaint.
            ReportNotTaken(reading, input);
            input.clear();
            RepaintPanel();
            continue;
        }
        if (key == kKeyEscape || key == '[') break;
        // Other bytes are accepted unchecked here, letters included; ReadTyped judges the whole
        // text when the entry is ended.
        input += static_cast<char>(key);
        TextOut(input.substr(n, 1), column(n + 1), m.rowHeight, m.charHeight, m.charWidth);
    }
    // Reached by each way out of the loop. The previous painter goes back before the locals it
    // refers to are gone, and the inner viewport is set again for the drawing.
    SetPanelPainter(before);
    SetInnerViewport();
    return entry;
}

}  // namespace

// Reads a text without asking or reporting: a text that is no number and one out of range both
// come back as Refused. The value changes only with Accepted.
Entry ParseNumber(const std::string& input, float& value) {
    double number = 0;
    switch (ReadTyped(input, kFloatLimit, number)) {
        case Reading::Empty:
            return Entry::Empty;
        case Reading::Number:
            value = static_cast<float>(number);
            return Entry::Accepted;
        default:
            return Entry::Refused;
    }
}

// The value is shown as the current one and overwritten only with Accepted, so an empty entry or
// Esc keeps it.
Entry NumberEntry(const std::string& prompt, float& value) {
    double number = 0;
    Entry entry = TypeNumber(prompt, value, kFloatLimit, number);
    if (entry == Entry::Accepted) value = static_cast<float>(number);
    return entry;
}

Entry IntegerEntry(const std::string& prompt, int& value) {
    double number = 0;
    Entry entry = TypeNumber(prompt, static_cast<float>(value), kIntegerLimit, number);
    if (entry == Entry::Accepted) value = static_cast<int>(base::RoundHalfEven(number));
    return entry;
}

// The two strings are matched by position: F is at index 5 of the first and gives the letter at
// index 5 of the second. Converting to code page 866 makes each Russian letter one byte, which
// keeps the indexes aligned. Both strings must be edited together; a character not listed, such as
// a digit, comes back unchanged.
unsigned char RussianLayout(unsigned char typed) {
    static const char* const kLatin =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz[]{};:'\",<.>/?@#$^&`~|";
    static const std::string kRussian =
        base::cp866("ФИСВУАПРШОЛДЬТЩЗЙКЫЕГМЦЧНЯфисвуапршолдьтщзйкыегмцчняхъХЪжЖэЭбБюЮ.,\"N;:?ёЁ/");
    for (int i = 0; kLatin[i] != 0; ++i)
        if (static_cast<unsigned char>(kLatin[i]) == typed)
            return static_cast<unsigned char>(kRussian[i]);
    return typed;
}

namespace {

// Called with the text colour to show the help and with the background colour to erase it. Erasing
// needs the layout the help was drawn for, since the wording depends on it.
void DrawLayoutHelp(int layout, int colour) {
    const ScreenMetrics& m = Metrics();
    SetColour(colour);
    int y1 = 3 * m.rowHeight + 1, y2 = 4 * m.rowHeight + 1, x2 = 40 * m.charWidth + 5;
    TextOut(base::cp866(layout == 0 ? "Латинский шрифт." : "Русский шрифт."), 5, y1, m.charHeight,
            m.charWidth);
    TextOut(base::cp866("Переключение - Ctrl-A."), 5, y2, m.charHeight, m.charWidth);
    TextOut(base::cp866(layout == 0 ? "Знаки ! @ # $ % ^ & * ( )" : "Знаки ! \" № ; % : ? * ( )"),
            x2, y1, m.charHeight, m.charWidth);
    TextOut("Shift 1 2 3 4 5 6 7 8 9 0", x2, y2, m.charHeight, m.charWidth);
    SetColour(PanelTextColour());
}

}  // namespace

// Edits the caller's string in place, starting with the cursor behind its last character. Esc
// empties the string and returns false, so a caller that needs the old text has to keep a copy.
bool EditLine(const std::string& prompt, std::string& text, size_t maximum) {
    const ScreenMetrics& m = Metrics();
    std::string p = SelectLanguage(prompt);
    SetTextEscapeMode(1);
    int oldColour = Device.GetColor();
    // The prompt is drawn with five more characters, "    :". With 6 characters in the prompt and
    // a width of 7, q is 11 and the text begins at pixel 84, just past the colon.
    int q = static_cast<int>(p.size()) + 5;
    // What the row shows after the prompt, with room for the cursor.
    int fits = m.screenWidth / m.charWidth - q - 2;
    // At a width of 639 with 7-pixel characters and q = 11 there is room for 91 - 11 - 2 = 78
    // bytes. The floor of 8 also keeps a negative room from turning into a huge size_t. A text
    // that is already longer is kept but takes no further characters.
    size_t limit = std::min(maximum, static_cast<size_t>(std::max(fits, 8)));
    bool refused = false;
    // The cursor counts from 1 and stands under character k; size + 1 is the place behind the last
    // one. The branches below keep k within this range.
    int k = static_cast<int>(text.size()) + 1;
    auto drawText = [&](int colour) {
        PanelText(text, (q + 1) * m.charWidth, m.rowHeight, colour);
    };
    auto drawCursor = [&](int colour) {
        PanelText("-", (q + k) * m.charWidth, 2 * m.rowHeight + 1, colour);
    };
    PanelPainter before = SetPanelPainter([&] {
        ClearPanel();
        TextOut(p + "    :", 5, m.rowHeight, m.charHeight, m.charWidth);
        drawText(PanelTextColour());
        drawCursor(PanelTextColour());
        DrawLayoutHelp(KeyboardLayout(), PanelTextColour());
    });
    RepaintPanel();
    for (;;) {
        uint8_t key = Device.ReadRawKey();
        if (key == kKeyExtended) {
            uint8_t code = Device.ReadRawKey();
            if (code == kExtLeft && k > 1) {
                drawCursor(PanelBackColour());
                --k;
                drawCursor(PanelTextColour());
            } else if (code == kExtRight && k <= static_cast<int>(text.size())) {
                drawCursor(PanelBackColour());
                ++k;
                drawCursor(PanelTextColour());
            }
            continue;
        }
        if (key == kKeyBackspace) {
            if (k > 1) {
                // Text and cursor are erased in their old state first; after the change the old
                // pixels could no longer be overdrawn exactly.
                drawText(PanelBackColour());
                drawCursor(PanelBackColour());
                // Removes the character to the left of the cursor: in "abc" with k = 4 that is
                // index 2, the "c".
                text.erase(k - 2, 1);
                --k;
                drawText(PanelTextColour());
                drawCursor(PanelTextColour());
            }
            continue;
        }
        if (key == kKeyEnter) {
            TextOut(text, (q + k + 3) * m.charWidth, m.rowHeight, m.charHeight, m.charWidth);
            Device.Delay(100);
            break;
        }
        if (key == kKeyEscape) {
            text.clear();
            refused = true;
            break;
        }
        if (key == kKeyCtrlA) {
            // The old help is erased before the layout changes, because DrawLayoutHelp picks its
            // wording by the layout it is given.
            DrawLayoutHelp(KeyboardLayout(), PanelBackColour());
            SetKeyboardLayout(1 - KeyboardLayout());
            DrawLayoutHelp(KeyboardLayout(), PanelTextColour());
            continue;
        }
        // Cyrillic typed with a Russian system layout arrives in code page
        // 1251; the program's text is 866.
        unsigned char ch = key;
        // Tab and the other control keys put nothing into a name or title.
        if (ch < 32 || ch == 127 || text.size() >= limit) continue;
        // Bytes from 128 up are already Russian letters and change only their code page; the
        // layout table is applied to the others alone, so a letter is not translated twice.
        if (ch >= 128)
            ch =
                static_cast<unsigned char>(ToCodePage866(std::string(1, static_cast<char>(ch)))[0]);
        else if (KeyboardLayout() == 1 && ch >= 32)
            ch = RussianLayout(ch);
        drawText(PanelBackColour());
        drawCursor(PanelBackColour());
        // Inserts in front of the character under the cursor: in "ac" with k = 2 the new one goes
        // to index 1, between the two.
        text.insert(static_cast<size_t>(k - 1), 1, static_cast<char>(ch));
        ++k;
        drawText(PanelTextColour());
        drawCursor(PanelTextColour());
    }
    // The painter refers to the locals of this call, so the earlier one is put back on both ways
    // out, Enter and Esc.
    SetPanelPainter(before);
    SetColour(oldColour);
    SetTextEscapeMode(0);
    SetInnerViewport();
    return !refused;
}

namespace {

// A fixed size, because the chooser is laid out in fixed pixels and does not follow the metrics.
void SmallText(const std::string& text, int x, int y) { TextOut(text, x, y, 7, 7); }

void DrawColourChooser(const std::string& title) {
    ClearPanel();
    for (int i = 0; i < 16; ++i) {
        // Cells are 35 pixels apart: colour 3 starts at 35 * 3 + 84 = 189 and its box runs from
        // 191 to 222.
        int x = 35 * i + 84;
        SetColour(i);
        for (int y = 2; y <= 16; ++y) Device.DrawLine(x + 2, y, x + 33, y);
        SetColour(PanelTextColour());
        Device.MoveToPoint(x + 2, 2);
        Device.LineToPoint(x + 2, 16);
        Device.LineToPoint(x + 33, 16);
        Device.LineToPoint(x + 33, 2);
        Device.LineToPoint(x + 2, 2);
        SmallText(base::FormatInt(i, 2), x + 8, 25);
    }
    SmallText(base::cp866(" Цвет"), 1, 25);
    SmallText(title, 1, 39);
}

// Five places of 7 pixels make 35, the distance between the chooser's cells, so each number stands
// under its own colour. Changing one width means changing the other.
std::string ValuesRow(const int values[16]) {
    std::string row;
    for (int i = 0; i < 16; ++i) row += base::FormatInt(values[i], 5);
    return row;
}

}  // namespace

// Starts on the given colour, moved into 0 to 15, and gives back the chosen one or -1 when
// refused. Changes to values are made directly in the caller's array, so Esc does not undo them.
void ChooseColour(const std::string& title, int showValues, int& colour, int values[16]) {
    std::string shownTitle = SelectLanguage(title);
    int cur = colour < 0 ? 0 : colour > 15 ? 15 : colour;
    colour = -1;
    DrawColourChooser(shownTitle);
    for (;;) {
        SetColour(PanelTextColour());
        if (showValues == 1) SmallText(ValuesRow(values), 70, 39);
        // Five characters of 7 pixels underline one 35-pixel cell. The marker is erased right
        // after the key, while cur still names the cell it was drawn under.
        SmallText("=====", 35 * cur + 86, 32);
        uint8_t key = Device.ReadKey();
        SetColour(PanelBackColour());
        SmallText("=====", 35 * cur + 86, 32);
        SetColour(PanelTextColour());
        // Space edits the number under the marked colour when values are shown, and accepts the
        // colour when showValues is 0. The entry takes over the panel, so the chooser is drawn
        // anew; a refused entry leaves the number as it was.
        if (key == ' ' && showValues == 1) {
            IntegerEntry(shownTitle + " = ", values[cur]);
            DrawColourChooser(shownTitle);
            continue;
        }
        // The row is erased before Up or Down change it, so no old digit stays.
        if (showValues == 1) {
            SetColour(PanelBackColour());
            SmallText(ValuesRow(values), 70, 39);
            SetColour(PanelTextColour());
        }
        if (key == kKeyExtended) {
            // The second read carries the code of the arrow. Left and right stop at colours 0 and
            // 15 instead of wrapping round.
            uint8_t code = Device.ReadKey();
            if (code == kExtLeft && cur > 0) --cur;
            if (code == kExtRight && cur < 15) ++cur;
            if (code == kExtUp) ++values[cur];
            if (code == kExtDown) --values[cur];
        }
        // Leaves colour at the -1 set on entry, which tells the caller that nothing was chosen.
        if (key == kKeyEscape || key == '[') break;
        if (key == kKeyEnter || key == ']' || (key == ' ' && showValues == 0)) {
            colour = cur;
            break;
        }
    }
    SetColour(PanelTextColour());
    SetInnerViewport();
}

}  // namespace console

// Prompts in the panel: number entry, line editor and colour chooser.
#pragma once

#include <string>

namespace console {

// The line editor's layout: 0 Latin, 1 Russian (Ctrl+A switches it).
int KeyboardLayout();
void SetKeyboardLayout(int layout);

// How an entry ended: a number typed and taken (the value replaced),
// nothing typed (the value unchanged), or refused with Esc or "[" (the
// value unchanged).
enum class Entry { Accepted, Empty, Refused };

// Number entry. Text that is not one number ("abc", "1.2.3", "7x") and a
// number beyond what the value can hold are not taken: a message says so
// and the entry asks again, the value as it was.
Entry NumberEntry(const std::string& prompt, float& value);
// The same for a whole number: the number typed is rounded to the nearest
// integer (halves to even).
Entry IntegerEntry(const std::string& prompt, int& value);
// Reads a typed text as NumberEntry does: blanks and commas before the
// number are passed over, a comma may be the decimal point, an exponent may
// follow. Empty for an empty text; Refused (the value unchanged) for a text
// that is not one number or a number no 32-bit float holds.
Entry ParseNumber(const std::string& input, float& value);
// The line editor. Printable characters only, and no more of them than
// the panel row shows after the prompt (nor than maximum); a text that is
// longer already is kept, but grows no more. False when refused with Esc
// (the text is then empty).
bool EditLine(const std::string& prompt, std::string& text, size_t maximum = 255);
void ChooseColour(const std::string& title, int showValues, int& colour, int values[16]);

// The line editor's Russian layout for typed characters 32..126 (code page 866).
unsigned char RussianLayout(unsigned char typed);

}  // namespace console

// Prompts in the panel: number entry, line editor and colour chooser.
#pragma once

#include <string>

namespace console {

// The line editor's layout: 0 Latin, 1 Russian (Ctrl+A switches it).
int KeyboardLayout();
void SetKeyboardLayout(int layout);

// Status: -1 refused, 0 nothing typed (value unchanged), 1 accepted.
void NumberEntry(const std::string& prompt, float& value, int& status);
void IntegerEntry(const std::string& prompt, int& value, int& status);
// Parses a typed number the way NumberEntry does (status 0 for empty input).
void ParseNumber(const std::string& input, float& value, int& status);
// The line editor. Printable characters only, and no more of them than
// the panel row shows after the prompt (nor than maximum); a text that is
// longer already is kept, but grows no more. False when refused with Esc
// (the text is then empty).
bool EditLine(const std::string& prompt, std::string& text, size_t maximum = 255);
void ChooseColour(const std::string& title, int showValues, int& colour, int values[16]);

// The line editor's Russian layout for typed characters 32..126 (code page 866).
unsigned char RussianLayout(unsigned char typed);

}  // namespace console

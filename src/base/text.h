// Text encodings. Program text is code page 866 held as bytes in std::string;
// sources are UTF-8 and are converted once with cp866("..."). Keyboard input
// arrives in code page 1251; the operating system and batch output use UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// UTF-8 literal -> code page 866 bytes (characters missing from 866 become '?').
std::string cp866(std::string_view utf8);

std::string Utf8FromCp866(std::string_view text);
std::string Cp866FromUtf8(std::string_view utf8);
std::string Utf8FromCp1251(std::string_view text);
std::string Cp1251FromUtf8(std::string_view utf8);
// Code page 1251 to 866 byte for byte: the Cyrillic letters moved, all else kept.
std::string ToCodePage866(const std::string& text);

// One Unicode character in code page 1251 or 866; -1 when the page lacks it.
int Cp1251FromCodepoint(char32_t c);
int Cp866FromCodepoint(char32_t c);

// Decodes one UTF-8 character at text[pos], advancing pos; invalid bytes give U+FFFD.
char32_t NextCodepoint(std::string_view text, size_t& pos);
void AppendUtf8(std::string& out, char32_t c);

// ASCII-only case change (the program upper-cases only a..z).
std::string UpperAscii(std::string_view text);

}  // namespace base

// The one number parser of the program: every file reader and every entry
// field reads its numbers here. Plain decimal notation only (a sign, digits,
// one decimal point, an exponent); "nan", "inf", hexadecimal floats and
// embedded blanks are refused, as are values a 32-bit float cannot hold.
// Locale-independent (std::from_chars).
#pragma once

#include <cstddef>
#include <string_view>

namespace base {

// The whole token must be the number.
bool ParseInt(std::string_view token, int& value);
bool ParseDouble(std::string_view token, double& value);  // finite
bool ParseFloat(std::string_view token, float& value);    // finite, within float range

// The number at the start of text, as far as it goes (entry fields read
// "7x" as 7). decimalComma: a ',' also marks the decimal point; exponent:
// whether an exponent is part of the number. Returns the characters used,
// 0 when text does not start with digits (after an optional sign).
size_t ParseLeadingDouble(std::string_view text, double& value, bool decimalComma, bool exponent);

}  // namespace base

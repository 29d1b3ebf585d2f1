// Number formatting and rounding shared by every module.
#pragma once

#include <string>

namespace base {

// Nearest integer, halves to even (the rounding the program uses throughout).
long RoundHalfEven(double value);

// Integer right-aligned in width (a wider number widens the field).
std::string FormatInt(long value, int width);

// Fixed-point with the given decimals, right-aligned in width.
std::string FormatFixed(double value, int width, int decimals);

// decimals < 1: the value rounded to an integer in width; else FormatFixed.
std::string FormatReal(double value, int width, int decimals);

}  // namespace base

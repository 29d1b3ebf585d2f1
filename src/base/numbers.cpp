/*
 * Rounds doubles to integers and prints numbers through snprintf into fixed buffers, which cut off
 * text wider than they hold.
 */
#include "base/numbers.h"

#include <cmath>
#include <cstdio>

namespace base {

long RoundHalfEven(double value) {
    if (!std::isfinite(value)) return 0;
    double r = std::nearbyint(value);  // default rounding mode: to nearest, ties to even
    // Clamps to the 32-bit range even where long is wider, so 3e9 gives 2147483647.
    if (r > 2147483647.0) return 2147483647L;
    if (r < -2147483648.0) return -2147483648L;
    return static_cast<long>(r);
}

std::string FormatInt(long value, int width) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*ld", width, value);
    return buf;
}

std::string FormatFixed(double value, int width, int decimals) {
    char buf[512];
    if (decimals < 0) decimals = 0;
    // With this cap the longest double (309 digits, sign, point, 30 decimals) fits in buf.
    if (decimals > 30) decimals = 30;
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, value);
    return buf;
}

std::string FormatReal(double value, int width, int decimals) {
    // Going through an integer prints -0.4 as 0, not -0.
    if (decimals < 1) return FormatInt(RoundHalfEven(value), width);
    return FormatFixed(value, width, decimals);
}

}  // namespace base

/*
 * Turns text into numbers in two steps: NumberLength measures how much of the text is a plain
 * number, and Convert hands just that stretch to std::from_chars. ParseDouble demands that the
 * stretch cover the whole token, while ParseLeadingDouble accepts whatever follows it. ParseInt
 * goes to from_chars directly. Output arguments are written only on success, so a caller's default
 * survives a refusal.
 */
#include "base/parse.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace base {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the plain decimal number at the start of text: sign, digits,
// point, digits, exponent. 0 when no digit is there. The exponent counts
// only when it has digits of its own.
size_t NumberLength(std::string_view text, bool decimalComma, bool exponent) {
    size_t i = 0, digits = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    // Digits on one side of the point are enough: "5." and ".5" pass, "." alone does not.
    if (i < text.size() && (text[i] == '.' || (decimalComma && text[i] == ','))) {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (exponent && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        size_t start = j;
        while (j < text.size() && IsDigit(text[j])) ++j;
        // Without exponent digits i stays before the 'e': "7e+" has length 1, "7e+2" length 4.
        if (j > start) i = j;
    }
    return i;
}

// from_chars on a number NumberLength accepted (it takes no '+' and no ',').
bool Convert(std::string_view number, double& value) {
    if (number.find_first_of("+,") == std::string_view::npos) {
        // The usual number: straight from the text, no copy.
        double v = 0;
        auto result = std::from_chars(number.data(), number.data() + number.size(), v,
                                      std::chars_format::general);
        // A number out of range, such as 1e999, comes back with an error code and is refused.
        if (result.ec != std::errc() || result.ptr != number.data() + number.size() ||
            !std::isfinite(v))
            return false;
        value = v;
        return true;
    }
    std::string plain;
    plain.reserve(number.size());
    for (char c : number) {
        // Drops the exponent's '+' too: "+1,5e+2" becomes "1.5e2".
        if (c == '+') continue;
        plain += c == ',' ? '.' : c;
    }
    double v = 0;
    auto result =
        std::from_chars(plain.data(), plain.data() + plain.size(), v, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != plain.data() + plain.size() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

}  // namespace

bool ParseInt(std::string_view token, int& value) {
    size_t start = !token.empty() && token[0] == '+' ? 1 : 0;
    std::string_view body = token.substr(start);
    // from_chars would accept the '-' left over from "+-5", so a second sign is refused here.
    if (body.empty() || body[0] == '+' || (body[0] == '-' && start == 1)) return false;
    int v = 0;
    auto result = std::from_chars(body.data(), body.data() + body.size(), v, 10);
    if (result.ec != std::errc() || result.ptr != body.data() + body.size()) return false;
    value = v;
    return true;
}

bool ParseDouble(std::string_view token, double& value) {
    // from_chars itself reads "nan" and "inf"; the length check keeps them out.
    if (token.empty() || NumberLength(token, false, true) != token.size()) return false;
    return Convert(token, value);
}

bool ParseFloat(std::string_view token, float& value) {
    double v = 0;
    // Tested as a double, because casting a value beyond float range is undefined.
    if (!ParseDouble(token, v) || std::fabs(v) > FLT_MAX) return false;
    value = static_cast<float>(v);
    return true;
}

size_t ParseLeadingDouble(std::string_view text, double& value, bool decimalComma, bool exponent) {
    size_t length = NumberLength(text, decimalComma, exponent);
    // A number that overflows also returns 0, with value unchanged.
    if (length == 0 || !Convert(text.substr(0, length), value)) return 0;
    return length;
}

}  // namespace base

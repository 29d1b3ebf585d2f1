// Fixed-point text without printf's cost. A picture's coordinates are
// floats, and a float times 10^d (d <= 3) is exact in a double: rounding
// that product to an integer, to even on a tie as printf does, gives
// printf's digits. Other values go through printf.
#include "export/fixed_point.h"

#include <cmath>

#include "base/numbers.h"

namespace exporter {

std::string FixedPoint(double value, int width, int decimals) {
    static const double kScale[] = {1, 10, 100, 1000};
    bool isFloat = static_cast<double>(static_cast<float>(value)) == value;
    double scaled = decimals >= 0 && decimals <= 3 ? value * kScale[decimals] : 0;
    if (!isFloat || decimals < 0 || decimals > 3 || !(std::fabs(scaled) < 1e15))
        return base::FormatFixed(value, width, decimals);
    long long n = std::llrint(std::fabs(scaled));
    char digits[32];
    int length = 0;
    for (long long rest = n; length <= decimals || rest > 0; rest /= 10) {
        if (length == decimals && decimals > 0) digits[length++] = '.';
        digits[length++] = static_cast<char>('0' + rest % 10);
    }
    if (std::signbit(value)) digits[length++] = '-';
    std::string text(length < width ? width - length : 0, ' ');
    while (length > 0) text += digits[--length];
    return text;
}

}  // namespace exporter

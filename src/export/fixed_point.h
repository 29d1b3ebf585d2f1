// Fixed-point text of the output files, as printf's "%*.*f" writes it.
#pragma once

#include <string>

namespace exporter {

// value with decimals (0..3) digits after the point, right-aligned in width.
std::string FixedPoint(double value, int width, int decimals);

}  // namespace exporter

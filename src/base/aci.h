// The AutoCAD colour index (ACI): the 255 colours a DXF file names by
// number (group 62), as RGB, and the index nearest to an RGB colour. The
// DXF writer gives each of the program's colours its nearest index; the
// DXF reader takes an index back to the nearest of the program's colours.
#pragma once

#include <cstdint>

namespace base {

constexpr int kAciCount = 256;  // indices 1..255; 0 is no colour of its own (BYBLOCK)

// 0xRRGGBB of index 1..255; 0 for any other index.
uint32_t AciRgb(int index);
// The index 1..255 nearest to the colour (squared RGB distance; of two
// equally near the lower index).
int NearestAci(uint32_t rgb);
// The squared RGB distance of two colours.
int RgbDistance(uint32_t a, uint32_t b);

}  // namespace base

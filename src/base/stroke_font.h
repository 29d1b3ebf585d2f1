// The stroke font: glyphs as polylines in a 70 by 70 cell, indexed by code
// page 866 (codes 256..511 are the second font slot).
#pragma once

#include <cstdint>

namespace base {

constexpr int kFontCodes = 512;
constexpr int kFontPointLimit = 7001;
constexpr int kGlyphAdvance = 70;

struct StrokeFontTable {
    uint8_t count[kFontCodes];    // stroke points of the glyph; 0: no glyph
    int32_t first[kFontCodes];    // index of its first point
    uint8_t advance[kFontCodes];  // horizontal advance in font units
    int8_t x[kFontPointLimit];
    int8_t y[kFontPointLimit];
    uint8_t pen[kFontPointLimit];  // 1 move to the point, 0 draw to it
    int pointCount;
};

// The font used by DrawText: the built-in one, loaded on first use.
const StrokeFontTable& StrokeFont();

// The built-in font as byte pairs: (code, 255) starts a glyph, (p, y) adds a
// point (p > 127: move to x = 256 - p; otherwise draw to x = p; y signed),
// a first byte 255 ends the data.
const unsigned char* BuiltInFontData(int& size);

// Reads byte-pair data into font (slot 1 becomes a copy of slot 0) and returns
// the number of glyphs defined. A code defined twice keeps its first glyph.
int LoadStrokeFont(const unsigned char* data, int size, StrokeFontTable& font);

// 0: a backslash or "|" in a text switches to indices and exponents; 2:
// both are drawn as they are (file names); 1 while the line editor runs.
int TextEscapeMode();
void SetTextEscapeMode(int mode);

}  // namespace base

// The drawing colour: colours 0..15 are the sixteen base colours, 16..527
// eight shading ramps of 64 steps. SetColour hands the colour to the device
// and keeps its hue, by which shading picks its ramp and the drawing's line
// style follows the colour.
#pragma once

namespace platform {

// The sixteen base colours by name.
enum Colour : int {
    kBlack = 0,
    kBlue = 1,
    kGreen = 2,
    kCyan = 3,
    kRed = 4,
    kMagenta = 5,
    kBrown = 6,
    kLightGrey = 7,
    kDarkGrey = 8,
    kLightBlue = 9,
    kLightGreen = 10,
    kLightCyan = 11,
    kLightRed = 12,
    kLightMagenta = 13,
    kYellow = 14,
    kWhite = 15,
};

void SetColour(int colour);
// The hue (0..7) of the colour SetColour last set: a shade's ramp has none (0),
// dark grey is light grey's (7), the others their colour modulo 8.
int CurrentHue();

}  // namespace platform

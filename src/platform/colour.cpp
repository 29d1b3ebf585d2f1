#include "platform/colour.h"

#include "platform/device.h"

namespace platform {

namespace {

int currentHue = 7;  // white, the device's colour at start

}  // namespace

void SetColour(int colour) {
    if (colour >= 16 || colour < 0)
        currentHue = 0;
    else if (colour == kDarkGrey)
        currentHue = 7;
    else
        currentHue = colour % 8;
    Device.SetColor(colour);
}

int CurrentHue() { return currentHue; }

}  // namespace platform

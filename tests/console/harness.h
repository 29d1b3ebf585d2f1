// The headless platform, started once for the test binary, and key scripts.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "platform/device.h"
#include "platform/platform.h"

namespace testing_console {

inline void StartHeadless() {
    static bool started = false;
    if (started) return;
    platform::Options options;
    options.backend = platform::Backend::Headless;
    std::string error;
    ASSERT_TRUE(platform::StartPlatform(options, error)) << error;
    console::InitScreen();
    platform::Device.EnablePixelPlot();
    started = true;
}

inline void Keys(const std::string& script) {
    std::string error;
    ASSERT_TRUE(platform::QueueKeyScript(script, error)) << error;
}

// Clears the whole client area to black and draws in colour 15 from (0, 0).
inline void ClearScreen() {
    platform::Device.SetViewport(0, 0, platform::FramebufferWidth() - 1,
                                 platform::FramebufferHeight() - 1);
    platform::Device.SetBackground(0);
    platform::Device.ClearViewport();
    console::SetColour(15);
}

struct LitBox {
    int count = 0, x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
};

// The lit (non-black) pixels of a client rectangle and their bounding box.
inline LitBox Lit(int x1, int y1, int x2, int y2) {
    LitBox box;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (platform::PixelAt(x, y) != 0) {
                ++box.count;
                box.x1 = std::min(box.x1, x);
                box.y1 = std::min(box.y1, y);
                box.x2 = std::max(box.x2, x);
                box.y2 = std::max(box.y2, y);
            }
    return box;
}

}  // namespace testing_console

// The headless platform, started once for the test binary, and key scripts.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "platform/device.h"
#include "platform/platform.h"

namespace testing_menu {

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

}  // namespace testing_menu

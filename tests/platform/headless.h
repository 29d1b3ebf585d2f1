// One headless platform for the whole test binary, started on first use.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/device.h"
#include "platform/platform.h"

// Starts a 200 by 150 headless platform on the first call and shares it among all tests.
constexpr int kTestWidth = 200;
constexpr int kTestHeight = 150;

inline bool StartHeadlessOnce() {
    // The initializer of a static local runs once, so a failed start is remembered and not tried
    // again.
    static bool started = [] {
        platform::Options options;
        options.backend = platform::Backend::Headless;
        options.width = kTestWidth;
        options.height = kTestHeight;
        platform::EnableDepthBuffer(true);
        std::string error;
        if (!platform::StartPlatform(options, error)) return false;
        platform::Device.InitDevice();
        return true;
    }();
    return started;
}

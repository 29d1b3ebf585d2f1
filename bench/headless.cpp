/*
 * Moves the process into a fresh temporary folder, then starts the headless platform there, and
 * only after that connects the hooks and sets up the views.
 */
#include "headless.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/report.h"
#include "platform/device.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "view/view.h"

namespace bench {

std::filesystem::path StartHeadless(const char* name) {
    std::string pattern = std::string("/tmp/pelora-bench-") + name + "-XXXXXX";
    // mkdtemp overwrites the six X in place, so the pattern has to be a writable string.
    std::filesystem::path dir = mkdtemp(pattern.data());
    std::filesystem::current_path(dir);
    platform::Options options;
    options.backend = platform::Backend::Headless;
    std::string error;
    platform::EnableDepthBuffer(true);
    if (!platform::StartPlatform(options, error)) {
        std::fprintf(stderr, "cannot start: %s\n", error.c_str());
        std::exit(2);
    }
    shell::WireHooks();
    base::SetErrorHandler(nullptr);
    view::InitViews();
    view::SetStartValues();
    return dir;
}

}  // namespace bench

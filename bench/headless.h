// The headless program as the drawing benchmarks need it: a temporary
// working folder of its own (the overflow files go there), the headless
// platform with its depth buffer, every hook wired as the program has it,
// errors to standard error as in batch mode, and the views at their start
// values.
#pragma once

#include <filesystem>

namespace bench {

// Makes /tmp/pelora-bench-NAME-XXXXXX the working folder and starts the
// program in it; ends the process with status 2 when the platform does not
// start. Returns the folder, which the caller removes.
std::filesystem::path StartHeadless(const char* name);

}  // namespace bench

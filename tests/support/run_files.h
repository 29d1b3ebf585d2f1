// The program's temporary files (UZEL.TMP, MAT.TMP, BUF.TMP ...) live in
// the run directory of base/run_directory.h: tests look at them there, and
// plant what should make one fail in their place.
#pragma once

#include <unistd.h>

#include <filesystem>

#include "base/run_directory.h"

namespace testsupport {

// Where the run keeps name (a path that does not exist while the run has
// no directory yet).
inline std::filesystem::path RunFile(const char* name) {
    return std::filesystem::path(base::RunDirectoryPath()) / name;
}

// A directory in the place of the run's file name: creating the file then
// fails, whoever the test runs as.
inline void BlockRunFile(const char* name) {
    int fd = base::CreateRunFile(name);  // makes the run directory when there is none
    if (fd >= 0) ::close(fd);
    base::RemoveRunFile(name);
    std::filesystem::create_directory(RunFile(name));
}

}  // namespace testsupport

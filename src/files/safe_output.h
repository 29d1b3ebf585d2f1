// An output file written under a temporary name beside its own ("X.RMK"
// is written as "X.RMK.tmp") and renamed over it only when everything was
// written: a write that fails half way (a full disk, a store that fails
// while the records are read) leaves the file that was there before, never
// a half-written one.
#pragma once

#include <cstdio>
#include <string>

namespace files {

// What a writer of a user's file made of it. Unless it is written whole
// (or the user refused a question the writer asked first, with Esc), the
// file that was there before stays.
enum class Written { kWhole, kFailed, kCancelled };

struct SafeOutput {
    std::FILE* file = nullptr;   // open for writing while the output runs
    std::string path, tempPath;  // UTF-8
};

// Opens the temporary file; false when it cannot be created.
bool OpenSafeOutput(SafeOutput& out, const std::string& pathUtf8);
// Closes the temporary file. When written is true and the close succeeds
// it replaces the file at path (true); otherwise it is removed (false).
bool CloseSafeOutput(SafeOutput& out, bool written);

}  // namespace files

// A user's file written as a stream and put in place whole or not at all
// (base/safe_write.h: a temporary beside the target, renamed over it when
// everything was written; links, permissions and devices respected). A
// write that fails half way (a full disk, a store that fails while the
// records are read, a kill) leaves the file that was there before.
#pragma once

#include <cstdio>
#include <string>

#include "base/safe_write.h"

namespace files {

// What a writer of a user's file made of it. Unless it is written whole
// (or the user refused a question the writer asked first, with Esc), the
// file that was there before stays.
enum class Written { kWhole, kFailed, kCancelled };

// The stream writes through the SafeFile beside it: an open SafeOutput
// stays where it is until it is closed.
struct SafeOutput {
    std::FILE* file = nullptr;  // open for writing while the output runs
    std::string path;           // UTF-8, as given
    base::SafeFile disk;
    base::SafeOpenResult opened = base::SafeOpenResult::kFailed;
};

// Opens the output; false when it cannot (out.opened says why).
bool OpenSafeOutput(SafeOutput& out, const std::string& pathUtf8);
// Closes the stream. When written is true and every byte reached the disk
// the new contents replace the file at path (true); otherwise the file
// stays as it was (false).
bool CloseSafeOutput(SafeOutput& out, bool written);
// Why the output could not be opened or written, for batch messages.
std::string SafeOutputProblem(const SafeOutput& out);

}  // namespace files

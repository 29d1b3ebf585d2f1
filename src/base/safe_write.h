// A user's file written whole or not at all. The new contents go into a
// temporary file beside the target ("X.RMK.a1B2c3.tmp", made exclusively),
// which is synced and renamed over the target only when everything was
// written: a kill, a power cut or a full disk leaves the old file or the
// whole new one, never a cut-off one.
//
// The written file keeps what the user had: a symbolic link stays a link
// and its target gets the new contents (the temporary goes beside the
// target); the permission bits (and, where the run may, the owner) are
// kept; a read-only file is refused; a target that is not a regular file (a
// device, a FIFO) is written directly, never replaced by a regular file. A
// file with several hard links becomes a file of its own under this name.
// The temporary is removed at every end of the program (run_directory.h).
#pragma once

#include <cstddef>
#include <string>

namespace base {

enum class SafeOpenResult {
    kOpened,
    kReadOnly,   // the target exists and may not be written
    kDirectory,  // the target is a directory
    kFailed,     // the temporary (or the device) could not be opened: error
};

struct SafeFile {
    int fd = -1;
    std::string target;  // the file that gets the contents (a link's target)
    std::string temp;    // the temporary beside it; "" when the target is written directly
    int cleanupSlot = -1;
    int error = 0;                  // errno of the last failure
    bool temporaryRefused = false;  // the directory would not take the temporary
};

// Opens the output for path. followLinks false replaces a link at path
// itself (for files of the program's own fixed names, where a planted link
// must not lead the write elsewhere).
SafeOpenResult OpenSafeFile(SafeFile& file, const std::string& path, bool followLinks = true);
// All the bytes, or false (a failing disk, or the fault switch of
// record_file.h, which counts every call as one disk write).
bool WriteSafeFile(SafeFile& file, const void* data, size_t size);
// whole: syncs and puts the new contents in place (true when they are).
// Otherwise, or when that fails, the temporary goes and the target stays
// as it was.
bool CloseSafeFile(SafeFile& file, bool whole);
// What went wrong, in English for the batch messages.
std::string SafeOpenProblem(SafeOpenResult result, const SafeFile& file);

}  // namespace base

// The run's own directory for its temporary files. Every overflow file of
// the stores, the matrix, the picture buffer and the drawing lives in one
// directory that the run creates for itself the first time it needs one:
// created exclusively with owner-only permissions (".pelora-XXXXXX" in the
// working directory when that is writable, else "pelora-XXXXXX" in $TMPDIR
// or /tmp), so that two runs in one folder never share a file, a user's own
// UZEL.TMP is never touched and a planted link is never followed.
//
// The directory and everything in it goes at every end of the program: a
// normal exit or std::exit with any status (atexit), and SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGPIPE and SIGABRT (an async-signal-safe removal, then
// the signal again with its default action). The temporaries of the safe
// writes beside the user's files (base/safe_write.h) are registered here
// too and go the same way. Only SIGKILL and a power cut leave them.
#pragma once

#include <string>

namespace base {

// Creates name (no directory part) in the run directory, making the
// directory first when there is none (or it was removed from outside):
// exclusively, owner read and write only, never through a link. A file of
// that name that the run made before is removed first. Returns the open
// file (read and write) or -1 with errno set.
int CreateRunFile(const char* name);
// Removes a file that CreateRunFile made.
void RemoveRunFile(const char* name);
// The directory's absolute path; "" while there is none.
const std::string& RunDirectoryPath();
// Changes each time a new run directory is made: a file made under an
// earlier one is gone.
int RunDirectoryGeneration();
// Removes the directory and every file the run made in it; the next
// CreateRunFile makes a new one.
void RemoveRunDirectory();

// A temporary file outside the run directory (the safe writes' files beside
// their targets) that every end of the program removes until it is
// forgotten. Returns a slot, or -1 when the table is full (the file is then
// only removed by its owner).
int RegisterTemporaryPath(const std::string& path);
void ForgetTemporaryPath(int slot);

}  // namespace base

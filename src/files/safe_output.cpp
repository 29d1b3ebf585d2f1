#include "files/safe_output.h"

#include <sys/types.h>

#include <cerrno>
#include <cstring>

namespace files {

namespace {

// A failure is told as nothing written, not as -1: the C library takes a
// cookie's -1 as a count in the middle of a large write and runs past its
// buffer. The stream's error flag is set either way.
ssize_t WriteToDisk(void* cookie, const char* data, size_t size) {
    base::SafeFile& disk = *static_cast<base::SafeFile*>(cookie);
    if (!base::WriteSafeFile(disk, data, size)) {
        errno = disk.error;
        return 0;
    }
    return static_cast<ssize_t>(size);
}

// The stream only writes; it never reads, seeks or closes the file itself.
const cookie_io_functions_t kDiskStream = {nullptr, WriteToDisk, nullptr, nullptr};

// Large buffers: a scheme of a million nodes is written in few calls.
constexpr size_t kStreamBuffer = 1 << 16;

}  // namespace

bool OpenSafeOutput(SafeOutput& out, const std::string& pathUtf8) {
    out.path = pathUtf8;
    out.opened = base::OpenSafeFile(out.disk, pathUtf8);
    if (out.opened != base::SafeOpenResult::kOpened) return false;
    out.file = fopencookie(&out.disk, "w", kDiskStream);
    if (!out.file) {
        base::CloseSafeFile(out.disk, false);
        out.opened = base::SafeOpenResult::kFailed;
        return false;
    }
    std::setvbuf(out.file, nullptr, _IOFBF, kStreamBuffer);
    return true;
}

bool CloseSafeOutput(SafeOutput& out, bool written) {
    if (!out.file) return false;
    bool ok = written && std::fflush(out.file) == 0 && !std::ferror(out.file);
    if (std::fclose(out.file) != 0) ok = false;
    out.file = nullptr;
    return base::CloseSafeFile(out.disk, ok);
}

std::string SafeOutputProblem(const SafeOutput& out) {
    if (out.opened != base::SafeOpenResult::kOpened)
        return base::SafeOpenProblem(out.opened, out.disk);
    return out.disk.error != 0 ? std::strerror(out.disk.error) : "the write failed";
}

}  // namespace files

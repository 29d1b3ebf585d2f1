#include "base/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/record_file.h"
#include "base/run_directory.h"

namespace base {

namespace {

// "dir/" of a path, "" for a name in the working directory.
std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a chain of symbolic links ends in (the last link when they go
// round in circles; opening it then fails).
std::string FollowLinks(const std::string& path) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        char link[PATH_MAX];
        ssize_t n = ::readlink(at.c_str(), link, sizeof link - 1);
        if (n <= 0) return at;
        std::string next(link, static_cast<size_t>(n));
        at = next[0] == '/' ? next : DirectoryOf(at) + next;
    }
    return at;
}

mode_t NewFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool ReadOnly(const std::string& path, const struct stat& st) {
    // The owner's own write bit counts for root as well: a file marked
    // read-only is not replaced because root could.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool Failed(SafeFile& file) {
    file.error = errno;
    return false;
}

// A device, a FIFO or a socket takes the bytes as they come. A FIFO without
// a reader is refused rather than waited for.
SafeOpenResult OpenDirect(SafeFile& file) {
    file.fd = ::open(file.target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.fd < 0) {
        file.error = errno;
        return SafeOpenResult::kFailed;
    }
    int flags = ::fcntl(file.fd, F_GETFL);
    if (flags >= 0) ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);
    return SafeOpenResult::kOpened;
}

// The temporary beside the target, with the target's permissions (a new
// file's when there is none).
SafeOpenResult OpenTemporary(SafeFile& file, const struct stat* old) {
    std::string pattern = file.target + ".XXXXXX.tmp";
    if (!DiskWriteAllowed()) {
        file.error = ENOSPC;
        return SafeOpenResult::kFailed;
    }
    file.fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
    if (file.fd < 0) {
        file.error = errno;
        file.temporaryRefused = true;
        return SafeOpenResult::kFailed;
    }
    file.temp = pattern;
    file.cleanupSlot = RegisterTemporaryPath(file.temp);
    if (old) {
        ::fchmod(file.fd, old->st_mode & 07777);
        if (old->st_uid != ::geteuid() || old->st_gid != ::getegid())
            (void)!::fchown(file.fd, old->st_uid, old->st_gid);  // where the run may
    } else {
        ::fchmod(file.fd, NewFileMode());
    }
    return SafeOpenResult::kOpened;
}

void SyncDirectoryOf(const std::string& path) {
    std::string directory = DirectoryOf(path);
    int fd =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void DropTemporary(SafeFile& file) {
    if (file.temp.empty()) return;
    ::unlink(file.temp.c_str());
    ForgetTemporaryPath(file.cleanupSlot);
    file.cleanupSlot = -1;
    file.temp.clear();
}

}  // namespace

SafeOpenResult OpenSafeFile(SafeFile& file, const std::string& path, bool followLinks) {
    file = SafeFile{};
    file.target = followLinks ? FollowLinks(path) : path;
    struct stat st;
    int found = followLinks ? ::stat(file.target.c_str(), &st) : ::lstat(file.target.c_str(), &st);
    if (found != 0) {
        if (errno != ENOENT) {
            file.error = errno;
            return SafeOpenResult::kFailed;
        }
        return OpenTemporary(file, nullptr);
    }
    if (S_ISDIR(st.st_mode)) {
        file.error = EISDIR;
        return SafeOpenResult::kDirectory;
    }
    if (S_ISLNK(st.st_mode)) return OpenTemporary(file, nullptr);  // replaced, not followed
    if (!S_ISREG(st.st_mode)) return OpenDirect(file);
    if (ReadOnly(file.target, st)) {
        file.error = EACCES;
        return SafeOpenResult::kReadOnly;
    }
    return OpenTemporary(file, &st);
}

bool WriteSafeFile(SafeFile& file, const void* data, size_t size) {
    if (file.fd < 0) {
        file.error = EBADF;
        return false;
    }
    if (!DiskWriteAllowed()) {
        file.error = ENOSPC;
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t done = ::write(file.fd, bytes, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return Failed(file);
        bytes += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

bool CloseSafeFile(SafeFile& file, bool whole) {
    if (file.fd < 0) {
        DropTemporary(file);
        return false;
    }
    bool ok = whole;
    if (ok && !file.temp.empty()) {
        // The bytes on the disk before the name points at them.
        if (!DiskWriteAllowed()) {
            errno = ENOSPC;
            ok = Failed(file);
        } else if (::fsync(file.fd) != 0) {
            ok = Failed(file);
        }
    }
    if (::close(file.fd) != 0 && ok) ok = Failed(file);
    file.fd = -1;
    if (file.temp.empty()) return ok;
    if (ok && ::rename(file.temp.c_str(), file.target.c_str()) != 0) ok = Failed(file);
    if (!ok) {
        DropTemporary(file);
        return false;
    }
    ForgetTemporaryPath(file.cleanupSlot);
    file.cleanupSlot = -1;
    file.temp.clear();
    SyncDirectoryOf(file.target);
    return true;
}

std::string SafeOpenProblem(SafeOpenResult result, const SafeFile& file) {
    switch (result) {
        case SafeOpenResult::kOpened:
            return "";
        case SafeOpenResult::kReadOnly:
            return "the file is read-only";
        case SafeOpenResult::kDirectory:
            return "it is a directory";
        case SafeOpenResult::kFailed:
            break;
    }
    std::string reason = std::strerror(file.error);
    return file.temporaryRefused ? "no temporary file can be made beside it: " + reason : reason;
}

}  // namespace base

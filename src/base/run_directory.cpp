#include "base/run_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace base {

namespace {

// A path that the end of the program removes. The path is filled before
// the slot is marked used, and the mark is cleared before the path is
// reused, so that a signal in between sees either nothing or a whole path.
struct CleanupSlot {
    volatile sig_atomic_t used = 0;
    volatile sig_atomic_t inRunDirectory = 0;
    char path[PATH_MAX] = {};
};

constexpr int kCleanupSlots = 64;

struct RunDirectoryState {
    std::string path;  // absolute, "" none
    int fd = -1;       // the directory, open while it exists
    int generation = 0;
    bool endHandlersInstalled = false;
    CleanupSlot directory;  // removed last (rmdir)
    CleanupSlot files[kCleanupSlots];
};

RunDirectoryState state;

const int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT};

void Mark(CleanupSlot& slot, bool used) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = used ? 1 : 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

bool Fill(CleanupSlot& slot, const std::string& path, bool inRunDirectory) {
    if (path.size() >= sizeof slot.path) return false;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.inRunDirectory = inRunDirectory ? 1 : 0;
    Mark(slot, true);
    return true;
}

// Only calls that are safe in a signal handler.
void RemoveEverything() {
    for (CleanupSlot& slot : state.files) {
        if (!slot.used) continue;
        ::unlink(slot.path);
        slot.used = 0;
    }
    if (state.directory.used) {
        ::rmdir(state.directory.path);
        state.directory.used = 0;
    }
}

extern "C" void RemoveOnSignal(int signal) {
    int savedErrno = errno;
    RemoveEverything();
    errno = savedErrno;
    // The handler was reset to the default on entry (SA_RESETHAND): the
    // signal, blocked while the handler runs, ends the program as it would
    // have without us once the handler returns.
    ::raise(signal);
}

void RemoveAtExit() { RemoveEverything(); }

// Signals the program leaves to their default action get the removal first;
// one that is ignored, or handled by someone else, is left alone.
void InstallEndHandlers() {
    if (state.endHandlersInstalled) return;
    state.endHandlersInstalled = true;
    std::atexit(RemoveAtExit);
    for (int signal : kEndSignals) {
        struct sigaction old;
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = RemoveOnSignal;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (int other : kEndSignals) sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
}

std::string WorkingDirectory() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// mkdtemp in parent; the absolute path, or "" when it cannot be made there.
std::string MakeDirectoryIn(const std::string& parent, const char* prefix) {
    if (parent.empty() || parent[0] != '/') return "";
    std::string pattern = parent + (parent.back() == '/' ? "" : "/") + prefix + "XXXXXX";
    if (pattern.size() >= PATH_MAX) return "";
    return ::mkdtemp(pattern.data()) ? pattern : "";
}

// Forgets a directory that is gone (removed from outside); its files went
// with it.
void ForgetDirectory() {
    if (state.fd >= 0) ::close(state.fd);
    state.fd = -1;
    state.path.clear();
    Mark(state.directory, false);
    for (CleanupSlot& slot : state.files)
        if (slot.used && slot.inRunDirectory) Mark(slot, false);
}

bool DirectoryStillThere() {
    struct stat st;
    return state.fd >= 0 && ::fstat(state.fd, &st) == 0 && st.st_nlink > 0;
}

bool EnsureDirectory() {
    if (DirectoryStillThere()) return true;
    ForgetDirectory();
    InstallEndHandlers();
    std::string path = MakeDirectoryIn(WorkingDirectory(), ".pelora-");
    if (path.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        if (tmp) path = MakeDirectoryIn(tmp, "pelora-");
    }
    if (path.empty()) path = MakeDirectoryIn("/tmp", "pelora-");
    if (path.empty()) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !Fill(state.directory, path, true)) {
        int error = errno;
        if (fd >= 0) ::close(fd);
        ::rmdir(path.c_str());
        errno = fd < 0 ? error : ENAMETOOLONG;
        return false;
    }
    state.fd = fd;
    state.path = path;
    ++state.generation;
    return true;
}

CleanupSlot* SlotOf(const std::string& path) {
    for (CleanupSlot& slot : state.files)
        if (slot.used && path == slot.path) return &slot;
    return nullptr;
}

int FreeSlot() {
    for (int i = 0; i < kCleanupSlots; ++i)
        if (!state.files[i].used) return i;
    return -1;
}

bool PlainName(const char* name) {
    return name[0] != 0 && std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

}  // namespace

int CreateRunFile(const char* name) {
    if (!PlainName(name)) {
        errno = EINVAL;
        return -1;
    }
    if (!EnsureDirectory()) return -1;
    ::unlinkat(state.fd, name, 0);  // the run's own file of that name, made before
    int fd = ::openat(state.fd, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    std::string path = state.path + "/" + name;
    int slot = SlotOf(path) ? -1 : FreeSlot();
    // Without a slot the file still goes with the directory at a normal end.
    if (slot >= 0) Fill(state.files[slot], path, true);
    return fd;
}

void RemoveRunFile(const char* name) {
    if (state.fd < 0 || !PlainName(name)) return;
    std::string path = state.path + "/" + name;
    if (CleanupSlot* slot = SlotOf(path)) Mark(*slot, false);
    ::unlinkat(state.fd, name, 0);
}

const std::string& RunDirectoryPath() { return state.path; }
int RunDirectoryGeneration() { return state.generation; }

void RemoveRunDirectory() {
    if (state.fd < 0) return;
    // Every file in it, also those that found no cleanup slot.
    int fd = ::dup(state.fd);
    if (DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr) {
        while (struct dirent* entry = ::readdir(dir))
            if (PlainName(entry->d_name)) ::unlinkat(state.fd, entry->d_name, 0);
        ::closedir(dir);
    } else if (fd >= 0) {
        ::close(fd);
    }
    std::string path = state.path;
    ForgetDirectory();
    ::rmdir(path.c_str());
}

int RegisterTemporaryPath(const std::string& path) {
    InstallEndHandlers();
    int slot = FreeSlot();
    if (slot < 0 || !Fill(state.files[slot], path, false)) return -1;
    return slot;
}

void ForgetTemporaryPath(int slot) {
    if (slot >= 0 && slot < kCleanupSlots) Mark(state.files[slot], false);
}

}  // namespace base

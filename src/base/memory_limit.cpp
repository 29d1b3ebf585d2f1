/*
 * Gathers the kernel's memory figures from getrlimit, /proc and the control group files, and
 * merges them with Least. Throughout, -1 means unknown or unlimited and drops out of the merge,
 * while 0 means that nothing is left. Nothing is cached, so each call reads the files again and
 * sees the use of that moment.
 */
#include "base/memory_limit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace base {

namespace {

constexpr int64_t kUnknown = -1;

// A plain minimum would let -1 win: Least(-1, 500) must be 500, and only two unknowns give -1.
int64_t Least(int64_t a, int64_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
}

// The first number of a small file, or -1 ("max" and unreadable files).
int64_t NumberInFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return kUnknown;
    long long value = -1;
    if (std::fscanf(f, "%lld", &value) != 1) value = -1;
    std::fclose(f);
    return value;
}

int64_t AddressSpaceLeft() {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnknown;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return kUnknown;
    long long pages = 0;
    bool read = std::fscanf(f, "%lld", &pages) == 1;
    std::fclose(f);
    if (!read) return kUnknown;
    // The first field of statm is the whole virtual size in pages, the quantity RLIMIT_AS bounds.
    int64_t used = pages * static_cast<int64_t>(::sysconf(_SC_PAGESIZE));
    // Use can exceed a limit lowered later; a negative difference would read as unknown, so it
    // becomes 0.
    return std::max<int64_t>(static_cast<int64_t>(limit.rlim_cur) - used, 0);
}

// The memory controller's path of this process: "0::/path" (version 2) or
// "N:memory:/path" (version 1); "" when there is none.
bool ControlGroup(std::string& path, bool& version2) {
    std::FILE* f = std::fopen("/proc/self/cgroup", "r");
    if (!f) return false;
    char line[4096];
    bool found = false;
    while (std::fgets(line, sizeof line, f)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        // Only the first two colons split the line, so a path may hold colons itself: "0::/a:b"
        // gives no controllers and the path "/a:b".
        size_t first = text.find(':'), second = text.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        std::string controllers = text.substr(first + 1, second - first - 1);
        // The line without controllers is a fallback, kept while the search goes on for a version
        // 1 memory line, which replaces it.
        if (controllers == "memory" || (controllers.empty() && !found)) {
            path = text.substr(second + 1);
            version2 = controllers.empty();
            found = true;
            if (!version2) break;  // the memory controller's own line wins
        }
    }
    std::fclose(f);
    return found;
}

// What the limits of the group and of the groups above it leave.
int64_t ControlGroupLeft() {
    std::string path;
    bool version2 = false;
    if (!ControlGroup(path, version2)) return kUnknown;
    const std::string root = version2 ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory";
    const char* limitFile = version2 ? "/memory.max" : "/memory.limit_in_bytes";
    const char* usageFile = version2 ? "/memory.current" : "/memory.usage_in_bytes";
    int64_t left = kUnknown;
    for (;;) {
        // The root path adds nothing, so that the file name's own slash is not doubled.
        std::string dir = root + (path == "/" ? "" : path);
        // A level whose files are missing or say "max" is skipped, but the walk goes on, since a
        // parent may still bind: 800 left here and 300 in the parent leave 300.
        int64_t limit = NumberInFile(dir + limitFile), usage = NumberInFile(dir + usageFile);
        // Version 1 writes "no limit" as a huge number.
        if (limit >= 0 && usage >= 0 && limit < (int64_t{1} << 60))
            left = Least(left, std::max<int64_t>(limit - usage, 0));
        if (path.empty() || path == "/") break;
        size_t slash = path.rfind('/');
        // Goes up one level: "/a/b" becomes "/a", then "/", which is still read before the loop
        // ends.
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
    return left;
}

int64_t SystemAvailable() {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return kUnknown;
    char line[256];
    long long available = -1, swapFree = 0, kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        // The literal text must match before kb is written, so other lines change nothing.
        if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) available = kb;
        if (std::sscanf(line, "SwapFree: %lld kB", &kb) == 1) swapFree = kb;
    }
    std::fclose(f);
    // The figures are in kB: 1000 available and 24 of free swap give 1,048,576 bytes. Without a
    // SwapFree line swap counts as 0.
    return available < 0 ? kUnknown : (available + swapFree) * 1024;
}

}  // namespace

MemoryRoom UsableMemory() {
    return MemoryRoom{AddressSpaceLeft(), Least(ControlGroupLeft(), SystemAvailable())};
}

int64_t UsableMemoryBytes() {
    MemoryRoom room = UsableMemory();
    return Least(room.addressSpace, room.memory);
}

}  // namespace base

// Directory listings for the file browser. The program holds names in code
// page 866 and writes paths the DOS way; the disk has UTF-8 names.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "base/text.h"
#include "platform/internal.h"

namespace platform {

namespace {

// Turns a DOS-style search pattern into a sorted list of directory entries and hands it out one at
// a time. The first-file call parses the pattern, reads the whole directory into the shared
// listing and reports its first entry; each next-file call moves on through that snapshot, so a
// new search discards the previous one. Name splitting fills the base name and extension of each
// result, and a separate lookup maps a code page 866 name to the spelling on disk.
struct ListedEntry {
    std::string name;  // code page 866
    int attributes;
    uint32_t time;
};

// One listing at a time, as the browser uses it.
struct Listing {
    std::vector<ListedEntry> entries;
    // Index of the entry to report next; equal to entries.size() once the listing is exhausted.
    size_t next = 0;
};

Listing listing;

// Letters outside ASCII pass unchanged, so Cyrillic names match only in the same case.
char FoldAscii(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

// '*' any run, '?' one character, ASCII letters without regard to case.
bool WildMatch(const char* mask, const char* name) {
    const char* star = nullptr;
    // Where the latest '*' stops matching. On a mismatch it grows by one character and the rest of
    // the mask is retried: for "*.TXT" and "a.b.txt" the first dot fails at 'b', the second
    // succeeds.
    const char* resume = nullptr;
    while (*name) {
        if (*mask == '*') {
            star = mask++;
            resume = name;
        } else if (*mask == '?' || (*mask && FoldAscii(*mask) == FoldAscii(*name))) {
            mask++;
            name++;
        } else if (star) {
            mask = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*mask == '*') mask++;
    return *mask == 0;
}

// Windows matching: "X.*" also takes a name without a dot, "X." takes only such names.
bool MaskMatches(const std::string& mask, const std::string& name) {
    if (WildMatch(mask.c_str(), name.c_str())) return true;
    bool noDot = name.find('.') == std::string::npos;
    if (noDot && mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0)
        return WildMatch(mask.substr(0, mask.size() - 2).c_str(), name.c_str());
    if (noDot && !mask.empty() && mask.back() == '.')
        return WildMatch(mask.substr(0, mask.size() - 1).c_str(), name.c_str());
    return false;
}

// Packs local time as date in the high half and clock in the low half, seconds in steps of two.
// 2024-03-05 14:30:20 gives date 44<<9 | 3<<5 | 5 = 22629 and clock 14<<11 | 30<<5 | 10 = 29642.
// Later times compare greater.
uint32_t DosDateTime(time_t when) {
    struct tm t;
    if (!localtime_r(&when, &t) || t.tm_year < 80) return (1u << 5 | 1u) << 16;  // 1980-01-01
    uint32_t date = static_cast<uint32_t>((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    uint32_t clock = static_cast<uint32_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
    return date << 16 | clock;
}

void ReportNext(FoundFile& found) {
    // At the end only fullName and attributes are reset; name, extension and time keep their
    // former values.
    if (listing.next >= listing.entries.size()) {
        found.fullName.clear();
        found.attributes = -1;
        return;
    }
    const ListedEntry& entry = listing.entries[listing.next++];
    found.fullName = entry.name;
    found.attributes = entry.attributes;
    found.time = entry.time;
    SplitFileName(found.fullName, found.name, found.extension);
}

// kind 0: normal files matching pattern; 1: every entry of the current
// directory; 2: pattern, any entry (hidden ones too); 3: pattern, files and
// directories. Names starting with "." other than "." and ".." count as hidden.
void ScreenFindFirstFile(int kind, const std::string& pattern, FoundFile& found) {
    listing.entries.clear();
    listing.next = 0;
    std::string path = kind == 1 ? std::string("*.*") : pattern;
    for (char& ch : path)
        if (ch == '\\') ch = '/';
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        path.erase(0, 2);  // no drives here
    size_t slash = path.rfind('/');
    // The slash stays on the directory, so a file in the root gives "/" and not an empty name.
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string mask = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string dirUtf8 = base::Utf8FromCp866(dir);

    // A directory that cannot be opened leaves the listing empty, which the caller sees as nothing
    // found.
    if (DIR* d = opendir(dirUtf8.c_str())) {
        while (struct dirent* e = readdir(d)) {
            std::string diskName = e->d_name;
            std::string name = base::Cp866FromUtf8(diskName);
            if (!MaskMatches(mask, name)) continue;
            bool hidden = name[0] == '.' && name != "." && name != "..";
            if (hidden && kind != 2) continue;
            struct stat st;
            std::string full = dirUtf8 + (dirUtf8.back() == '/' ? "" : "/") + diskName;
            // stat follows symbolic links: a link to a directory lists as a directory, and a
            // dangling link is skipped.
            if (stat(full.c_str(), &st) != 0) continue;
            bool isDir = S_ISDIR(st.st_mode);
            if (!isDir && !S_ISREG(st.st_mode)) continue;
            if (isDir && kind == 0) continue;
            listing.entries.push_back({name, isDir ? 16 : 0, DosDateTime(st.st_mtime)});
        }
        closedir(d);
    }
    // The disk's order is arbitrary; a fixed order keeps listings repeatable.
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const ListedEntry& a, const ListedEntry& b) { return a.name < b.name; });
    ReportNext(found);
}

void ScreenFindNextFile(FoundFile& found) { ReportNext(found); }

}  // namespace

void SplitFileName(const std::string& fullName, std::string& name, std::string& extension) {
    size_t separator = fullName.find_last_of("\\:/");
    size_t start = separator == std::string::npos ? 0 : separator + 1;
    size_t dot = fullName.rfind('.');
    if (dot != std::string::npos && dot < start) dot = std::string::npos;  // a dot in a directory
    if (dot == std::string::npos) {
        extension = ".";
        name.assign(fullName.begin() + start, fullName.end());
        return;
    }
    extension.clear();
    // Spaces and NUL bytes are dropped from the extension only: "A.B C" gives "A" and ".BC".
    for (size_t i = dot; i < fullName.size(); i++)
        if (fullName[i] != ' ' && fullName[i] != '\0') extension += fullName[i];
    name.assign(fullName.begin() + start, fullName.begin() + dot);
}

// Tries the exact spelling first, then ignores ASCII case in the last component only; directories
// must already be spelled as on disk. Without a match the exact name is returned, so it can still
// name a new file.
std::string DiskName(const std::string& name866) {
    std::string exact = base::Utf8FromCp866(name866);
    struct stat st;
    if (stat(exact.c_str(), &st) == 0) return exact;
    size_t slash = exact.rfind('/');
    std::string dir = slash == std::string::npos ? "." : exact.substr(0, slash + 1);
    std::string prefix = slash == std::string::npos ? "" : dir;
    // Searched again in the 866 name because UTF-8 offsets differ once Cyrillic letters take two
    // bytes.
    size_t base866 = name866.rfind('/');
    std::string wanted = base866 == std::string::npos ? name866 : name866.substr(base866 + 1);
    std::string found;
    if (DIR* d = opendir(dir.c_str())) {
        while (struct dirent* e = readdir(d)) {
            std::string name = base::Cp866FromUtf8(e->d_name);
            if (name.size() != wanted.size()) continue;
            bool same = true;
            for (size_t i = 0; i < name.size() && same; i++)
                same = FoldAscii(name[i]) == FoldAscii(wanted[i]) || wanted[i] == '?';
            if (same) {
                found = prefix + e->d_name;
                break;
            }
        }
        closedir(d);
    }
    return found.empty() ? exact : found;
}

void InstallScreenFileList() {
    Device.FindFirstFile = ScreenFindFirstFile;
    Device.FindNextFile = ScreenFindNextFile;
}

}  // namespace platform

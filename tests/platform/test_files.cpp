/*
 * Checks how the platform layer lists a real directory and reports an entry's name, attributes and
 * time. The directory tests run on files newly made on the disk, walk a listing from its first
 * entry to the end mark and compare it with what was made. Listed names are in code page 866, so
 * expected Cyrillic names are converted before they are compared. Splitting a name is tested on
 * plain strings, without the disk.
 */
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

#include "base/text.h"
#include "headless.h"

using platform::Device;
using platform::FoundFile;

namespace {

// A fresh directory: PLAN.RMK, other.rmk, readme.txt, схема.RMK, .hidden.RMK, SUB/.
class FileList : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartHeadlessOnce());
        // mkdtemp writes the unique name over the X's, so the template has to be a writable array.
        char templ[] = "/tmp/pelora-list-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
        for (const char* name : {"PLAN.RMK", "other.rmk", "readme.txt", "схема.RMK", ".hidden.RMK"})
            std::ofstream(dir + "/" + name) << "x\n";
        std::filesystem::create_directory(dir + "/SUB");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Every entry of one listing: name (code page 866) -> attributes.
    static std::map<std::string, int> List(int kind, const std::string& pattern) {
        std::map<std::string, int> found;
        FoundFile f;
        Device.FindFirstFile(kind, pattern, f);
        // Attribute -1 marks the end and is tested before anything is stored, so a pattern without
        // matches gives an empty map.
        while (f.attributes != -1) {
            found[f.fullName] = f.attributes;
            Device.FindNextFile(f);
        }
        EXPECT_EQ(f.fullName, "");
        return found;
    }

    std::string dir;
};

TEST_F(FileList, KindsChooseEntries) {
    const std::string rmk = base::cp866("схема.RMK");
    EXPECT_EQ(List(0, dir + "/*.RMK"),
              (std::map<std::string, int>{{"PLAN.RMK", 0}, {"other.rmk", 0}, {rmk, 0}}));
    // A backslash works as a separator like the slash, and the pattern itself is in code page 866.
    EXPECT_EQ(List(0, dir + "\\" + base::cp866("сх*")), (std::map<std::string, int>{{rmk, 0}}));
    EXPECT_EQ(List(2, dir + "/*.rmk"),
              (std::map<std::string, int>{
                  {"PLAN.RMK", 0}, {"other.rmk", 0}, {rmk, 0}, {".hidden.RMK", 0}}));
    std::map<std::string, int> dirs = List(3, dir + "/*");
    // Kind 3 leaves .hidden.RMK out. The size is checked before operator[] is used, since that
    // would add a missing key.
    EXPECT_EQ(dirs.size(), 7u);  // ".", "..", SUB and four visible files
    EXPECT_EQ(dirs["SUB"], 16);
    EXPECT_EQ(dirs[".."], 16);
    EXPECT_EQ(dirs["readme.txt"], 0);
    EXPECT_TRUE(List(0, dir + "/*.DXF").empty());

    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(dir + "/SUB");
    // Kind 1 lists the directories of the current directory whatever the pattern says; SUB is
    // empty, so only its two dot entries come back.
    std::map<std::string, int> sub = List(1, "ignored*.x");
    std::filesystem::current_path(here);
    EXPECT_EQ(sub, (std::map<std::string, int>{{".", 16}, {"..", 16}}));
}

// A name outside code page 866 is listed readably, and the listed name (in
// any case) leads to the file on the disk.
TEST_F(FileList, NamesOutsideTheCodePageAreListedReadablyAndFound) {
    std::ofstream(dir + "/Müller 文.rmk") << "x\n";
    // The ü falls back to a plain u, while 文 has no near letter and becomes a question mark.
    EXPECT_EQ(List(0, dir + "/M*.RMK"), (std::map<std::string, int>{{"Muller ?.rmk", 0}}));
    EXPECT_EQ(platform::DiskName(dir + "/MULLER ?.RMK"), dir + "/Müller 文.rmk");
}

TEST_F(FileList, ReportsSplitNameAndDosTime) {
    struct tm when = {};
    when.tm_year = 2021 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 4;
    when.tm_hour = 5;
    when.tm_min = 6;
    when.tm_sec = 8;
    when.tm_isdst = -1;
    struct utimbuf times = {mktime(&when), mktime(&when)};
    ASSERT_EQ(utime((dir + "/схема.RMK").c_str(), &times), 0);

    FoundFile f;
    Device.FindFirstFile(0, dir + "/" + base::cp866("схема.*"), f);
    EXPECT_EQ(f.fullName, base::cp866("схема.RMK"));
    EXPECT_EQ(f.name, base::cp866("схема"));
    EXPECT_EQ(f.extension, ".RMK");
    // Date in the high half, time in the low: 2021 - 1980 = 41, month 3, day 4; then hour 5,
    // minute 6 and 8 / 2 = 4, as DOS counts seconds in twos.
    EXPECT_EQ(f.time, ((41u << 9 | 3u << 5 | 4u) << 16) | (5u << 11 | 6u << 5 | 4u));

    // No further entry: attribute -1, empty full name, the rest as it was.
    Device.FindNextFile(f);
    EXPECT_EQ(f.attributes, -1);
    EXPECT_EQ(f.fullName, "");
    EXPECT_EQ(f.name, base::cp866("схема"));
}

TEST(SplitFileName, NameAndExtension) {
    struct Case {
        const char* full;
        const char* name;
        const char* extension;
    };
    // The last dot after the last separator splits the name. Without one the extension is a lone
    // dot, and a space inside the extension is dropped.
    const Case cases[] = {
        {"C:\\DIR\\PLAN", "PLAN", "."},
        {"PLAN.RMK", "PLAN", ".RMK"},
        {"A:B.C D", "B", ".CD"},
        {"..", ".", "."},
        {".", "", "."},
        {"C:\\DIR.X\\PLAN", "PLAN", "."},
        {"ARCH.TAR.GZ", "ARCH.TAR", ".GZ"},
    };
    for (const Case& c : cases) {
        std::string name, extension;
        platform::SplitFileName(c.full, name, extension);
        EXPECT_EQ(name, c.name) << c.full;
        EXPECT_EQ(extension, c.extension) << c.full;
    }
}

}  // namespace

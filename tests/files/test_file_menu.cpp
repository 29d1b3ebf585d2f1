// The scheme input/output menu and the RMP/MKH commands, driven by keys
// through the device table, on real scheme files and a recorded redraw.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "base/record_file.h"
#include "base/text.h"
#include "console/console.h"
#include "console/prompts.h"
#include "files/commands/file_menu.h"
#include "files/scheme_file.h"
#include "files/scheme_name.h"
#include "menu/menu.h"
#include "model/builder.h"
#include "model/scheme.h"
#include "picture/output.h"
#include "platform/device.h"
#include "support/error_recorder.h"

namespace {

namespace fs = std::filesystem;
using base::cp866;

// Keys for every key read, raw or not; Esc once the script is used up, so
// that every menu is left.
std::string gKeys;
size_t gNextKey = 0;
uint8_t ScriptKey() {
    return gNextKey < gKeys.size() ? static_cast<uint8_t>(gKeys[gNextKey++]) : 27;
}

// The browser lists the files of the current directory that end in the mask's extension.
std::vector<std::string> gFound;
size_t gFoundNext = 0;
void ReportFound(platform::FoundFile& found) {
    found = platform::FoundFile{};
    if (gFoundNext >= gFound.size()) return;
    found.fullName = gFound[gFoundNext++];
    platform::SplitFileName(found.fullName, found.name, found.extension);
    found.attributes = 0;
}
void FindFirst(int kind, const std::string& pattern, platform::FoundFile& found) {
    gFound.clear();
    gFoundNext = 0;
    std::string extension = pattern.substr(1);
    if (kind == 0)
        for (const fs::directory_entry& e : fs::directory_iterator(".")) {
            std::string name = e.path().filename().string();
            if (name.size() > extension.size() && name.ends_with(extension)) gFound.push_back(name);
        }
    std::sort(gFound.begin(), gFound.end());
    ReportFound(found);
}

// The redraws the menu asked for.
std::string gLog;
void FakeRedraw() { gLog += "redraw;"; }

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
std::string FirstLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

// A scheme file of nodes nodes with the title, written by the program's own
// writer; the scheme in memory is as it was.
void WriteScheme(const fs::path& path, const std::string& title, int nodes) {
    model::SchemeSnapshot before;
    ASSERT_TRUE(model::TakeSnapshot(before));
    model::InitScheme();
    for (int n = 0; n < nodes; n++) model::AddNode(1000.0 * n, 0);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    EXPECT_TRUE(files::WriteSchemeFile(f, title));
    std::fclose(f);
    model::RestoreSnapshot(before);
}

class FileMenuTest : public ::testing::Test {
protected:
    testsupport::TempDirectory dir{"pelora-files"};
    platform::DeviceTable savedDevice = platform::Device;
    picture::PictureHost savedHost = picture::InstalledPictureHost();

    void SetUp() override {
        model::InitScheme();
        model::Scheme.SchemeTitle = cp866(" Ферма ");
        platform::Device.ReadKey = ScriptKey;
        platform::Device.ReadRawKey = ScriptKey;
        platform::Device.FindFirstFile = FindFirst;
        platform::Device.FindNextFile = ReportFound;
        picture::InstallPictureHost({FakeRedraw});
    }
    void TearDown() override {
        platform::Device = savedDevice;
        picture::InstallPictureHost(savedHost);
    }
    // The keys of the next command; the log starts empty.
    void Script(const std::string& keys) {
        gKeys = keys;
        gNextKey = 0;
        gLog.clear();
    }
    // Runs the file menu from the main menu's key with the given keys.
    char Run(char key, const std::string& keys) {
        Script(keys);
        files::FileMenu(key);
        return key;
    }
    void Reset() {
        for (const fs::directory_entry& e : fs::directory_iterator(".")) fs::remove(e.path());
        files::SetSchemeFileName("");
        model::InitScheme();
        model::Scheme.SchemeTitle = cp866(" Ферма ");
    }
};

TEST_F(FileMenuTest, WriteAsksBeforeOverwritingAndKeepsTheTitle) {
    struct Case {
        bool exists;
        std::string keys;
        std::string firstLine;  // of T1.RMK afterwards: the title written, or "OLD"
    } cases[] = {
        // The title is typed in the Russian layout: X gives Ч.
        {false, "1T1\rX\r", cp866(" Ферма Ч")},
        {true, "1T1\rN", "OLD"},
        {true, "1T1\ry\r", cp866(" Ферма ")},
        {false, "1\x1b", ""},  // a refused name writes nothing
    };
    for (const Case& c : cases) {
        Reset();
        if (c.exists) WriteText("T1.RMK", "OLD");
        EXPECT_EQ(Run('4', c.keys), 27) << c.keys;  // the menu came back and was left
        EXPECT_EQ(FirstLine(ReadText("T1.RMK")), c.firstLine) << c.keys;
        EXPECT_EQ(model::Scheme.SchemeTitle, cp866(" Ферма ")) << c.keys;
        EXPECT_EQ(console::KeyboardLayout(), 0) << c.keys;
        if (!c.firstLine.empty()) {
            EXPECT_EQ(files::SchemeFileName(), "T1") << c.keys;
        }
    }
    EXPECT_FALSE(fs::exists(".RMK"));
}

TEST_F(FileMenuTest, ExitEndsWithTildeOrSavesAndComesBack) {
    struct Case {
        char key;
        std::string keys;
        char result;
        bool saved;  // T1.RMK written with the scheme's title
    } cases[] = {
        {'4', "30", '~', false},
        {26, "0", '~', false},  // Ctrl+Z goes straight to the question
        {'4', "31T1\r\r30", '~', true},
        {'4', "3x", 27, false},  // any other key shows the menu again
        {'4', "]", ']', false},
    };
    for (const Case& c : cases) {
        Reset();
        EXPECT_EQ(Run(c.key, c.keys), c.result) << c.keys;
        EXPECT_EQ(fs::exists("T1.RMK"), c.saved) << c.keys;
        if (c.saved) {
            EXPECT_EQ(FirstLine(ReadText("T1.RMK")), cp866(" Ферма ")) << c.keys;
        }
        EXPECT_EQ(gLog, "") << c.keys;
    }
}

TEST_F(FileMenuTest, ReadAndAnotherFile) {
    struct Case {
        std::string keys;
        bool read;               // A.RMK was read, with its title
        int nodes;               // afterwards
        std::string aFirstLine;  // of A.RMK afterwards
        std::string log;
    } cases[] = {
        {"2\r", true, 7, "READ", "redraw;"},   // merged into the four nodes
        {"2\x1b", false, 4, "READ", ""},       // nothing chosen, nothing read
        {"4N\r", true, 3, "READ", "redraw;"},  // cleared, then read
        // The scheme stays when no file is chosen or the wanted save did not
        // happen: nothing is cleared.
        {"4N\x1b", false, 4, "READ", ""},
        {"4Y\x1b", false, 4, "READ", ""},
        // Y writes without the existence question, then clears and reads
        // back what it wrote.
        {"4YA\r\r\r", true, 4, cp866(" Ферма "), "redraw;"},
    };
    for (const Case& c : cases) {
        Reset();
        WriteScheme("A.RMK", "READ", 3);
        WriteScheme("B.RMK", "B", 5);
        model::AddNode(0, 0);
        model::AddNode(1000, 0);
        model::AddNode(2000, 0);
        model::AddNode(3000, 0);  // four nodes before any read
        Run('4', c.keys);
        EXPECT_EQ(gLog, c.log) << c.keys;
        EXPECT_EQ(FirstLine(ReadText("A.RMK")), c.aFirstLine) << c.keys;
        EXPECT_EQ(model::Scheme.NodeCount, c.nodes) << c.keys;
        // The reader gets the scheme title.
        EXPECT_EQ(model::Scheme.SchemeTitle, c.read ? c.aFirstLine : cp866(" Ферма ")) << c.keys;
        if (c.read) {
            EXPECT_EQ(files::SchemeFileName(), "A") << c.keys;
        }
    }
}

// With the real reader: a file that does not read leaves the scheme, its
// title and the file name as they were, so a later save cannot write an
// empty scheme over the user's file.
TEST_F(FileMenuTest, AnotherFileThatDoesNotReadKeepsTheScheme) {
    testsupport::ErrorRecorder errors;
    Reset();
    model::AddNode(0, 0);
    model::AddNode(1000, 0);
    model::AddRod(1, 2, 10);
    files::SetSchemeFileName("MINE");
    WriteText("BAD.RMK", "Title\r\n     3\r\n header\r\n0 3 x\r\n");
    Run('4', "4N\r");
    EXPECT_EQ(model::Scheme.NodeCount, 2);
    EXPECT_EQ(model::Scheme.ElementCount, 1);
    EXPECT_EQ(model::Node(2).X, 1000);
    EXPECT_EQ(model::Scheme.SchemeTitle, cp866(" Ферма "));
    EXPECT_EQ(files::SchemeFileName(), "MINE");
    EXPECT_TRUE(errors.saw("BAD.RMK, строка 4")) << errors.last();
}

// The old layouts are read by "Ввод из файла"; their own item only says so.
TEST_F(FileMenuTest, TheOldFormatItemSaysNotInThisVersion) {
    WriteScheme("A.RMK", "READ", 3);
    console::SetBatchMode(true);
    testing::internal::CaptureStderr();
    Run('4', std::string("8\r") + "\x1b");
    std::string messages = testing::internal::GetCapturedStderr();
    console::SetBatchMode(false);
    EXPECT_NE(messages.find("Реализовано в другой версии программы"), std::string::npos)
        << messages;
    EXPECT_EQ(gLog, "redraw;");
    EXPECT_EQ(model::Scheme.NodeCount, 0);
}

TEST_F(FileMenuTest, WriteRmpAsksBeforeOverwriting) {
    struct Case {
        bool exists;
        std::string keys;
        char key;  // as the command leaves it
        bool written;
    } cases[] = {
        {false, "R1\r\r", '7', true},
        {true, "R1\rn", 'n', false},
        {true, "R1\rY\r", 'Y', true},
    };
    for (const Case& c : cases) {
        Reset();
        if (c.exists) WriteText("R1.RMP", "OLD");
        Script(c.keys);
        char key = '7';
        files::WriteRmpCommand(key);
        EXPECT_EQ(key, c.key) << c.keys;
        std::string text = ReadText("R1.RMP");
        std::string expected = c.written ? cp866(" Ферма ") + "\r\n" : std::string("OLD");
        EXPECT_EQ(text.substr(0, expected.size()), expected) << c.keys;
        if (!c.written) {
            EXPECT_EQ(text.size(), 3u) << c.keys;
        }
        EXPECT_EQ(files::SchemeFileName(), "R1");
    }
}

TEST_F(FileMenuTest, ReadRmpAndMkhThroughTheBrowser) {
    WriteText(
        "IN.RMP",
        cp866(" T\r\n     1\r\n header\r\n     1     0     0     0     1     1\r\n"
              " nodes\r\n    1    1.0    2.0    3.0    0.0    0.0    0.0      0.0      0.0      "
              "0.0\r\n"
              " results\r\n    1   0.5000   0.0000   0.0000  0.00000  0.00000  0.00000\r\n"
              " rods\r\n forces\r\n panels\r\n supports\r\n materials\r\n     1   210000.00\r\n"
              "====\r\n     0 Типы сечений\r\n extra\r\n"));
    WriteText("IN.MKH",
              " T\r\n second\r\n     2     2     1     0     1     1\r\n nodes\r\n"
              "     1   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0\r\n"
              "     2   5.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0\r\n elements\r\n"
              "     1   2   1   2   0   0   0   0   0   0   1.0   0.0   1\r\n end\r\n");
    Script("\r");  // the one file listed; the count entries then keep their values
    files::ReadRmpCommand();
    EXPECT_EQ(model::Scheme.NodeCount, 1);
    EXPECT_EQ(model::Scheme.DofPerNode, 6);
    EXPECT_FLOAT_EQ(model::Node(1).UX, 0.5f);
    EXPECT_EQ(gLog, "");  // the main menu redraws the window after "Ввод RMP"
    EXPECT_EQ(files::SchemeFileName(), "IN");

    Script("\r");
    files::ReadMkhCommand();
    EXPECT_EQ(model::Scheme.NodeCount, 2);
    EXPECT_EQ(model::Scheme.DofPerNode, 2);
    EXPECT_EQ(gLog, "");
}

}  // namespace

namespace {

// Every output of the menu over a file that is there, on a disk whose k-th
// write fails, for every k the output reaches: afterwards the file is the
// old one or the whole new one, and a failure is reported.
TEST_F(FileMenuTest, EveryOutputOnAFailingDiskLeavesTheOldFileOrTheWholeNew) {
    testsupport::ErrorRecorder errors;
    struct Case {
        const char* file;
        char key;          // from the main menu: 4 the file menu, 7 "Вывод RMP"
        const char* keys;  // name, overwrite question, the writer's entries
    } cases[] = {
        {"OUT.RMK", '4', "1OUT\ry\r"},      {"OUT.RMP", '7', "OUT\ry\r"},
        {"OUT.DXF", '4', "54OUT\ry"},       {"OUT.GEO", '4', "53OUT\ry\r"},
        {"OUT.UGF", '4', "52OUT\ry\r\r\r"},
    };
    for (const Case& c : cases) {
        auto run = [&] {
            files::SetSchemeFileName("");  // the name is typed
            Script(c.keys);
            char key = c.key;
            if (key == '7')
                files::WriteRmpCommand(key);
            else
                files::FileMenu(key);
        };
        Reset();
        model::AddNode(0, 0);
        model::AddNode(1000, 0);
        model::AddRod(1, 2, 10);
        WriteText(c.file, "OLD");
        run();
        const std::string whole = ReadText(c.file);
        ASSERT_GT(whole.size(), 3u) << c.file;
        int faults = 0;
        for (long k = 1;; ++k) {
            WriteText(c.file, "OLD");
            errors.clear();
            long start = base::RecordFileWriteCount();
            base::SetRecordFileFault(k);
            run();
            bool met = base::RecordFileWriteCount() >= start + k;
            base::SetRecordFileFault(0);
            std::string now = ReadText(c.file);
            if (!met) {
                EXPECT_EQ(now, whole) << c.file << " " << k;
                break;
            }
            ++faults;
            EXPECT_EQ(now, "OLD") << c.file << " " << k;
            EXPECT_TRUE(errors.saw("Ошибка записи в файл " + std::string(c.file)) ||
                        errors.saw("Не удается создать файл " + std::string(c.file)))
                << c.file << " " << k << ": " << errors.last();
            int left = 0;
            for (const fs::directory_entry& e : fs::directory_iterator("."))
                if (e.path().extension() == ".tmp") ++left;
            EXPECT_EQ(left, 0) << c.file << " " << k;
            if (HasFailure()) break;
        }
        EXPECT_GE(faults, 3) << c.file;  // the temporary, a write, the sync
    }
}

TEST_F(FileMenuTest, AReadOnlyFileIsNotReplaced) {
    testsupport::ErrorRecorder errors;
    Reset();
    WriteText("OUT.RMK", "OLD");
    fs::permissions("OUT.RMK", fs::perms::owner_read | fs::perms::group_read);
    Run('4', "1OUT\ry\r");
    EXPECT_EQ(ReadText("OUT.RMK"), "OLD");
    EXPECT_TRUE(errors.saw("Файл только для чтения: OUT.RMK")) << errors.last();
}

// "Ввод из файла" of a file that does not read: the scheme and its file name
// stay, so that a save cannot write this scheme over the file that failed.
TEST_F(FileMenuTest, AFileThatDoesNotReadKeepsTheName) {
    testsupport::ErrorRecorder errors;
    Reset();
    files::SetSchemeFileName("MINE");
    WriteText("BAD.RMK", "Title\r\n     3\r\n header\r\n0 3 x\r\n");
    Run('4', "2\r");
    EXPECT_EQ(files::SchemeFileName(), "MINE");
    EXPECT_TRUE(errors.saw("BAD.RMK, строка 4")) << errors.last();
}

// A name typed with the extension the output gives it keeps it once.
TEST_F(FileMenuTest, ANameTypedWithItsExtensionGetsItOnce) {
    Reset();
    Run('4', "1OUT.RMK\r\r");
    EXPECT_TRUE(fs::exists("OUT.RMK"));
    EXPECT_FALSE(fs::exists("OUT.RMK.RMK"));
    EXPECT_EQ(files::SchemeFileName(), "OUT");
    Run('4', "54\b\b\bPIC.dxf\r");  // the offered name OUT erased
    EXPECT_TRUE(fs::exists("PIC.DXF"));
    EXPECT_FALSE(fs::exists("PIC.DXF.DXF"));
    EXPECT_FALSE(fs::exists("PIC.dxf.DXF"));
}

}  // namespace

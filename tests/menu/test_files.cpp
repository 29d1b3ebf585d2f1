/*
 * Drives the file browser with queued keystrokes over real files in a temporary directory and
 * checks which name comes back. The list is a grid of two columns with three rows in view, filled
 * left to right, so row r holds names 2r-1 and 2r. Files are made under relative names, so the
 * tests depend on the process's current directory, which entering a directory in the browser
 * changes. The last test leaves the browser and covers the prompts around writing an output file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../support/temp_dir.h"
#include "base/text.h"
#include "console/console.h"
#include "harness.h"
#include "menu/files.h"

using namespace testing_menu;
namespace fs = std::filesystem;

namespace {

// Each test browses a fresh directory of its own and returns to the old one.
class FileBrowser : public ::testing::Test {
protected:
    void SetUp() override { StartHeadless(); }
    // ASSERT_NE returns only from this helper, so a file that cannot be created marks the test
    // failed but does not stop it.
    static void MakeFile(const fs::path& path, const std::string& firstLine = "TITLE") {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "%s\r\n1 2 3\r\n", firstLine.c_str());
        std::fclose(f);
    }
    static void MakeFiles(int count) {
        for (int i = 1; i <= count; ++i) {
            char name[32];
            // The zero padding makes name order equal number order up to 99: f02 sorts before f10.
            std::snprintf(name, sizeof name, "f%02d.rmk", i);
            MakeFile(name);
        }
    }
    // The keys are queued before the browser runs, so each string has to finish it with Enter or
    // Esc. An empty result means either Esc or Enter on an empty cell.
    static std::string Select(const std::string& keys, const std::string& mask = "*.RMK") {
        Keys(keys);
        return menu::SelectFile(mask);
    }
    testsupport::TempDirectory temp{"pelora-browser"};
    // Bound to temp's path, so it must stay declared after temp: members are initialised in
    // declaration order.
    const fs::path& directory = temp.path();
};

TEST_F(FileBrowser, NamesAreSortedUpperCasedAndReturnedAsOnDisk) {
    MakeFile("b.rmk");
    MakeFile("A.RMK");
    MakeFile("c.rmk");
    MakeFile("other.dxf");
    menu::SetBrowseMode(0);
    menu::ListFileNames("*.RMK");
    ASSERT_EQ(menu::FileNameCount(), 3);
    EXPECT_EQ(menu::FileNames(1), "A");
    EXPECT_EQ(menu::FileNames(2), "B");
    EXPECT_EQ(menu::FileNames(3), "C");
    EXPECT_EQ(menu::FileNames(4), "");
    EXPECT_EQ(menu::FileDiskNames(2), "b");
    EXPECT_EQ(menu::ListExtension(), ".RMK");
    EXPECT_EQ(Select("{Right}{Enter}"), "b");
    EXPECT_EQ(menu::SelectedFoundName(), "b.rmk");
    EXPECT_EQ(Select("{Down}{Enter}"), "c");
}

TEST_F(FileBrowser, LongAndCyrillicNamesOpenTheRealFile) {
    std::string longName(40, 'q');
    MakeFile(longName + ".rmk");
    MakeFile("мост.rmk");
    menu::SetBrowseMode(0);
    menu::ListFileNames("*.RMK");
    ASSERT_EQ(menu::FileNameCount(), 2);
    EXPECT_EQ(menu::FileNames(1), std::string(32, 'Q'));  // shown cut to 32
    EXPECT_EQ(menu::FileNames(2), base::cp866("мост"));   // only a..z are upper-cased
    EXPECT_EQ(Select("{Enter}"), longName);
    std::string chosen = Select("{Right}{Enter}");
    EXPECT_EQ(chosen, base::cp866("мост"));
    EXPECT_TRUE(fs::exists(base::Utf8FromCp866(chosen) + ".rmk"));
}

TEST_F(FileBrowser, FiveFilesGiveThreeRowsAndAnEmptySixthCell) {
    MakeFiles(5);
    EXPECT_EQ(Select("{Down}{Down}{Enter}"), "f05");
    EXPECT_EQ(Select("{Down}{Down}{Right}{Enter}"), "");
    // The earlier choice of f05 must not linger once an empty cell is chosen.
    EXPECT_EQ(menu::SelectedFoundName(), "");
    // Left and Up at the first cell do nothing, and the second Right stays in column two, on f02.
    EXPECT_EQ(Select("{Left}{Up}{Right}{Right}{Enter}"), "f02");
}

TEST_F(FileBrowser, DownScrollsPastTheThirdRowAndUpScrollsBack) {
    MakeFiles(13);                                          // seven rows
    EXPECT_EQ(Select("{Down}{Down}{Down}{Enter}"), "f07");  // rows 2..4 shown, mark on 4
    EXPECT_EQ(Select("{Down}{Down}{Down}{Up}{Up}{Up}{Enter}"), "f01");
    // Nine Downs are more than the six that reach row 7, so the mark stops there, on name 13.
    EXPECT_EQ(Select("{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}"), "f13");
    EXPECT_EQ(Select("{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Right}{Enter}"), "");
}

// Every file is listed, and PgDn and PgUp turn over three rows at a time
// (the last page ends with the last row).
TEST_F(FileBrowser, EveryFileIsListedAndPagesTurnThreeRows) {
    for (int i = 1; i <= 250; ++i) {  // 125 rows
        char name[32];
        std::snprintf(name, sizeof name, "f%03d.rmk", i);
        MakeFile(name);
    }
    menu::SetBrowseMode(0);
    menu::ListFileNames("*.RMK");
    EXPECT_EQ(menu::FileNameCount(), 250);
    EXPECT_EQ(menu::FileNames(250), "F250");
    EXPECT_EQ(Select("{PgDn}{Enter}"), "f007");
    // Two pages put row 7 on top; Down gives row 8, and Right its second name, 2 * 8 = 16.
    EXPECT_EQ(Select("{PgDn}{PgDn}{Down}{Right}{Enter}"), "f016");
    EXPECT_EQ(Select("{PgDn}{PgDn}{PgUp}{Enter}"), "f007");
    std::string toTheEnd;
    // Forty-one pages are enough: the top row goes from 1 to 121, then stops at 123 so that row
    // 125 is the last in view.
    for (int i = 0; i < 50; i++) toTheEnd += "{PgDn}";
    EXPECT_EQ(Select(toTheEnd + "{Down}{Down}{Right}{Enter}"), "f250");
    EXPECT_EQ(Select("{PgUp}{Enter}"), "f001");
}

TEST_F(FileBrowser, OneRowStillLetsTheMarkGoDown) {
    MakeFiles(2);
    EXPECT_EQ(Select("{Down}{Down}{Enter}"), "");
    // The third Down is ignored on the bottom row; had it counted, two Ups would not bring the
    // mark back to f02's row.
    EXPECT_EQ(Select("{Down}{Down}{Down}{Up}{Up}{Right}{Enter}"), "f02");
}

TEST_F(FileBrowser, MaskWithoutMatchesAndEsc) {
    MakeFiles(3);
    EXPECT_EQ(Select("{Enter}", "*.DXF"), "");
    EXPECT_EQ(menu::FileNameCount(), 0);
    EXPECT_EQ(Select("{Right}{Esc}"), "");
}

TEST_F(FileBrowser, DirectoryModeListsParentAndSubdirectories) {
    MakeFiles(1);
    fs::create_directory("sub");
    fs::create_directory("Zeta");
    EXPECT_EQ(Select("{Tab}{Esc}"), "");
    EXPECT_EQ(menu::BrowseMode(), 1);
    ASSERT_EQ(menu::FileNameCount(), 3);
    EXPECT_EQ(menu::FileNames(1), "..");
    // Order follows the upper-cased names; by raw bytes "Zeta" would come before "sub".
    EXPECT_EQ(menu::FileNames(2), "SUB");
    EXPECT_EQ(menu::FileNames(3), "ZETA");
    // The call before ended in directory mode, yet two Tabs lead to the files, so each selection
    // starts with the file list.
    EXPECT_EQ(Select("{Tab}{Tab}{Enter}"), "f01");  // Tab twice: the files again
}

TEST_F(FileBrowser, EnteringADirectoryListsItsFilesAndStays) {
    fs::create_directory("sub");
    MakeFile("sub/inner.rmk");
    MakeFile("outer.rmk");
    // After Enter the directory list is still showing, now for sub, so another Tab is needed to
    // reach its files.
    EXPECT_EQ(Select("{Tab}{Right}{Enter}{Tab}{Enter}"), "inner");
    EXPECT_EQ(fs::current_path(), fs::canonical(directory / "sub"));
    EXPECT_EQ(Select("{Tab}{Enter}{Esc}"), "");  // up to the parent, then Esc
    EXPECT_EQ(fs::current_path(), fs::canonical(directory));
}

TEST_F(FileBrowser, DirectoryThatCannotBeEnteredIsReportedAndListedAgain) {
    // A name the program's code page cannot hold lists as "??" and does not open.
    fs::create_directory("日本");
    fs::create_directory("sub");
    EXPECT_EQ(Select("{Tab}{Right}{Enter}k{Esc}"), "");
    EXPECT_EQ(fs::current_path(), fs::canonical(directory));
    EXPECT_EQ(menu::FileNames(2), "??");
}

TEST(OutputPrompts, QuestionReturnsTheKeyAndFinishedWaits) {
    StartHeadless();
    Keys("yN");
    EXPECT_EQ(menu::FileExistsQuestion("PLAN.DXF"), 'y');
    EXPECT_EQ(menu::FileExistsQuestion("PLAN.DXF"), 'N');
    platform::AppendKey('k');
    menu::OutputFinished();
    EXPECT_EQ(platform::KeyQueueCount(), 0);
    console::SetBatchMode(true);
    testing::internal::CaptureStderr();
    // No key is queued here: in batch mode the answer is N without waiting, and the question goes
    // to stderr.
    EXPECT_EQ(menu::FileExistsQuestion("OUT.RMK"), 'N');
    std::string out = testing::internal::GetCapturedStderr();
    console::SetBatchMode(false);
    EXPECT_EQ(out, "Файл OUT.RMK уже есть.\nВыводить в старый файл? (Y/N)\n");
}

}  // namespace

// The run directory of the temporary files and the safe writes of the
// user's files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/record_file.h"
#include "base/run_directory.h"
#include "base/safe_write.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

mode_t ModeOf(const fs::path& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Files whose name ends in ".tmp": what a safe write leaves when it goes wrong.
int Temporaries(const fs::path& dir) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".tmp") ++count;
    return count;
}

// Writes text to path safely; the open's result.
base::SafeOpenResult SafeWrite(const std::string& path, const std::string& text,
                               bool followLinks = true, bool* written = nullptr) {
    base::SafeFile file;
    base::SafeOpenResult result = base::OpenSafeFile(file, path, followLinks);
    bool ok = false;
    if (result == base::SafeOpenResult::kOpened)
        ok = base::CloseSafeFile(file, base::WriteSafeFile(file, text.data(), text.size()));
    if (written) *written = ok;
    return result;
}

class RunDirectory : public testing::Test {
protected:
    void TearDown() override { base::RemoveRunDirectory(); }
    testsupport::TempDirectory dir_{"pelora-run"};
};

TEST_F(RunDirectory, IsPrivateAndNeverTouchesTheUsersFiles) {
    WriteText("UZEL.TMP", "the user's own");
    WriteText("victim.txt", "keep me");
    fs::create_symlink("victim.txt", "ELEM.TMP");
    for (const char* name : {"UZEL.TMP", "ELEM.TMP"}) {
        int fd = base::CreateRunFile(name);
        ASSERT_GE(fd, 0) << name;
        ASSERT_EQ(::write(fd, "records", 7), 7);
        ::close(fd);
    }
    const fs::path run = base::RunDirectoryPath();
    EXPECT_EQ(run.parent_path(), fs::current_path());
    EXPECT_EQ(run.filename().string().rfind(".pelora-", 0), 0u) << run;
    EXPECT_EQ(ModeOf(run) & 0777, 0700u);
    EXPECT_EQ(ModeOf(run / "UZEL.TMP") & 0777, 0600u);
    EXPECT_EQ(ReadText(run / "ELEM.TMP"), "records");
    EXPECT_EQ(ReadText("UZEL.TMP"), "the user's own");
    EXPECT_EQ(ReadText("victim.txt"), "keep me");
    EXPECT_TRUE(fs::is_symlink("ELEM.TMP"));

    // A file made again starts empty; removing the directory takes them all.
    int fd = base::CreateRunFile("UZEL.TMP");
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(fs::file_size(run / "UZEL.TMP"), 0u);
    base::RemoveRunDirectory();
    EXPECT_FALSE(fs::exists(run));
    EXPECT_EQ(base::RunDirectoryPath(), "");
}

// Where the working directory takes no directory (gone, read-only), the
// run goes to $TMPDIR; and a directory removed from outside is made again.
TEST_F(RunDirectory, FallsBackToTheSystemsTemporaryDirectoryAndComesBack) {
    testsupport::TempDirectory tmp{"pelora-tmpdir"};
    const char* before = std::getenv("TMPDIR");
    std::string saved = before ? before : "";
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    fs::create_directory("gone");
    fs::current_path("gone");
    fs::remove(fs::current_path());
    int fd = base::CreateRunFile("MAT.TMP");
    fs::current_path(tmp.path());
    if (before)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_GE(fd, 0);
    ::close(fd);
    fs::path run = base::RunDirectoryPath();
    EXPECT_EQ(run.parent_path(), tmp.path());
    EXPECT_EQ(run.filename().string().rfind("pelora-", 0), 0u) << run;

    int generation = base::RunDirectoryGeneration();
    fs::remove_all(run);
    fd = base::CreateRunFile("MAT.TMP");
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_NE(base::RunDirectoryGeneration(), generation);
    EXPECT_TRUE(fs::exists(fs::path(base::RunDirectoryPath()) / "MAT.TMP"));
}

// Every end of the program removes the run directory and the safe writes'
// temporaries: a normal exit with any status, and the signals that end it.
TEST_F(RunDirectory, GoesAtEveryEndOfTheProgram) {
    struct Case {
        const char* how;
        int signal;  // 0: exit with status 3 (a key script that ended)
    } cases[] = {{"exit 3", 0}, {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const Case& c : cases) {
        fs::path paths = fs::current_path() / "paths";
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int fd = base::CreateRunFile("BUF.TMP");
            base::SafeFile out;
            base::OpenSafeFile(out, "OUT.RMK");
            WriteText(paths, base::RunDirectoryPath() + "\n" + out.temp + "\n");
            if (fd < 0 || out.fd < 0) ::_exit(9);
            if (c.signal == 0) std::exit(3);
            ::raise(c.signal);
            ::_exit(8);  // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (c.signal == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << c.how;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.how;
        }
        std::ifstream in(paths);
        std::string run, temp;
        std::getline(in, run);
        std::getline(in, temp);
        ASSERT_FALSE(run.empty()) << c.how;
        ASSERT_FALSE(temp.empty()) << c.how;
        EXPECT_FALSE(fs::exists(run)) << c.how;
        EXPECT_FALSE(fs::exists(temp)) << c.how;
    }
}

class SafeWriteTest : public testing::Test {
protected:
    testsupport::TempDirectory dir_{"pelora-safe"};
};

TEST_F(SafeWriteTest, KeepsLinksAndPermissionsAndRefusesReadOnlyFiles) {
    fs::create_directory("real");
    WriteText("real/target.rmk", "old");
    ::chmod("real/target.rmk", 0640);
    fs::create_symlink("real/target.rmk", "LINK.RMK");
    bool written = false;
    EXPECT_EQ(SafeWrite("LINK.RMK", "new", true, &written), base::SafeOpenResult::kOpened);
    EXPECT_TRUE(written);
    EXPECT_TRUE(fs::is_symlink("LINK.RMK"));
    EXPECT_EQ(ReadText("real/target.rmk"), "new");
    EXPECT_EQ(ModeOf("real/target.rmk") & 07777, 0640u);

    // A link to nothing yet: the file appears where it points.
    fs::create_symlink("real/later.rmk", "LATER.RMK");
    EXPECT_EQ(SafeWrite("LATER.RMK", "born", true, &written), base::SafeOpenResult::kOpened);
    EXPECT_TRUE(fs::is_symlink("LATER.RMK"));
    EXPECT_EQ(ReadText("real/later.rmk"), "born");

    // A file of the program's own name: a planted link is replaced, its
    // target untouched.
    WriteText("victim.txt", "keep");
    fs::create_symlink("victim.txt", "BUF.ZBF");
    EXPECT_EQ(SafeWrite("BUF.ZBF", "dump", false, &written), base::SafeOpenResult::kOpened);
    EXPECT_FALSE(fs::is_symlink("BUF.ZBF"));
    EXPECT_EQ(ReadText("BUF.ZBF"), "dump");
    EXPECT_EQ(ReadText("victim.txt"), "keep");

    // Read-only (even for root) and directories are refused, and stay.
    WriteText("RO.RMK", "mine");
    ::chmod("RO.RMK", 0444);
    EXPECT_EQ(SafeWrite("RO.RMK", "other"), base::SafeOpenResult::kReadOnly);
    EXPECT_EQ(ReadText("RO.RMK"), "mine");
    fs::create_directory("DIR.RMK");
    EXPECT_EQ(SafeWrite("DIR.RMK", "other"), base::SafeOpenResult::kDirectory);
    EXPECT_EQ(Temporaries("."), 0);
    EXPECT_EQ(Temporaries("real"), 0);
}

// A device or a FIFO gets the bytes itself and stays what it was.
TEST_F(SafeWriteTest, WritesDevicesDirectly) {
    bool written = false;
    EXPECT_EQ(SafeWrite("/dev/null", "bytes", true, &written), base::SafeOpenResult::kOpened);
    EXPECT_TRUE(written);
    EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));
    EXPECT_EQ(SafeWrite("/dev/full", "bytes", true, &written), base::SafeOpenResult::kOpened);
    EXPECT_FALSE(written);  // no space left on the device
    EXPECT_TRUE(S_ISCHR(ModeOf("/dev/full")));

    ASSERT_EQ(::mkfifo("PIPE.RMK", 0600), 0);
    // Without a reader the FIFO is refused rather than waited for.
    EXPECT_EQ(SafeWrite("PIPE.RMK", "x"), base::SafeOpenResult::kFailed);
    int reader = ::open("PIPE.RMK", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(SafeWrite("PIPE.RMK", "through", true, &written), base::SafeOpenResult::kOpened);
    EXPECT_TRUE(written);
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 7);
    EXPECT_EQ(std::string(got), "through");
    ::close(reader);
    EXPECT_TRUE(S_ISFIFO(ModeOf("PIPE.RMK")));
}

// Every disk write of a save failed in turn: the old file, or the whole new
// one, and never a temporary left behind.
TEST_F(SafeWriteTest, AFailingDiskLeavesTheOldFile) {
    const std::string whole(200000, 'n');
    int faults = 0;
    for (long k = 1;; ++k) {
        WriteText("OUT.RMK", "old");
        long start = base::RecordFileWriteCount();
        base::SetRecordFileFault(k);
        base::SafeFile file;
        bool ok = base::OpenSafeFile(file, "OUT.RMK") == base::SafeOpenResult::kOpened;
        for (size_t at = 0; ok && at < whole.size(); at += 65536)
            ok = base::WriteSafeFile(file, whole.data() + at,
                                     std::min<size_t>(65536, whole.size() - at));
        ok = base::CloseSafeFile(file, ok) && ok;
        bool met = base::RecordFileWriteCount() >= start + k;
        base::SetRecordFileFault(0);
        EXPECT_EQ(ReadText("OUT.RMK"), ok ? whole : "old") << k;
        EXPECT_EQ(Temporaries("."), 0) << k;
        if (!met) break;
        EXPECT_FALSE(ok) << k;
        ++faults;
    }
    EXPECT_EQ(faults, 6);  // the temporary, four writes, the sync
}

}  // namespace

// Nothing the user has is lost, whatever happens: a save killed half way, a
// full disk, two analyses in one folder, bad element data, odd files and
// too little memory. Each scenario runs the real program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"
#include "scheme_builder.h"
#include "truss_scheme.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The program started in dir with its output thrown away; its process id.
pid_t Start(const fs::path& dir, const std::vector<std::string>& args) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> argv = {const_cast<char*>(PELORA_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(PELORA_BINARY, argv.data());
    ::_exit(127);
}

// Waits for the program; its exit status, or 128 + the signal that ended it.
int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

double SecondsOfRun(const fs::path& dir, const std::vector<std::string>& args) {
    Clock::time_point start = Clock::now();
    EXPECT_EQ(Wait(Start(dir, args)), 0);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The run directories and safe-write temporaries the program left in dir.
int LeftBehind(const fs::path& dir) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(".pelora-", 0) == 0 || entry.path().extension() == ".tmp") ++count;
    }
    return count;
}

// Runs args in dir again and again, each time killed with SIGKILL at a
// random moment between from and to seconds after its start; after every
// run the file is the old one or the whole new one.
void KillAndCheck(const fs::path& dir, const std::vector<std::string>& args, const fs::path& file,
                  const std::string& before, const std::string& after, double from, double to) {
    std::mt19937 random(24);
    std::uniform_real_distribution<double> moment(from, to);
    int whole = 0;
    for (int run = 0; run < 20; ++run) {
        e2e::WriteFile(file, before);
        pid_t pid = Start(dir, args);
        std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
        ::kill(pid, SIGKILL);
        Wait(pid);
        std::string now = e2e::ReadFile(file);
        ASSERT_TRUE(now == before || now == after)
            << "run " << run << ": " << now.size() << " bytes, neither the old nor the new file";
        if (now == after) ++whole;
    }
    testing::Test::RecordProperty("whole new files", whole);
}

// A scheme past every in-memory limit whose save takes a while.
std::string LargeScheme() { return e2e::SchemeFileText(e2e::Wall(90, 60)); }

TEST(NothingLost, AWindowSaveKilledAnyMomentLeavesTheOldFileOrTheWholeNew) {
    e2e::TempDir dir;
    const std::string before = LargeScheme();
    const fs::path file = dir.path / "W.RMK";
    // "Вывод в файл" over the file the scheme came from, then the exit.
    const std::vector<std::string> save = {"--headless", "--keys-text",
                                           "{Space}41{Enter}y{Enter}30", "W"};
    e2e::WriteFile(file, before);
    const double saving = SecondsOfRun(dir.path, save);
    const std::string after = e2e::ReadFile(file);
    ASSERT_NE(after, before);
    ASSERT_GT(after.size(), before.size());
    e2e::WriteFile(file, before);
    const double notSaving =
        SecondsOfRun(dir.path, {"--headless", "--keys-text", "{Space}430", "W"});
    KillAndCheck(dir.path, save, file, before, after, 0.8 * notSaving, 1.1 * saving);
}

TEST(NothingLost, ABatchAnalysisKilledAnyMomentLeavesTheOldFileOrTheWholeNew) {
    e2e::TempDir dir;
    const std::string before = LargeScheme();
    const fs::path file = dir.path / "W.RMK";
    const std::vector<std::string> analyse = {"--analyse", "W.RMK"};
    e2e::WriteFile(file, before);
    const double seconds = SecondsOfRun(dir.path, analyse);
    const std::string after = e2e::ReadFile(file);
    ASSERT_NE(after, before);
    KillAndCheck(dir.path, analyse, file, before, after, 0.3 * seconds, 1.1 * seconds);
}

// Two analyses of different schemes in one folder at the same moment: each
// keeps to its own temporary files, and the user's UZEL.TMP and a planted
// ELEM.TMP link stay as they were.
TEST(NothingLost, TwoAnalysesInOneFolderKeepToThemselves) {
    e2e::TempDir alone, shared;
    const std::string a = e2e::SchemeFileText(e2e::Wall(40, 25, 10));
    const std::string b = e2e::SchemeFileText(e2e::Wall(33, 30, -7));
    e2e::WriteFile(alone.path / "A.RMK", a);
    e2e::WriteFile(alone.path / "B.RMK", b);
    ASSERT_EQ(Wait(Start(alone.path, {"--analyse", "A.RMK", "--report", "a.csv"})), 0);
    ASSERT_EQ(Wait(Start(alone.path, {"--analyse", "B.RMK", "--report", "b.csv"})), 0);
    const std::string reportA = e2e::ReadFile(alone.path / "a.csv");
    const std::string reportB = e2e::ReadFile(alone.path / "b.csv");

    fs::create_directory(shared.path / "work");
    const fs::path work = shared.path / "work";
    e2e::WriteFile(work / "UZEL.TMP", "the user's file");
    e2e::WriteFile(shared.path / "victim.txt", "the victim");
    fs::create_symlink("../victim.txt", work / "ELEM.TMP");
    for (int round = 0; round < 5; ++round) {
        e2e::WriteFile(work / "A.RMK", a);
        e2e::WriteFile(work / "B.RMK", b);
        pid_t first = Start(work, {"--analyse", "A.RMK", "--report", "a.csv"});
        pid_t second = Start(work, {"--analyse", "B.RMK", "--report", "b.csv"});
        ASSERT_EQ(Wait(first), 0) << round;
        ASSERT_EQ(Wait(second), 0) << round;
        EXPECT_EQ(e2e::ReadFile(work / "a.csv"), reportA) << round;
        EXPECT_EQ(e2e::ReadFile(work / "b.csv"), reportB) << round;
        EXPECT_EQ(LeftBehind(work), 0) << round;
    }
    EXPECT_EQ(e2e::ReadFile(work / "UZEL.TMP"), "the user's file");
    EXPECT_EQ(e2e::ReadFile(shared.path / "victim.txt"), "the victim");
    EXPECT_TRUE(fs::is_symlink(work / "ELEM.TMP"));
}

// A square of rods with one quadrilateral plate, held at nodes 1 and 2;
// node 5 stands where node 3 does, node 6 on the line through 1 and 2.
e2e::PlaneScheme SquareWithPlate() {
    e2e::PlaneScheme s;
    s.nodes = {{0, 0}, {1000, 0}, {1000, 1000, 5, -5}, {0, 1000}};
    s.elements = {{2, {1, 2}}, {2, {2, 3}}, {2, {3, 4}},
                  {2, {4, 1}}, {2, {1, 3}}, {4, {1, 2, 3, 4}, 2}};
    s.supports = {{1, 1}, {1, 2}, {2, 2}};
    return s;
}

TEST(NothingLost, BadElementDataIsRefusedOnEveryPath) {
    struct Case {
        const char* what;
        void (*spoil)(e2e::PlaneScheme&);
        const char* message;  // "" when the scheme is sound
    } cases[] = {
        {"negative modulus", [](e2e::PlaneScheme& s) { s.moduli[0] = -210000; },
         " Элемент    1  Модуль упругости не больше нуля"},
        {"zero modulus", [](e2e::PlaneScheme& s) { s.moduli[0] = 0; },
         " Элемент    1  Модуль упругости не больше нуля"},
        {"negative area", [](e2e::PlaneScheme& s) { s.elements[1].F = -5; },
         " Элемент    2  Площадь сечения не больше нуля"},
        {"zero area", [](e2e::PlaneScheme& s) { s.elements[2].F = 0; },
         " Элемент    3  Площадь сечения не больше нуля"},
        {"negative thickness", [](e2e::PlaneScheme& s) { s.elements[5].F = -2; },
         " Элемент    6  Толщина не больше нуля"},
        {"zero area of the section type",
         [](e2e::PlaneScheme& s) {
             s.sectionAreas = {0};
             s.elements[0].sectionType = 1;
         },
         " Элемент    1  Площадь сечения не больше нуля"},
        {"rod from a node to itself",
         [](e2e::PlaneScheme& s) {
             s.elements[4].nodes = {3, 3};
         },
         " Элемент    5  Стержень из узла в тот же узел"},
        {"rod of coinciding nodes",
         [](e2e::PlaneScheme& s) {
             s.nodes.push_back({1000, 1000});
             s.elements[4].nodes = {3, 5};
         },
         " Элемент    5  Нулевая длина"},
        {"plate of coinciding nodes",
         [](e2e::PlaneScheme& s) {
             s.nodes.push_back({1000, 1000});
             s.elements[5].nodes = {1, 2, 5, 3};
         },
         " Элемент    6  Нулевая площадь"},
        {"plate naming a node twice",
         [](e2e::PlaneScheme& s) {
             s.elements[5].nodes = {1, 2, 3, 3};
         },
         " Элемент    6  Узел    3  повторяется"},
        {"flat triangle",
         [](e2e::PlaneScheme& s) {
             s.nodes.push_back({2000, 0});
             s.elements.push_back({3, {1, 2, 5}});
         },
         " Элемент    7  Нулевая площадь"},
        // Its own area 0, the section type's 20: sound.
        {"area from the section type",
         [](e2e::PlaneScheme& s) {
             s.sectionAreas = {20};
             s.elements[0].F = 0;
             s.elements[0].sectionType = 1;
         },
         ""},
    };
    e2e::TempDir dir;
    for (const Case& c : cases) {
        e2e::PlaneScheme scheme = SquareWithPlate();
        c.spoil(scheme);
        e2e::WriteFile(dir.path / "BAD.RMK", e2e::SchemeFileText(scheme));
        for (const char* solver : {"dense", "sparse", "auto"}) {
            auto r = e2e::RunPelora(
                dir.path, std::string("--solver ") + solver + " --analyse BAD.RMK -o OUT.RMK");
            bool sound = c.message[0] == 0;
            EXPECT_EQ(r.status, sound ? 0 : 1) << c.what << ", " << solver << ": " << r.err;
            if (!sound) {
                EXPECT_NE(r.err.find(c.message), std::string::npos)
                    << c.what << ", " << solver << ": " << r.err;
            }
            EXPECT_EQ(fs::exists(dir.path / "OUT.RMK"), sound) << c.what << ", " << solver;
            fs::remove(dir.path / "OUT.RMK");
        }
    }
}

// Without -o a singular analysis leaves its input as it was, on both paths;
// with -o it writes the output.
TEST(NothingLost, ASingularAnalysisNeverWritesOverItsInput) {
    e2e::TempDir dir;
    std::string mechanism = e2e::TrussFile(e2e::kHangingRod);
    mechanism.replace(mechanism.find("   4     6.0     0.0     0.0      0.0      0.0"), 46,
                      "   4     6.0     0.0     0.0      0.0     -5.0");
    for (const char* solver : {"dense", "sparse"}) {
        e2e::WriteFile(dir.path / "M.RMK", mechanism);
        auto r = e2e::RunPelora(dir.path, std::string("--solver ") + solver + " --analyse M.RMK");
        EXPECT_EQ(r.status, 4) << solver << ": " << r.err;
        EXPECT_NE(r.err.find("M.RMK was left as it was"), std::string::npos) << r.err;
        EXPECT_EQ(e2e::ReadFile(dir.path / "M.RMK"), mechanism) << solver;
        auto o = e2e::RunPelora(dir.path,
                                std::string("--solver ") + solver + " --analyse M.RMK -o OUT.RMK");
        EXPECT_EQ(o.status, 4) << solver << ": " << o.err;
        EXPECT_TRUE(fs::exists(dir.path / "OUT.RMK")) << solver;
        EXPECT_EQ(e2e::ReadFile(dir.path / "M.RMK"), mechanism) << solver;
        fs::remove(dir.path / "OUT.RMK");
    }
}

// What batch mode writes keeps what the user had: a link stays a link, the
// permissions stay, a read-only file and a full device are refused with
// status 2, a device stays a device.
TEST(NothingLost, BatchOutputsKeepLinksPermissionsAndDevices) {
    e2e::TempDir dir;
    e2e::WriteFile(dir.path / "T.RMK", e2e::TrussFile());
    fs::create_directory(dir.path / "kept");
    e2e::WriteFile(dir.path / "kept/OUT.RMK", "old");
    ::chmod((dir.path / "kept/OUT.RMK").c_str(), 0604);
    fs::create_symlink("kept/OUT.RMK", dir.path / "LINK.RMK");
    auto linked = e2e::RunPelora(dir.path, "--analyse T.RMK -o LINK.RMK --report /dev/null");
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_TRUE(fs::is_symlink(dir.path / "LINK.RMK"));
    EXPECT_EQ(e2e::ReadFile(dir.path / "kept/OUT.RMK").rfind(" Triangle truss", 0), 0u);
    EXPECT_EQ(fs::status(dir.path / "kept/OUT.RMK").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    struct stat st;
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    e2e::WriteFile(dir.path / "RO.RMK", "read only");
    ::chmod((dir.path / "RO.RMK").c_str(), 0444);
    auto readOnly = e2e::RunPelora(dir.path, "--analyse T.RMK -o RO.RMK");
    EXPECT_EQ(readOnly.status, 2);
    EXPECT_NE(readOnly.err.find("RO.RMK: the file is read-only"), std::string::npos)
        << readOnly.err;
    EXPECT_EQ(e2e::ReadFile(dir.path / "RO.RMK"), "read only");

    auto full = e2e::RunPelora(dir.path, "--analyse T.RMK -o /dev/full");
    EXPECT_EQ(full.status, 2) << full.err;
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(LeftBehind(dir.path), 0);
}

// A directory where the scheme file should be, and an address space too
// small for the factor: a message and status 2, in batch mode and (for the
// directory) in the window.
TEST(NothingLost, ADirectoryForTheSchemeAndTooLittleMemoryEndWithAMessage) {
    e2e::TempDir dir;
    fs::create_directory(dir.path / "X.RMK");
    auto batch = e2e::RunPelora(dir.path, "--analyse X.RMK");
    EXPECT_EQ(batch.status, 2);
    EXPECT_NE(batch.err.find("X.RMK"), std::string::npos) << batch.err;
    EXPECT_NE(batch.err.find("каталог"), std::string::npos) << batch.err;
    auto window = e2e::RunScript(dir.path, "{Space}{Space}", " X");
    EXPECT_EQ(window.status, 2);
    EXPECT_NE(window.err.find("it is a directory"), std::string::npos) << window.err;
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory takes no address-space limit";
#endif
    e2e::WriteFile(dir.path / "W.RMK", e2e::SchemeFileText(e2e::Wall(80, 80)));
    const std::string before = e2e::ReadFile(dir.path / "W.RMK");
    auto small = e2e::RunPelora(dir.path, "--analyse W.RMK --report r.csv", "ulimit -v 250000; ");
    EXPECT_EQ(small.status, 2) << small.err;
    EXPECT_NE(small.err.find("Недостаточно памяти для разложения: нужно "), std::string::npos)
        << small.err;
    EXPECT_EQ(e2e::ReadFile(dir.path / "W.RMK"), before);
    EXPECT_FALSE(fs::exists(dir.path / "r.csv"));
    // The window starts under the same limit, and its analysis says the same
    // and goes back to the menu (a key for each of its two messages).
    auto analysed = e2e::RunPelora(
        dir.path, "--headless --keys-text " + e2e::Quote("{Space}2{Space}{Space}430") + " W",
        "ulimit -v 250000; ");
    EXPECT_EQ(analysed.status, 0) << analysed.err;
    EXPECT_EQ(e2e::ReadFile(dir.path / "W.RMK"), before);
    EXPECT_EQ(LeftBehind(dir.path), 0);
}

// A scheme that fails to read at start-up leaves the empty scheme without a
// file name: the save asks for one (an empty answer writes nothing) instead
// of writing the empty scheme over the user's file.
TEST(NothingLost, AFailedStartUpReadLeavesNoFileName) {
    e2e::TempDir dir;
    std::string broken = e2e::TrussFile();
    broken.replace(broken.find("3.0     0.0"), 3, "3.x");
    e2e::WriteFile(dir.path / "B.RMK", broken);
    // The read error's key, the start-up message's, then "Вывод в файл" with
    // the offered name taken as it is, and the exit without saving.
    auto r = e2e::RunScript(dir.path, "{Space}{Space}41{Enter}30", " B");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(e2e::ReadFile(dir.path / "B.RMK"), broken);
    EXPECT_FALSE(fs::exists(dir.path / "B.RMK.RMK"));
    EXPECT_FALSE(fs::exists(dir.path / ".RMK"));
}

// The temporary files go at every end: a key script that ends (status 3)
// with the stores past their limits, and a batch run ended by SIGTERM.
TEST(NothingLost, TemporaryFilesGoAtEveryEnd) {
    e2e::TempDir dir;
    e2e::WriteFile(dir.path / "W.RMK", LargeScheme());
    auto ended = e2e::RunScript(dir.path, "{Space}", " W");
    EXPECT_EQ(ended.status, 3) << ended.err;
    EXPECT_EQ(LeftBehind(dir.path), 0);

    pid_t pid = Start(dir.path, {"--analyse", "W.RMK"});
    // As soon as the run has its directory (the stores overflow while the
    // scheme is read).
    for (int i = 0; i < 2000 && LeftBehind(dir.path) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(pid, SIGTERM);
    int status = Wait(pid);
    EXPECT_TRUE(status == 128 + SIGTERM || status == 0) << status;
    EXPECT_EQ(LeftBehind(dir.path), 0);
}

// A key script of ten million characters costs about its text, not twenty
// times as much. The peak is measured against the same run with a script of
// one event: a child's peak counts the test process it was forked from.
TEST(NothingLost, ALargeKeyScriptCostsItsText) {
    e2e::TempDir dir;
    e2e::WriteFile(dir.path / "small.txt", "{Close}y");
    e2e::WriteFile(dir.path / "keys.txt", std::string(10'000'000, '\n') + "{Close}y");
    long peak[2] = {0, 0};
    const char* scripts[2] = {"small.txt", "keys.txt"};
    for (int i = 0; i < 2; ++i) {
        pid_t pid = Start(dir.path, {"--headless", "--keys", scripts[i]});
        int status = 0;
        struct rusage usage;
        ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << scripts[i];
        peak[i] = usage.ru_maxrss;
    }
    EXPECT_LT(peak[1] - peak[0], 150 * 1024) << "KB: " << peak[0] << " and " << peak[1];
}

// A file system of its own for the full-disk and read-only cases: a small
// tmpfs where the tests may mount one (root on a fresh machine); elsewhere
// the record-file fault switch covers a full disk (tests/files).
struct SmallDisk {
    fs::path path;
    bool mounted = false;
    SmallDisk(const fs::path& where, const char* size) : path(where) {
        fs::create_directory(path);
        std::string options = std::string("size=") + size;
        mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    bool ReadOnly() {
        return ::mount("tmpfs", path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~SmallDisk() {
        if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    }
};

// Fills the file system at dir to its last byte.
void Fill(const fs::path& dir) {
    int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}

TEST(NothingLost, AFullDiskLeavesEveryOldFile) {
    e2e::TempDir dir;
    SmallDisk disk(dir.path / "disk", "1m");
    if (!disk.mounted) GTEST_SKIP() << "no tmpfs may be mounted here";
    const fs::path d = disk.path;
    e2e::WriteFile(d / "T.RMK", e2e::TrussFile());
    for (const char* name : {"T.RMP", "T.DXF", "T.GEO", "T.UGF", "T.CSV"})
        e2e::WriteFile(d / name, std::string("old ") + name);
    Fill(d);
    // The program runs on the full disk; what it says goes to the folder
    // above. Every output over its old file, each error acknowledged with a
    // key: the scheme, the RMP file, the DXF, coordinate and plotter files.
    const std::string onDisk = "cd disk && ";
    auto window = e2e::RunPelora(
        dir.path,
        "--headless --keys-text " +
            e2e::Quote("{Space}41{Enter}y{Enter}{Space}{Esc}"
                       "7{Enter}y{Enter}{Space}"
                       "454{Enter}y{Space}3{Enter}y{Enter}{Space}2{Enter}y{Enter}{Enter}{Enter}"
                       "{Space}{Esc}30") +
            " T",
        onDisk);
    EXPECT_EQ(window.status, 0) << window.err;
    EXPECT_EQ(e2e::ReadFile(d / "T.RMK"), e2e::TrussFile());
    for (const char* name : {"T.RMP", "T.DXF", "T.GEO", "T.UGF"})
        EXPECT_EQ(e2e::ReadFile(d / name), std::string("old ") + name) << name;

    auto over = e2e::RunPelora(dir.path, "--analyse T.RMK", onDisk);
    EXPECT_EQ(over.status, 2) << over.err;
    EXPECT_NE(over.err.find("the file was not changed"), std::string::npos) << over.err;
    EXPECT_EQ(e2e::ReadFile(d / "T.RMK"), e2e::TrussFile());
    auto report = e2e::RunPelora(dir.path, "--analyse T.RMK -o /dev/null --report T.CSV", onDisk);
    EXPECT_EQ(report.status, 2) << report.err;
    EXPECT_EQ(e2e::ReadFile(d / "T.CSV"), "old T.CSV");
    EXPECT_EQ(LeftBehind(d), 0);
}

// A large scheme analysed in a folder that takes no files, its results
// written elsewhere: the temporary files go to $TMPDIR, and go.
TEST(NothingLost, ALargeSchemeIsAnalysedFromAReadOnlyFolder) {
    e2e::TempDir dir;
    SmallDisk disk(dir.path / "disk", "16m");
    if (!disk.mounted) GTEST_SKIP() << "no tmpfs may be mounted here";
    e2e::WriteFile(disk.path / "W.RMK", LargeScheme());
    ASSERT_TRUE(disk.ReadOnly());
    fs::create_directory(dir.path / "tmp");
    auto r = e2e::RunPelora(dir.path, "--analyse W.RMK -o ../OUT.RMK --report ../r.csv",
                            "cd disk && TMPDIR=" + e2e::Quote((dir.path / "tmp").string()) + " ");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir.path / "OUT.RMK"));
    EXPECT_TRUE(fs::exists(dir.path / "r.csv"));
    EXPECT_TRUE(fs::is_empty(dir.path / "tmp"));
}

}  // namespace

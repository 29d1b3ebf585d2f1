// Printing on a real printing system. The test starts a CUPS scheduler of
// its own (cupsd with a configuration in a temporary directory, listening
// only on a socket there) with one queue, made the default, whose device
// writes every job's document to a file of its own. The program, headless,
// prints the bridge on two sheets through the menu; two jobs must arrive,
// each a page that shows the expected lines (rendered with pdftoppm and
// compared with a golden image). A queue that refuses jobs must show the
// scheduler's error and print nothing. Where cupsd cannot start here the
// test is skipped and says why.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kQueue = "pelora-test";

bool Executable(const char* path) { return access(path, X_OK) == 0; }

// A scheduler of the test's own, stopped when the test ends.
class Scheduler {
public:
    explicit Scheduler(const fs::path& root) : root_(root) {}
    ~Scheduler() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // False with the reason when cupsd does not come up.
    bool Start(std::string& reason) {
        WriteConfiguration();
        pid_ = fork();
        if (pid_ == 0) {
            execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (root_ / "cupsd.conf").c_str(), "-s",
                  (root_ / "cups-files.conf").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100 && !fs::exists(Socket()); i++) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (pid_ > 0 && fs::exists(Socket())) return true;
        reason = "cupsd did not start: " + e2e::ReadFile(root_ / "log/error_log");
        return false;
    }
    fs::path Socket() const { return root_ / "cups.sock"; }
    // The environment in which CUPS programs (and ours) reach this scheduler.
    std::string Environment() const {
        return "env -u PRINTER -u LPDEST CUPS_SERVER=" + e2e::Quote(Socket().string()) +
               " HOME=" + e2e::Quote(root_.string()) + " ";
    }
    int Run(const std::string& command) const {
        return std::system((Environment() + command + " >>" +
                            e2e::Quote((root_ / "commands.log").string()) + " 2>&1")
                               .c_str());
    }
    fs::path Jobs() const { return root_ / "out"; }

private:
    void WriteConfiguration() {
        for (const char* d : {"spool", "cache", "state", "log", "tmp", "out", "bin/backend"})
            fs::create_directories(root_ / d);
        fs::create_directory_symlink("/usr/lib/cups/filter", root_ / "bin/filter");
        fs::create_directory_symlink("/usr/lib/cups/daemon", root_ / "bin/daemon");
        std::string r = root_.string();
        e2e::WriteFile(root_ / "cupsd.conf", "Listen " + r +
                                                 "/cups.sock\nLogLevel info\nWebInterface No\n"
                                                 "Browsing No\nDefaultAuthType None\n"
                                                 "<Location />\n  Order allow,deny\n  Allow all\n"
                                                 "</Location>\n");
        e2e::WriteFile(root_ / "cups-files.conf",
                       "ServerRoot " + r + "\nServerBin " + r + "/bin\nRequestRoot " + r +
                           "/spool\nCacheDir " + r + "/cache\nStateDir " + r + "/state\nTempDir " +
                           r + "/tmp\nErrorLog " + r + "/log/error_log\nAccessLog " + r +
                           "/log/access_log\nPageLog " + r + "/log/page_log\nPrintcap " + r +
                           "/printcap\n");
        // The device: each job's document into out/job-N.pdf.
        fs::path backend = root_ / "bin/backend/pelora";
        e2e::WriteFile(backend,
                       "#!/bin/sh\n"
                       "[ $# -eq 0 ] && { echo 'direct pelora \"Unknown\" \"Test device\"'; "
                       "exit 0; }\n"
                       "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi > \"" +
                           (root_ / "out").string() + "/job-$1.pdf\"\n");
        fs::permissions(backend, fs::perms::owner_all, fs::perm_options::replace);
        fs::permissions(root_ / "out", fs::perms::all, fs::perm_options::replace);
    }

    fs::path root_;
    pid_t pid_ = -1;
};

int CountJobs(const fs::path& dir) {
    int n = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".pdf") n++;
    return n;
}

// Waits until n job files are there and the scheduler has let them go.
void WaitForJobs(const Scheduler& cups, int n) {
    for (int i = 0; i < 100; i++) {
        if (CountJobs(cups.Jobs()) >= n && cups.Run("sh -c 'test -z \"$(lpstat -o 2>&1)\"'") == 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The bridge at scale 0.03 on two sheets along X: the dialog, "Выводить",
// the thickness table and the offset, "Листов", and "Лист", "Лист-----" of
// each sheet.
const char* const kPrintTwoSheets =
    "{Space}4513.03{Enter}9{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
// The same up to the end of the first sheet, where the job is refused.
const char* const kPrintFirstSheet = "{Space}4513.03{Enter}9{Enter}{Enter}{Enter}{Enter}{Enter}";

TEST(Printing, TwoSheetsAreTwoJobsOnTheDefaultPrinter) {
    if (!Executable("/usr/sbin/cupsd") || !Executable("/usr/sbin/lpadmin"))
        GTEST_SKIP() << "CUPS (cupsd, lpadmin) is not installed: scripts/install-deps installs it";
    if (!Executable("/usr/bin/pdftoppm"))
        GTEST_SKIP()
            << "pdftoppm (poppler-utils) is not installed: scripts/install-deps installs it";
    e2e::TempDir root;
    Scheduler cups(root.path);
    std::string reason;
    if (!cups.Start(reason)) GTEST_SKIP() << reason;
    if (cups.Run(std::string("lpadmin -p ") + kQueue + " -E -v pelora:/ -m raw") != 0 ||
        cups.Run(std::string("lpadmin -d ") + kQueue) != 0)
        GTEST_SKIP() << "the scheduler refused the test queue: "
                     << e2e::ReadFile(root.path / "commands.log");

    e2e::TempDir dir;
    e2e::CopyExample(dir.path, "BRIDGE.RMK");
    auto r =
        e2e::RunPelora(dir.path,
                       "--headless --keys-text " +
                           e2e::Quote(std::string(kPrintTwoSheets) + "{Esc}{Esc}~") + " BRIDGE",
                       cups.Environment());
    ASSERT_EQ(r.status, 0) << r.err;
    WaitForJobs(cups, 2);
    ASSERT_EQ(CountJobs(cups.Jobs()), 2);
    EXPECT_FALSE(fs::exists(dir.path / "BRIDGE-1.PDF"));  // the printer, not files
    for (int job : {1, 2}) {
        fs::path pdf = cups.Jobs() / ("job-" + std::to_string(job) + ".pdf");
        ASSERT_EQ(e2e::ReadFile(pdf).rfind("%PDF-", 0), 0u) << pdf;
        std::string page = (dir.path / ("page-" + std::to_string(job))).string();
        ASSERT_EQ(std::system(("pdftoppm -r 40 -gray -aa no -aaVector no -png -singlefile " +
                               e2e::Quote(pdf.string()) + " " + e2e::Quote(page))
                                  .c_str()),
                  0);
        std::string golden = "export_print_sheet_" + std::to_string(job) + ".png";
        e2e::ExpectGolden(page + ".png", golden);
    }

    // A queue that refuses jobs: the scheduler's answer on the message line,
    // and no job.
    ASSERT_EQ(cups.Run(std::string("cupsreject ") + kQueue), 0);
    r = e2e::RunPelora(
        dir.path,
        "--headless --keys-text " +
            e2e::Quote(std::string(kPrintFirstSheet) + "{Shot refused.png}{Space}{Esc}{Esc}~") +
            " BRIDGE",
        cups.Environment());
    ASSERT_EQ(r.status, 0) << r.err;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(CountJobs(cups.Jobs()), 2);
    e2e::ExpectGolden(dir.path / "refused.png", "export_printer_refused.png");
}

}  // namespace

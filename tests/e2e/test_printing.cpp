// Printing on a real printing system. The suite starts a CUPS scheduler of
// its own (cupsd with a configuration in a temporary directory, listening
// only on a socket there) with three queues whose device writes every job's
// document to a file of its own: a raw queue, which keeps the PDF as the
// program sent it, and two queues with a driver file (PPD) of a PDF printer
// whose paper is A4 and US Letter, where the scheduler runs every job
// through its filter onto that paper as it does for an office printer.
// The program, headless, prints the bridge through the menu; the PDF the
// scheduler produced is rasterised with pdftoppm and measured as with a
// ruler. Where cupsd cannot start here the tests are skipped and say why.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr double kDpi = 600;  // the rasterised pages
constexpr double kMmPerInch = 25.4;

bool Executable(const char* path) { return access(path, X_OK) == 0; }

// The driver file of a PDF printer with A4 and US Letter paper whose
// default is paper ("A4" or "Letter"); the printable areas leave 6 and
// 12 mm on A4, 1/4 and 1/2 inch on Letter. Its filter line makes the
// scheduler run every PDF through pdftopdf onto the job's paper.
std::string PrinterDriver(const std::string& paper) {
    return "*PPD-Adobe: \"4.3\"\n"
           "*FormatVersion: \"4.3\"\n"
           "*FileVersion: \"1.0\"\n"
           "*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n"
           "*PCFileName: \"PELORA.PPD\"\n"
           "*Manufacturer: \"Pelora\"\n"
           "*Product: \"(Pelora test printer)\"\n"
           "*ModelName: \"Pelora test printer " +
           paper +
           "\"\n"
           "*ShortNickName: \"Pelora test " +
           paper +
           "\"\n"
           "*NickName: \"Pelora test printer " +
           paper +
           "\"\n"
           "*PSVersion: \"(3010.000) 0\"\n"
           "*LanguageLevel: \"3\"\n"
           "*ColorDevice: False\n"
           "*DefaultColorSpace: Gray\n"
           "*FileSystem: False\n"
           "*Throughput: \"1\"\n"
           "*LandscapeOrientation: Plus90\n"
           "*TTRasterizer: Type42\n"
           "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n"
           "*DefaultResolution: 600dpi\n"
           "*OpenUI *PageSize/Media Size: PickOne\n"
           "*OrderDependency: 10 AnySetup *PageSize\n"
           "*DefaultPageSize: " +
           paper +
           "\n"
           "*PageSize A4/A4: \"<</PageSize[595 842]/ImageableArea[17 34 578 808]>>setpagedevice\"\n"
           "*PageSize Letter/US Letter: \"<</PageSize[612 792]/ImageableArea[18 36 594 756]>>"
           "setpagedevice\"\n"
           "*CloseUI: *PageSize\n"
           "*OpenUI *PageRegion: PickOne\n"
           "*OrderDependency: 10 AnySetup *PageRegion\n"
           "*DefaultPageRegion: " +
           paper +
           "\n"
           "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
           "*PageRegion Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
           "*CloseUI: *PageRegion\n"
           "*DefaultImageableArea: " +
           paper +
           "\n"
           "*ImageableArea A4/A4: \"17 34 578 808\"\n"
           "*ImageableArea Letter/US Letter: \"18 36 594 756\"\n"
           "*DefaultPaperDimension: " +
           paper +
           "\n"
           "*PaperDimension A4/A4: \"595 842\"\n"
           "*PaperDimension Letter/US Letter: \"612 792\"\n";
}

// A scheduler of the suite's own, stopped when it is destroyed.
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
    // A queue on the suite's device; driver: the PPD text, empty for a raw queue.
    bool AddQueue(const std::string& name, const std::string& driver) {
        if (driver.empty()) return Run("lpadmin -p " + name + " -E -v pelora:/ -m raw") == 0;
        fs::path ppd = root_ / (name + ".ppd");
        e2e::WriteFile(ppd, driver);
        return Run("lpadmin -p " + name + " -E -v pelora:/ -P " + e2e::Quote(ppd.string())) == 0;
    }
    fs::path Root() const { return root_; }
    fs::path JobDocument(int id) const {
        return root_ / "out" / ("job-" + std::to_string(id) + ".pdf");
    }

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

// A finished job as the scheduler's page log has it.
struct Job {
    std::string queue;
    int id = 0;
    std::string name;
    std::string media;
};

// ---- Pages rasterised for measuring

// A grey page as pdftoppm writes it (PGM), kDpi dots per inch.
struct Page {
    int width = 0, height = 0;
    std::string pixels;
    bool Dark(int x, int y) const {
        return static_cast<unsigned char>(pixels[static_cast<size_t>(y) * width + x]) < 128;
    }
};

bool Rasterise(const fs::path& pdf, const fs::path& base, Page& page) {
    std::string command = "pdftoppm -r " + std::to_string(static_cast<int>(kDpi)) +
                          " -gray -aa no -aaVector no -singlefile " + e2e::Quote(pdf.string()) +
                          " " + e2e::Quote(base.string());
    if (std::system(command.c_str()) != 0) return false;
    std::istringstream in(e2e::ReadFile(base.string() + ".pgm"));
    std::string magic;
    int maximum = 0;
    in >> magic >> page.width >> page.height >> maximum;
    in.get();
    if (magic != "P5" || page.width <= 0 || page.height <= 0 || maximum != 255) return false;
    page.pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    fs::remove(base.string() + ".pgm");
    return page.pixels.size() == static_cast<size_t>(page.width) * page.height;
}

// The page size of a PDF in points, as pdfinfo reads it.
bool PageSizePoints(const fs::path& pdf, double& width, double& length) {
    fs::path info = pdf.string() + ".info";
    std::string command = "pdfinfo " + e2e::Quote(pdf.string()) + " >" + e2e::Quote(info.string());
    if (std::system(command.c_str()) != 0) return false;
    std::string text = e2e::ReadFile(info);
    size_t at = text.find("Page size:");
    return at != std::string::npos &&
           std::sscanf(text.c_str() + at, "Page size: %lf x %lf", &width, &length) == 2;
}

struct DarkRun {
    int row = 0, first = 0, last = 0;  // dark pixels first..last of a row
};

// The dark runs of a row, left to right.
std::vector<DarkRun> DarkRuns(const Page& page, int row) {
    std::vector<DarkRun> runs;
    for (int x = 0; x < page.width; x++) {
        if (!page.Dark(x, row)) continue;
        DarkRun run{row, x, x};
        while (run.last + 1 < page.width && page.Dark(run.last + 1, row)) run.last++;
        runs.push_back(run);
        x = run.last;
    }
    return runs;
}

// The longest dark run of the page: on the bridge, its bottom chord.
DarkRun LongestRun(const Page& page) {
    DarkRun longest;
    for (int y = 0; y < page.height; y++)
        for (const DarkRun& run : DarkRuns(page, y))
            if (run.last - run.first > longest.last - longest.first) longest = run;
    return longest;
}

double Mm(double pixels) { return pixels * kMmPerInch / kDpi; }

// Where lines leave the chord downwards, 2 mm below it: the supports' stems
// at nodes 1 and 5 and the load arrows between them (pixel columns).
std::vector<double> LinesBelow(const Page& page, const DarkRun& chord) {
    std::vector<double> centres;
    int row = chord.row + static_cast<int>(2.0 / kMmPerInch * kDpi);
    for (const DarkRun& run : DarkRuns(page, row)) centres.push_back((run.first + run.last) / 2.0);
    return centres;
}

// ---- The suite's scheduler and the program printing on it

constexpr const char* kRawQueue = "pelora-raw";
constexpr const char* kA4Queue = "pelora-a4";
constexpr const char* kLetterQueue = "pelora-letter";

class Printing : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!Executable("/usr/sbin/cupsd") || !Executable("/usr/sbin/lpadmin")) {
            whyNot = "CUPS (cupsd, lpadmin) is not installed: scripts/install-deps installs it";
            return;
        }
        if (!Executable("/usr/bin/pdftoppm") || !Executable("/usr/bin/pdfinfo")) {
            whyNot =
                "pdftoppm and pdfinfo (poppler-utils) are not installed: "
                "scripts/install-deps installs them";
            return;
        }
        if (!Executable("/usr/lib/cups/filter/pdftopdf")) {
            whyNot = "pdftopdf (cups-filters) is not installed: scripts/install-deps installs it";
            return;
        }
        root = new e2e::TempDir;
        cups = new Scheduler(root->path);
        if (!cups->Start(whyNot)) return;
        if (!cups->AddQueue(kRawQueue, "") || !cups->AddQueue(kA4Queue, PrinterDriver("A4")) ||
            !cups->AddQueue(kLetterQueue, PrinterDriver("Letter"))) {
            whyNot = "the scheduler refused the test queues: " +
                     e2e::ReadFile(root->path / "commands.log");
            return;
        }
        whyNot.clear();
    }
    static void TearDownTestSuite() {
        delete cups;
        delete root;
        cups = nullptr;
        root = nullptr;
    }
    void SetUp() override {
        if (!whyNot.empty()) GTEST_SKIP() << whyNot;
        jobsBefore = FinishedJobs().size();
    }

    static void UseQueue(const char* queue) {
        ASSERT_EQ(cups->Run(std::string("lpadmin -d ") + queue), 0);
    }

    // The bridge opened from the command line in dir; keys from the main
    // menu on, then back to it and "~".
    e2e::Run PrintBridge(const e2e::TempDir& dir, const std::string& keys) {
        if (!fs::exists(dir.path / "BRIDGE.RMK")) e2e::CopyExample(dir.path, "BRIDGE.RMK");
        e2e::Run r = e2e::RunPelora(
            dir.path, "--headless --keys-text " + e2e::Quote(keys + "{Esc}{Esc}~") + " BRIDGE",
            cups->Environment());
        WaitUntilIdle();
        return r;
    }

    // The jobs finished since the test began.
    std::vector<Job> NewJobs() {
        std::vector<Job> all = FinishedJobs();
        return std::vector<Job>(all.begin() + static_cast<long>(std::min(jobsBefore, all.size())),
                                all.end());
    }

    static std::vector<Job> FinishedJobs() {
        std::vector<Job> jobs;
        std::istringstream log(e2e::ReadFile(root->path / "log/page_log"));
        // printer user job [date] total pages billing host name media sides
        std::regex line(R"(^(\S+) \S+ (\d+) \[[^\]]*\] total \d+ \S+ \S+ (.*) (\S+) (\S+)$)");
        std::string text;
        std::smatch m;
        while (std::getline(log, text))
            if (std::regex_match(text, m, line))
                jobs.push_back({m[1], std::stoi(m[2]), m[3], m[4]});
        return jobs;
    }

    // Waits until the scheduler holds no job that is not finished.
    static void WaitUntilIdle() {
        for (int i = 0; i < 100; i++) {
            if (cups->Run("sh -c 'test -z \"$(lpstat -o 2>&1)\"'") == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    static inline e2e::TempDir* root = nullptr;
    static inline Scheduler* cups = nullptr;
    static inline std::string whyNot = "the scheduler was not started";
    size_t jobsBefore = 0;
};

// "Выводить" and what follows it up to the count of sheets: the thickness
// table and the offset per pass.
const char* const kUpToTheCount = "9{Enter}{Enter}";
// The count of sheets confirmed, and one sheet's two prompts.
const char* const kCount = "{Enter}";
const char* const kSheet = "{Enter}{Enter}";

std::string Repeat(const std::string& keys, int times) {
    std::string all;
    for (int i = 0; i < times; i++) all += keys;
    return all;
}

// The bridge at 1:100 (scale 0.01) on a printer with a driver file: one
// sheet, on the queue's own paper, and the bottom chord, 12000 mm long,
// measures 120 mm on the paper that comes out of the scheduler's filter.
TEST_F(Printing, TrueScaleOnTheQueuesOwnPaper) {
    struct Case {
        const char* queue;
        double widthPt, lengthPt;  // the driver's paper
        const char* media;
        const char* dialogGolden;  // nullptr: not compared
    } cases[] = {
        {kA4Queue, 595, 842, "iso_a4_210x297mm", nullptr},
        {kLetterQueue, 612, 792, "na_letter_8.5x11in", "export_printer_dialog_letter.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        UseQueue(c.queue);
        size_t before = FinishedJobs().size();
        e2e::TempDir dir;
        auto r = PrintBridge(dir, "{Space}4513.01{Enter}{Shot dialog.png}" +
                                      std::string(kUpToTheCount) + kCount + kSheet);
        ASSERT_EQ(r.status, 0) << r.err;
        if (c.dialogGolden) e2e::ExpectGolden(dir.path / "dialog.png", c.dialogGolden);
        std::vector<Job> jobs = FinishedJobs();
        ASSERT_EQ(jobs.size(), before + 1);
        const Job& job = jobs.back();
        EXPECT_EQ(job.queue, c.queue);
        EXPECT_EQ(job.name, "BRIDGE 1/1");
        EXPECT_EQ(job.media, c.media);
        fs::path pdf = cups->JobDocument(job.id);
        double width = 0, length = 0;
        ASSERT_TRUE(PageSizePoints(pdf, width, length)) << pdf;
        EXPECT_NEAR(width, c.widthPt, 0.5);
        EXPECT_NEAR(length, c.lengthPt, 0.5);
        Page page;
        ASSERT_TRUE(Rasterise(pdf, dir.path / "page", page));
        DarkRun chord = LongestRun(page);
        std::vector<double> below = LinesBelow(page, chord);
        ASSERT_EQ(below.size(), 5u) << "two supports and three loads";
        EXPECT_NEAR(Mm(below.back() - below.front()), 120.0, 0.1);
    }
}

// An offset of 100 mm at 1:100 pushes the bridge's right end past the A4
// sheet's printable width: the count says two sheets, both go out, and the
// chord's pieces on them add up to 120 mm: nothing is lost between them.
TEST_F(Printing, AnOffsetPictureGetsTheSheetsItNeeds) {
    UseQueue(kA4Queue);
    e2e::TempDir dir;
    auto r = PrintBridge(dir, "{Space}4513.01{Enter}4100{Enter}" + std::string(kUpToTheCount) +
                                  kCount + Repeat(kSheet, 2));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<Job> jobs = NewJobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].name, "BRIDGE 1/2");
    EXPECT_EQ(jobs[1].name, "BRIDGE 2/2");
    Page left, right;
    ASSERT_TRUE(Rasterise(cups->JobDocument(jobs[0].id), dir.path / "left", left));
    ASSERT_TRUE(Rasterise(cups->JobDocument(jobs[1].id), dir.path / "right", right));
    // The first sheet holds nodes 1 to 4 (a support and three loads), the
    // second node 5 with its support.
    DarkRun leftChord = LongestRun(left), rightChord = LongestRun(right);
    std::vector<double> leftBelow = LinesBelow(left, leftChord);
    std::vector<double> rightBelow = LinesBelow(right, rightChord);
    ASSERT_EQ(leftBelow.size(), 4u);
    ASSERT_EQ(rightBelow.size(), 1u);
    double onLeft = leftChord.last + 0.5 - leftBelow.front();
    double onRight = rightBelow.back() - (rightChord.first - 0.5);
    EXPECT_NEAR(Mm(onLeft + onRight), 120.0, 0.1);
}

// Esc at the count of sheets or at a sheet's prompts stops the printing:
// the sheets already sent stay sent, the message line says how many. The
// bridge at scale 0.04 on 90 mm sheets needs six.
TEST_F(Printing, EscStopsThePrinting) {
    UseQueue(kA4Queue);
    const std::string upToTheCount = "{Space}4513.04{Enter}790{Enter}" + std::string(kUpToTheCount);
    struct Case {
        const char* what;
        std::string keys;
        int jobs;
        const char* golden;  // the message after the stop; nullptr: not compared
    } cases[] = {
        {"Esc at the count", "{Esc}{Space}", 0, nullptr},
        {"Esc at sheet 3", kCount + Repeat(kSheet, 2) + "{Esc}{Shot stopped.png}{Space}", 2,
         "export_print_stopped.png"},
        {"Esc when sheet 3 is drawn", kCount + Repeat(kSheet, 2) + "{Enter}{Esc}{Space}", 2,
         nullptr},
        {"all six", kCount + Repeat(kSheet, 6), 6, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t before = FinishedJobs().size();
        e2e::TempDir dir;
        auto r = PrintBridge(dir, upToTheCount + c.keys);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<Job> jobs = FinishedJobs();
        ASSERT_EQ(jobs.size(), before + c.jobs);
        for (int i = 0; i < c.jobs; i++)
            EXPECT_EQ(jobs[before + i].name, "BRIDGE " + std::to_string(i + 1) + "/6");
        if (c.golden) e2e::ExpectGolden(dir.path / "stopped.png", c.golden);
    }
}

// The bridge at scale 0.03 on two sheets along X on the raw queue: two
// jobs, each the page the program drew (rendered with pdftoppm and compared
// with a golden image). A queue told to refuse jobs: the reason it was
// given, if any, on the message line, and no job.
TEST_F(Printing, TwoSheetsAreTwoJobsAndARefusalSaysWhy) {
    UseQueue(kRawQueue);
    e2e::TempDir dir;
    const std::string dialog = "{Space}4513.03{Enter}" + std::string(kUpToTheCount);
    auto r = PrintBridge(dir, dialog + kCount + Repeat(kSheet, 2));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<Job> jobs = NewJobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_FALSE(fs::exists(dir.path / "BRIDGE-1.PDF"));  // the printer, not files
    for (int i = 0; i < 2; i++) {
        fs::path pdf = cups->JobDocument(jobs[i].id);
        ASSERT_EQ(e2e::ReadFile(pdf).rfind("%PDF-", 0), 0u) << pdf;
        std::string page = (dir.path / ("page-" + std::to_string(i + 1))).string();
        ASSERT_EQ(std::system(("pdftoppm -r 40 -gray -aa no -aaVector no -png -singlefile " +
                               e2e::Quote(pdf.string()) + " " + e2e::Quote(page))
                                  .c_str()),
                  0);
        e2e::ExpectGolden(page + ".png", "export_print_sheet_" + std::to_string(i + 1) + ".png");
    }

    struct Refusal {
        const char* reason;  // cupsreject's option; empty: none given
        const char* golden;
    } refusals[] = {
        {"-r 'замена картриджа' ", "export_printer_refused.png"},
        {"", "export_printer_refused_no_reason.png"},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.golden);
        ASSERT_EQ(cups->Run(std::string("cupsreject ") + c.reason + kRawQueue), 0);
        r = PrintBridge(dir, dialog + kCount + kSheet + "{Shot refused.png}{Space}");
        ASSERT_EQ(cups->Run(std::string("cupsaccept ") + kRawQueue), 0);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(NewJobs().size(), 2u);
        e2e::ExpectGolden(dir.path / "refused.png", c.golden);
    }
}

// Without a printer the question that offers PDF files says why there is
// none: a scheduler that does not answer, or one that names no default.
TEST_F(Printing, WithoutAPrinterTheQuestionSaysWhy) {
    // A default that is deleted leaves none.
    ASSERT_TRUE(cups->AddQueue("pelora-gone", ""));
    UseQueue("pelora-gone");
    ASSERT_EQ(cups->Run("lpadmin -x pelora-gone"), 0);
    struct Case {
        std::string environment;
        const char* golden;
    } cases[] = {
        {"env -u PRINTER -u LPDEST CUPS_SERVER=/nonexistent/pelora.sock HOME=" +
             e2e::Quote(root->path.string()) + " ",
         "export_printer_no_scheduler.png"},
        {cups->Environment(), "export_printer_no_default.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        e2e::TempDir dir;
        e2e::CopyExample(dir.path, "BRIDGE.RMK");
        auto r =
            e2e::RunPelora(dir.path,
                           "--headless --keys-text " +
                               e2e::Quote("{Space}4519{Shot question.png}n{Esc}{Esc}~") + " BRIDGE",
                           c.environment);
        ASSERT_EQ(r.status, 0) << r.err;
        e2e::ExpectGolden(dir.path / "question.png", c.golden);
        EXPECT_FALSE(fs::exists(dir.path / "BRIDGE-1.PDF"));
    }
}

// Sheets written as files without a printer: an existing sheet file is
// replaced only after the overwrite question that names it says yes; no
// keeps it and stops there.
TEST(PrintingToFiles, AnExistingSheetFileIsReplacedOnlyAfterYes) {
    struct Case {
        char answer;
        bool replaced;
    } cases[] = {{'y', true}, {'n', false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        e2e::TempDir dir;
        e2e::CopyExample(dir.path, "BRIDGE.RMK");
        e2e::WriteFile(dir.path / "BRIDGE-1.PDF", "an older sheet");
        std::string keys = "{Space}4513.01{Enter}9y" + std::string("{Enter}{Enter}") + kCount +
                           "{Enter}{Shot question.png}" + std::string(1, c.answer) +
                           (c.replaced ? "{Enter}" : "") + "{Space}{Esc}{Esc}~";
        auto r =
            e2e::RunPelora(dir.path, "--headless --keys-text " + e2e::Quote(keys) + " BRIDGE",
                           "env -u PRINTER -u LPDEST CUPS_SERVER=/nonexistent/pelora.sock HOME=" +
                               e2e::Quote(dir.path.string()) + " ");
        ASSERT_EQ(r.status, 0) << r.err;
        e2e::ExpectGolden(dir.path / "question.png", "export_print_sheet_file_exists.png");
        std::string sheet = e2e::ReadFile(dir.path / "BRIDGE-1.PDF");
        if (c.replaced)
            EXPECT_EQ(sheet.rfind("%PDF-", 0), 0u);
        else
            EXPECT_EQ(sheet, "an older sheet");
        EXPECT_FALSE(fs::exists(dir.path / "BRIDGE-1.PDF.tmp"));
    }
}

}  // namespace

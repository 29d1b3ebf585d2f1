// A disk that fails: the k-th write of a record file (a created file or a
// page written back) fails, for every k that a command reaches. After each
// run the scheme is either the command's complete result or exactly what it
// was before, and a written scheme file is either the old one or the whole
// new one. The stores get tiny cache pages so that a scheme just past the
// in-memory limits writes pages back all the time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "analysis/analysis.h"
#include "base/record_file.h"
#include "base/text.h"
#include "console/console.h"
#include "files/mkh_file.h"
#include "files/rmp_file.h"
#include "files/safe_output.h"
#include "files/scheme_file.h"
#include "model/builder.h"
#include "model/scheme.h"
#include "support/error_recorder.h"
#include "support/temp_dir.h"

namespace {

// A braced plane wall of columns x rows nodes: 30 x 20 gives 600 nodes,
// 1701 rods and 60 supports, past all three in-memory limits.
void BuildWall(int columns, int rows, double load) {
    model::InitScheme();
    model::Scheme.FrameFlag = 0;
    model::Scheme.DofPerNode = 2;
    model::Scheme.MaterialCount = 5;
    auto id = [&](int i, int j) { return j * columns + i + 1; };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            model::AddNode(i * 1000.0, j * 1000.0, 0, j == rows - 1 ? load : 0,
                           j == rows - 1 ? -4 * load : 0);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            if (i + 1 < columns) model::AddRod(id(i, j), id(i + 1, j), 800);
            if (j + 1 < rows) model::AddRod(id(i, j), id(i, j + 1), 800);
            if (i + 1 < columns && j + 1 < rows) model::AddRod(id(i, j), id(i + 1, j + 1), 500);
        }
    for (int i = 0; i < columns; ++i) {
        model::AddSupport(id(i, 0), 1);
        model::AddSupport(id(i, 0), 2);
    }
}

// Everything a command could change, byte for byte: the scheme-wide values
// and every record in use, as one line per record (hexadecimal) so that a
// failure names the first record that differs.
template <typename Record>
std::string Hex(const char* kind, int index, const Record& record) {
    static const char digits[] = "0123456789abcdef";
    std::string line = std::string(kind) + " " + std::to_string(index) + " ";
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&record);
    for (size_t k = 0; k < sizeof record; ++k) {
        line += digits[bytes[k] >> 4];
        line += digits[bytes[k] & 15];
    }
    return line + "\n";
}

std::string Digest() {
    const model::SchemeData& s = model::Scheme;
    int values[] = {s.NodeCount, s.ElementCount, s.SupportCount,     s.MaterialCount,
                    s.FrameFlag, s.DofPerNode,   s.SectionTypeCount, s.PlateMode};
    std::string d = Hex("counts", 0, values) + Hex("materials", 0, s.Materials) + s.SchemeTitle;
    for (int i = 1; i <= s.NodeCount; ++i) d += Hex("node", i, model::Node(i));
    for (int i = 1; i <= s.ElementCount; ++i) d += Hex("element", i, model::Element(i));
    for (int i = 1; i <= s.SupportCount; ++i) d += Hex("support", i, model::Support(i));
    return d;
}

// The first line where two digests differ.
std::string FirstDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    size_t start = a.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    return a.substr(start, a.find('\n', at) - start) + "  /  " +
           b.substr(start, b.find('\n', at) - start);
}

std::string FileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const char* path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// An RMP file with results in the layout the reader takes: a wall of
// columns x 2 nodes as a space frame.
std::string RmpText(int columns) {
    int nodes = 2 * columns, rods = 3 * columns - 2, supports = 6;
    auto line = [](std::string text) { return text + "\r\n"; };
    auto n = [](double v) { return " " + std::to_string(v); };
    std::string t = line(" Wall") + line("     7") + line(" header");
    t += line(" " + std::to_string(nodes) + " " + std::to_string(rods) + " 0 " +
              std::to_string(supports) + " 1 1");
    t += line(" nodes");
    for (int i = 1; i <= nodes; ++i)
        t += line(std::to_string(i) + n((i - 1) / 2 * 500.0) + n((i - 1) % 2 * 700.0) +
                  " 0 0 -10 0 0 0 0");
    t += line(" node results");
    for (int i = 1; i <= nodes; ++i) t += line(std::to_string(i) + " 0.5 0.25 0 0 0 0");
    t += line(" rods");
    int rod = 0;
    auto addRod = [&](int a, int b) {
        t += line(std::to_string(++rod) + " " + std::to_string(a) + " " + std::to_string(b) +
                  " 0 12 100 100 200 1");
    };
    for (int c = 0; c < columns; ++c) {
        addRod(2 * c + 1, 2 * c + 2);
        if (c + 1 < columns) {
            addRod(2 * c + 1, 2 * c + 3);
            addRod(2 * c + 2, 2 * c + 4);
        }
    }
    t += line(" rod forces");
    for (int i = 1; i <= rods; ++i) t += line(std::to_string(i) + " 7 0 0 0 0 0");
    t += line(" panels") + line(" supports");
    for (int s = 1; s <= supports; ++s)
        t += line(std::to_string(s) + " " + std::to_string((s + 1) / 2) + " " +
                  std::to_string(s % 2 + 1) + " 0 0");
    t += line(" materials") + line("     1 210000") + line("=====") + line("     0 sections");
    t += line(" N d1 d2 d3 d4");
    return t;
}

// An MKH model of columns x 2 nodes in a zigzag of rods.
std::string MkhText(int columns) {
    int nodes = 2 * columns, rods = 2 * columns - 1;
    auto line = [](std::string text) { return text + "\r\n"; };
    std::string t = line(" MKH") + line(" second");
    t += line(" 3 " + std::to_string(nodes) + " " + std::to_string(rods) + " 0 1 1");
    t += line(" Nodes");
    for (int i = 1; i <= nodes; ++i)
        t += line(std::to_string(i) + " " + std::to_string((i - 1) / 2 * 400) + " " +
                  std::to_string((i - 1) % 2 * 300) + " 0 0 -5 0 0 0 0");
    t += line(" Elements");
    for (int e = 1; e <= rods; ++e)  // a zigzag: node e to node e + 1
        t += line(std::to_string(e) + " 2 " + std::to_string(e) + " " + std::to_string(e + 1) +
                  " 0 0 0 0 0 0 10 0 1");
    t += line(" End of case") + line(" Supports");
    return t;
}

bool ReadWith(const char* path, const std::function<bool(std::FILE*)>& read) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    bool ok = read(f);
    std::fclose(f);
    return ok;
}

class FailingDisk : public testing::Test {
protected:
    void SetUp() override {
        console::SetBatchMode(true);
        model::SetStorePaging(16, 2);
        analysis::AllocateMatrixMemory(analysis::NoMessages, 100);
    }
    void TearDown() override {
        base::SetRecordFileFault(0);
        model::SetStorePaging(0, 0);
        model::InitScheme();
    }

    // Walks k = 1, 2, ... over the disk writes of command, each run from the
    // state prepare leaves. A run that failed leaves the scheme as prepare
    // left it; a run that succeeded (and the run that the fault no longer
    // reached) leaves the command's result. Returns the number of runs that
    // met a fault.
    int Walk(const std::function<void()>& prepare, const std::function<bool()>& command) {
        prepare();
        EXPECT_TRUE(command()) << "without a fault";
        const std::string result = Digest();
        int faults = 0;
        for (long k = 1;; ++k) {
            prepare();
            const std::string before = Digest();
            long start = base::RecordFileWriteCount();
            base::SetRecordFileFault(k);
            bool ok = command();
            bool met = base::RecordFileWriteCount() >= start + k;
            base::SetRecordFileFault(0);
            const std::string after = Digest();
            if (!met) {
                EXPECT_TRUE(ok) << "k " << k;
                EXPECT_TRUE(after == result) << "k " << k << ": " << FirstDifference(after, result);
                break;
            }
            ++faults;
            const std::string& expected = ok ? result : before;
            EXPECT_TRUE(after == expected) << "k " << k << (ok ? " (done): " : " (failed): ")
                                           << FirstDifference(after, expected);
            if (HasFailure()) break;
        }
        return faults;
    }

    testsupport::TempDirectory dir_{"pelora-failing-disk"};
    testsupport::ErrorRecorder errors;
};

TEST_F(FailingDisk, AMergeIsWholeOrNothing) {
    BuildWall(8, 6, 10);
    std::FILE* f = std::fopen("WALL.RMK", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(files::WriteSchemeFile(f, model::Scheme.SchemeTitle));
    std::fclose(f);
    int faults = Walk([] { BuildWall(30, 20, 20); },
                      [] {
                          return ReadWith("WALL.RMK", [](std::FILE* file) {
                              return files::ReadSchemeFile(
                                  file, "WALL.RMK", model::Scheme.SchemeTitle, files::KeepFileKind);
                          });
                      });
    EXPECT_GE(faults, 5);
}

TEST_F(FailingDisk, ExchangeFilesReplaceTheSchemeWholeOrNotAtAll) {
    WriteText("WALL.RMP", RmpText(600));
    WriteText("WALL.MKH", MkhText(600));
    auto prepare = [] { BuildWall(30, 20, 10); };
    int faults = Walk(prepare, [] {
        return ReadWith("WALL.RMP", [](std::FILE* file) {
            return files::ReadRmpFile(file, "WALL.RMP", model::Scheme.SchemeTitle, nullptr);
        });
    });
    EXPECT_GE(faults, 5);
    EXPECT_TRUE(errors.saw("Схема не изменена")) << errors.last();
    faults = Walk(prepare, [] {
        return ReadWith("WALL.MKH",
                        [](std::FILE* file) { return files::ReadMkhFile(file, "WALL.MKH"); });
    });
    EXPECT_GE(faults, 5);
}

TEST_F(FailingDisk, AnAnalysisLeavesCompleteResultsOrTheFormerOnes) {
    for (analysis::SolverChoice path :
         {analysis::SolverChoice::Dense, analysis::SolverChoice::Sparse}) {
        SCOPED_TRACE(path == analysis::SolverChoice::Dense ? "dense" : "sparse");
        analysis::AnalysisOptions options;
        options.solver = path;
        int faults = Walk(
            [] { BuildWall(30, 20, 10); },
            [&] { return analysis::RunAnalysis(options) == analysis::AnalysisOutcome::Solved; });
        EXPECT_GE(faults, 5);
    }
    EXPECT_TRUE(errors.saw("Прежние результаты сохранены")) << errors.last();
}

// The safe writes' temporaries ("OUT.RMK.a1B2c3.tmp") in the working directory.
int TemporaryFilesHere() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().extension() == ".tmp") ++count;
    return count;
}

TEST_F(FailingDisk, AWrittenSchemeFileIsTheOldOneOrTheWholeNewOne) {
    WriteText("OUT.RMK", "the file that was there\r\n");
    BuildWall(30, 20, 10);
    files::SafeOutput out;
    ASSERT_TRUE(files::OpenSafeOutput(out, "FULL.RMK"));
    ASSERT_TRUE(files::CloseSafeOutput(out, files::WriteSchemeFile(out.file, "Wall")));
    const std::string whole = FileBytes("FULL.RMK");
    int faults = 0;
    for (long k = 1;; ++k) {
        BuildWall(30, 20, 10);
        long start = base::RecordFileWriteCount();
        base::SetRecordFileFault(k);
        // The temporary file's creation and its writes count as disk writes too.
        bool ok = files::OpenSafeOutput(out, "OUT.RMK") &&
                  files::CloseSafeOutput(out, files::WriteSchemeFile(out.file, "Wall"));
        bool met = base::RecordFileWriteCount() >= start + k;
        base::SetRecordFileFault(0);
        EXPECT_EQ(TemporaryFilesHere(), 0) << k;  // never left behind
        if (ok) {
            EXPECT_EQ(FileBytes("OUT.RMK"), whole) << k;
            if (!met) break;
            WriteText("OUT.RMK", "the file that was there\r\n");
        } else {
            EXPECT_TRUE(met) << k;
            EXPECT_EQ(FileBytes("OUT.RMK"), "the file that was there\r\n") << k;
        }
        if (met) ++faults;
        if (HasFailure()) break;
    }
    EXPECT_GE(faults, 5);  // the temporary, its writes, the sync, and the pages the building
                           // left dirty, written back while reading
}

}  // namespace

// Batch mode: analyse a scheme file without a window and report the results.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "analysis/analysis.h"
#include "base/report.h"
#include "base/text.h"
#include "console/console.h"
#include "files/safe_output.h"
#include "files/scheme_file.h"
#include "model/scheme.h"
#include "shell/shell.h"

namespace shell {

static void PrintNumber(std::FILE* out, double v) {
    // Nine significant digits carry a 32-bit float exactly.
    std::fprintf(out, ",%.9g", v);
}

bool WriteReport(std::FILE* out) {
    using model::Scheme;
    std::fprintf(out, "kind,number,type,node,direction,ux,uy,uz,reaction,N,QX,MX,N/F\n");
    for (int i = 1; i <= Scheme.NodeCount; i++) {
        const model::NodeRecord n = model::Node(i);
        std::fprintf(out, "node,%d,,,", i);
        PrintNumber(out, n.UX);
        PrintNumber(out, n.UY);
        PrintNumber(out, n.UZ);
        std::fprintf(out, ",,,,,\n");
    }
    for (int i = 1; i <= Scheme.SupportCount; i++) {
        const model::SupportRecord s = model::Support(i);
        std::fprintf(out, "support,%d,,%d,%d,,,", i, s.node, s.direction);
        PrintNumber(out, s.reaction);
        std::fprintf(out, ",,,,\n");
    }
    for (int i = 1; i <= Scheme.ElementCount; i++) {
        const model::ElementRecord e = model::Element(i);
        std::fprintf(out, "element,%d,%d,,,,,,", i, e.type);
        PrintNumber(out, e.N);
        PrintNumber(out, e.QX);
        PrintNumber(out, e.MX);
        // Normal stress of a rod, shear stress of a plate.
        bool hasStress = (e.type == model::kRod || model::IsPlate(e.type)) && e.F != 0;
        if (hasStress)
            PrintNumber(out, static_cast<double>(e.N) / e.F);
        else
            std::fprintf(out, ",");
        std::fprintf(out, "\n");
    }
    std::fflush(out);
    return !std::ferror(out);
}

static std::FILE* OpenUtf8(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

static void CannotWrite(const std::string& path) {
    std::fprintf(stderr, "pelora: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
}

// The analysed scheme with its results, written through a temporary file so
// that a failure leaves the file that was there.
static bool WriteResultScheme(const std::string& path) {
    files::SafeOutput out;
    if (!files::OpenSafeOutput(out, path)) {
        CannotWrite(path);
        return false;
    }
    bool written = files::WriteSchemeFile(out.file, model::Scheme.SchemeTitle);
    if (!files::CloseSafeOutput(out, written)) {
        std::fprintf(stderr, "pelora: error writing %s; the file was not changed\n", path.c_str());
        return false;
    }
    return true;
}

int RunBatch(const CommandLine& line) {
    // Messages and errors go to standard error; nothing waits for a key.
    console::SetBatchMode(true);
    base::SetErrorHandler(console::ShowError);
    SetSchemeStartValues();
    analysis::AllocateMatrixMemory();

    std::FILE* in = OpenUtf8(line.analyseFile, "rb");
    if (!in) {
        std::fprintf(stderr, "pelora: cannot open %s: %s\n", line.analyseFile.c_str(),
                     std::strerror(errno));
        return 2;
    }
    // The empty batch scheme is a truss: a frame file keeps its own kind.
    bool read = files::ReadSchemeFile(in, base::Cp866FromUtf8(line.analyseFile),
                                      model::Scheme.SchemeTitle, files::KeepFileKind);
    std::fclose(in);
    if (!read) return 2;

    analysis::AnalysisOutcome outcome = analysis::RunAnalysis();
    if (outcome == analysis::AnalysisOutcome::CheckFailed ||
        outcome == analysis::AnalysisOutcome::NoNodes ||
        outcome == analysis::AnalysisOutcome::Refused) {
        std::fprintf(stderr, "pelora: the scheme check found errors; nothing was solved\n");
        return 1;
    }
    if (outcome == analysis::AnalysisOutcome::StorageFailed) {
        std::fprintf(stderr,
                     "pelora: the analysis stopped on a temporary-file failure; nothing was "
                     "written\n");
        return 2;
    }

    const std::string& outPath = line.outputFile.empty() ? line.analyseFile : line.outputFile;
    if (!WriteResultScheme(outPath)) return 2;

    if (!line.reportFile.empty()) {
        bool toStdout = line.reportFile == "-";
        std::FILE* report = toStdout ? stdout : OpenUtf8(line.reportFile, "wb");
        if (!report) {
            CannotWrite(line.reportFile);
            return 2;
        }
        bool ok = WriteReport(report);
        if (!toStdout && std::fclose(report) != 0) ok = false;
        if (!ok) {
            std::fprintf(stderr, "pelora: error writing %s\n", line.reportFile.c_str());
            return 2;
        }
    }

    if (outcome == analysis::AnalysisOutcome::Singular) {
        if (analysis::LastPath() == analysis::SolverChoice::Sparse &&
            analysis::LastSparseFigures().mechanismEquation > 0)
            std::fprintf(stderr,
                         "pelora: the system is singular (a mechanism); no results were "
                         "computed, the records keep their former values\n");
        else
            std::fprintf(stderr,
                         "pelora: the system is singular (a mechanism or missing supports); "
                         "the results are written but meaningless\n");
        return 4;
    }
    return 0;
}

}  // namespace shell

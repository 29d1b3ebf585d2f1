// Batch mode: analyse a scheme file without a window and report the results.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "analysis/analysis.h"
#include "base/text.h"
#include "console/console.h"
#include "files/scheme_file.h"
#include "model/scheme.h"
#include "platform/device.h"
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
        model::UZEL_GET(i);
        std::fprintf(out, "node,%d,,,", i);
        PrintNumber(out, model::CurNode.UX);
        PrintNumber(out, model::CurNode.UY);
        PrintNumber(out, model::CurNode.UZ);
        std::fprintf(out, ",,,,,\n");
    }
    for (int i = 1; i <= Scheme.SupportCount; i++) {
        model::OPOR_GET(i);
        std::fprintf(out, "support,%d,,%d,%d,,,", i, model::CurSupport.node,
                     model::CurSupport.direction);
        PrintNumber(out, model::CurSupport.reaction);
        std::fprintf(out, ",,,,\n");
    }
    for (int i = 1; i <= Scheme.ElementCount; i++) {
        model::ELEM_GET(i);
        const model::ElementRecord& e = model::CurElem;
        std::fprintf(out, "element,%d,%d,,,,,,", i, e.type);
        PrintNumber(out, e.N);
        PrintNumber(out, e.QX);
        PrintNumber(out, e.MX);
        // Normal stress of a rod, shear stress of a plate.
        bool hasStress = (e.type >= 2 && e.type <= 4) && e.F != 0;
        if (hasStress)
            PrintNumber(out, static_cast<double>(e.N) / e.F);
        else
            std::fprintf(out, ",");
        std::fprintf(out, "\n");
    }
    std::fflush(out);
    return !std::ferror(out);
}

// The batch scheme is empty before the read, so when the reader asks whether
// the merged scheme is a frame or a truss (it asks only when the file's kind
// differs from the empty truss) the file's own kind, a frame, is the answer.
static uint8_t AnswerFrame() { return '1'; }

static std::FILE* OpenUtf8(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

int RunBatch(const CommandLine& line) {
    console::SetBatchMode(true);
    SetSchemeStartValues();
    analysis::AllocateMatrixMemory();

    std::FILE* in = OpenUtf8(line.analyseFile, "rb");
    if (!in) {
        std::fprintf(stderr, "pelora: cannot open %s: %s\n", line.analyseFile.c_str(),
                     std::strerror(errno));
        return 2;
    }
    uint8_t (*readKey)() = platform::Device.ReadKey;
    platform::Device.ReadKey = AnswerFrame;
    bool read =
        files::ReadSchemeFile(in, base::Cp866FromUtf8(line.analyseFile), model::Scheme.SchemeTitle);
    platform::Device.ReadKey = readKey;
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
        std::fprintf(stderr, "pelora: the analysis stopped on a temporary-file failure\n");
        return 2;
    }

    const std::string& outPath = line.outputFile.empty() ? line.analyseFile : line.outputFile;
    std::FILE* out = OpenUtf8(outPath, "wb");
    if (!out) {
        std::fprintf(stderr, "pelora: cannot write %s: %s\n", outPath.c_str(),
                     std::strerror(errno));
        return 2;
    }
    bool written = files::WriteSchemeFile(out, model::Scheme.SchemeTitle);
    if (std::fclose(out) != 0) written = false;
    if (!written) {
        std::fprintf(stderr, "pelora: error writing %s\n", outPath.c_str());
        return 2;
    }

    if (!line.reportFile.empty()) {
        bool toStdout = line.reportFile == "-";
        std::FILE* report = toStdout ? stdout : OpenUtf8(line.reportFile, "wb");
        if (!report) {
            std::fprintf(stderr, "pelora: cannot write %s: %s\n", line.reportFile.c_str(),
                         std::strerror(errno));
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

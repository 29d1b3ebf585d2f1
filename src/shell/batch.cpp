// Batch mode: analyse a scheme file without a window and report the results.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/mumps.h"
#include "base/parallel.h"
#include "base/report.h"
#include "base/text.h"
#include "console/console.h"
#include "files/safe_output.h"
#include "files/scheme_file.h"
#include "model/case_results.h"
#include "model/load_cases.h"
#include "model/scheme.h"
#include "shell/case_report.h"
#include "shell/report_text.h"
#include "shell/shell.h"

namespace shell {

// The analysis of this run, when it wrote the records of this scheme.
static const analysis::PreciseResults* ResultsOfThisScheme() {
    using model::Scheme;
    const analysis::PreciseResults& r = analysis::LastResults();
    bool fits =
        r.written && r.dofPerNode == Scheme.DofPerNode &&
        r.displacements.size() == static_cast<size_t>(Scheme.DofPerNode) * Scheme.NodeCount &&
        r.reactions.size() == static_cast<size_t>(Scheme.SupportCount) &&
        r.forces.size() == static_cast<size_t>(Scheme.ElementCount);
    return fits ? &r : nullptr;
}

// The report carries the results in double precision as the analysis
// computed them; values it did not compute (all of them when the analysis
// wrote none) come from the records. A plane truss has no UZ.
bool WriteReport(std::FILE* file) {
    using model::Scheme;
    const analysis::PreciseResults* precise = ResultsOfThisScheme();
    const bool planeTruss = model::CurrentSchemeKind() == model::SchemeKind::PlaneTruss;
    const int dof = Scheme.DofPerNode;
    // The records in one pass over each store.
    model::ClearStoreError();
    base::LargeVector<model::NodeRecord> nodes(static_cast<size_t>(std::max(Scheme.NodeCount, 0)));
    std::vector<model::SupportRecord> supports(
        static_cast<size_t>(std::max(Scheme.SupportCount, 0)));
    model::ElementTable elements(static_cast<size_t>(std::max(Scheme.ElementCount, 0)));
    if (!model::ReadNodes(1, static_cast<int>(nodes.size()), nodes.data()) ||
        !model::ReadSupports(1, static_cast<int>(supports.size()), supports.data()) ||
        !model::ReadElements(1, static_cast<int>(elements.size()), elements.data()))
        return false;

    ReportText out{file, {}};
    out.text = "kind,number,type,node,direction,ux,uy,uz,reaction,N,QX,MX,N/F";
    EndRow(out);
    WriteRowsInParts(out, static_cast<int>(nodes.size()), [&](std::string& t, int first, int last) {
        for (int i = first + 1; i <= last; i++) {
            const model::NodeRecord& n = nodes[i - 1];
            t += "node,";
            PutInt(t, i);
            t += ",,,";
            const float stored[3] = {n.UX, n.UY, planeTruss ? 0.0f : n.UZ};
            for (int c = 0; c < 3; c++) {
                if (precise)
                    PrintPrecise(t, c < dof ? precise->displacements[(i - 1) * dof + c] : 0.0);
                else
                    PrintNumber(t, stored[c]);
            }
            t += ",,,,,\n";
        }
    });
    WriteRowsInParts(out, static_cast<int>(supports.size()),
                     [&](std::string& t, int first, int last) {
                         for (int i = first + 1; i <= last; i++) {
                             const model::SupportRecord& s = supports[i - 1];
                             t += "support,";
                             PutInt(t, i);
                             PutSupportPlace(t, s.node, s.direction);
                             t += ",,,";
                             if (precise)
                                 PrintPrecise(t, precise->reactions[i - 1]);
                             else
                                 PrintNumber(t, s.reaction);
                             t += ",,,,\n";
                         }
                     });
    WriteRowsInParts(
        out, static_cast<int>(elements.size()), [&](std::string& t, int first, int last) {
            for (int i = first + 1; i <= last; i++) {
                const model::ElementRecord& e = elements[i - 1];
                t += "element,";
                PutInt(t, i);
                t += ',';
                PutInt(t, e.type);
                t += ",,,,,,";
                double N = e.N;  // the stored force divided in double, as always
                if (precise && precise->forces[i - 1].computed) {
                    const analysis::ElementForces& f = precise->forces[i - 1];
                    N = f.N;
                    PrintPrecise(t, f.N);
                    PrintPrecise(t, f.QX);
                    PrintPrecise(t, f.MX);
                } else {
                    PrintNumber(t, e.N);
                    PrintNumber(t, e.QX);
                    PrintNumber(t, e.MX);
                }
                // Normal stress of a rod, shear stress of a plate.
                bool hasStress = (e.type == model::kRod || model::IsPlate(e.type)) && e.F != 0;
                if (hasStress && precise && precise->forces[i - 1].computed)
                    PrintPrecise(t, N / e.F);
                else if (hasStress)
                    PrintNumber(t, N / e.F);
                else
                    t += ',';
                t += '\n';
            }
        });
    FlushReport(out);
    std::fflush(file);
    return !out.failed && !std::ferror(file) && !model::StoreFailed();
}

// A user's file written through a temporary file, so that a failure leaves
// the file that was there; false (with the reason on standard error) when
// it was not written.
static bool WriteSafely(const std::string& path, bool (*write)(std::FILE*)) {
    files::SafeOutput out;
    if (!files::OpenSafeOutput(out, path)) {
        std::fprintf(stderr, "pelora: cannot write %s: %s; it was not changed\n", path.c_str(),
                     files::SafeOutputProblem(out).c_str());
        return false;
    }
    if (!files::CloseSafeOutput(out, write(out.file))) {
        std::fprintf(stderr, "pelora: error writing %s (%s); the file was not changed\n",
                     path.c_str(), files::SafeOutputProblem(out).c_str());
        return false;
    }
    return true;
}

static bool WriteResultSchemeTo(std::FILE* file) {
    return files::WriteSchemeFile(file, model::Scheme.SchemeTitle);
}

using Clock = std::chrono::steady_clock;

static double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// One phase of the run and its time on standard error.
static void PrintPhase(const char* name, double seconds) {
    std::fprintf(stderr, "pelora: %-13s %8.3f s\n", name, seconds);
}

static void PrintAnalysisPhases() {
    const analysis::PhaseTimes& times = analysis::LastPhaseTimes();
    for (int p = 0; p < analysis::kPhaseCount; ++p)
        if (times.seconds[p] > 0)
            PrintPhase(analysis::PhaseName(static_cast<analysis::Phase>(p)), times.seconds[p]);
    // The processes of a distributed analysis and the memory of the largest.
    if (analysis::LastPath() == analysis::SolverChoice::Mumps &&
        analysis::LastMumpsFigures().processes > 0) {
        const analysis::MumpsFigures& f = analysis::LastMumpsFigures();
        std::fprintf(stderr, "pelora: processes %8d, peak %ld MB in the largest\n",
                     analysis::ProcessCount(), static_cast<long>(f.largestPeakKb / 1024));
    }
}

// The analysis's messages on standard error in UTF-8, one line each; a
// blank one (which clears a row of the panel in the window) says nothing.
static void SayOnStandardError(int, const std::string& text) {
    if (text.find_first_not_of(' ') != std::string::npos)
        std::fprintf(stderr, "%s\n", base::Utf8FromCp866(text).c_str());
}

// The scheme with its results: into -o, or over the input. A singular
// analysis never goes over its input: its results are meaningless, and the
// scheme the user analysed is worth more than they are.
static bool WriteResultFile(const CommandLine& line, analysis::AnalysisOutcome outcome) {
    if (line.outputFile.empty() && outcome == analysis::AnalysisOutcome::Singular) return true;
    const std::string& outPath = line.outputFile.empty() ? line.analyseFile : line.outputFile;
    Clock::time_point writing = Clock::now();
    if (!WriteSafely(outPath, WriteResultSchemeTo)) return false;
    PrintPhase("write", Since(writing));
    return true;
}

// What the report of load cases gives; empty sources: the report of one
// case as it always was.
static CaseReportChoice reportChoice;

static bool WriteCaseReportTo(std::FILE* file) { return WriteCaseReport(file, reportChoice); }

// The report of cases: for a scheme that keeps the results of every case,
// or when the command line asks for cases, combinations or the envelope.
// Without case results (a mechanism left them unsolved) it is the report
// of the records.
static bool (*ReportWriter())(std::FILE*) {
    if (reportChoice.sources.empty()) return WriteReport;
    if (model::SchemeCaseResults()) return WriteCaseReportTo;
    std::fprintf(stderr, "pelora: the load cases have no results; the report holds the records\n");
    return WriteReport;
}

// The CSV report, when one is wanted: to standard output, or a file put in
// place whole.
static bool WriteReportFile(const CommandLine& line) {
    if (line.reportFile.empty()) return true;
    Clock::time_point reporting = Clock::now();
    bool ok = true;
    bool (*write)(std::FILE*) = ReportWriter();
    if (line.reportFile == "-") {
        ok = write(stdout);
        if (!ok) std::fprintf(stderr, "pelora: error writing the report to standard output\n");
    } else {
        ok = WriteSafely(line.reportFile, write);
    }
    PrintPhase("report", Since(reporting));
    return ok;
}

static void SaySingular(const CommandLine& line) {
    const char* what =
        "pelora: the system is singular (a mechanism or a load where nothing is "
        "stiff); ";
    if (line.outputFile.empty())
        std::fprintf(stderr, "%sthe results are meaningless: %s was left as it was\n", what,
                     line.analyseFile.c_str());
    else if (analysis::LastResults().written)
        std::fprintf(stderr, "%sthe results are written but meaningless\n", what);
    else
        std::fprintf(stderr,
                     "%sthe results are meaningless and were not computed: the records keep "
                     "their former values\n",
                     what);
}

// The cases and combinations the command line names, checked against the
// scheme read; by default every case, then every combination. Nothing for
// a scheme of one case without combinations that asks for none. False
// (with the reason on standard error) when one is not in the scheme.
static bool ChooseReport(const CommandLine& line) {
    reportChoice = CaseReportChoice{};
    reportChoice.envelope = line.envelope;
    bool asked = !line.reportCases.empty() || !line.reportCombinations.empty() || line.envelope;
    if (!asked && !model::KeepsCaseResults()) return true;
    for (int k : line.reportCases) {
        if (k > model::LoadCaseCount()) {
            std::fprintf(stderr, "pelora: %s has no load case %d (it has %d)\n",
                         line.analyseFile.c_str(), k, model::LoadCaseCount());
            return false;
        }
        reportChoice.sources.push_back({false, k});
    }
    for (const std::string& name : line.reportCombinations) {
        int j = model::FindCombination(base::Cp866FromUtf8(name));
        if (j == 0) {
            std::fprintf(stderr, "pelora: %s has no combination '%s'\n", line.analyseFile.c_str(),
                         name.c_str());
            return false;
        }
        reportChoice.sources.push_back({true, j});
    }
    if (reportChoice.sources.empty()) {
        reportChoice.sources = model::EnvelopeSources(0);
        if (!line.envelope)
            for (const model::ResultSource& c : model::EnvelopeSources(1))
                reportChoice.sources.push_back(c);
    }
    return true;
}

// A singular analysis of several load cases where some came out sound:
// which ones are meaningless. False when every case is (or there is one).
static bool SaySingularCases() {
    const model::CaseResults* r = model::SchemeCaseResults();
    if (!r || r->cases.size() < 2) return false;
    std::string singular;
    for (size_t k = 0; k < r->cases.size(); ++k)
        if (r->cases[k].singular)
            singular += (singular.empty() ? "" : ", ") + std::to_string(k + 1);
    if (singular.empty() || std::count_if(r->cases.begin(), r->cases.end(),
                                          [](const model::CaseResult& c) { return c.singular; }) ==
                                static_cast<long>(r->cases.size()))
        return false;
    std::fprintf(stderr,
                 "pelora: load case %s loads what nothing holds (singular): its results are "
                 "meaningless, the other cases are sound\n",
                 singular.c_str());
    return true;
}

static int AnalyseAndWrite(const CommandLine& line) {
    // Messages and errors go to standard error; nothing waits for a key.
    console::SetBatchMode(true);
    base::SetErrorHandler(console::ShowError);
    SetSchemeStartValues();
    analysis::AllocateMatrixMemory(SayOnStandardError);

    Clock::time_point start = Clock::now();
    std::FILE* in = std::fopen(line.analyseFile.c_str(), "rb");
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
    PrintPhase("read", Since(start));
    if (!ChooseReport(line)) return 2;

    analysis::AnalysisOptions options;
    options.solver = line.solver;
    options.keepCaseResults = !reportChoice.sources.empty();
    options.say = SayOnStandardError;  // no progress, no question
    analysis::AnalysisOutcome outcome = analysis::RunAnalysis(options);
    PrintAnalysisPhases();
    if (outcome == analysis::AnalysisOutcome::CheckFailed ||
        outcome == analysis::AnalysisOutcome::NoNodes ||
        outcome == analysis::AnalysisOutcome::Refused) {
        std::fprintf(stderr, "pelora: the scheme check found errors; nothing was solved\n");
        return 1;
    }
    if (outcome == analysis::AnalysisOutcome::OutOfMemory) {
        std::fprintf(stderr, "pelora: not enough memory for the analysis; nothing was written\n");
        return 2;
    }
    if (outcome == analysis::AnalysisOutcome::StorageFailed) {
        std::fprintf(stderr,
                     "pelora: the analysis stopped on a temporary-file failure; nothing was "
                     "written\n");
        return 2;
    }

    if (!WriteResultFile(line, outcome) || !WriteReportFile(line)) return 2;

    PrintPhase("total", Since(start));
    if (outcome == analysis::AnalysisOutcome::Singular) {
        if (!SaySingularCases()) SaySingular(line);
        return 4;
    }
    return 0;
}

int RunBatch(const CommandLine& line) {
    // An allocation that fails in spite of the analysis's own estimate: a
    // message and the file error's status; every file is as it was (the
    // writes are safe ones) and the end of the program removes the
    // temporary files.
    try {
        return AnalyseAndWrite(line);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr,
                     "pelora: out of memory; nothing was written (a smaller scheme, or more "
                     "memory for the program)\n");
        return 2;
    }
}

int RunDistributedBatch(const CommandLine& line) {
    if (!analysis::StartProcesses()) {
        std::fprintf(stderr, "pelora: MPI did not start; --solver mumps needs it\n");
        return 2;
    }
    int status = analysis::ProcessRank() == 0 ? RunBatch(line) : analysis::ServeAnalyses();
    return analysis::FinishProcesses(status);
}

}  // namespace shell

// The analysis under way: the options it reports through, its phases,
// their times, and the progress a long analysis shows while it runs.
//
// The analysis calls Progressing(fraction) often (every few thousand
// elements, every supernode of the factorisation); at the start of each
// phase and whenever the progress interval has passed since the last
// report does it hand the phase and the percentage to the options'
// progress answer, which shows them and says whether the user asked to
// stop. Once stopped, every later Progressing says so too, and the phases
// end in order with AnalysisOutcome::Stopped.
//
// Calls into CHOLMOD and METIS that run for seconds without returning
// (the ordering, the solution) run on a second thread while this one keeps
// reporting (RunReporting); the factorisation reports between its
// supernodes (supernodal.cpp).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <vector>

#include "analysis/internal.h"
#include "base/parallel.h"
#include "base/text.h"

namespace analysis {

namespace {

using Clock = std::chrono::steady_clock;

const AnalysisOptions kQuiet;  // between analyses: no messages, no stop

struct RunState {
    const AnalysisOptions* options = &kQuiet;
    Phase phase = Phase::Check;
    bool running = false;
    bool stopped = false;
    Clock::time_point phaseStart, lastReport;
    PhaseTimes times;
};
RunState run;

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Hands the phase and percentage over; true when the user stops.
void Report(double fraction) {
    run.lastReport = Clock::now();
    if (run.stopped) return;
    int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
    if (run.options->progress(run.phase, percent)) run.stopped = true;
}

double ReportInterval() {
    return run.options->progressInterval > 0 ? run.options->progressInterval : 0.1;
}

}  // namespace

bool NoStop(Phase, int) { return false; }
void NoMessages(int, const std::string&) {}

ReportingTo::ReportingTo(const AnalysisOptions& options) : before(run.options) {
    run.options = &options;
}
// A stop asked for ends with the analysis it stopped.
ReportingTo::~ReportingTo() {
    run.options = before;
    run.stopped = false;
}

const AnalysisOptions& RunOptions() { return *run.options; }

namespace {

// What a part of RunPartsReporting said or reported, kept for later.
struct KeptMessage {
    bool error;
    int row;
    std::string text, second;  // UTF-8
};
// The messages of the part this thread runs, or none.
thread_local std::vector<KeptMessage>* keeping = nullptr;

}  // namespace

bool KeepMessage(bool error, int row, const std::string& utf8, const std::string& secondUtf8) {
    if (!keeping) return false;
    keeping->push_back(KeptMessage{error, row, utf8, secondUtf8});
    return true;
}

void Say(int row, const std::string& utf8) {
    if (KeepMessage(false, row, utf8, "")) return;
    run.options->say(row, base::cp866(utf8));
}

const char* PhaseName(Phase phase) {
    static const char* const names[kPhaseCount] = {"check",         "assembly", "ordering",
                                                   "factorisation", "solution", "results"};
    return names[static_cast<int>(phase)];
}

const PhaseTimes& LastPhaseTimes() { return run.times; }

void StartPhases() {
    const AnalysisOptions* options = run.options;
    run = RunState{};
    run.options = options;
    run.running = true;
    run.phaseStart = run.lastReport = Clock::now();
}

void BeginPhase(Phase phase) {
    if (!run.running) StartPhases();
    run.times.seconds[static_cast<int>(run.phase)] += Since(run.phaseStart);
    run.phase = phase;
    run.phaseStart = Clock::now();
    Report(0);
}

void EndPhases() {
    if (!run.running) return;
    run.times.seconds[static_cast<int>(run.phase)] += Since(run.phaseStart);
    run.running = false;
}

bool Progressing(double fraction) {
    if (run.stopped) return true;
    if (Since(run.lastReport) >= ReportInterval()) Report(fraction);
    return run.stopped;
}

bool StopRequested() { return run.stopped; }

bool RunPartsReporting(int parts, const std::function<void(int)>& part, double from, double to) {
    std::vector<std::vector<KeptMessage>> kept(static_cast<size_t>(std::max(parts, 0)));
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    auto runPart = [&](int p) {
        if (stop) return;
        struct Keeping {  // till the part ends, however it ends
            explicit Keeping(std::vector<KeptMessage>* messages) { keeping = messages; }
            ~Keeping() { keeping = nullptr; }
        } keepingThisPart(&kept[p]);
        part(p);
        ++done;
    };
    if (parts == 1) {
        runPart(0);
    } else if (parts > 1) {
        std::future<void> work =
            std::async(std::launch::async, [&] { base::RunParts(parts, runPart); });
        while (work.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            if (Progressing(from + (to - from) * done / parts)) stop = true;
        work.get();
    }
    for (const std::vector<KeptMessage>& messages : kept)
        for (const KeptMessage& m : messages) {
            if (m.error)
                ReportAnalysisError(m.text, m.second);
            else
                Say(m.row, m.text);
        }
    return !stop && !StopRequested();
}

void RunReporting(void (*work)(void*), void* context, double fraction) {
    std::future<void> done = std::async(std::launch::async, work, context);
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        Progressing(fraction);
    done.get();
}

}  // namespace analysis

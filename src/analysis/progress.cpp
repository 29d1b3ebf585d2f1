// Phases of an analysis, their times, and the progress a long analysis
// shows while it runs.
//
// The analysis calls Progressing(fraction) often (every few thousand
// elements, every supernode of the factorisation); at the start of each
// phase and whenever a tenth of a second has passed since the last report does it hand the phase
// and the percentage to ProgressHook, which shows them and says whether the user asked to stop.
// Once stopped, every later Progressing says so too, and the phases end in order with
// AnalysisOutcome::Stopped.
//
// Calls into CHOLMOD and METIS that run for seconds without returning
// (the ordering, the solution) run on a second thread while this one keeps
// reporting (RunReporting); the factorisation reports between its
// supernodes (factor_progress.cpp).

#include <algorithm>
#include <chrono>
#include <future>

#include "analysis/internal.h"
#include "base/numbers.h"
#include "base/text.h"
#include "console/console.h"
#include "platform/device.h"
#include "platform/keys.h"

namespace analysis {

namespace {

using Clock = std::chrono::steady_clock;

double reportEvery = 0.1;  // seconds between two reports

struct ProgressState {
    Phase phase = Phase::Check;
    bool running = false;
    bool stopped = false;
    Clock::time_point phaseStart, lastReport;
    PhaseTimes times;
};
ProgressState progress;

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// Hands the phase and percentage over; true when the user stops.
void Report(double fraction) {
    progress.lastReport = Clock::now();
    if (progress.stopped) return;
    int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
    if (ProgressHook(progress.phase, percent)) progress.stopped = true;
}

}  // namespace

bool NoStop(Phase, int) { return false; }
void SetProgressInterval(double seconds) { reportEvery = seconds > 0 ? seconds : 0.1; }
ProgressAnswer ProgressHook = NoStop;

const char* PhaseName(Phase phase) {
    static const char* const names[kPhaseCount] = {"check",         "assembly", "ordering",
                                                   "factorisation", "solution", "results"};
    return names[static_cast<int>(phase)];
}

// The message line's names of the phases.
static const char* PhaseMessage(Phase phase) {
    static const char* const names[kPhaseCount] = {" Контроль схемы", " Матрица",
                                                   " Упорядочение",   " Разложение",
                                                   " Решение",        " Усилия в элементах"};
    return names[static_cast<int>(phase)];
}

const PhaseTimes& LastPhaseTimes() { return progress.times; }

void StartPhases() {
    progress = ProgressState{};
    progress.running = true;
    progress.phaseStart = progress.lastReport = Clock::now();
}

void BeginPhase(Phase phase) {
    if (!progress.running) StartPhases();
    progress.times.seconds[static_cast<int>(progress.phase)] += Since(progress.phaseStart);
    progress.phase = phase;
    progress.phaseStart = Clock::now();
    Report(0);
}

void EndPhases() {
    if (!progress.running) return;
    progress.times.seconds[static_cast<int>(progress.phase)] += Since(progress.phaseStart);
    progress.running = false;
}

bool Progressing(double fraction) {
    if (progress.stopped) return true;
    if (Since(progress.lastReport) >= reportEvery) Report(fraction);
    return progress.stopped;
}

bool StopRequested() { return progress.stopped; }

void RunReporting(void (*work)(void*), void* context, double fraction) {
    std::future<void> done = std::async(std::launch::async, work, context);
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        Progressing(fraction);
    done.get();
}

// The window: the phase and percentage on the message line; Esc asks
// whether to stop, Y stops.
bool ShowProgressAskingStop(Phase phase, int percent) {
    console::MessageLine(
        0, base::cp866(PhaseMessage(phase)) + " " + base::FormatInt(percent, 3) + " %");
    if (!platform::Device.KeyPressed()) return false;
    uint8_t key = platform::Device.ReadKey();
    if (key == 0) {
        platform::Device.ReadKey();  // a two-part key whole; not Esc
        return false;
    }
    if (key != platform::kKeyEscape) return false;
    bool stop = console::AskYesNo(base::cp866(" Прервать расчет? (Y/N)"));
    if (!stop)
        console::MessageLine(
            0, base::cp866(PhaseMessage(phase)) + " " + base::FormatInt(percent, 3) + " %");
    return stop;
}

}  // namespace analysis

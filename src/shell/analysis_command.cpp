// The main menu's "Расчет" in the window: the analysis with its messages on
// the message line and its progress shown there as it runs; Esc asks
// whether to stop.
#include "analysis/analysis.h"
#include "base/numbers.h"
#include "base/text.h"
#include "console/console.h"
#include "platform/device.h"
#include "platform/keys.h"
#include "shell/shell.h"

namespace shell {

namespace {

// The solver of the command line's --solver.
analysis::SolverChoice windowSolver = analysis::SolverChoice::Auto;

// The message line's names of the phases.
const char* PhaseMessage(analysis::Phase phase) {
    static const char* const names[analysis::kPhaseCount] = {
        " Контроль схемы", " Матрица", " Упорядочение",
        " Разложение",     " Решение", " Усилия в элементах"};
    return names[static_cast<int>(phase)];
}

void ShowProgress(analysis::Phase phase, int percent) {
    console::MessageLine(
        0, base::cp866(PhaseMessage(phase)) + " " + base::FormatInt(percent, 3) + " %");
}

// The phase and percentage on the message line; Esc asks whether to stop,
// Y stops.
bool ShowProgressAskingStop(analysis::Phase phase, int percent) {
    ShowProgress(phase, percent);
    if (!platform::Device.KeyPressed()) return false;
    uint8_t key = platform::Device.ReadKey();
    if (key == 0) {
        platform::Device.ReadKey();  // a two-part key whole; not Esc
        return false;
    }
    if (key != platform::kKeyEscape) return false;
    bool stop = console::AskYesNo(base::cp866(" Прервать расчет? (Y/N)"));
    if (!stop) ShowProgress(phase, percent);
    return stop;
}

}  // namespace

void SetWindowSolver(analysis::SolverChoice solver) { windowSolver = solver; }

analysis::AnalysisOutcome AnalysisCommand() {
    analysis::AnalysisOptions options;
    options.solver = windowSolver;
    options.progress = ShowProgressAskingStop;
    options.say = console::MessageLine;
    return analysis::RunAnalysis(options);
}

}  // namespace shell

// The distributed path's functions, from the module libpelora_mumps.so
// (MUMPS, PT-Scotch and OpenMPI come with it), loaded when MPI is first
// started: a run on the other paths never loads them.
#include <cstdio>
#include <string>

#include "analysis/internal.h"
#include "analysis/mumps.h"
#include "base/module.h"

namespace analysis {

namespace {

const MumpsModule* module = nullptr;  // once StartProcesses loaded it

}  // namespace

bool StartProcesses() {
    if (!module) {
        std::string error;
        module = static_cast<const MumpsModule*>(
            base::ModuleTable("pelora_mumps", "pelora_mumps_module", error));
        if (!module) {
            std::fprintf(stderr, "pelora: the MUMPS module cannot be loaded: %s\n", error.c_str());
            return false;
        }
    }
    return module->startProcesses();
}

int ProcessRank() { return module ? module->processRank() : 0; }
int ProcessCount() { return module ? module->processCount() : 1; }
int ServeAnalyses() { return module ? module->serveAnalyses() : 0; }
int FinishProcesses(int status) { return module ? module->finishProcesses(status) : status; }

AnalysisOutcome RunMumps() {
    if (!module) {
        ReportAnalysisError(" Расчет MUMPS только в пакетном режиме");
        return AnalysisOutcome::Refused;
    }
    return module->runMumps();
}

const MumpsFigures& LastMumpsFigures() {
    static const MumpsFigures kNone;
    return module ? module->lastMumpsFigures() : kNone;
}

}  // namespace analysis

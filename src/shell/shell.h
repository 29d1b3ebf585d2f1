// Start-up, the main loop and the main menu.
#pragma once

#include <cstdio>

#include "shell/command_line.h"

namespace shell {

// Interactive program: start-up, main loop, exit. Returns the exit status.
int RunInteractive(const CommandLine& line);

// Batch mode: read, analyse, write, report. Returns the exit status.
int RunBatch(const CommandLine& line);
// Batch mode on MUMPS: MPI started, rank 0 runs the batch and the other
// ranks take part in its analysis; every rank returns rank 0's status.
int RunDistributedBatch(const CommandLine& line);

// The main menu's analysis in the window: messages and progress on the
// message line, Esc asks whether to stop (analysis_command.cpp). The
// solver is the command line's, passed in at start-up. Returns how it ended.
analysis::AnalysisOutcome AnalysisCommand();
void SetWindowSolver(analysis::SolverChoice solver);

// Start values of the scheme, for the window and batch mode alike: empty,
// one material, the title " Ферма ", three degrees of freedom per node, and
// the display values.
void SetSchemeStartValues();

// Installs every hook of the program (wiring.cpp); the window and the
// headless runs call it first.
void WireHooks();

void MainMenu(char& key);
// The whole picture: the drawing, then the scheme (WID_RIS).
void RedrawAll();
void ShowTitle();
void ReadStateFile();

// Writes the CSV report of the current scheme's results.
bool WriteReport(std::FILE* out);

}  // namespace shell

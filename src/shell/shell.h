// Start-up, the main loop and the main menu.
#pragma once

#include <cstdio>

#include "shell/command_line.h"

namespace shell {

// Interactive program: start-up, main loop, exit. Returns the exit status.
int RunInteractive(const CommandLine& line);

// Batch mode: read, analyse, write, report. Returns the exit status.
int RunBatch(const CommandLine& line);

// Start values of the scheme, for the window and batch mode alike: empty,
// one material, the title " Ферма ", three degrees of freedom per node, and
// the display values.
void SetSchemeStartValues();

void MainMenu(char& key);
void RedrawAll();
void ShowTitle();
void ReadStateFile();

extern int NodesInMemory;
extern int ArgumentCount;

// Commands that later modules provide; until then each names itself
// through menu::UndefinedCommand.
extern void (*DefineSchemeHook)(char& key);
extern void (*ResultsMenuHook)(char& key);
extern void (*FileMenuHook)(char& key);
extern void (*RedrawSchemeHook)();
extern void (*RedrawDrawingHook)();
extern void (*WriteRmpHook)(char& key);
extern void (*ReadRmpHook)();
extern void (*ReadMkhHook)();

// Writes the CSV report of the current scheme's results.
bool WriteReport(std::FILE* out);

}  // namespace shell

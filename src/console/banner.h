// The start-up banner and the help page of keys.
#pragma once

#include <string>

namespace console {

void ShowBanner(const std::string& title, float version, int year);
void ShowHelpPage();
// Shows the help page and waits for a key when the program had no argument
// (argumentCount: the command-line arguments after the program name).
void StartupHelp(int argumentCount);

// The screen set-up before a banner or a redraw (clears the graphics window,
// pixel plot on). The views lay out their windows here; the default is
// SetupGraphicsScreen plus EnablePixelPlot, the single window of the console.
extern void (*ScreenSetupHook)();
void DefaultScreenSetup();

}  // namespace console

// The start-up banner and the help page of keys.
#pragma once

#include <string>

namespace console {

void ShowBanner(const std::string& title, float version, int year);
void ShowHelpPage();
// Shows the help page and waits for a key when the program had no argument
// (argumentCount: the command-line arguments after the program name).
void StartupHelp(int argumentCount);

// The screen set-up of the views (clears the graphics window, pixel plot on).
// Until the views exist this is SetupGraphicsScreen plus EnablePixelPlot.
extern void (*ScreenSetupHook)();

}  // namespace console

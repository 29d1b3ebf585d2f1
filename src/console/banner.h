// The start-up banner and the help page of keys.
#pragma once

#include <string>

namespace console {

// Drawn into the screen as the caller set it up.
void ShowBanner(const std::string& title, float version, int year);
void ShowHelpPage();
// Shows the help page and waits for a key when the program had no argument
// (argumentCount: the command-line arguments after the program name).
void StartupHelp(int argumentCount);

}  // namespace console

// The program's command line: options of the platform, batch mode and the
// scheme named for start-up.
#pragma once

#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "platform/platform.h"

namespace shell {

struct CommandLine {
    platform::Options platform;
    std::vector<std::string> arguments;  // plain arguments (the scheme file first)
    bool batch = false;                  // --analyse
    std::string analyseFile;             // UTF-8 path
    std::string outputFile;              // -o; empty: the analysed file itself
    std::string reportFile;              // --report; "-" for standard output
    // The load cases and combinations the report gives (--case N,
    // --combination NAME, each as often as wanted, in their order), and
    // --envelope: the largest and smallest values over them.
    std::vector<int> reportCases;
    std::vector<std::string> reportCombinations;  // UTF-8
    bool envelope = false;
    bool wantHelp = false;
    // --solver, for the window's analyses and batch mode alike.
    analysis::SolverChoice solver = analysis::SolverChoice::Auto;
};

// Parses argv; on a usage error returns false with the message in error.
// Key files are read here so that a bad script stops the program before
// anything is drawn.
bool ParseArguments(int argc, char** argv, CommandLine& line, std::string& error);

std::string UsageText();

// Splits the file part of the first argument into name and extension
// (code page 866); without an extension the previous one stays.
void ParseCommandLine(const std::vector<std::string>& arguments, int& count, std::string& fileName,
                      std::string& extension);
// The directory part of the first argument (UTF-8, "/" separators), which
// becomes the working directory; empty when it names none.
std::string CommandLineDirectory(const std::vector<std::string>& arguments);

}  // namespace shell

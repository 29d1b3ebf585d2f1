// Pelora: linear static analysis of bar and plate structures.
#include <cstdio>
#include <string>

#include "base/record_file.h"
#include "shell/command_line.h"
#include "shell/shell.h"

// Exit status 2 marks a usage error; the batch and interactive runs supply their own status.
int main(int argc, char** argv) {
    shell::CommandLine line;
    std::string error;
    if (!shell::ParseArguments(argc, argv, line, error)) {
        std::fprintf(stderr, "pelora: %s\n\n%s", error.c_str(), shell::UsageText().c_str());
        return 2;
    }
    // Help wins over batch mode: "--analyse FILE.RMK --help" prints the text and analyses nothing.
    if (line.wantHelp) {
        std::fputs(shell::UsageText().c_str(), stdout);
        return 0;
    }
    if (line.batch) {
        int status = line.solver == analysis::SolverChoice::Mumps ? shell::RunDistributedBatch(line)
                                                                  : shell::RunBatch(line);
        // The status is held in a variable so that this runs after the batch has ended, whatever
        // its result.
        base::DeleteCreatedRecordFiles();  // the temporary files of the run
        return status;
    }
    return shell::RunInteractive(line);
}

// The command line and the state file TEK.DAT.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "shell/command_line.h"
#include "shell/shell.h"

namespace {

// Name and extension go in as "OLD" and ".RMK", so each case also shows what ParseCommandLine
// leaves alone: no arguments keep both, while "BRIDGE" replaces the name and keeps the extension.
TEST(CommandLine, FirstArgumentGivesNameAndExtensionAndDirectory) {
    struct Case {
        std::vector<std::string> arguments;
        int count;
        std::string name, extension;
    } cases[] = {
        {{}, 0, "OLD", ".RMK"},
        {{"BRIDGE"}, 1, "BRIDGE", ".RMK"},
        {{"examples/BRIDGE"}, 1, "BRIDGE", ".RMK"},   // directory dropped
        {{"C:\\WORK\\PLAN.XYZ"}, 1, "PLAN", ".XYZ"},  // own extension kept
        {{"схема.rmk", "second"}, 2, base::cp866("схема"), ".rmk"},
        {{std::string(90, 'A') + ".RMK"}, 1, std::string(90, 'A'), ".RMK"},  // not cut
    };
    // The directory that the name parsing drops is returned here: backslashes come back as forward
    // slashes, the root stays "/", and a bare name gives an empty string.
    EXPECT_EQ(shell::CommandLineDirectory({"examples/BRIDGE"}), "examples");
    EXPECT_EQ(shell::CommandLineDirectory({"/BRIDGE"}), "/");
    EXPECT_EQ(shell::CommandLineDirectory({"BRIDGE"}), "");
    EXPECT_EQ(shell::CommandLineDirectory({"a\\b\\C.RMK"}), "a/b");
    for (const Case& c : cases) {
        // Starting from -1 makes the expected 0 of the empty list a value the parser has to write
        // itself.
        int count = -1;
        std::string name = "OLD", extension = ".RMK";
        shell::ParseCommandLine(c.arguments, count, name, extension);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(extension, c.extension);
    }
}

// Takes the words by value because argv needs writable char pointers; these point into the local
// strings and are good only until the call returns.
bool Parse(std::vector<std::string> words, shell::CommandLine& line, std::string& error) {
    std::vector<char*> argv;
    // Fills argv[0], so the words under test start at index 1 as in a real command line.
    static char program[] = "pelora";
    argv.push_back(program);
    for (std::string& w : words) argv.push_back(w.data());
    return shell::ParseArguments(static_cast<int>(argv.size()), argv.data(), line, error);
}

TEST(CommandLine, OptionsAndUsageErrors) {
    shell::CommandLine line;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--size", "800x600", "PLAN"}, line, error)) << error;
    EXPECT_EQ(line.platform.backend, platform::Backend::Headless);
    EXPECT_EQ(line.platform.width, 800);
    EXPECT_EQ(line.platform.height, 600);
    // "800x600" was consumed as the value of --size, which leaves PLAN as the one positional
    // argument.
    ASSERT_EQ(line.arguments.size(), 1u);

    // A lone "-" after --report is taken as its value, not as an option, and with no --solver the
    // choice stays Auto.
    shell::CommandLine batch;
    ASSERT_TRUE(Parse({"--analyse", "A.RMK", "-o", "B.RMK", "--report", "-"}, batch, error));
    EXPECT_TRUE(batch.batch);
    EXPECT_EQ(batch.outputFile, "B.RMK");
    EXPECT_EQ(batch.reportFile, "-");
    EXPECT_EQ(batch.solver, analysis::SolverChoice::Auto);

    // The solver goes into the line, which the window's analyses and batch
    // mode take it from.
    using analysis::SolverChoice;
    const std::pair<std::vector<std::string>, SolverChoice> solvers[] = {
        {{"--solver", "dense", "PLAN"}, SolverChoice::Dense},
        {{"--solver", "sparse"}, SolverChoice::Sparse},
        {{"--solver", "auto"}, SolverChoice::Auto},
        {{"--analyse", "A.RMK", "--solver", "mumps"}, SolverChoice::Mumps},
    };
    // A fresh line for each case keeps a solver chosen earlier from carrying over.
    for (const auto& [words, solver] : solvers) {
        shell::CommandLine l;
        ASSERT_TRUE(Parse(words, l, error)) << error;
        EXPECT_EQ(l.solver, solver) << words[1];
    }

    // A size needs both numbers, a lower-case x and nothing after them; 10x10 is well formed but
    // still refused. The -o option is an error without --analyse, although the same option passes
    // in the batch line above.
    const std::vector<std::string> bad[] =
        {
            {"--size", "800"},     {"--size", "10x10"},       {"--size", "800x600x"},
            {"--size", "800X600"}, {"--size", "x600"},        {"--keys"},
            {"-o", "X.RMK"},       {"--keys-text", "{Nope}"}, {"--what"},
            {"--solver", "fast"},  {"--solver", "mumps"},  // mumps only in batch mode
        };
    for (const auto& words : bad) {
        shell::CommandLine l;
        EXPECT_FALSE(Parse(words, l, error)) << words[0];
        EXPECT_FALSE(error.empty());
    }
}

// TEK.DAT names the working directory on its line 2, with or without a
// trailing backslash; a missing file or directory changes nothing.
TEST(StateFile, SecondLineBecomesTheWorkingDirectory) {
    namespace fs = std::filesystem;
    // The working directory belongs to the whole process, so it is saved here and put back at the
    // end for the tests that follow.
    const fs::path start = fs::current_path();
    // mkdtemp overwrites the X's in place, hence an array and not a pointer to a literal.
    char pattern[] = "/tmp/pelora-tek-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    fs::create_directories(root / "work" / "sub");
    struct Case {
        std::string line2;
        fs::path expected;
    } cases[] = {
        {"work\\", root / "work"},
        {"work\\sub", root / "work" / "sub"},
        {"missing\\", root},
    };
    // Every case starts again from root, because the previous one may have moved into a
    // subdirectory; for "missing" the expected path is therefore simply the starting one.
    for (const Case& c : cases) {
        ASSERT_EQ(chdir(root.c_str()), 0);
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before ReadStateFile opens it. The lines end in CR LF, and the CR must not
        // become part of the directory name.
        std::ofstream(root / "TEK.DAT") << "state\r\n"
                                        << c.line2 << "\r\n3\r\n4\r\n5\r\n6\r\n1 2 3 4 5\r\n";
        shell::ReadStateFile();
        EXPECT_EQ(fs::current_path(), c.expected) << c.line2;
    }
    ASSERT_EQ(chdir(root.c_str()), 0);
    fs::remove(root / "TEK.DAT");
    shell::ReadStateFile();
    EXPECT_EQ(fs::current_path(), root);
    // Leave the temporary tree before deleting it, or the process would be left in a directory
    // that no longer exists.
    ASSERT_EQ(chdir(start.c_str()), 0);
    fs::remove_all(root);
}

}  // namespace

/*
 * Turns the program's arguments into a CommandLine and takes the scheme's path apart for start-up.
 * ParseArguments walks argv once, storing each option as it comes, and checks which options may go
 * together only after the last one, so their order does not matter. Key scripts are loaded during
 * the walk and checked at its end. The plain arguments it collects are what ParseCommandLine and
 * CommandLineDirectory work on afterwards: both look at the first one, one for the file's name and
 * extension, the other for its directory.
 */
#include "shell/command_line.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "base/parse.h"
#include "base/text.h"

namespace shell {

// Kept by hand next to ParseArguments, so a new option has to be added in both. The spellings
// --analyze and -h are accepted there without being listed here.
std::string UsageText() {
    return "usage: pelora [options] [SCHEME[.RMK]]\n"
           "       pelora --analyse FILE.RMK [-o OUT.RMK] [--report FILE.csv|-]\n"
           "\n"
           "  --headless           run without a window (off-screen, 1024x768)\n"
           "  --size WxH           size of the headless screen\n"
           "  --keys FILE          replay a key script from FILE ('-' for standard input)\n"
           "  --keys-text TEXT     replay the key script TEXT\n"
           "  --analyse FILE.RMK   batch mode: read, analyse and write the scheme\n"
           "  -o OUT.RMK           batch mode: write the scheme with its results here\n"
           "                       (default: back into FILE.RMK)\n"
           "  --report FILE.csv    batch mode: write displacements, reactions and forces\n"
           "                       as CSV ('-' for standard output)\n"
           "  --case N             batch mode: report load case N (as often as wanted;\n"
           "                       default: every case, then every combination)\n"
           "  --combination NAME   batch mode: report the combination NAME\n"
           "  --envelope           batch mode: report the largest and smallest values over\n"
           "                       the cases and combinations asked for (default: every\n"
           "                       case) and which one gave each\n"
           "  --solver auto|dense|sparse|mumps\n"
           "                       equation solver: auto (default) takes the dense matrix\n"
           "                       for small systems that fit in memory, the sparse one\n"
           "                       otherwise; mumps (batch mode) is the distributed solver,\n"
           "                       run under mpirun -np K or as one process\n"
           "  --help               this text\n";
}

static bool ReadWholeFile(const std::string& path, std::string& text) {
    if (path == "-") {
        std::ostringstream all;
        // Reads standard input to its end. With no input the insertion marks only this string
        // stream as failed, and the result is an empty text and success.
        all << std::cin.rdbuf();
        text = all.str();
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// "WxH": two whole numbers around one 'x'.
static bool ParseSize(const std::string& text, int& width, int& height) {
    // Splits at the first lower-case 'x': "1024x768" has it at 4, giving "1024" and "768". A
    // second 'x' stays in the height part. With nothing after the 'x', substr gets a position
    // equal to the length, which is allowed and yields an empty view.
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    std::string_view all(text);
    return base::ParseInt(all.substr(0, x), width) && base::ParseInt(all.substr(x + 1), height);
}

// Stops at the first error, and line then keeps what was stored before it, so its contents count
// only after a true result.
bool ParseArguments(int argc, char** argv, CommandLine& line, std::string& error) {
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not see it again as an
        // option. The value is taken as it stands, even with a leading dash: "-o --report" names
        // an output file "--report".
        auto needValue = [&](std::string& value) {
            if (i + 1 >= argc) {
                error = "option " + a + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        std::string value;
        if (a == "--headless") {
            line.platform.backend = platform::Backend::Headless;
        } else if (a == "--size") {
            if (!needValue(value)) return false;
            int w = 0, h = 0;
            // The size is compared only once both numbers have parsed; 64 and 8192 themselves are
            // accepted.
            if (!ParseSize(value, w, h) || w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "bad --size '" + value + "' (expected WxH, 64..8192)";
                return false;
            }
            line.platform.width = w;
            line.platform.height = h;
        } else if (a == "--keys") {
            if (!needValue(value)) return false;
            if (!ReadWholeFile(value, line.platform.keyScript)) {
                error = "cannot read key file '" + value + "'";
                return false;
            }
            // A flag of its own, so that an empty script still counts as given. When --keys and
            // --keys-text both appear, the later one replaces the script.
            line.platform.hasKeyScript = true;
        } else if (a == "--keys-text") {
            if (!needValue(value)) return false;
            line.platform.keyScript = value;
            line.platform.hasKeyScript = true;
        } else if (a == "--analyse" || a == "--analyze") {
            if (!needValue(line.analyseFile)) return false;
            // Batch mode is on from here; a repeated --analyse only replaces the file.
            line.batch = true;
        } else if (a == "-o") {
            if (!needValue(line.outputFile)) return false;
        } else if (a == "--report") {
            if (!needValue(line.reportFile)) return false;
        } else if (a == "--case") {
            if (!needValue(value)) return false;
            int number = 0;
            // Only the lower bound can be checked here, as the scheme and its number of load cases
            // are not read yet.
            if (!base::ParseInt(value, number) || number < 1) {
                error = "bad --case '" + value + "' (expected a load case number from 1)";
                return false;
            }
            // Appended without looking for duplicates, so a case given twice is listed twice.
            line.reportCases.push_back(number);
        } else if (a == "--combination") {
            if (!needValue(value)) return false;
            line.reportCombinations.push_back(value);
        } else if (a == "--envelope") {
            line.envelope = true;
        } else if (a == "--solver") {
            if (!needValue(value)) return false;
            if (value == "auto")
                line.solver = analysis::SolverChoice::Auto;
            else if (value == "dense")
                line.solver = analysis::SolverChoice::Dense;
            else if (value == "sparse")
                line.solver = analysis::SolverChoice::Sparse;
            else if (value == "mumps")
                line.solver = analysis::SolverChoice::Mumps;
            else {
                error = "bad --solver '" + value + "' (expected auto, dense, sparse or mumps)";
                return false;
            }
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on, so a wrong option elsewhere on the line still ends in an error
            // despite --help.
            line.wantHelp = true;
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option '" + a + "'";
            return false;
        } else {
            // A lone "-" also lands here, since an option needs at least one character after the
            // dash.
            line.arguments.push_back(a);
        }
    }
    // Tested after the loop because --analyse may follow the options that depend on it, as in "-o
    // OUT.RMK --analyse FILE.RMK".
    if (!line.batch && (!line.outputFile.empty() || !line.reportFile.empty())) {
        error = "-o and --report belong to batch mode (--analyse FILE.RMK)";
        return false;
    }
    if (!line.batch &&
        (!line.reportCases.empty() || !line.reportCombinations.empty() || line.envelope)) {
        error = "--case, --combination and --envelope belong to batch mode (--analyse FILE.RMK)";
        return false;
    }
    if (!line.batch && line.solver == analysis::SolverChoice::Mumps) {
        error = "--solver mumps belongs to batch mode (--analyse FILE.RMK)";
        return false;
    }
    // CheckKeyScript gets error to fill in, so its message reaches the caller like those above.
    if (line.platform.hasKeyScript && !platform::CheckKeyScript(line.platform.keyScript, error))
        return false;
    return true;
}

void ParseCommandLine(const std::vector<std::string>& arguments, int& count, std::string& fileName,
                      std::string& extension) {
    // Set even when there are no arguments; fileName and extension then keep their values.
    count = static_cast<int>(arguments.size());
    if (count == 0) return;
    // The program holds file names in code page 866.
    std::string arg = base::Cp866FromUtf8(arguments[0]);
    // The colon counts as a separator too, so "C:FRAME.RMK" gives the name "FRAME".
    size_t slash = arg.find_last_of("/\\:");
    std::string base = slash == std::string::npos ? arg : arg.substr(slash + 1);
    // Searched only after the directory is cut off, so a dot in a folder name does no harm:
    // "v1.2/frame" has no extension. The last dot decides: "a.b.RMK" becomes "a.b" and ".RMK", the
    // dot staying with the extension.
    size_t dot = base.find_last_of('.');
    if (dot == std::string::npos) {
        fileName = base;
    } else {
        fileName = base.substr(0, dot);
        extension = base.substr(dot);
    }
}

std::string CommandLineDirectory(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return std::string();
    std::string path = arguments[0];
    for (char& c : path)
        if (c == '\\') c = '/';
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    // For a file directly under the root the slash is at 0 and substr would give an empty string,
    // which means "no directory", so "/" is returned instead. "a/b/frame.rmk" gives "a/b".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace shell

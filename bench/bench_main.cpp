// The benchmarks' one main: a scratch directory for the overflow files and
// MAT.TMP, the matrix blocks, then every registered benchmark. Also the
// --write-scheme command that writes a generated large scheme for a batch
// run of the program, and --solver-alone, CHOLMOD alone on its system.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "analysis/analysis.h"
#include "console/console.h"
#include "large_schemes.h"
#include "model/scheme.h"

int main(int argc, char** argv) {
    // The stores' notices would flood the output: the panel is not drawn
    // without a window, so keep the console out of batch mode. The
    // analyses run without messages.
    console::SetBatchMode(false);
    int status = bench::WriteSchemeCommand(argc, argv);
    if (status >= 0) return status;
    status = bench::SolverAloneCommand(argc, argv);
    if (status >= 0) return status;

    std::filesystem::path dir = std::filesystem::temp_directory_path() / "pelora-bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    analysis::AllocateMatrixMemory(analysis::NoMessages);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    model::InitScheme();  // closes the overflow files
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return 0;
}

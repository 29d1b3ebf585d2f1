// Writing a large picture out: the DXF and the plotter file (".UGF") of a
// double-layer grid of 20,000 rods, each a whole regeneration of the
// picture (drawn off screen on the headless framebuffer as well, as in the
// program) into a file in a temporary directory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "export/dxf.h"
#include "export/plot.h"
#include "headless.h"
#include "large_schemes.h"
#include "model/scheme.h"
#include "picture/picture.h"
#include "platform/device.h"
#include "view/view.h"

namespace {

struct Setup {
    std::filesystem::path dir;
    Setup() {
        dir = bench::StartHeadless("export");
        bench::DoubleLayerGrid(51);  // 20,000 rods
        view::LoadView(0, 4);
        view::ZoomAll();
        std::fprintf(stderr, "scheme: %d nodes, %d rods\n", model::Scheme.NodeCount,
                     model::Scheme.ElementCount);
    }
    ~Setup() {
        picture::FreePictureBuffer();
        std::filesystem::remove_all(dir);
    }
};

Setup& TheScheme() {
    static Setup setup;
    return setup;
}

void WriteFile(benchmark::State& state, bool (*writer)(std::FILE*)) {
    std::filesystem::path path = TheScheme().dir / "OUT";
    long bytes = 0;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!writer(f)) state.SkipWithError("the file was not written whole");
        bytes = std::ftell(f);
        std::fclose(f);
    }
    state.counters["rods"] = model::Scheme.ElementCount;
    state.counters["bytes"] = static_cast<double>(bytes);
}

bool Dxf(std::FILE* f) { return exporter::WriteDxfFile(f); }
bool Ugf(std::FILE* f) { return exporter::WriteUgfFile(f, exporter::kUgfHeader); }

void BM_WriteDxf(benchmark::State& state) { WriteFile(state, Dxf); }
void BM_WriteUgf(benchmark::State& state) { WriteFile(state, Ugf); }

BENCHMARK(BM_WriteDxf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteUgf)->Unit(benchmark::kMillisecond);

}  // namespace

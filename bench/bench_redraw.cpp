// The redraw of a window with a large scheme: a space grid of 20,000 rods
// drawn off screen (the headless framebuffer, 1024 x 768) in the plan view,
// in an axonometric view, and as shaded solid prisms. The time per redraw
// covers the screen set-up, the scheme and the overlays.
//
// The scheme goes straight into the model stores; its overflow files go to
// a temporary directory.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "display/display.h"
#include "headless.h"
#include "model/builder.h"
#include "model/scheme.h"
#include "picture/output.h"
#include "picture/picture.h"
#include "platform/device.h"
#include "view/view.h"

namespace {

// A node displaced along Y and a rod with its force, for the deformed
// shape and the stress colours.
void AddNode(float x, float y, float z, float uy) {
    model::NodeRecord node = model::MakeNode(x, y, z);
    node.UY = uy;
    model::AppendNode(node);
}

void AddRod(int a, int b, float force) {
    model::ElementRecord rod = model::MakeElement(model::kRod, {a, b}, 10);
    rod.N = force;
    model::AppendElement(rod);
}

// A two-layer grid of n by n nodes per layer with rods along both directions
// in each layer and verticals between the layers: 2*2*n*(n-1) + n*n rods.
void SpaceGrid(int n) {
    model::InitScheme();
    display::SetDisplayStartValues();
    display::SetDiagramMode(0);  // stress colours and the deformed shape
    for (int layer = 0; layer < 2; layer++)
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++)
                AddNode(1000.0f * i, 1000.0f * j, 1000.0f * layer, -0.5f * (i % 7));
    auto node = [n](int layer, int i, int j) { return layer * n * n + i * n + j + 1; };
    for (int layer = 0; layer < 2; layer++)
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                float force = 1000.0f * static_cast<float>((i * 7 + j * 3) % 13 - 6);
                if (i + 1 < n) AddRod(node(layer, i, j), node(layer, i + 1, j), force);
                if (j + 1 < n) AddRod(node(layer, i, j), node(layer, i, j + 1), force);
            }
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) AddRod(node(0, i, j), node(1, i, j), 0);
}

struct Setup {
    std::filesystem::path dir;
    Setup() {
        dir = bench::StartHeadless("redraw");
        SpaceGrid(64);  // 20,224 rods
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

void Redraw(benchmark::State& state, int standardView, bool solid) {
    TheScheme();
    view::LoadView(0, standardView);
    view::SetSolidView(solid ? 1 : 0);
    picture::SetShading(solid);
    view::ZoomAll();
    for (auto _ : state) view::RedrawWindow();
    state.counters["rods"] = model::Scheme.ElementCount;
    view::SetSolidView(0);
    picture::SetShading(false);
}

void BM_RedrawPlan(benchmark::State& state) { Redraw(state, 1, false); }
void BM_RedrawAxonometric(benchmark::State& state) { Redraw(state, 4, false); }
void BM_RedrawShadedSolids(benchmark::State& state) { Redraw(state, 4, true); }

BENCHMARK(BM_RedrawPlan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawAxonometric)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawShadedSolids)->Unit(benchmark::kMillisecond);

}  // namespace

// The main of pelora_bench is in bench_main.cpp.

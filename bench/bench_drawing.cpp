// The redraw of a large drawing: 100,000 mixed objects (lines, polylines,
// arcs and cubic splines with cached figures, points, texts, and one hatched
// plane per thousand objects) drawn off screen (the headless framebuffer,
// 1024 x 768) fitted in the plan view, and the same redraw collected into
// the picture extents (what zooming to the whole picture and the exports
// run). Regenerating all cached figures (Ctrl+N) is measured beside them.
//
// The snap searches over the same drawing, the whole picture in the window:
// the nearest object's edge and the nearest knot from cursors spread over
// the drawing with the snap index in place; the first search after every
// object changed (the index built anew); a search after one new object; and
// the whole point input with the key "L" (cursor, search, blink).
//
// The word store holds far more than its memory blocks, so MAS.TMP is read
// during every redraw; the overflow files go to a temporary directory.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>

#include "console/console.h"
#include "drawing/drawing.h"
#include "drawing/spline.h"
#include "headless.h"
#include "menu/menu.h"
#include "picture/output.h"
#include "picture/picture.h"
#include "platform/device.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "view/cursor.h"
#include "view/snap.h"
#include "view/view.h"

namespace {

constexpr int kObjects = 100000;
constexpr float kCell = 1000;  // the objects lie on a grid of cells this wide

void Line(float x, float y) {
    drawing::StackPush3(x, y, 0);
    drawing::StackPush3(x + 800, y + 300, 0);
    drawing::NewLineObject();
    drawing::FinishObject(drawing::kLineType);
}

// A closed square (the boundary of the plane that may follow).
void Square(float x, float y) {
    float xs[] = {x, x + 600, x + 600, x, x}, ys[] = {y, y, y + 600, y + 600, y},
          zs[] = {0, 0, 0, 0, 0};
    drawing::NewPolylineObject(5, xs, ys, zs);
    drawing::FinishObject(drawing::kPolylineType);
}

// Quarter to full arcs of radius 100..600: the point count follows the
// arc tolerance, some 20 to 120 points.
void Arc(float x, float y, int i) {
    float r = 100.0f + static_cast<float>(i % 6) * 100;
    float sweep = std::numbers::pi_v<float> / 2 * static_cast<float>(1 + i % 4);
    drawing::StackPush3(x + 400, y + 400, 0);
    drawing::StackPush3(1, 0, 0);
    drawing::StackPush3(0, 1, 0);
    drawing::StackPush3(r, 0, sweep);
    drawing::StackPush(0);
    drawing::NewArcObject();
    drawing::FinishObject(drawing::kArcType);
}

// A cubic spline through six points, five steps a piece.
void Spline(float x, float y) {
    float xs[6], ys[6], zs[6] = {}, dx[6], dy[6], dz[6];
    for (int k = 0; k < 6; k++) {
        xs[k] = x + 160.0f * k;
        ys[k] = y + 200.0f * static_cast<float>(k % 2);
    }
    drawing::PrepareSpline(6, xs, ys, zs, dx, dy, dz, 0, 0);
    drawing::NewSplineObject(6, 0, 4, xs, ys, zs, dx, dy, dz, 0);
    drawing::FinishObject(drawing::kSplineType);
}

void Point(float x, float y) {
    drawing::StackPush3(x + 500, y + 500, 0);
    drawing::NewPointObject();
    drawing::FinishObject(drawing::kPointType);
}

void Text(float x, float y, int i) {
    const float p0[3] = {x, y + 700, 0}, p1[3] = {x + 600, y + 700, 0}, p2[3] = {x, y + 850, 0};
    drawing::NewTextObject("T" + std::to_string(i), p0, p1, p2, 0);
    drawing::FinishObject(drawing::kTextType);
}

// A plane hatching the square made just before it.
void HatchedPlane(float x, float y) {
    int square = drawing::LastObjectNumber();
    int p = drawing::NewObject(13, 1, 0);
    const float words[13] = {x, y, 0, 1, 0, 0, 0, 1, 0, 600, 600, 100, 45};
    for (int k = 0; k < 13; k++) drawing::StorePut(p + 9 + k, words[k]);
    drawing::StorePut(p + 22, static_cast<float>(square));
    drawing::FinishObject(drawing::kPlaneType);
}

// 30 % lines, 20 % polylines, 15 % arcs, 10 % splines, 15 % points, 10 %
// texts; a hatched plane takes the place of every thousandth object.
void MakeDrawing() {
    drawing::InitDrawing();
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(kObjects))));
    for (int i = 0; i < kObjects; i++) {
        float x = kCell * static_cast<float>(i % side), y = kCell * static_cast<float>(i / side);
        int kind = i % 20;
        if (i % 1000 == 7)  // behind a square
            HatchedPlane(x - kCell, y);
        else if (kind < 6)
            Line(x, y);
        else if (kind < 10)
            Square(x, y);
        else if (kind < 13)
            Arc(x, y, i);
        else if (kind < 15)
            Spline(x, y);
        else if (kind < 18)
            Point(x, y);
        else
            Text(x, y, i);
    }
}

// The headless platform and the program's hooks, once for the process.
struct Platform {
    std::filesystem::path dir;
    Platform() { dir = bench::StartHeadless("drawing"); }
    ~Platform() {
        drawing::FreeDrawing();
        picture::FreePictureBuffer();
        std::filesystem::remove_all(dir);
    }
};

// Each benchmark gets the drawing alone (no scheme of the benchmarks before
// it) fitted in the plan view, and leaves an empty drawing behind, so that
// the redraws measured after it draw nothing of it.
void MakeFittedDrawing(const benchmark::State&) {
    static Platform platform;
    shell::SetSchemeStartValues();
    MakeDrawing();
    static bool told = false;
    if (!told)
        std::fprintf(stderr, "drawing: %d objects, %d words (%d in memory), %d text lines\n",
                     drawing::ObjectCount(), drawing::StoreEnd(), drawing::StoreCapacity() + 1,
                     drawing::TextLineCount());
    told = true;
    view::LoadView(0, 1);
    view::ZoomAll();
}

void EmptyDrawing(const benchmark::State&) { drawing::InitDrawing(); }

void Counters(benchmark::State& state) {
    state.counters["objects"] = drawing::ObjectCount();
    state.counters["words"] = drawing::StoreEnd();
}

void BM_DrawingRedraw(benchmark::State& state) {
    for (auto _ : state) view::RedrawWindow();
    Counters(state);
}

void BM_DrawingExtents(benchmark::State& state) {
    float x1, y1, x2, y2;
    for (auto _ : state) picture::PictureExtents(x1, y1, x2, y2);
    Counters(state);
}

void BM_DrawingRegenerateAll(benchmark::State& state) {
    for (auto _ : state) drawing::RegenerateAll();
    Counters(state);
}

// Cursor points spread over the drawing, the same for every run.
struct Cursors {
    std::mt19937 random{5};
    float next[2];
    const float* Next() {
        std::uniform_real_distribution<float> along(0, kCell * 316);
        next[0] = along(random);
        next[1] = along(random);
        return next;
    }
};

// The search limit of the point input: the window's width in view units.
float WindowLimit() {
    float width = static_cast<float>(console::World().kx * console::GraphicsWindow().width);
    return width * width;
}

void Search(bool knots, const float* at) {
    view::SnapHit hit;
    char key = 0;
    view::FindNearestObject(knots, 0, at[0], at[1], WindowLimit(), hit, key);
    benchmark::DoNotOptimize(hit.address);
}

void BM_DrawingSnapEdge(benchmark::State& state) {
    Cursors cursors;
    Search(false, cursors.Next());  // the index, once
    for (auto _ : state) Search(false, cursors.Next());
    Counters(state);
}

void BM_DrawingSnapKnot(benchmark::State& state) {
    Cursors cursors;
    Search(true, cursors.Next());
    for (auto _ : state) Search(true, cursors.Next());
    Counters(state);
}

// Every object written again (its status word), then one search.
void BM_DrawingSnapAfterEveryObjectChanged(benchmark::State& state) {
    Cursors cursors;
    for (auto _ : state) {
        state.PauseTiming();
        int p = 0;
        for (bool valid = drawing::FirstObject(p); valid; valid = drawing::NextObject(p)) {
            int status, type, colour, level;
            drawing::GetObjectFields(p, status, type, colour, level);
            drawing::SetObjectFields(p, status, colour, level);
        }
        state.ResumeTiming();
        Search(false, cursors.Next());
    }
    Counters(state);
}

void BM_DrawingSnapAfterANewObject(benchmark::State& state) {
    Cursors cursors;
    Search(false, cursors.Next());
    for (auto _ : state) {
        const float* at = cursors.Next();
        Line(at[0], at[1]);
        Search(false, at);
        state.PauseTiming();
        drawing::DeleteLast();
        state.ResumeTiming();
    }
    Counters(state);
}

void BM_DrawingSnapPointInputL(benchmark::State& state) {
    Cursors cursors;
    Search(false, cursors.Next());
    for (auto _ : state) {
        const float* at = cursors.Next();
        const float start[3] = {at[0], at[1], 0};
        view::SetRememberedPoint(start);
        std::string error;
        platform::QueueKeyScript("L", error);
        int result, segment, index;
        float x, y, z;
        char key;
        view::SnapPointInput(0, result, segment, index, x, y, z, key);
        benchmark::DoNotOptimize(result);
    }
    Counters(state);
}

BENCHMARK(BM_DrawingRedraw)
    ->Setup(MakeFittedDrawing)
    ->Teardown(EmptyDrawing)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawingExtents)
    ->Setup(MakeFittedDrawing)
    ->Teardown(EmptyDrawing)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawingRegenerateAll)
    ->Setup(MakeFittedDrawing)
    ->Teardown(EmptyDrawing)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_DrawingSnapEdge)
    ->Setup(MakeFittedDrawing)
    ->Teardown(EmptyDrawing)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
BENCHMARK(BM_DrawingSnapKnot)
    ->Setup(MakeFittedDrawing)
    ->Teardown(EmptyDrawing)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
BENCHMARK(BM_DrawingSnapAfterEveryObjectChanged)
    ->Setup(MakeFittedDrawing)
    ->Teardown(EmptyDrawing)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_DrawingSnapAfterANewObject)
    ->Setup(MakeFittedDrawing)
    ->Teardown(EmptyDrawing)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);
BENCHMARK(BM_DrawingSnapPointInputL)
    ->Setup(MakeFittedDrawing)
    ->Teardown(EmptyDrawing)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

}  // namespace

// The main of pelora_bench is in bench_main.cpp.

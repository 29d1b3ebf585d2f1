// The import of a large DXF file: 100,000 entities of a release-2000
// layout (lines, lightweight polylines with bulges, polylines, arcs,
// circles, points, texts, splines and insertions of a small block) read
// into an empty drawing, every object drawn off screen (the headless
// framebuffer, 1024 x 768) as it is made. The time covers reading, parsing
// and making the objects with their cached figures.
//
// The file and the overflow files go to a temporary directory.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "drawing/drawing.h"
#include "headless.h"
#include "import/import.h"
#include "picture/picture.h"

namespace {

constexpr int kEntities = 100000;
// 317 squared is 100,489, the first square to reach 100,000, so the grid is nearly square; the
// last entity, 99,999, lands in row 315, column 144.
constexpr int kSide = 317;     // entities per row of the grid
constexpr double kCell = 100;  // grid spacing

// Collects the file as text, one group code line followed by one value line per pair; the order of
// the calls is the order in the file.
struct DxfWriter {
    std::string text;
    void Pair(int code, const std::string& value) {
        text += std::to_string(code) + "\n" + value + "\n";
    }
    void Real(int code, double value) { Pair(code, std::to_string(value)); }
    // The y and z codes follow from the x code: 10 writes 10, 20 and 30, and 11 writes 11, 21 and
    // 31.
    void Point(int code, double x, double y) {
        Real(code, x);
        Real(code + 10, y);
        Real(code + 20, 0);
    }
    // The code 0 pair ends whatever entity came before, so all pairs of an entity must be written
    // before the next call.
    void Entity(const char* name, int colour, int layer) {
        Pair(0, name);
        Pair(8, std::to_string(layer));
        Pair(62, std::to_string(colour));
    }
};

void Block(DxfWriter& w) {
    w.text += "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nDOOR\n";
    // Still belongs to the BLOCK record: the base point, which an insertion places at its own
    // point.
    w.Point(10, 0, 0);
    w.Entity("LINE", 5, 1);
    w.Point(10, 0, 0);
    w.Point(11, 0, 30);
    w.Entity("ARC", 5, 1);
    w.Point(10, 0, 0);
    w.Real(40, 30);
    w.Real(50, 0);
    w.Real(51, 90);
    w.text += "  0\nENDBLK\n  0\nENDSEC\n";
}

// The remainder of i by 20 fixes the mix: of every 20 entities 6 are lines, 3 lightweight
// polylines, 2 each polylines, arcs, points and texts, and 1 each circle, spline and insertion.
// Entity 1000 is a line of colour 11 at column 49, row 3, so x = 4900 and y = 300.
void Entity(DxfWriter& w, int i) {
    double x = kCell * (i % kSide), y = kCell * (i / kSide);
    int colour = 1 + i % 15, kind = i % 20;
    if (kind < 6) {
        w.Entity("LINE", colour, 1);
        w.Point(10, x, y);
        w.Point(11, x + 80, y + 30);
    } else if (kind < 9) {
        w.Entity("LWPOLYLINE", colour, 2);
        // The vertex count must match the loop below; flag 1 in the next pair closes the outline.
        w.Pair(90, "5");
        w.Pair(70, "1");
        for (int k = 0; k < 5; k++) {
            w.Real(10, x + 15 * k);
            w.Real(20, y + 10 * (k % 2));
            // A bulge is the tangent of a quarter of the arc's angle, so 0.5 turns the segment
            // from the third to the fourth vertex into an arc of about 106 degrees.
            if (k == 2) w.Real(42, 0.5);
        }
    } else if (kind < 11) {
        w.Entity("POLYLINE", colour, 2);
        // Announces that VERTEX records follow; they run until SEQEND.
        w.Pair(66, "1");
        w.Pair(70, "0");
        for (int k = 0; k < 4; k++) {
            w.Entity("VERTEX", colour, 2);
            w.Point(10, x + 20 * k, y + 20 * (k % 2));
        }
        w.Entity("SEQEND", colour, 2);
    } else if (kind < 13) {
        w.Entity("ARC", colour, 3);
        w.Point(10, x + 40, y + 40);
        w.Real(40, 10 + i % 30);
        w.Real(50, 30);
        w.Real(51, 300);
    } else if (kind < 14) {
        w.Entity("CIRCLE", colour, 3);
        w.Point(10, x + 40, y + 40);
        w.Real(40, 5 + i % 20);
    } else if (kind < 16) {
        w.Entity("POINT", colour, 4);
        w.Point(10, x + 50, y + 50);
    } else if (kind < 18) {
        w.Entity("TEXT", colour, 5);
        w.Point(10, x, y + 70);
        w.Real(40, 8);
        w.Pair(1, "T" + std::to_string(i));
    } else if (kind < 19) {
        w.Entity("SPLINE", colour, 6);
        for (int k = 0; k < 6; k++) w.Point(10, x + 15 * k, y + 20 * (k % 2));
    } else {
        w.Entity("INSERT", colour, 7);
        w.Pair(2, "DOOR");
        w.Point(10, x + 50, y);
        w.Real(50, 90 * (i % 4));
    }
}

std::string LargeDxf() {
    DxfWriter w;
    w.text = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n";
    // The block is defined ahead of the entities, so DOOR is already known when the first INSERT
    // is read.
    Block(w);
    w.text += "  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i < kEntities; i++) Entity(w, i);
    w.text += "  0\nENDSEC\n  0\nEOF\n";
    return w.text;
}

struct Setup {
    std::filesystem::path dir;
    std::string file;
    Setup() {
        dir = bench::StartHeadless("import");
        file = (dir / "LARGE.DXF").string();
        std::string text = LargeDxf();
        std::FILE* f = std::fopen(file.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        std::fprintf(stderr, "DXF file: %d entities, %zu bytes\n", kEntities, text.size());
    }
    // The drawing and the picture buffer are released before the directory that holds the overflow
    // files is removed.
    ~Setup() {
        drawing::FreeDrawing();
        picture::FreePictureBuffer();
        std::filesystem::remove_all(dir);
    }
};

// Built on the first call and kept until the process exits, so the file is generated once, outside
// the timed loop.
Setup& TheFile() {
    static Setup setup;
    return setup;
}

void BM_ImportDxf(benchmark::State& state) {
    const std::string& file = TheFile().file;
    for (auto _ : state) {
        state.PauseTiming();
        drawing::InitDrawing();
        std::FILE* f = std::fopen(file.c_str(), "rb");
        state.ResumeTiming();
        bool read = importer::ReadDxfFile(f, "LARGE.DXF", importer::NeverStop);
        state.PauseTiming();
        std::fclose(f);
        state.ResumeTiming();
        if (!read) {
            state.SkipWithError("the file was not read");
            break;
        }
    }
    state.counters["objects"] = drawing::ObjectCount();
    state.counters["words"] = drawing::StoreEnd();
}

BENCHMARK(BM_ImportDxf)->Unit(benchmark::kMillisecond)->Iterations(3);

// The fuzzer's file of 5 KB whose blocks are inserted into each other,
// twenty times five deep (fuzz/corpus/dxf_file): its blocks are made into
// pieces once each, and the copies that would pass the word limit are
// refused before any is made.
void BM_ImportNestedInsertions(benchmark::State& state) {
    TheFile();  // the headless program
    const std::string file = PELORA_SOURCE_DIR "/fuzz/corpus/dxf_file/nested-inserts-slow.dxf";
    for (auto _ : state) {
        state.PauseTiming();
        drawing::InitDrawing();
        std::FILE* f = std::fopen(file.c_str(), "rb");
        state.ResumeTiming();
        importer::ReadDxfFile(f, "NESTED.DXF", importer::NeverStop);
        state.PauseTiming();
        if (f) std::fclose(f);
        state.ResumeTiming();
    }
    state.counters["objects"] = drawing::ObjectCount();
}

BENCHMARK(BM_ImportNestedInsertions)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

// The main of pelora_bench is in bench_main.cpp.

// What every fuzz target shares: the input as an open file, a quiet error
// channel, a small scheme to read into, and a digest of the whole scheme to
// prove that a refused file left it exactly as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/report.h"
#include "model/builder.h"
#include "model/load_cases.h"
#include "model/loads.h"
#include "model/scheme.h"

namespace fuzzing {

// The input as a file open for reading (fmemopen needs at least one byte).
inline std::FILE* OpenInput(const uint8_t* data, size_t size) {
    if (size == 0) return std::tmpfile();
    return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

// Collects what a writer puts into a file.
struct MemoryOutput {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* file = open_memstream(&buffer, &size);
    std::string Close() {
        std::fclose(file);
        std::string text(buffer, size);
        std::free(buffer);
        return text;
    }
};

inline void IgnoreError(const std::string&, const std::string&) {}

// Once per process: errors swallowed. Messages go to the device table's
// defaults (no screen), so nothing is printed but libFuzzer's own output.
inline void QuietProgram() {
    static bool done = false;
    if (done) return;
    done = true;
    base::SetErrorHandler(IgnoreError);
}

// A small plane frame with a hinge, a section type and a support, so that
// a merge has something to shift and keep.
inline void SmallScheme() {
    model::InitScheme();
    model::Scheme.FrameFlag = 1;
    model::Scheme.DofPerNode = 3;
    model::Scheme.MaterialCount = 5;
    model::Scheme.SchemeTitle = "small";
    model::AddNode(0, 0);
    model::AddNode(3000, 0, 0, 0, -10);
    model::AddNode(3000, 2000);
    model::AddElement(model::kRod, {1, -2}, 12, 1, 400);
    model::AddElement(model::kRod, {2, 3}, 12, 1, 400);
    model::AddSupport(1, 1);
    model::AddSupport(1, 2);
    model::AddSupport(3, 2, 0.5);
    // A second load case and a combination, which a file's cases join.
    model::AddLoadCase("wind");
    model::MakeLoadCaseCurrent(2);
    const float wind[3] = {5, 0, 0};
    model::SetNodeLoad(3, wind);
    model::MakeLoadCaseCurrent(1);
    model::AddCombination({"D+W", {{1, 1.0}, {2, 1.5}}});
}

template <typename T>
void Append(std::string& digest, const T& value) {
    digest.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Every scheme-wide value and every record in use.
inline std::string SchemeDigest() {
    const model::SchemeData& s = model::Scheme;
    std::string d = s.SchemeTitle + '\0';
    for (int v : {s.NodeCount, s.ElementCount, s.SupportCount, s.MaterialCount, s.SectionTypeCount,
                  s.FrameFlag, s.DofPerNode, s.PlateMode, s.CurrentMaterial})
        Append(d, v);
    for (float v : {s.EdgeRodFactor, s.DiagonalRodFactor, s.DefaultShapeDimension}) Append(d, v);
    Append(d, s.MomentLoad);
    Append(d, s.Rotation);
    Append(d, s.Display);
    Append(d, s.Materials);
    for (const model::SectionTypeEntry& t : s.SectionTypes) {
        Append(d, t.shapeKind);
        Append(d, t.material);
        Append(d, t.colour);
        Append(d, t.d);
        for (float v : {t.F, t.Jx, t.Jy, t.Jk, t.extra1, t.extra2}) Append(d, v);
        d += t.name + '\0';
    }
    for (int i = 1; i <= s.NodeCount; ++i) Append(d, model::Node(i));
    for (int i = 1; i <= s.ElementCount; ++i) Append(d, model::Element(i));
    for (int i = 1; i <= s.SupportCount; ++i) Append(d, model::Support(i));
    // The load cases, their loads, the combinations and what is shown.
    const model::LoadCaseTable& t = s.LoadCases;
    Append(d, t.current);
    Append(d, t.shown);
    for (const model::LoadCase& c : t.cases) {
        d += c.title + '\0';
        for (const model::NodeLoad& l : c.nodeLoads) Append(d, l);
        for (const model::ImposedDisplacement& l : c.displacements) Append(d, l);
    }
    for (const model::Combination& c : t.combinations) {
        d += c.name + '\0';
        for (const model::CombinationTerm& term : c.terms) {
            Append(d, term.loadCase);
            Append(d, term.factor);
        }
    }
    if (t.results)
        for (const model::CaseResult& r : t.results->cases) {
            Append(d, r.singular);
            for (double v : r.displacements) Append(d, v);
            for (double v : r.reactions) Append(d, v);
            for (double v : r.forces) Append(d, v);
        }
    return d;
}

// A broken invariant: say which and stop, so that libFuzzer keeps the input.
[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stdout, "invariant broken: %s\n", what);
    std::fflush(stdout);
    std::abort();
}

}  // namespace fuzzing

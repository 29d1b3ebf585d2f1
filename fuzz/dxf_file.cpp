// The DXF reader, into a non-empty drawing: a refused file leaves the
// drawing exactly as it was; a file taken over (whole, or up to where the
// answer stopped it) leaves a sound object chain and the current colour
// and level as they were. The last byte picks the answer.
#include <cstdint>

#include "drawing_support.h"
#include "import/import.h"

namespace {

// Blocks inserted into each other multiply a small input; beyond this many
// words a file is refused, so that a run stays short.
constexpr int kWordLimit = 100000;

int stopAfter = 0, questions = 0;

bool StopAfterSome(const std::string&) { return stopAfter > 0 && ++questions == stopAfter; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::QuietProgram();
    importer::SetImportWordLimit(kWordLimit);
    int last = size > 0 ? data[size - 1] : 0;
    stopAfter = last % 4;
    questions = 0;
    fuzzing::CheckDrawingRead(data, size, [](std::FILE* f) {
        return importer::ReadDxfFile(f, "FUZZ.DXF", StopAfterSome);
    });
    return 0;
}

// The SGB reader, into a non-empty drawing: a refused file leaves the
// drawing exactly as it was; a file taken over leaves a sound object chain
// and the current colour and level as they were.
#include <cstdint>

#include "drawing_support.h"
#include "import/import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::QuietProgram();
    fuzzing::CheckDrawingRead(data, size,
                              [](std::FILE* f) { return importer::ReadSgbFile(f, "FUZZ.SGB"); });
    return 0;
}

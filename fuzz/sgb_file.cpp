// The SGB reader, into a non-empty drawing: a refused file leaves the
// drawing exactly as it was; a file taken over leaves a sound object chain
// and the current colour and level as they were.
#include <cstdint>

#include "drawing_support.h"
#include "import/import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::QuietProgram();
    fuzzing::SmallDrawing();
    const std::string before = fuzzing::DrawingDigest();
    std::FILE* f = fuzzing::OpenInput(data, size);
    bool ok = importer::ReadSgbFile(f, "FUZZ.SGB");
    std::fclose(f);
    if (!ok) {
        if (fuzzing::DrawingDigest() != before)
            fuzzing::Broken("a refused file changed the drawing");
        return 0;
    }
    if (drawing::CurrentObjectColour() != 4 || drawing::CurrentObjectLevel() != 2)
        fuzzing::Broken("the current colour or level changed");
    fuzzing::CheckChain();
    return 0;
}

// The drawing file reader, into a non-empty drawing: a refused file leaves
// the drawing exactly as it was; a file taken over leaves a sound object
// chain.
#include <cstdint>

#include "drawing/drawing_file.h"
#include "drawing_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::QuietProgram();
    fuzzing::SmallDrawing();
    const std::string before = fuzzing::DrawingDigest();
    std::string title = "before";
    std::FILE* f = fuzzing::OpenInput(data, size);
    std::vector<drawing::ViewRecord> views;
    bool ok = drawing::ReadDrawingFile(f, "FUZZ.SGA", title, views);
    std::fclose(f);
    if (!ok) {
        if (fuzzing::DrawingDigest() != before)
            fuzzing::Broken("a refused file changed the drawing");
        if (title != "before") fuzzing::Broken("a refused file changed the title");
        return 0;
    }
    fuzzing::CheckChain();
    return 0;
}

// The RMP reader, replacing a non-empty scheme: all or nothing.
#include <cstdint>

#include "files/rmp_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::QuietProgram();
    // Rebuilt for each input, so no scheme read earlier carries over.
    fuzzing::SmallScheme();
    const std::string before = fuzzing::SchemeDigest();
    std::FILE* f = fuzzing::OpenInput(data, size);
    // The title passed is the scheme's own and part of SchemeDigest, so a refused file that
    // altered only the title is caught too.
    bool ok = files::ReadRmpFile(f, "FUZZ.RMP", model::Scheme.SchemeTitle, nullptr);
    std::fclose(f);
    if (!ok && fuzzing::SchemeDigest() != before)
        fuzzing::Broken("a refused file changed the scheme");
    return 0;
}

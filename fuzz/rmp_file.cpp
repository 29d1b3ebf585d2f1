// The RMP reader, replacing a non-empty scheme: all or nothing. A file taken
// over writes to a text that reads and writes again to the same text.
#include <cstdint>
#include <string>

#include "files/rmp_file.h"
#include "fuzz_support.h"

namespace {

std::string WriteRmp() {
    fuzzing::MemoryOutput out;
    if (!files::WriteRmpFile(out.file, model::Scheme.SchemeTitle))
        fuzzing::Broken("an RMP file could not be written to memory");
    return out.Close();
}

bool ReadRmp(const uint8_t* data, size_t size) {
    std::FILE* f = fuzzing::OpenInput(data, size);
    bool ok = files::ReadRmpFile(f, "FUZZ.RMP", model::Scheme.SchemeTitle, nullptr);
    std::fclose(f);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::QuietProgram();
    fuzzing::SmallScheme();
    const std::string before = fuzzing::SchemeDigest();
    if (!ReadRmp(data, size)) {
        if (fuzzing::SchemeDigest() != before) fuzzing::Broken("a refused file changed the scheme");
        return 0;
    }
    const std::string written = WriteRmp();
    if (!ReadRmp(reinterpret_cast<const uint8_t*>(written.data()), written.size()))
        fuzzing::Broken("a written RMP file does not read back");
    if (WriteRmp() != written) fuzzing::Broken("a written RMP file reads back to other data");
    return 0;
}

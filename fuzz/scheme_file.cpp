// The scheme file reader, every version, merged into a non-empty scheme.
// A refused file leaves the scheme as it was; a file taken over writes back
// to a text that reads and writes again to the same text.
#include <cstdint>
#include <string>

#include "files/scheme_file.h"
#include "fuzz_support.h"

namespace {

std::string WriteScheme() {
    fuzzing::MemoryOutput out;
    files::WriteSchemeFile(out.file, model::Scheme.SchemeTitle);
    return out.Close();
}

bool ReadScheme(const uint8_t* data, size_t size, files::MergedKindAnswer answer) {
    std::FILE* f = fuzzing::OpenInput(data, size);
    bool ok = files::ReadSchemeFile(f, "FUZZ.RMK", model::Scheme.SchemeTitle, answer);
    std::fclose(f);
    return ok;
}

int AnswerTruss(int) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::QuietProgram();
    fuzzing::SmallScheme();
    const std::string before = fuzzing::SchemeDigest();
    // The last byte picks the answer to the frame/truss question.
    files::MergedKindAnswer answer =
        size > 0 && (data[size - 1] & 1) ? AnswerTruss : files::KeepFileKind;
    if (!ReadScheme(data, size, answer)) {
        if (fuzzing::SchemeDigest() != before) fuzzing::Broken("a refused file changed the scheme");
        return 0;
    }
    const std::string written = WriteScheme();
    model::InitScheme();
    if (!ReadScheme(reinterpret_cast<const uint8_t*>(written.data()), written.size(),
                    files::KeepFileKind))
        fuzzing::Broken("a written scheme does not read back");
    if (WriteScheme() != written) fuzzing::Broken("a written scheme reads back to other data");
    return 0;
}

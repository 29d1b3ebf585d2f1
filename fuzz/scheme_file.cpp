// The scheme file reader, every version, merged into a non-empty scheme.
// A refused file leaves the scheme as it was; a file taken over writes back
// to a text that reads and writes again to the same text. The reader in
// blocks of lines on several threads reads and reports what the serial one
// does.
#include <cstdint>
#include <string>

#include "base/report.h"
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

// The last error reported, first line and second.
std::string lastError;
void KeepError(const std::string& line1, const std::string& line2) {
    lastError = line1 + "\n" + line2;
}

// Reads the input into the small scheme: serially from memory, or from a
// file in blocks of blockBytes on several threads. The outcome, the scheme
// and the error reported.
std::string ReadInto(const uint8_t* data, size_t size, files::MergedKindAnswer answer,
                     size_t blockBytes) {
    fuzzing::SmallScheme();
    lastError.clear();
    base::ErrorHandler before = base::SetErrorHandler(KeepError);
    bool ok = false;
    if (blockBytes == 0) {
        ok = ReadScheme(data, size, answer);
    } else {
        std::FILE* f = std::tmpfile();
        std::fwrite(data, 1, size, f);
        std::rewind(f);
        files::SetBlockReadingForTests(false, blockBytes);
        ok = files::ReadSchemeFile(f, "FUZZ.RMK", model::Scheme.SchemeTitle, answer);
        files::SetBlockReadingForTests(false, 0);
        std::fclose(f);
    }
    base::SetErrorHandler(before);
    return (ok ? "read\n" : "refused\n") + lastError + "\n" + fuzzing::SchemeDigest();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::QuietProgram();
    fuzzing::SmallScheme();
    const std::string before = fuzzing::SchemeDigest();
    // The last byte picks the answer to the frame/truss question.
    files::MergedKindAnswer answer =
        size > 0 && (data[size - 1] & 1) ? AnswerTruss : files::KeepFileKind;
    // Blocks of lines read on several threads read what the serial reader
    // reads, and report what it reports.
    const size_t blockBytes = size > 0 ? 1 + data[0] % 61 : 1;
    if (ReadInto(data, size, answer, blockBytes) != ReadInto(data, size, answer, 0))
        fuzzing::Broken("the blocks read other than the serial reader");
    fuzzing::SmallScheme();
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

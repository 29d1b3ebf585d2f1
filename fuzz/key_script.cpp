// Key scripts: every text either parses or is refused with a message.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string script(reinterpret_cast<const char*>(data), size);
    std::string error;
    bool ok = platform::CheckKeyScript(script, error);
    if (!ok && error.empty()) fuzzing::Broken("a refused script without a message");
    return 0;
}

/*
 * Writes to a ".tmp" file beside the target and renames it to the target name once writing,
 * flushing and closing have succeeded; otherwise the temporary file is removed.
 */
#include "files/safe_output.h"

namespace files {

bool OpenSafeOutput(SafeOutput& out, const std::string& pathUtf8) {
    out.path = pathUtf8;
    out.tempPath = pathUtf8 + ".tmp";
    out.file = std::fopen(out.tempPath.c_str(), "wb");
    return out.file != nullptr;
}

bool CloseSafeOutput(SafeOutput& out, bool written) {
    if (!out.file) return false;
    bool ok = written && std::fflush(out.file) == 0 && !std::ferror(out.file);
    // Closing can still report a failed write.
    if (std::fclose(out.file) != 0) ok = false;
    out.file = nullptr;
    if (ok && std::rename(out.tempPath.c_str(), out.path.c_str()) == 0) return true;
    std::remove(out.tempPath.c_str());
    return false;
}

}  // namespace files

// The headless backend: the same framebuffer, off screen. Input comes only
// from the key script; there is no window to present to.
#include "platform/internal.h"

namespace platform {

bool HeadlessStart(int width, int height, std::string& error) {
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        error = "bad picture size " + std::to_string(width) + "x" + std::to_string(height) +
                " (each side 1..16384)";
        return false;
    }
    ResizeFramebuffer(width, height);
    return true;
}

}  // namespace platform

// The headless backend: the same framebuffer, off screen. Input comes only
// from the key script, which also answers the exit question; there is no
// window to present to, no pointer but the one the events leave, and delays
// are skipped.
#include "platform/internal.h"

namespace platform {

namespace {

bool HeadlessStart(const Options& options, std::string& error) {
    if (options.width < 1 || options.height < 1 || options.width > 16384 ||
        options.height > 16384) {
        error = "bad picture size " + std::to_string(options.width) + "x" +
                std::to_string(options.height) + " (each side 1..16384)";
        return false;
    }
    ResizeFramebuffer(options.width, options.height);
    return true;
}

void HeadlessPump() {}

bool HeadlessWait(int) { return false; }  // no key can ever come but the script's

void HeadlessPresent(bool) {}

void HeadlessDelay(int) {}

int HeadlessAskExitQuestion() { return ScriptTakeAnswer() ? 1 : 0; }

void HeadlessClientOrigin(int& x, int& y) {
    x = 0;
    y = 0;
}

void HeadlessShowPointer(bool) {}

// The screen is the framebuffer itself.
void HeadlessScreenSize(int& width, int& height) {
    width = FramebufferWidth();
    height = FramebufferHeight();
}

void HeadlessResizeWindow(int width, int height) {
    ResizeFramebuffer(width, height);
    PaintClientArea();
}

void HeadlessShutdown() {}

}  // namespace

const BackendTable kHeadlessBackend = {
    .start = HeadlessStart,
    .pump = HeadlessPump,
    .wait = HeadlessWait,
    .present = HeadlessPresent,
    .delay = HeadlessDelay,
    .askExitQuestion = HeadlessAskExitQuestion,
    .pointerScreenPos = VirtualPointerScreenPos,
    .warpPointer = VirtualWarpPointer,
    .clientOrigin = HeadlessClientOrigin,
    .showPointer = HeadlessShowPointer,
    .screenSize = HeadlessScreenSize,
    .resizeWindow = HeadlessResizeWindow,
    .shutdown = HeadlessShutdown,
};

}  // namespace platform

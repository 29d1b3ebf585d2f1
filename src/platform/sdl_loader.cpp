// The window's functions from the module libpelora_sdl.so (SDL and the
// libraries of the window system come with it), loaded when the window is
// first opened: a batch or headless run never loads them.
#include <string>

#include "base/module.h"
#include "platform/internal.h"

namespace platform {

namespace {

const SdlModule* sdl = nullptr;  // once SdlStart loaded it

}  // namespace

bool SdlStart(std::string& error) {
    if (!sdl) {
        std::string why;
        sdl = static_cast<const SdlModule*>(
            base::ModuleTable("pelora_sdl", "pelora_sdl_module", why));
        if (!sdl) {
            error = "the window module cannot be loaded: " + why;
            return false;
        }
    }
    return sdl->start(error);
}

// The others run only after SdlStart succeeded.
void SdlPump() { sdl->pump(); }
void SdlWait(int ms) { sdl->wait(ms); }
void SdlPresent(bool force) { sdl->present(force); }
int SdlAskExitQuestion() { return sdl->askExitQuestion(); }
void SdlPointerScreenPos(int& x, int& y) { sdl->pointerScreenPos(x, y); }
void SdlWarpPointer(int x, int y) { sdl->warpPointer(x, y); }
void SdlClientOrigin(int& x, int& y) { sdl->clientOrigin(x, y); }
void SdlShowPointer(bool show) { sdl->showPointer(show); }
void SdlScreenSize(int& width, int& height) { sdl->screenSize(width, height); }
void SdlShutdown() { sdl->shutdown(); }
void SdlResizeWindow(int width, int height) { sdl->resizeWindow(width, height); }

}  // namespace platform

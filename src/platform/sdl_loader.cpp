// The window backend from the module libpelora_sdl.so (SDL and the libraries
// of the window system come with it), loaded when the window is first
// opened: a batch or headless run never loads them. The module is handed
// the program's functions it calls and gives back its backend table.
#include <string>

#include "base/module.h"
#include "platform/internal.h"

namespace platform {

namespace {

const WindowImports kProgram = {
    .onKeyDown = OnKeyDown,
    .onChar = OnChar,
    .onTextInput = OnTextInput,
    .onMouseMove = OnMouseMove,
    .onMouseButton = OnMouseButton,
    .onMouseWheel = OnMouseWheel,
    .onCloseRequest = OnCloseRequest,
    .typedCharOfKey = TypedCharOfKey,
    .scriptActive = ScriptActive,
    .paint = PaintClientArea,
    .resizeFramebuffer = ResizeFramebuffer,
    .framebufferData = FramebufferData,
    .framebufferWidth = FramebufferWidth,
    .framebufferHeight = FramebufferHeight,
    .framebufferDirty = FramebufferDirty,
    .markFramebufferDirty = MarkFramebufferDirty,
    .clearFramebufferDirty = ClearFramebufferDirty,
};

const BackendTable* window = nullptr;  // once the module was loaded

}  // namespace

const BackendTable* LoadSdlBackend(std::string& error) {
    if (window) return window;
    std::string why;
    const auto* module =
        static_cast<const WindowModule*>(base::ModuleTable("pelora_sdl", "pelora_sdl_module", why));
    if (!module) {
        error = "the window module cannot be loaded: " + why;
        return nullptr;
    }
    window = module->connect(kProgram);
    return window;
}

}  // namespace platform

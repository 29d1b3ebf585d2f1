// The window backend through SDL2: one maximised, resizable window showing
// the framebuffer, and its keyboard, text, mouse and window events turned
// into the events of the key queue.
#include <SDL.h>

#include "base/text.h"
#include "platform/internal.h"
#include "platform/keys.h"

namespace platform {

// What the module's table holds (the table is at the end).
bool WindowStart(std::string& error);
void WindowPump();
void WindowWait(int ms);
void WindowPresent(bool force);
int WindowAskExitQuestion();
void WindowPointerScreenPos(int& x, int& y);
void WindowWarpPointer(int x, int y);
void WindowClientOrigin(int& x, int& y);
void WindowShowPointer(bool show);
void WindowScreenSize(int& width, int& height);
void WindowShutdown();
void WindowResizeWindow(int width, int height);

namespace {

struct SdlState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    Uint64 lastPresent = 0;
    bool painting = false;
    bool repaintPending = false;
};

SdlState sdl;

constexpr Uint64 kFrameMs = 16;  // present at most ~60 times a second

bool MakeTexture() {
    int w = FramebufferWidth(), h = FramebufferHeight();
    if (sdl.texture && w == sdl.textureWidth && h == sdl.textureHeight) return true;
    if (sdl.texture) SDL_DestroyTexture(sdl.texture);
    sdl.texture =
        SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    sdl.textureWidth = sdl.texture ? w : 0;
    sdl.textureHeight = sdl.texture ? h : 0;
    return sdl.texture != nullptr;
}

// A resize re-measures the client area and has the program paint it anew;
// the old picture stays where it fits until then.
void Remeasure() {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl.window, &w, &h);
    ResizeFramebuffer(w, h);
    MakeTexture();
    if (sdl.painting) {  // a resize while painting: paint once more afterwards
        sdl.repaintPending = true;
        return;
    }
    sdl.painting = true;
    do {
        sdl.repaintPending = false;
        PaintHook();
    } while (sdl.repaintPending);
    sdl.painting = false;
    WindowPresent(true);
}

void KeyDown(const SDL_Keysym& key) {
    bool ctrl = (key.mod & KMOD_CTRL) != 0, shift = (key.mod & KMOD_SHIFT) != 0;
    bool numLock = (key.mod & KMOD_NUM) != 0;
    VirtualKey vk = VkOther;
    switch (key.sym) {
        case SDLK_LEFT:
            vk = VkLeft;
            break;
        case SDLK_RIGHT:
            vk = VkRight;
            break;
        case SDLK_UP:
            vk = VkUp;
            break;
        case SDLK_DOWN:
            vk = VkDown;
            break;
        case SDLK_PAGEUP:
            vk = VkPageUp;
            break;
        case SDLK_PAGEDOWN:
            vk = VkPageDown;
            break;
        case SDLK_HOME:
            vk = VkHome;
            break;
        case SDLK_END:
            vk = VkEnd;
            break;
        // The keypad doubles as cursor keys while NumLock is off.
        case SDLK_KP_4:
            vk = numLock ? VkOther : VkLeft;
            break;
        case SDLK_KP_6:
            vk = numLock ? VkOther : VkRight;
            break;
        case SDLK_KP_8:
            vk = numLock ? VkOther : VkUp;
            break;
        case SDLK_KP_2:
            vk = numLock ? VkOther : VkDown;
            break;
        case SDLK_KP_9:
            vk = numLock ? VkOther : VkPageUp;
            break;
        case SDLK_KP_3:
            vk = numLock ? VkOther : VkPageDown;
            break;
        case SDLK_KP_7:
            vk = numLock ? VkOther : VkHome;
            break;
        case SDLK_KP_1:
            vk = numLock ? VkOther : VkEnd;
            break;
        default:
            break;
    }
    if (vk != VkOther) {
        OnKeyDown(vk, ctrl, shift);
        return;
    }
    // Keys that type control characters (text input carries only printable text).
    int typed = -1;
    switch (key.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            typed = TypedCharOfKey(kKeyEnter, ctrl);
            break;
        case SDLK_ESCAPE:
            typed = TypedCharOfKey(kKeyEscape, ctrl);
            break;
        case SDLK_BACKSPACE:
            typed = TypedCharOfKey(kKeyBackspace, ctrl);
            break;
        case SDLK_TAB:
            typed = TypedCharOfKey(kKeyTab, ctrl);
            break;
        default:
            // Ctrl+letter by key position, whatever the layout.
            if (ctrl && !(key.mod & KMOD_ALT) && key.scancode >= SDL_SCANCODE_A &&
                key.scancode <= SDL_SCANCODE_Z)
                typed = 1 + (key.scancode - SDL_SCANCODE_A);
            break;
    }
    if (typed >= 0) OnChar(static_cast<uint8_t>(typed));
}

void TextInput(const char* utf8) {
    std::string text = utf8;
    size_t pos = 0;
    while (pos < text.size()) {
        int b = base::Cp1251FromCodepoint(base::NextCodepoint(text, pos));
        if (b >= 32) OnChar(static_cast<uint8_t>(b));  // characters 1251 lacks are dropped
    }
}

void MouseButton(const SDL_MouseButtonEvent& e) {
    if (e.button == SDL_BUTTON_LEFT) {
        OnMouseButton(1, e.x, e.y, false);
    } else if (e.button == SDL_BUTTON_RIGHT) {
        OnMouseButton(2, e.x, e.y, false);
    } else if (e.button == SDL_BUTTON_MIDDLE) {
        Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        bool only = (buttons & ~SDL_BUTTON_MMASK) == 0 &&
                    (SDL_GetModState() & (KMOD_CTRL | KMOD_SHIFT)) == 0;
        OnMouseButton(3, e.x, e.y, only);
    }
}

void HandleEvent(const SDL_Event& e) {
    // While a script replays, the person's keys and mouse stay out of it.
    bool userInput = !ScriptActive();
    switch (e.type) {
        case SDL_QUIT:
            OnCloseRequest();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                Remeasure();
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                MarkFramebufferDirty();
                WindowPresent(true);
            }
            break;
        case SDL_KEYDOWN:
            if (userInput) KeyDown(e.key.keysym);
            break;
        case SDL_TEXTINPUT:
            if (userInput) TextInput(e.text.text);
            break;
        case SDL_MOUSEMOTION:
            if (userInput) OnMouseMove(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (userInput) MouseButton(e.button);
            break;
        case SDL_MOUSEWHEEL:
            if (userInput) {
                int delta = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                OnMouseWheel(delta);
            }
            break;
        default:
            break;
    }
}

std::string NoWindow(const char* what) {
    return std::string("cannot open a window (") + what + ": " + SDL_GetError() +
           "); run with --headless for an off-screen session, or use batch mode "
           "(--analyse FILE.RMK)";
}

}  // namespace

bool WindowStart(std::string& error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C in the terminal just stops us
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = NoWindow("SDL_Init");
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a window
    // nobody sees would wait for keys forever. Take them only when asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    if ((name == "offscreen" || name == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        SDL_SetError("no display found");
        error = NoWindow("SDL_Init");
        SDL_Quit();
        return false;
    }
    sdl.window =
        SDL_CreateWindow("САПР ", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 639, 479,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_SHOWN);
    if (sdl.window) {
        sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
        if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    }
    int w = 0, h = 0;
    if (sdl.renderer) {
        SDL_PumpEvents();
        SDL_GetWindowSize(sdl.window, &w, &h);
        ResizeFramebuffer(w, h);
    }
    if (!sdl.window || !sdl.renderer || !MakeTexture()) {
        error = NoWindow(!sdl.window     ? "SDL_CreateWindow"
                         : !sdl.renderer ? "SDL_CreateRenderer"
                                         : "SDL_CreateTexture");
        WindowShutdown();
        return false;
    }
    SDL_StartTextInput();
    MarkFramebufferDirty();
    WindowPresent(true);
    return true;
}

void WindowResizeWindow(int width, int height) {
    SDL_RestoreWindow(sdl.window);  // a maximised window keeps its size otherwise
    SDL_SetWindowSize(sdl.window, width, height);
    WindowPump();  // the size change arrives as an event and repaints
}

void WindowPump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    WindowPresent(false);
}

void WindowWait(int ms) {
    WindowPresent(true);
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, ms)) {
        HandleEvent(e);
        while (SDL_PollEvent(&e)) HandleEvent(e);
    }
}

void WindowPresent(bool force) {
    if (!sdl.renderer || !sdl.texture || !FramebufferDirty()) return;
    Uint64 now = SDL_GetTicks64();
    if (!force && now - sdl.lastPresent < kFrameMs) return;
    SDL_UpdateTexture(sdl.texture, nullptr, FramebufferData(), FramebufferWidth() * 4);
    SDL_RenderClear(sdl.renderer);
    SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
    SDL_RenderPresent(sdl.renderer);
    ClearFramebufferDirty();
    sdl.lastPresent = now;
}

int WindowAskExitQuestion() {
    static const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    const std::string text = std::string(18, ' ') + "Закончить работу?";
    SDL_MessageBoxData box = {
        SDL_MESSAGEBOX_INFORMATION, sdl.window, "Exit", text.c_str(), 2, buttons, nullptr};
    int answer = 0;
    if (SDL_ShowMessageBox(&box, &answer) != 0) return -1;
    return answer == 1 ? 1 : 0;
}

void WindowPointerScreenPos(int& x, int& y) {
    int wx = 0, wy = 0, mx = 0, my = 0;
    SDL_GetWindowPosition(sdl.window, &wx, &wy);
    SDL_GetMouseState(&mx, &my);
    x = wx + mx;
    y = wy + my;
}

void WindowWarpPointer(int x, int y) {
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(sdl.window, &wx, &wy);
    SDL_WarpMouseInWindow(sdl.window, x - wx, y - wy);
}

void WindowClientOrigin(int& x, int& y) { SDL_GetWindowPosition(sdl.window, &x, &y); }

void WindowShowPointer(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void WindowScreenSize(int& width, int& height) {
    SDL_DisplayMode mode;
    int display = sdl.window ? SDL_GetWindowDisplayIndex(sdl.window) : 0;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    } else {
        width = FramebufferWidth();
        height = FramebufferHeight();
    }
}

void WindowShutdown() {
    if (sdl.texture) SDL_DestroyTexture(sdl.texture);
    if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
    if (sdl.window) SDL_DestroyWindow(sdl.window);
    sdl.texture = nullptr;
    sdl.renderer = nullptr;
    sdl.window = nullptr;
    SDL_Quit();
}

}  // namespace platform

// The module's table (base/module.h), read by sdl_loader.cpp.
extern "C" const platform::SdlModule pelora_sdl_module = {
    platform::WindowStart,
    platform::WindowPump,
    platform::WindowWait,
    platform::WindowPresent,
    platform::WindowAskExitQuestion,
    platform::WindowPointerScreenPos,
    platform::WindowWarpPointer,
    platform::WindowClientOrigin,
    platform::WindowShowPointer,
    platform::WindowScreenSize,
    platform::WindowShutdown,
    platform::WindowResizeWindow,
};

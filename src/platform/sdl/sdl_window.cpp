// The window backend through SDL2: one maximised, resizable window showing
// the framebuffer, and its keyboard, text, mouse and window events turned
// into the events of the key queue. Built as the module libpelora_sdl.so; it
// reaches the program only through the functions handed to connect.
#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/internal.h"
#include "platform/keys.h"

namespace platform {

namespace {

void WindowPresent(bool force);
void WindowShutdown();

struct SdlState {
    const WindowImports* program = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    Uint64 lastPresent = 0;
    // Set while PaintHook runs inside Remeasure, so that a nested resize asks for another pass
    // instead of starting a second paint.
    bool painting = false;
    bool repaintPending = false;
};

SdlState sdl;

constexpr Uint64 kFrameMs = 16;  // present at most ~60 times a second

bool MakeTexture() {
    int w = sdl.program->framebufferWidth(), h = sdl.program->framebufferHeight();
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
    sdl.program->resizeFramebuffer(w, h);
    MakeTexture();
    if (sdl.painting) {  // a resize while painting: paint once more afterwards
        sdl.repaintPending = true;
        return;
    }
    sdl.painting = true;
    do {
        sdl.repaintPending = false;
        sdl.program->paint();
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
        sdl.program->onKeyDown(vk, ctrl, shift);
        return;
    }
    // Keys that type control characters (text input carries only printable text).
    int typed = -1;
    switch (key.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            typed = sdl.program->typedCharOfKey(kKeyEnter, ctrl);
            break;
        case SDLK_ESCAPE:
            typed = sdl.program->typedCharOfKey(kKeyEscape, ctrl);
            break;
        case SDLK_BACKSPACE:
            typed = sdl.program->typedCharOfKey(kKeyBackspace, ctrl);
            break;
        case SDLK_TAB:
            typed = sdl.program->typedCharOfKey(kKeyTab, ctrl);
            break;
        default:
            // Ctrl+letter by key position, whatever the layout.
            if (ctrl && !(key.mod & KMOD_ALT) && key.scancode >= SDL_SCANCODE_A &&
                key.scancode <= SDL_SCANCODE_Z)
                typed = 1 + (key.scancode - SDL_SCANCODE_A);
            break;
    }
    if (typed >= 0) sdl.program->onChar(static_cast<uint8_t>(typed));
}

void MouseButton(const SDL_MouseButtonEvent& e) {
    if (e.button == SDL_BUTTON_LEFT) {
        sdl.program->onMouseButton(1, e.x, e.y, false);
    } else if (e.button == SDL_BUTTON_RIGHT) {
        sdl.program->onMouseButton(2, e.x, e.y, false);
    } else if (e.button == SDL_BUTTON_MIDDLE) {
        Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        bool only = (buttons & ~SDL_BUTTON_MMASK) == 0 &&
                    (SDL_GetModState() & (KMOD_CTRL | KMOD_SHIFT)) == 0;
        sdl.program->onMouseButton(3, e.x, e.y, only);
    }
}

void HandleEvent(const SDL_Event& e) {
    // While a script replays, the person's keys and mouse stay out of it.
    bool userInput = !sdl.program->scriptActive();
    switch (e.type) {
        case SDL_QUIT:
            sdl.program->onCloseRequest();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                Remeasure();
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                sdl.program->markFramebufferDirty();
                WindowPresent(true);
            }
            break;
        case SDL_KEYDOWN:
            if (userInput) KeyDown(e.key.keysym);
            break;
        case SDL_TEXTINPUT:
            if (userInput) sdl.program->onTextInput(e.text.text);
            break;
        case SDL_MOUSEMOTION:
            if (userInput) sdl.program->onMouseMove(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (userInput) MouseButton(e.button);
            break;
        case SDL_MOUSEWHEEL:
            if (userInput) {
                int delta = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                sdl.program->onMouseWheel(delta);
            }
            break;
        default:
            break;
    }
}

// Quotes SDL's last error, so it has to be called before SDL_Quit or another SDL call can replace
// that text.
std::string NoWindow(const char* what) {
    return std::string("cannot open a window (") + what + ": " + SDL_GetError() +
           "); run with --headless for an off-screen session, or use batch mode "
           "(--analyse FILE.RMK)";
}

constexpr int kFirstWidth = 639, kFirstHeight = 479;

// Without a window manager nobody maximises the window: it is given the
// display's usable size (without panels and docks) itself, instead of
// staying at its first 639 x 479.
void OpenAtUsableSize() {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl.window, &w, &h);
    if (w != kFirstWidth || h != kFirstHeight) return;
    int display = SDL_GetWindowDisplayIndex(sdl.window);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0) return;
    if (usable.w <= kFirstWidth || usable.h <= kFirstHeight) return;
    SDL_SetWindowPosition(sdl.window, usable.x, usable.y);
    SDL_SetWindowSize(sdl.window, usable.w, usable.h);
    SDL_PumpEvents();
}

bool WindowStart(const Options&, std::string& error) {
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
    sdl.window = SDL_CreateWindow("САПР ", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  kFirstWidth, kFirstHeight,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_SHOWN);
    if (sdl.window) {
        sdl.renderer = SDL_CreateRenderer(sdl.window, -1, 0);
        if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    }
    int w = 0, h = 0;
    if (sdl.renderer) {
        SDL_PumpEvents();
        OpenAtUsableSize();
        SDL_GetWindowSize(sdl.window, &w, &h);
        sdl.program->resizeFramebuffer(w, h);
    }
    if (!sdl.window || !sdl.renderer || !MakeTexture()) {
        error = NoWindow(!sdl.window     ? "SDL_CreateWindow"
                         : !sdl.renderer ? "SDL_CreateRenderer"
                                         : "SDL_CreateTexture");
        WindowShutdown();
        return false;
    }
    SDL_StartTextInput();
    sdl.program->markFramebufferDirty();
    WindowPresent(true);
    return true;
}

void WindowPump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    WindowPresent(false);
}

bool WindowWait(int ms) {
    WindowPresent(true);
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, ms)) {
        HandleEvent(e);
        while (SDL_PollEvent(&e)) HandleEvent(e);
    }
    return true;
}

void WindowPresent(bool force) {
    if (!sdl.renderer || !sdl.texture || !sdl.program->framebufferDirty()) return;
    Uint64 now = SDL_GetTicks64();
    if (!force && now - sdl.lastPresent < kFrameMs) return;
    SDL_UpdateTexture(sdl.texture, nullptr, sdl.program->framebufferData(),
                      sdl.program->framebufferWidth() * 4);
    SDL_RenderClear(sdl.renderer);
    SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
    SDL_RenderPresent(sdl.renderer);
    sdl.program->clearFramebufferDirty();
    sdl.lastPresent = now;
}

// Waits on a monotonic clock: a change of the time of day (midnight, clock
// adjustment) cannot stretch or cut the wait. Nothing is pumped meanwhile,
// but what was drawn so far is shown first.
void WindowDelay(int ms) {
    WindowPresent(true);
    std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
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
        width = sdl.program->framebufferWidth();
        height = sdl.program->framebufferHeight();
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

void WindowResizeWindow(int width, int height) {
    SDL_RestoreWindow(sdl.window);  // a maximised window keeps its size otherwise
    SDL_SetWindowSize(sdl.window, width, height);
    WindowPump();  // the size change arrives as an event and repaints
}

const BackendTable kWindowBackend = {
    .start = WindowStart,
    .pump = WindowPump,
    .wait = WindowWait,
    .present = WindowPresent,
    .delay = WindowDelay,
    .askExitQuestion = WindowAskExitQuestion,
    .pointerScreenPos = WindowPointerScreenPos,
    .warpPointer = WindowWarpPointer,
    .clientOrigin = WindowClientOrigin,
    .showPointer = WindowShowPointer,
    .screenSize = WindowScreenSize,
    .resizeWindow = WindowResizeWindow,
    .shutdown = WindowShutdown,
};

const BackendTable* Connect(const WindowImports& program) {
    sdl.program = &program;
    return &kWindowBackend;
}

}  // namespace

}  // namespace platform

// The module's one entry (base/module.h), read by sdl_loader.cpp.
extern "C" const platform::WindowModule pelora_sdl_module = {platform::Connect};

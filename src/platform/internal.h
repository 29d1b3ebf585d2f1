// Shared between the files of the platform layer and its two backends;
// nothing outside src/platform/ includes this.
#pragma once

#include <cstdint>
#include <string>

#include "platform/device.h"
#include "platform/platform.h"

namespace platform {

// raster.cpp: the framebuffer and the screen implementation of the drawing slots.
void ResizeFramebuffer(int width, int height);  // keeps the old content where it fits
uint32_t* FramebufferData();
bool FramebufferDirty();  // drawn into since the last present
void MarkFramebufferDirty();
void ClearFramebufferDirty();
void InstallScreenDrawing();
// The screen and its drawing state kept aside while a question borrows the
// screen, and put back after it (the framebuffer only when its size is the same).
void SaveScreenState();
void RestoreScreenState();

// input.cpp: the screen implementation of the key, pointer and timing slots.
void InstallScreenInput();
// Char code a special key types (Enter, Esc, Bksp, Tab, Space), as the window
// system's character message gives it; -1 when the combination types nothing.
int TypedCharOfKey(int plainCode, bool ctrl);
// The pointer as the window events left it, in screen positions: the one a
// key script moves, and off screen the only one.
void VirtualPointerScreenPos(int& x, int& y);
void VirtualWarpPointer(int x, int y);

// filelist.cpp
void InstallScreenFileList();

// keyscript.cpp
void FeedScriptUntilKey();  // hands over script events until a key is queued
// At a {Poll} of the script, hands over the event after it: a key that
// reaches a running operation polling for keys (KeyPressed).
void FeedScriptAtPoll();
bool ScriptTakeAnswer();  // the next script character answers the exit question
[[noreturn]] void ScriptEnded();

// What a backend does for the rest of the platform layer: one table, filled
// by sdl/ (the window, a loaded module) and by headless/ (the framebuffer off
// screen, where most bodies have nothing to do). StartPlatform picks one.
struct BackendTable {
    bool (*start)(const Options& options, std::string& error);
    void (*pump)();  // handles every waiting window event; presents when due
    // Presents, then waits up to ms for a window event; false at once when
    // there is no window whose events could come.
    bool (*wait)(int ms);
    void (*present)(bool force);  // force: ignore the frame-rate limit
    void (*delay)(int ms);        // shows what was drawn, then waits without pumping
    int (*askExitQuestion)();     // 1 yes, 0 no, -1 when no message box can be shown
    void (*pointerScreenPos)(int& x, int& y);
    void (*warpPointer)(int x, int y);  // screen position
    void (*clientOrigin)(int& x, int& y);
    void (*showPointer)(bool show);
    void (*screenSize)(int& width, int& height);
    // The client area resized as by the user (key scripts), then painted anew.
    void (*resizeWindow)(int width, int height);
    void (*shutdown)();
};

// platform.cpp: the backend that runs; until StartPlatform chose one, the
// headless one, which asks nothing of a window system.
const BackendTable& ActiveBackend();
// The installed host's paint, looked up when it runs.
void PaintClientArea();
// The close button's question: the backend's message box, else the program's
// own screen.
bool AskExitQuestion();

// headless/headless.cpp
extern const BackendTable kHeadlessBackend;

// What the window module calls in the program: the window events, the
// framebuffer it shows, the paint after a resize. Handed to the module when
// it is loaded, so that these are all it needs of the program.
struct WindowImports {
    void (*onKeyDown)(VirtualKey key, bool ctrl, bool shift);
    void (*onChar)(uint8_t cp1251);
    void (*onTextInput)(const char* utf8);
    void (*onMouseMove)(int x, int y);
    void (*onMouseButton)(int button, int x, int y, bool onlyMiddle);
    void (*onMouseWheel)(int delta);
    void (*onCloseRequest)();
    int (*typedCharOfKey)(int plainCode, bool ctrl);
    bool (*scriptActive)();
    void (*paint)();
    void (*resizeFramebuffer)(int width, int height);
    uint32_t* (*framebufferData)();
    int (*framebufferWidth)();
    int (*framebufferHeight)();
    bool (*framebufferDirty)();
    void (*markFramebufferDirty)();
    void (*clearFramebufferDirty)();
};

// The one entry of the window module libpelora_sdl.so (sdl/sdl_window.cpp):
// given the program's functions, its backend table.
struct WindowModule {
    const BackendTable* (*connect)(const WindowImports& program);
};

// sdl_loader.cpp: the window module's backend, loaded once; nullptr, with
// error saying why, when the module cannot be loaded.
const BackendTable* LoadSdlBackend(std::string& error);

}  // namespace platform

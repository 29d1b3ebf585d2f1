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

// filelist.cpp
void InstallScreenFileList();

// keyscript.cpp
void FeedScriptUntilKey();  // hands over script events until a key is queued
// At a {Poll} of the script, hands over the event after it: a key that
// reaches a running operation polling for keys (KeyPressed).
void FeedScriptAtPoll();
bool ScriptTakeAnswer();  // the next script character answers the exit question
[[noreturn]] void ScriptEnded();

// platform.cpp: which backend runs.
bool HeadlessRunning();
bool SdlRunning();
bool AskExitQuestion();
// The client area resized as by the user (key scripts): the window, or the
// off-screen framebuffer, which is then painted anew.
void ResizeScreen(int width, int height);

// The window on SDL: sdl/sdl_window.cpp, the module libpelora_sdl.so, loaded
// by SdlStart (sdl_loader.cpp) with the table below.
bool SdlStart(std::string& error);
void SdlPump();               // handles every waiting event; presents when due
void SdlWait(int ms);         // presents, then waits up to ms for an event
void SdlPresent(bool force);  // force: ignore the frame-rate limit
// 1 yes, 0 no, -1 when the window system shows no message box.
int SdlAskExitQuestion();
void SdlPointerScreenPos(int& x, int& y);
void SdlWarpPointer(int x, int y);  // screen position
void SdlClientOrigin(int& x, int& y);
void SdlShowPointer(bool show);
void SdlScreenSize(int& width, int& height);
void SdlShutdown();
void SdlResizeWindow(int width, int height);
struct SdlModule {
    bool (*start)(std::string& error);
    void (*pump)();
    void (*wait)(int ms);
    void (*present)(bool force);
    int (*askExitQuestion)();
    void (*pointerScreenPos)(int& x, int& y);
    void (*warpPointer)(int x, int y);
    void (*clientOrigin)(int& x, int& y);
    void (*showPointer)(bool show);
    void (*screenSize)(int& width, int& height);
    void (*shutdown)();
    void (*resizeWindow)(int width, int height);
};

// headless/headless.cpp
bool HeadlessStart(int width, int height, std::string& error);

}  // namespace platform

// Platform start-up, backends, key queue and window events.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class Backend { Sdl, Headless };

struct Options {
    Backend backend = Backend::Sdl;
    int width = 1024;  // headless framebuffer size
    int height = 768;
    // Key script (syntax under "Key scripts" in the README), already loaded
    // as UTF-8 text; empty: none.
    std::string keyScript;
    bool hasKeyScript = false;
};

// Parses a key script; on error returns false and describes the bad token.
bool CheckKeyScript(const std::string& script, std::string& error);

// True while a key script is replayed: the pointer then follows the script,
// not the real mouse.
bool ScriptActive();

// Appends key script text to the script being replayed (and makes the key
// reads take their keys from the script); on error nothing is appended.
bool QueueKeyScript(const std::string& script, std::string& error);

// Installs the screen implementation into the device table, sets the
// shading constants and opens the window (or the off-screen framebuffer).
// Returns false with a message when the backend cannot start (no display).
bool StartPlatform(const Options& options, std::string& error);

// What the platform asks of the program above it; the shell installs its
// own, and until then the defaults do nothing and say no.
struct Host {
    // Paints the client area anew (after a resize).
    void (*paint)() = [] {};
    // The exit question of the close button on the program's own screen, for
    // a window system that shows no message box: true for yes.
    bool (*exitQuestion)() = [] { return false; };
};
void InstallHost(const Host& host);
const Host& InstalledHost();

// Runs the host's exitQuestion with the screen and its drawing state kept
// aside, and puts them back after a no. A close pressed while it asks is no.
bool AskExitOnOwnScreen();

// The key queue: 64 bytes, oldest first; a full queue drops its oldest byte.
constexpr int kKeyQueueSize = 64;
void AppendKey(uint8_t code);
int KeyQueueCount();
uint8_t KeyQueueAt(int index);
void ClearKeyQueue();
// Whether the key read last came from a mouse button (Space for the left,
// Enter for the right), and where in the client area that click was: a
// click waiting in the queue keeps its own place, wherever the pointer
// went since.
bool LastKeyWasClick(int& x, int& y);

// Window events as the backends deliver them (they mirror the window procedure).
enum VirtualKey { VkLeft, VkRight, VkUp, VkDown, VkPageUp, VkPageDown, VkHome, VkEnd, VkOther };
void OnKeyDown(VirtualKey key, bool ctrl, bool shift);
void OnChar(uint8_t cp1251);
// Typed text: each character as its code page 1251 byte; those 1251 lacks,
// control characters and broken UTF-8 type nothing.
void OnTextInput(const char* utf8);
void OnMouseMove(int x, int y);
void OnMouseButton(int button /*1 left, 2 right, 3 middle*/, int x, int y, bool onlyMiddle);
void OnMouseWheel(int delta);
void OnCloseRequest();  // asks the exit question

// Code page and key-position conversions applied by ReadKey to each byte.
uint8_t ConvertKeyByte(uint8_t raw);

// Framebuffer of 32-bit 0xRRGGBB pixels (for screenshots and tests).
int FramebufferWidth();
int FramebufferHeight();
const uint32_t* FramebufferPixels();
uint32_t PixelAt(int x, int y);                             // client coordinates; 0 outside
bool SavePng(const std::string& path, std::string& error);  // path in UTF-8

// The UTF-8 name on disk of a file the program names in code page 866
// (a name in the current directory or a path): the name itself when it
// exists, else the one entry of its directory that matches it without
// regard to the case of ASCII letters, where "?" (a character code page
// 866 lacks) stands for any one character; the name itself when none does.
std::string DiskName(const std::string& name866);

// The program's normal end: shuts the device down and exits with status.
[[noreturn]] void ExitProgram(int status);

}  // namespace platform

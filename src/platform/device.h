// The device table: every drawing, key, pointer, timing and file-listing
// request of the program goes through these slots. Before StartPlatform each
// slot holds a harmless default; StartPlatform installs the screen
// implementation (our raster engine drawing into the platform framebuffer).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// One entry of a directory listing (FindFirstFile / FindNextFile).
// Names are code page 866, as the program holds them.
struct FoundFile {
    std::string fullName;   // as listed; empty when no (further) entry
    std::string name;       // base name (before the last '.', after the last '\' or ':')
    std::string extension;  // from the last '.' with the dot; "." when there is none
    int attributes = -1;    // 16 = directory, 0 = normal file; -1 = nothing found
    uint32_t time = 0;      // packed DOS date and time
};

struct DeviceTable {
    void (*Delay)(int ms);
    uint8_t (*ReadKey)();
    uint8_t (*ReadRawKey)();
    bool (*KeyPressed)();
    bool (*PointerAvailable)();
    void (*GetPointerPos)(int& x, int& y, int& button);
    void (*GetPointerScreenPos)(int& x, int& y, int& button);
    void (*SetPointerScreenPos)(int x, int y);
    void (*GetClientOrigin)(int width, int height, int& x, int& y);
    void (*ShowPointer)();
    void (*HidePointer)();
    void (*ResetPointerRange)();
    void (*InitDevice)();
    void (*CloseDevice)();
    int (*GetMaxX)();
    int (*GetMaxY)();
    void (*SetViewport)(int x1, int y1, int x2, int y2);
    void (*ClearViewport)();
    void (*SetBackground)(int scheme);
    void (*SetColor)(int colour);
    int (*GetColor)();
    void (*SetWriteMode)(int mode);
    void (*SetLineStyle)(int style, int pattern, int thickness);
    void (*EnablePixelPlot)();
    void (*DisablePixelPlot)();
    void (*MoveToPoint)(int x, int y);
    void (*LineToPoint)(int x, int y);
    void (*DrawLine)(int x1, int y1, int x2, int y2);
    void (*MoveToPoint3D)(int x, int y, int z);
    void (*LineToPoint3D)(int x, int y, int z);
    void (*DrawLine3D)(int x1, int y1, int z1, int x2, int y2, int z2);
    void (*PutPixel3D)(int x, int y, int z, int colour);
    void (*PutPixel)(int x, int y, int colour);
    // points: x, y pairs relative to the viewport origin; n < 0 outline+stock
    // brush fill of |n| vertices, n > 0 scan-line fill (n + 1 points, closed).
    void (*FillPolygon)(int n, const int* points);
    void (*ClearDepthBuffer)();
    void (*FindFirstFile)(int kind, const std::string& pattern, FoundFile& found);
    void (*FindNextFile)(FoundFile& found);
};

extern DeviceTable Device;

// Colour numbers 0..15 base colours, 16..527 eight shading ramps of 64 steps.
constexpr int kColourCount = 528;
// The colour table's 0xRRGGBB of a colour number; 0 for a number outside it.
uint32_t ColourTable(int colour);

// The depth buffer exists only when the shell enables it before InitDevice.
void EnableDepthBuffer(bool enabled);

// Splits a file name into base name and extension as FindFirstFile does.
void SplitFileName(const std::string& fullName, std::string& name, std::string& extension);

}  // namespace platform

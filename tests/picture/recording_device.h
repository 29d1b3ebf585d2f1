// A device table that records the drawing calls and serves keys from a
// list, for the tests of the picture, view and display modules; and a
// fresh working directory for tests that write files.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <vector>

#include "../support/temp_dir.h"
#include "console/console.h"
#include "platform/device.h"
#include "platform/platform.h"

namespace testing_device {

struct Call {
    char op;  // M move, L line-to (2-D); m, l the 3-D forms; D line; d 3-D line; P pixel
    int x = 0, y = 0, z = 0, x2 = 0, y2 = 0, z2 = 0, colour = 0;
};

struct Recorder {
    std::vector<Call> calls;
    std::deque<uint8_t> keys;  // served by ReadKey and ReadRawKey; Esc when empty
    int colour = 15;
    int delays500 = 0;
    int keyReads = 0;
    // When > 0, a key is queued (platform queue) after this many 3-D lines.
    int keyAfterLines = 0;
    int lines3d = 0;
};

inline Recorder* recorder = nullptr;

// Lines and moves carry the colour they were drawn in.
inline void Record(Call c) {
    if (c.op != 'P') c.colour = recorder->colour;
    recorder->calls.push_back(c);
}

inline uint8_t NextKey() {
    recorder->keyReads++;
    if (recorder->keys.empty()) return 27;
    uint8_t k = recorder->keys.front();
    recorder->keys.pop_front();
    return k;
}

// Installs the recorder into the device table and lays the console out as
// a 1024 x 768 screen with one graphics window and a unit world mapping
// centred on pixel (500, 300).
class RecordingDevice {
public:
    RecordingDevice() {
        saved_ = platform::Device;
        recorder = &rec;
        platform::DeviceTable& d = platform::Device;
        d.MoveToPoint = [](int x, int y) { Record({'M', x, y}); };
        d.LineToPoint = [](int x, int y) { Record({'L', x, y}); };
        d.DrawLine = [](int x1, int y1, int x2, int y2) { Record({'D', x1, y1, 0, x2, y2}); };
        d.MoveToPoint3D = [](int x, int y, int z) { Record({'m', x, y, z}); };
        d.LineToPoint3D = [](int x, int y, int z) {
            Record({'l', x, y, z});
            if (recorder->keyAfterLines > 0 && ++recorder->lines3d == recorder->keyAfterLines)
                platform::AppendKey('q');
        };
        d.DrawLine3D = [](int x1, int y1, int z1, int x2, int y2, int z2) {
            Record({'d', x1, y1, z1, x2, y2, z2});
        };
        d.PutPixel3D = [](int x, int y, int z, int c) { Record({'P', x, y, z, 0, 0, 0, c}); };
        d.PutPixel = [](int x, int y, int c) { Record({'P', x, y, 0, 0, 0, 0, c}); };
        d.SetColor = [](int c) { recorder->colour = c; };
        d.GetColor = []() { return recorder->colour; };
        d.SetWriteMode = [](int) {};
        d.GetMaxX = []() { return 1024; };
        d.GetMaxY = []() { return 768; };
        d.Delay = [](int ms) {
            if (ms == 500) recorder->delays500++;
        };
        d.ReadKey = []() { return NextKey(); };
        d.ReadRawKey = []() { return NextKey(); };
        d.KeyPressed = []() { return false; };
        platform::ClearKeyQueue();
        console::ComputeMetrics();
        console::SetGraphicsWindow(0, 0, 1002, 602);  // centred on (500, 300)
        console::SetWorldView(1, 1, 0, 0);
        console::SetPixelAspect(1);
    }
    ~RecordingDevice() {
        platform::Device = saved_;
        platform::ClearKeyQueue();
        recorder = nullptr;
    }
    std::vector<Call> Only(char op) const {
        std::vector<Call> out;
        for (const Call& c : rec.calls)
            if (c.op == op) out.push_back(c);
        return out;
    }
    int Count(char op) const { return static_cast<int>(Only(op).size()); }

    Recorder rec;

private:
    platform::DeviceTable saved_;
};

// A fresh working directory for the test, left and removed at the end.
using TempDirectory = testsupport::TempDirectory;

}  // namespace testing_device

// Keyboard and pointer input: the key queue in PC keyboard style (plain
// characters as one byte, special keys as 0 and a scan code), the window
// events that feed it, the key reads and Delay.
#include <cstring>

#include "base/text.h"
#include "platform/internal.h"
#include "platform/keys.h"

namespace platform {

namespace {

// Where a queued key came from: a mouse button (with the place of the
// click) or the keyboard.
struct KeySource {
    bool click = false;
    int x = 0, y = 0;
};

struct InputState {
    uint8_t keyQueue[kKeyQueueSize];
    KeySource keySource[kKeyQueueSize];
    int keyCount = 0;
    KeySource lastTaken;  // of the key read last
    int pointerX = 0, pointerY = 0, pointerButton = 0;
    // ReadKey's byte conversion, built when the program loads.
    uint8_t keyConversion[256];
};

InputState input;

struct ExtendedKey {
    VirtualKey key;
    bool ctrl;
    bool shift;
    uint8_t code;
};

// Shift-arrows take the codes the BIOS gives to Alt-arrows.
const ExtendedKey kExtendedKeyTable[18] = {
    {VkLeft, false, false, kExtLeft},     {VkRight, false, false, kExtRight},
    {VkUp, false, false, kExtUp},         {VkDown, false, false, kExtDown},
    {VkLeft, true, false, kExtCtrlLeft},  {VkRight, true, false, kExtCtrlRight},
    {VkUp, true, false, kExtCtrlUp},      {VkDown, true, false, kExtCtrlDown},
    {VkLeft, false, true, kExtShiftLeft}, {VkRight, false, true, kExtShiftRight},
    {VkUp, false, true, kExtShiftUp},     {VkDown, false, true, kExtShiftDown},
    {VkPageUp, false, false, kExtPageUp}, {VkPageDown, false, false, kExtPageDown},
    {VkHome, false, false, kExtHome},     {VkEnd, false, false, kExtEnd},
    {VkHome, true, false, kExtCtrlHome},  {VkEnd, true, false, kExtCtrlEnd},
};

// ReadKey's byte conversion: code page 1251 to 866, then a Cyrillic letter to
// the capital Latin letter on the same key, so commands work in either layout.

void BuildKeyConversion() {
    for (int b = 0; b < 256; b++) {
        int c = b;
        if (c >= 240)
            c -= 16;
        else if (c >= 192)
            c -= 64;
        input.keyConversion[b] = static_cast<uint8_t>(c);
    }
    const std::string capitals = base::cp866("ФИСВУАПРШОЛДЬТЩЗЙКЫЕГМЦЧНЯХЪ");
    const std::string smalls = base::cp866("фисвуапршолдьтщзйкыегмцчняхъ");
    const char* latin = "ABCDEFGHIJKLMNOPQRSTUVWXYZ[]";
    uint8_t byPosition[256];
    for (int b = 0; b < 256; b++) byPosition[b] = static_cast<uint8_t>(b);
    for (size_t i = 0; i < capitals.size(); i++) {
        byPosition[static_cast<uint8_t>(capitals[i])] = static_cast<uint8_t>(latin[i]);
        byPosition[static_cast<uint8_t>(smalls[i])] = static_cast<uint8_t>(latin[i]);
    }
    for (int b = 0; b < 256; b++) input.keyConversion[b] = byPosition[input.keyConversion[b]];
}

struct KeyConversionInit {
    KeyConversionInit() { BuildKeyConversion(); }
} keyConversionInit;

uint8_t TakeKey() {
    uint8_t code = input.keyQueue[0];
    input.lastTaken = input.keySource[0];
    input.keyCount--;
    std::memmove(input.keyQueue, input.keyQueue + 1, input.keyCount);
    std::memmove(input.keySource, input.keySource + 1, input.keyCount * sizeof(KeySource));
    return code;
}

void AppendFrom(uint8_t code, const KeySource& source) {
    if (input.keyCount == kKeyQueueSize) {
        std::memmove(input.keyQueue, input.keyQueue + 1, kKeyQueueSize - 1);
        std::memmove(input.keySource, input.keySource + 1, (kKeyQueueSize - 1) * sizeof(KeySource));
        input.keyCount--;
    }
    input.keyQueue[input.keyCount] = code;
    input.keySource[input.keyCount] = source;
    input.keyCount++;
}

bool ScreenKeyPressed() {
    ActiveBackend().pump();
    if (ScriptActive()) FeedScriptAtPoll();
    return input.keyCount > 0;
}

uint8_t ScreenReadRawKey() {
    const BackendTable& backend = ActiveBackend();
    for (;;) {
        backend.pump();
        if (input.keyCount > 0) return TakeKey();
        if (ScriptActive()) {
            backend.present(false);
            FeedScriptUntilKey();
            continue;
        }
        // Without a script only a window brings keys; off screen none can ever come.
        if (!backend.wait(5)) ScriptEnded();
    }
}

uint8_t ScreenReadKey() { return ConvertKeyByte(ScreenReadRawKey()); }

void ScreenGetPointerPos(int& x, int& y, int& button) {
    x = input.pointerX;
    y = input.pointerY;
    button = input.pointerButton;
}

void ScreenGetClientOrigin(int, int, int& x, int& y) { ActiveBackend().clientOrigin(x, y); }

// While a script replays, the pointer is the script's, so that a replay does
// not depend on where the real mouse happens to be.
void ScreenGetPointerScreenPos(int& x, int& y, int& button) {
    if (ScriptActive())
        VirtualPointerScreenPos(x, y);
    else
        ActiveBackend().pointerScreenPos(x, y);
    button = input.pointerButton;
}

void ScreenSetPointerScreenPos(int x, int y) {
    if (ScriptActive())
        VirtualWarpPointer(x, y);
    else
        ActiveBackend().warpPointer(x, y);
}

void ScreenShowPointer() { ActiveBackend().showPointer(true); }

void ScreenHidePointer() { ActiveBackend().showPointer(false); }

void ScreenDelay(int ms) {
    if (ms > 0) ActiveBackend().delay(ms);
}

}  // namespace

void AppendKey(uint8_t code) { AppendFrom(code, KeySource{}); }

bool LastKeyWasClick(int& x, int& y) {
    x = input.lastTaken.x;
    y = input.lastTaken.y;
    return input.lastTaken.click;
}

int KeyQueueCount() { return input.keyCount; }

uint8_t KeyQueueAt(int index) {
    return index >= 0 && index < input.keyCount ? input.keyQueue[index] : 0;
}

void ClearKeyQueue() {
    input.keyCount = 0;
    input.lastTaken = KeySource{};
}

uint8_t ConvertKeyByte(uint8_t raw) { return input.keyConversion[raw]; }

void OnKeyDown(VirtualKey key, bool ctrl, bool shift) {
    for (const ExtendedKey& row : kExtendedKeyTable) {
        if (row.key == key && row.ctrl == ctrl && row.shift == shift) {
            AppendKey(kKeyExtended);
            AppendKey(row.code);
            return;
        }
    }
}

void OnChar(uint8_t cp1251) { AppendKey(cp1251); }

void OnTextInput(const char* utf8) {
    const std::string text = utf8;
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = base::NextCodepoint(text, pos);
        // U+FFFD (broken UTF-8) would take 1251's unused byte 0x98, which
        // ReadKey turns into a command letter.
        int b = c == 0xFFFD ? -1 : base::Cp1251FromCodepoint(c);
        if (b >= 32) OnChar(static_cast<uint8_t>(b));
    }
}

void OnMouseMove(int x, int y) {
    // The window system hands positions over as two unsigned 16-bit halves.
    input.pointerX = x & 0xFFFF;
    input.pointerY = y & 0xFFFF;
    input.pointerButton = 0;
}

void OnMouseButton(int button, int x, int y, bool onlyMiddle) {
    if (button == 1 || button == 2) {
        input.pointerX = x & 0xFFFF;
        input.pointerY = y & 0xFFFF;
        input.pointerButton = button;
        AppendFrom(button == 1 ? kKeySpace : kKeyEnter,
                   KeySource{true, input.pointerX, input.pointerY});
    } else if (button == 3 && onlyMiddle) {
        AppendKey('B');  // the middle button fits the whole picture
    }
}

void OnMouseWheel(int delta) {
    if (delta == 0) return;
    AppendKey(kKeyExtended);
    AppendKey(delta > 0 ? kExtPageDown : kExtPageUp);
}

void OnCloseRequest() {
    if (AskExitQuestion()) ExitProgram(0);
}

void VirtualPointerScreenPos(int& x, int& y) {
    ActiveBackend().clientOrigin(x, y);
    x += input.pointerX;
    y += input.pointerY;
}

void VirtualWarpPointer(int x, int y) {
    int originX, originY;
    ActiveBackend().clientOrigin(originX, originY);
    OnMouseMove(x - originX, y - originY);  // as the window system reports a warp
}

int TypedCharOfKey(int plainCode, bool ctrl) {
    if (!ctrl) return plainCode;
    switch (plainCode) {
        case kKeyEnter:
            return kKeyCtrlEnter;
        case kKeyBackspace:
            return kKeyCtrlBackspace;
        case kKeyTab:
            return -1;  // Ctrl+Tab types nothing
        default:
            return plainCode;
    }
}

void InstallScreenInput() {
    Device.Delay = ScreenDelay;
    Device.ReadKey = ScreenReadKey;
    Device.ReadRawKey = ScreenReadRawKey;
    Device.KeyPressed = ScreenKeyPressed;
    Device.GetPointerPos = ScreenGetPointerPos;
    Device.GetPointerScreenPos = ScreenGetPointerScreenPos;
    Device.SetPointerScreenPos = ScreenSetPointerScreenPos;
    Device.GetClientOrigin = ScreenGetClientOrigin;
    Device.ShowPointer = ScreenShowPointer;
    Device.HidePointer = ScreenHidePointer;
}

}  // namespace platform

// Key codes as the key reads deliver them. Ordinary keys are one byte;
// an extended key is the byte 0 followed by its scan code. ReadKey converts
// both bytes to the program's code page, which changes five extended codes
// (the "...Read" names); ReadRawKey leaves them as they were queued.
#pragma once

#include <cstdint>

namespace platform {

// In a namespace of their own too, so that key-handling code can take the
// names alone (using namespace platform::keys).
inline namespace keys {

// One-byte keys.
constexpr uint8_t kKeyExtended = 0;  // the next byte is an extended code
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyTab = 9;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEscape = 27;
constexpr uint8_t kKeySpace = 32;
constexpr uint8_t kKeyCtrlEnter = 10;
constexpr uint8_t kKeyCtrlBackspace = 127;
constexpr uint8_t kKeyCtrlA = 1;
constexpr uint8_t kKeyCtrlB = 2;
constexpr uint8_t kKeyCtrlD = 4;
constexpr uint8_t kKeyCtrlE = 5;
constexpr uint8_t kKeyCtrlK = 11;
constexpr uint8_t kKeyCtrlN = 14;
constexpr uint8_t kKeyCtrlQ = 17;
constexpr uint8_t kKeyCtrlR = 18;
constexpr uint8_t kKeyCtrlS = 19;
constexpr uint8_t kKeyCtrlV = 22;
constexpr uint8_t kKeyCtrlZ = 26;

// Extended codes (the byte after kKeyExtended), as queued.
constexpr uint8_t kExtUp = 72;
constexpr uint8_t kExtPageUp = 73;
constexpr uint8_t kExtLeft = 75;
constexpr uint8_t kExtRight = 77;
constexpr uint8_t kExtHome = 71;
constexpr uint8_t kExtEnd = 79;
constexpr uint8_t kExtDown = 80;
constexpr uint8_t kExtPageDown = 81;
constexpr uint8_t kExtCtrlLeft = 115;
constexpr uint8_t kExtCtrlRight = 116;
constexpr uint8_t kExtCtrlEnd = 117;
constexpr uint8_t kExtCtrlHome = 119;
constexpr uint8_t kExtCtrlUp = 141;
constexpr uint8_t kExtCtrlDown = 145;
constexpr uint8_t kExtShiftUp = 152;
constexpr uint8_t kExtShiftLeft = 155;
constexpr uint8_t kExtShiftRight = 157;
constexpr uint8_t kExtShiftDown = 160;

// The same five codes after ReadKey's code-page conversion.
constexpr uint8_t kExtCtrlUpRead = 89;
constexpr uint8_t kExtCtrlDownRead = 67;
constexpr uint8_t kExtShiftUpRead = 73;
constexpr uint8_t kExtShiftLeftRead = 83;
constexpr uint8_t kExtShiftDownRead = 70;

}  // namespace keys

}  // namespace platform

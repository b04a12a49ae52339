#pragma once
#include <cstdint>

// Key codes of the 256-byte keyboard state; a key is down when the high bit of its byte is set.
constexpr uint8_t KeyDownBit = 0x80;
constexpr uint8_t KeyEscape = 0x01;
constexpr uint8_t KeyLeftCtrl = 0x1D;
constexpr uint8_t KeyA = 0x1E;
constexpr uint8_t KeyF = 0x21;
constexpr uint8_t KeyLeftShift = 0x2A;
constexpr uint8_t KeyZ = 0x2C;
constexpr uint8_t KeyRightShift = 0x36;
constexpr uint8_t KeyLeftAlt = 0x38;
constexpr uint8_t KeyF1 = 0x3B;
constexpr uint8_t KeyF2 = 0x3C;
constexpr uint8_t KeyF3 = 0x3D;
constexpr uint8_t KeyPad9 = 0x49;
constexpr uint8_t KeyPad3 = 0x51;
constexpr uint8_t KeyPad0 = 0x52;
constexpr uint8_t KeyPadDecimal = 0x53;
constexpr uint8_t KeyF11 = 0x57;
constexpr uint8_t KeyF12 = 0x58;
constexpr uint8_t KeyRightCtrl = 0x9D;
constexpr uint8_t KeyRightAlt = 0xB8;
constexpr uint8_t KeyHome = 0xC7;
constexpr uint8_t KeyUp = 0xC8;
constexpr uint8_t KeyPageUp = 0xC9;
constexpr uint8_t KeyLeft = 0xCB;
constexpr uint8_t KeyRight = 0xCD;
constexpr uint8_t KeyEnd = 0xCF;
constexpr uint8_t KeyDown = 0xD0;
constexpr uint8_t KeyPageDown = 0xD1;

// What the controlled objects read each frame: mouse movement and buttons, and twelve key flags
// made from the keyboard state.
struct InputState {
    int32_t mouseDX = 0;
    int32_t mouseDY = 0;
    bool mouseLeft = false;
    bool mouseRight = false;
    bool ctrlKey = false;
    bool shiftKey = false;
    bool leftKey = false;
    bool rightKey = false;
    bool pageDownKey = false;
    bool pageUpKey = false;
    bool upKey = false;
    bool downKey = false;
    bool aKey = false;
    bool zKey = false;
    bool altLeftKey = false;
    bool altRightKey = false;
};

extern InputState inputState;

// The keyboard state of the current frame, indexed by key code; the editor reads it directly.
extern uint8_t keyState[256];

inline bool IsKeyDown(const uint8_t keys[256], uint8_t code) { return (keys[code] & KeyDownBit) != 0; }

// Clears the twelve key flags of `inputState` (a frame whose keyboard read failed keeps them so).
void ClearKeyFlags();

// Sets all twelve key flags of `inputState` from a keyboard state. Only the left Ctrl, Shift
// and Alt keys count; left Alt moves the arrows from leftKey/rightKey to altLeftKey/altRightKey.
void ApplyKeyMapping(const uint8_t keys[256]);

// Stores one successful mouse read. A failed read is not applied, so the last values stay.
void ApplyMouse(int32_t dx, int32_t dy, bool button0Down, bool button1Down);

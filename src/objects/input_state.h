#pragma once
#include <cstdint>

#include "platform/key_codes.h"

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

// Clears the twelve key flags of `inputState` (a frame whose keyboard read failed keeps them so).
void ClearKeyFlags();

// Sets all twelve key flags of `inputState` from a keyboard state. Only the left Ctrl, Shift
// and Alt keys count; left Alt moves the arrows from leftKey/rightKey to altLeftKey/altRightKey.
void ApplyKeyMapping(const uint8_t keys[256]);

// Stores one successful mouse read. A failed read is not applied, so the last values stay.
void ApplyMouse(int32_t dx, int32_t dy, bool button0Down, bool button1Down);

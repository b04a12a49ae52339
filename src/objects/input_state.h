// SPDX-License-Identifier: GPL-3.0-or-later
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

// One frame's input as the World hands it to every object's Simulate: the mouse and the key
// flags, and the keyboard state by key code, which the editor cursor reads for its one-press
// keys. Objects read only this, so that a frame's input is a value a test can build.
struct ObjectInput {
    InputState state;
    uint8_t keys[256] = {};
};

// Clears the twelve key flags (a frame whose keyboard read failed keeps them so).
void ClearKeyFlags(InputState& state);

// Sets all twelve key flags from a keyboard state. Only the left Ctrl, Shift and Alt keys
// count; left Alt moves the arrows from leftKey/rightKey to altLeftKey/altRightKey.
void ApplyKeyMapping(const uint8_t keys[256], InputState& state);

// Stores one successful mouse read. A failed read is not applied, so the last values stay.
void ApplyMouse(int32_t dx, int32_t dy, bool button0Down, bool button1Down, InputState& state);

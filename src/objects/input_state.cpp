// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/input_state.h"

// The mouse fields are left untouched.
void ClearKeyFlags(InputState& s) {
    s.ctrlKey = s.shiftKey = false;
    s.leftKey = s.rightKey = s.altLeftKey = s.altRightKey = false;
    s.pageUpKey = s.pageDownKey = s.upKey = s.downKey = false;
    s.aKey = s.zKey = false;
}

// While left Alt is down, an arrow sets only its alt flag, never both. End counts as A and Home as
// Z.
void ApplyKeyMapping(const uint8_t keys[256], InputState& s) {
    const bool alt = IsKeyDown(keys, KeyLeftAlt);
    const bool left = IsKeyDown(keys, KeyLeft);
    const bool right = IsKeyDown(keys, KeyRight);
    s.ctrlKey = IsKeyDown(keys, KeyLeftCtrl);
    s.shiftKey = IsKeyDown(keys, KeyLeftShift);
    s.leftKey = left && !alt;
    s.rightKey = right && !alt;
    s.altLeftKey = left && alt;
    s.altRightKey = right && alt;
    s.pageUpKey = IsKeyDown(keys, KeyPageUp);
    s.pageDownKey = IsKeyDown(keys, KeyPageDown);
    s.upKey = IsKeyDown(keys, KeyUp);
    s.downKey = IsKeyDown(keys, KeyDown);
    s.aKey = IsKeyDown(keys, KeyA) || IsKeyDown(keys, KeyEnd);
    s.zKey = IsKeyDown(keys, KeyZ) || IsKeyDown(keys, KeyHome);
}

// The values are stored as read, with no accumulation across frames.
void ApplyMouse(int32_t dx, int32_t dy, bool button0Down, bool button1Down, InputState& s) {
    s.mouseDX = dx;
    s.mouseDY = dy;
    s.mouseLeft = button0Down;
    s.mouseRight = button1Down;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

class EngineDD;

// Shows a ".pcc" picture at once and sets the deadline `milliseconds` after it is on screen.
// A missing file ends the program with "Cannot load file %s", a damaged one with
// "File %s not loaded.".
void ShowTitlePicture(EngineDD& engine, const char* fileName, int32_t milliseconds);

// Returns once the deadline of the last picture has passed; at once when none is pending.
void WaitTitleDeadline();

// True while now has not reached the deadline: the signed difference, so that the wait is
// right across the timer's wrap-around.
inline bool BeforeDeadline(uint32_t deadlineMs, uint32_t nowMs) {
    return int32_t(deadlineMs - nowMs) > 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "app/bindings.h"
#include "platform/platform.h"

// A game controller in the terms of the keyboard and mouse, so that it reaches the controlled
// objects (and a recording) as their input does: one stick moves like the mouse, the rest
// holds the keys of the actions it is bound to (see bindings.h).

// Full stick deflection moves the mouse command from centre to its limit in half a second.
constexpr float GamepadCountsPerSecond = 320;

// A stick axis (-32768..32767) as -1..1, 0 inside the dead zone (percent of the travel) and
// growing from 0 at its edge.
float StickFromAxis(int32_t axis, int32_t deadZonePercent);

// The pitching stick as mouse motion in counts per second: right banks right, forward
// (negative) pitches the nose down unless inverted.
struct StickMotion {
    float x = 0;
    float y = 0;
};
StickMotion StickMotionOf(const platform::ControllerState& state, const PadOptions& pad);

// Turns a rate in counts per second into whole counts frame by frame, the fractions carried
// over, so the motion over a second is the same at any frame rate.
class GamepadMotion {
public:
    int32_t Step(float countsPerSecond, float seconds);
    void Reset() { carry_ = 0; }

private:
    float carry_ = 0;
};

// What the game controller carries from one frame to the next.
struct GamepadReader {
    bool connected = false;
    uint32_t lastReadMs = 0;
    GamepadMotion motionX, motionY;
    bool startHeld = false;
};

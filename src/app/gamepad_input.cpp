// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gamepad_input.h"

#include <algorithm>
#include <cmath>

// The dead zone is clamped to 0..99, so the divisor is never zero. Normalised value 0.6 with a 20
// % zone gives (0.6 − 0.2) / 0.8 = 0.5.
float StickFromAxis(int32_t axis, int32_t deadZonePercent) {
    const float value = std::clamp(float(axis) / float(platform::ControllerState::AxisMax), -1.0f, 1.0f);
    const float deadZone = float(std::clamp(deadZonePercent, 0, 99)) / 100;
    const float magnitude = std::fabs(value);
    if (magnitude <= deadZone) return 0;
    return std::copysign((magnitude - deadZone) / (1 - deadZone), value);
}

StickMotion StickMotionOf(const platform::ControllerState& state, const PadOptions& pad) {
    const int32_t x = pad.rightStick ? state.rightX : state.leftX;
    const int32_t y = pad.rightStick ? state.rightY : state.leftY;
    StickMotion motion;
    motion.x = StickFromAxis(x, pad.deadZone) * GamepadCountsPerSecond;
    // Invert only flips y.
    motion.y = StickFromAxis(y, pad.deadZone) * GamepadCountsPerSecond * (pad.invert ? -1.0f : 1.0f);
    return motion;
}

// At 320 counts/s and 0.016 s: 5.12 gives 5 with 0.12 carried. Truncation toward zero keeps
// negative fractions negative.
int32_t GamepadMotion::Step(float countsPerSecond, float seconds) {
    const float total = carry_ + countsPerSecond * seconds;
    const float whole = std::trunc(total);
    carry_ = total - whole;
    return int32_t(whole);
}

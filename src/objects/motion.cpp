// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// A value already at 0 stays 0, because the else branch gives min(amount, 0).
void DecayTowardZero(float& v, float amount) {
    if (v > 0)
        v = std::max(v - amount, 0.0f);
    else
        v = std::min(v + amount, 0.0f);
}

void Clamp(float& v, float lo, float hi) { v = std::min(std::max(v, lo), hi); }

void AccelerateWithDrag(float& v, float drag, float accel, float dt) {
    v = v + accel * dt;
    // Drag acts only when it has the sign of the already accelerated v. With v = 1, drag = 3 and
    // dt = 0.5, slowed is −0.5, the product is negative, and v becomes 0.
    if (drag * v > 0) {
        float slowed = v - drag * dt;
        v = v * slowed > 0 ? slowed : 0.0f;
    }
}

void AccelerateWithDrag(Vector3& v, const Vector3& drag, const Vector3& accel, float dt) {
    AccelerateWithDrag(v.x, drag.x, accel.x, dt);
    AccelerateWithDrag(v.y, drag.y, accel.y, dt);
    AccelerateWithDrag(v.z, drag.z, accel.z, dt);
}

float MapRange(float x, float x0, float x1, float y0, float y1) {
    if (x < x0) return y0;
    if (x > x1) return y1;
    return y0 + (x - x0) / (x1 - x0) * (y1 - y0);
}

float AngleDifference(float a, float b) {
    constexpr float Pi = std::numbers::pi_v<float>;
    constexpr float TwoPi = 2 * Pi;
    // fmod keeps the sign of a − b, so r lies in (−2π, 2π). For a = 3 and b = −3, r = 6 becomes 6
    // − 2π ≈ −0.28.
    float r = std::fmod(a - b, TwoPi);
    if (r > Pi) r -= TwoPi;
    if (r < -Pi) r += TwoPi;
    return r;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "core/vector3.h"

// Small motion steps shared by the vehicles; all work in place and compare strictly.

// Moves v toward 0 by amount without crossing it.
void DecayTowardZero(float& v, float amount);

void Clamp(float& v, float lo, float hi);

// v += accel·dt, then drag (signed, worked out by the caller from the velocity before the
// step) slows it by drag·dt while drag·v > 0, stopping at 0 rather than reversing.
void AccelerateWithDrag(float& v, float drag, float accel, float dt);
void AccelerateWithDrag(Vector3& v, const Vector3& drag, const Vector3& accel, float dt);

// y0 below x0, y1 above x1, linear in between.
float MapRange(float x, float x0, float x1, float y0, float y1);

// a − b brought into [−π, π].
float AngleDifference(float a, float b);

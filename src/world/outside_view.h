// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>

#include "core/matrix4.h"

// The camera of the outside view: behind and above the viewer's helicopter, level (it turns
// with the heading but neither banks nor pitches with the helicopter), following it smoothly
// and never below the ground. It belongs to the view, not to the simulation.
class OutsideView {
public:
    static constexpr float Behind = 24;          // horizontal distance behind the target
    static constexpr float Above = 7;            // height above the target
    static constexpr float LookAbove = 1.5f;     // the point looked at, above the target's origin
    static constexpr float GroundClearance = 3;  // least height above the ground or water
    static constexpr float HeadingRate = 2.5f;   // per second: how fast the camera swings round
    static constexpr float HeightRate = 4;       // per second: how fast it follows climbs

    // The ground (or water surface) height at (x, z).
    using GroundHeight = std::function<float(float x, float z)>;

    // Puts the camera at once on its resting spot behind `target` (object to world).
    void Snap(const Matrix4& target, const GroundHeight& ground);
    // Moves the camera towards its resting spot over a time step of `dt` seconds: what is
    // left of the way shrinks by the same factor per second whatever the frame rate.
    void Follow(const Matrix4& target, float dt, const GroundHeight& ground);
    // Camera to world: at the eye, looking at the target.
    Matrix4 CameraTransform(const Matrix4& target) const;

    Vector3 Eye() const { return eye_; }

private:
    void PlaceEye(const Vector3& targetPosition, const GroundHeight& ground);

    float heading_ = 0;  // radians about +y the camera looks along; 0 is +z
    float height_ = 0;   // eye height before the ground is taken into account
    Vector3 eye_;
};

// The heading of the object's forward axis (+z) in radians about +y, 0 along +z and π/2
// along +x; `fallback` when the axis points straight up or down.
float HeadingOf(const Matrix4& object, float fallback);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/outside_view.h"

#include <algorithm>
#include <cmath>

#include "core/float_math.h"

namespace {
// Below this the forward axis is taken as vertical: its heading is not defined.
constexpr float LeastHorizontalLength = 1e-3f;
// Headings wrap at this value.
constexpr float TwoPi = 6.2831853f;

// The share of the remaining way covered in `dt` seconds at `rate` per second.
float FollowShare(float rate, float dt) { return 1 - ExpF(-rate * std::max(dt, 0.0f)); }
}  // namespace

float HeadingOf(const Matrix4& object, float fallback) {
    const float x = object.m[0][2], z = object.m[2][2];
    // The test is negated so that a NaN length also takes the fallback.
    if (!(HypotF(x, z) > LeastHorizontalLength)) return fallback;
    // The argument order (x, z) makes a forward axis along +x give π/2 and one along +z give 0.
    return Atan2F(x, z);
}

void OutsideView::Snap(const Matrix4& target, const GroundHeight& ground) {
    heading_ = HeadingOf(target, heading_);
    const Vector3 position = target.Translation();
    height_ = position.y + Above;
    PlaceEye(position, ground);
}

void OutsideView::Follow(const Matrix4& target, float dt, const GroundHeight& ground) {
    // The shorter way round.
    const float turn = std::remainder(HeadingOf(target, heading_) - heading_, TwoPi);
    // remainder keeps the turn within ±π. For example, going from 3.0 to -3.0 turns +0.283 rather
    // than -6.0. For the share, HeadingRate 2.5 with dt 0.1 gives 1 - e^-0.25 ≈ 0.221; dt 0 gives
    // no move.
    heading_ = std::remainder(heading_ + turn * FollowShare(HeadingRate, dt), TwoPi);
    const Vector3 position = target.Translation();
    // Only the height is smoothed. Horizontal placement follows the target at once, behind the
    // smoothed heading.
    height_ += (position.y + Above - height_) * FollowShare(HeightRate, dt);
    PlaceEye(position, ground);
}

void OutsideView::PlaceEye(const Vector3& targetPosition, const GroundHeight& ground) {
    eye_ = {targetPosition.x - SinF(heading_) * Behind, height_,
            targetPosition.z - CosF(heading_) * Behind};
    // The ground clamp comes after smoothing and is not stored in height_, so rising ground does
    // not disturb the smoothing.
    if (ground) eye_.y = std::max(eye_.y, ground(eye_.x, eye_.z) + GroundClearance);
}

Matrix4 OutsideView::CameraTransform(const Matrix4& target) const {
    const Vector3 position = target.Translation();
    // The camera looks at a point LookAbove above the target's origin. Because up is +y, the
    // camera never rolls.
    const Vector3 look{position.x - eye_.x, position.y + LookAbove - eye_.y, position.z - eye_.z};
    Matrix4 camera;
    camera.SetOrientation(look, {0, 1, 0});
    camera.SetTranslationPart(eye_);
    return camera;
}

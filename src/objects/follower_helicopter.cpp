// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/follower_helicopter.h"

#include <algorithm>
#include <cmath>

#include "core/float_math.h"
#include "objects/motion.h"
#include "shapes/scene.h"

namespace {

// Only object 0 is ever followed, and only when the scene's placement there is a Helicopter.
constexpr int32_t LeaderIndex = 0;
constexpr float LeadTime = 10;         // seconds of the leader's forward motion
constexpr float MaxLeaderSide = 0.2f;  // of the leader's own-axes velocity used
constexpr float MaxLeaderClimb = 0.1f;
constexpr float ApproachRate = 0.5f;  // wanted velocity per unit of distance
constexpr float NearDistance2 = 25;   // within 5 units the follower takes the heading
constexpr float BearingRange = 0.5f;
constexpr float FarMaxPitchDown = 0.15f;
constexpr float FarMaxPitchUp = 0.2f;
constexpr float ElevationRange = 0.3f;
constexpr float NearMaxBackward = 2;
constexpr float MaxBankCommand = 0.4f;

}  // namespace

// The leader's velocity is taken into its own axes, its sideways part is clamped to ±0.2, its
// climb to ±0.1, and backward motion is dropped. The result is rotated back and ten seconds of it
// are added to the point 35 ahead. For example, a leader flying straight at 3 along its own z gets
// an aim point 35 + 30 = 65 units along that axis.
Vector3 FollowerAimPoint(const Helicopter& leader) {
    const Vector3 ahead = TransformPoint(leader.attitude, {0, 0, FollowerHelicopter::AimAhead});
    Vector3 w = RotateVector(leader.attitudeInverse, leader.velocity);
    Clamp(w.x, -MaxLeaderSide, MaxLeaderSide);
    Clamp(w.y, -MaxLeaderClimb, MaxLeaderClimb);
    w.z = std::max(w.z, 0.0f);
    const Vector3 forward = RotateVector(leader.attitude, w);
    return {ahead.x + LeadTime * forward.x, ahead.y + LeadTime * forward.y,
            ahead.z + LeadTime * forward.z};
}

FollowerHelicopter::FollowerHelicopter(Engine* engine, Scene* scene) : Helicopter(engine, scene) {}

FollowerHelicopter::FollowerHelicopter(Shape* s, Scene* scene) : Helicopter(s, scene) {}

// Object 0 must be a helicopter to be followed; otherwise the commands stay as they were.
void FollowerHelicopter::Simulate(float dt, const ObjectInput& input) {
    // A null scene means there is no leader.
    Placement* first = scene_ ? scene_->ObjectPlacement(LeaderIndex) : nullptr;
    if (const auto* leader = dynamic_cast<const Helicopter*>(first)) Follow(*leader);
    Helicopter::Simulate(dt, input);
}

void FollowerHelicopter::Follow(const Helicopter& leader) {
    const Vector3 aim = FollowerAimPoint(leader);
    const Vector3 p = transform.Translation();
    // d is the offset to the aim point in the follower's own axes, so x is sideways and z is
    // forward.
    const Vector3 d = RotateVector(attitudeInverse, {aim.x - p.x, aim.y - p.y, aim.z - p.z});
    // e is the horizontal squared distance, so the threshold of 25 means 5 units.
    const float e = d.x * d.x + d.z * d.z;
    Vector3 wanted = Scaled(d, ApproachRate);
    const Vector3 u = RotateVector(attitudeInverse, velocity);
    Vector3 c;
    if (e > NearDistance2) {
        const float bearing = Atan2F(d.x, d.z);  // positive to the right
        // A bearing of 0.25 maps to 0.4 − 0.75·0.8 = −0.2. Beyond ±0.5 the bank saturates at ∓0.4,
        // so an aim point on the right gives a negative bank, which turns right.
        targetBank =
            MapRange(bearing, -BearingRange, BearingRange, MaxBankCommand, -MaxBankCommand);
        // An aim point more than 0.5 rad off the nose halves the wanted speed.
        if (std::fabs(bearing) > BearingRange) wanted = Scaled(wanted, 0.5f);
        wanted.z = std::max(wanted.z, 0.0f);
        // The command is the velocity error; with no sideways part, the turn comes only from the
        // bank.
        c = {0, wanted.y - u.y, wanted.z - u.z};  // no sideways push
        const float elevation = Atan2F(d.y, d.z);
        targetPitch = 0;
        // The nose is pitched toward the aim point only within 0.3 rad of elevation; otherwise the
        // follower flies level.
        if (std::fabs(elevation) < ElevationRange) {
            targetPitch = pitchAngle - elevation;
            Clamp(targetPitch, -FarMaxPitchUp, FarMaxPitchDown);
        }
    } else {
        // Matching the leader's heading: a difference of 0.5 rad gives 0.4 − 1.5/2·0.8 = −0.2.
        targetBank = MapRange(AngleDifference(heading, leader.heading), -1, 1, MaxBankCommand,
                              -MaxBankCommand);
        // Close in, the follower may back up at up to 2 units per second.
        wanted.z = std::max(wanted.z, -NearMaxBackward);
        c = {wanted.x - u.x, wanted.y - u.y, wanted.z - u.z};
        targetPitch = 0;
    }
    // control is kept in world axes; Helicopter::Accelerate turns it back into the helicopter's
    // own axes and clamps it.
    control = RotateVector(attitude, c);
}

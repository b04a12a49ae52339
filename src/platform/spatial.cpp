// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/spatial.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr float QuarterPi = 0.78539816f;
// Beyond half the speed of sound the Doppler formula runs towards a division by zero; the
// projected speeds are held inside it.
constexpr float MaxSpeedFraction = 0.5f;

struct ListenerAxes {
    Vector3 right, up, front;
};

// An orthonormal frame from front and top; a degenerate pair falls back to the default axes.
ListenerAxes AxesOf(const ListenerParameters& listener) {
    Vector3 front = Normalized(listener.front);
    if (Length(front) == 0.0f) front = {0, 0, 1};
    Vector3 right = Normalized(CrossProduct(listener.top, front));
    if (Length(right) == 0.0f) right = Normalized(CrossProduct(Vector3{0, 1, 0}, front));
    if (Length(right) == 0.0f) right = {1, 0, 0};
    return {right, CrossProduct(front, right), front};
}

Vector3 InListenerSpace(const ListenerAxes& axes, const Vector3& v) {
    return {Dot(v, axes.right), Dot(v, axes.up), Dot(v, axes.front)};
}

// Heard / emitted frequency for speeds along the unit vector from listener to source.
float DopplerRatio(float listenerTowardsSource, float sourceAway, float speedOfSound) {
    const float limit = MaxSpeedFraction * speedOfSound;
    listenerTowardsSource = std::clamp(listenerTowardsSource, -limit, limit);
    sourceAway = std::clamp(sourceAway, -limit, limit);
    return (speedOfSound + listenerTowardsSource) / (speedOfSound + sourceAway);
}

}  // namespace

float VolumeGain(int32_t hundredthsOfDecibel) {
    if (hundredthsOfDecibel <= VolumeMin) return 0.0f;
    return std::pow(10.0f, float(hundredthsOfDecibel) / 2000.0f);
}

float DistanceGain(float distance, float minDistance, float maxDistance, float rolloff) {
    if (minDistance <= 0.0f) return 1.0f;
    const float clamped = std::clamp(distance, minDistance, std::max(minDistance, maxDistance));
    return minDistance / (minDistance + rolloff * (clamped - minDistance));
}

Spatialized Spatialize(const ListenerParameters& listener, const Buffer3DParameters& source) {
    Spatialized result;
    if (source.disabled) return result;
    const ListenerAxes axes = AxesOf(listener);
    // Relative position and velocity in listener space.
    Vector3 offset = source.position;
    Vector3 listenerVelocity{};
    Vector3 sourceVelocity = source.velocity;
    if (!source.headRelative) {
        offset = InListenerSpace(axes, Sub(source.position, listener.position));
        listenerVelocity = InListenerSpace(axes, listener.velocity);
        sourceVelocity = InListenerSpace(axes, source.velocity);
    }
    const float distance = Length(offset);
    const float attenuation =
        DistanceGain(distance, source.minDistance, source.maxDistance, listener.rolloffFactor);
    float sideways = 0.0f;
    if (distance > 0.0f) {
        const Vector3 direction{offset.x / distance, offset.y / distance, offset.z / distance};
        sideways = std::clamp(direction.x, -1.0f, 1.0f);
        const float speedOfSound = SpeedOfSoundMetresPerSecond / std::max(listener.distanceFactor, 1e-6f);
        result.pitchRatio =
            DopplerRatio(listener.dopplerFactor * Dot(listenerVelocity, direction),
                         listener.dopplerFactor * Dot(sourceVelocity, direction), speedOfSound);
    }
    // Equal power: left² + right² = attenuation² wherever the source lies.
    const float angle = (sideways + 1.0f) * QuarterPi;
    result.leftGain = attenuation * std::cos(angle);
    result.rightGain = attenuation * std::sin(angle);
    return result;
}

}  // namespace platform

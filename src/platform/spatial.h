// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 3D model of the mixer: distance attenuation, panning and Doppler of one source as the
// listener hears it.
#include "platform/audio.h"

namespace platform {

constexpr float SpeedOfSoundMetresPerSecond = 343.0f;

struct Spatialized {
    float leftGain = 1.0f;
    float rightGain = 1.0f;
    float pitchRatio = 1.0f;  // Doppler: heard frequency / emitted frequency
};

// Gain 10^(v / 2000) for v in hundredths of a decibel; VolumeMin and below are silence.
float VolumeGain(int32_t hundredthsOfDecibel);

// Inverse distance between the source's minimum and maximum distances, scaled by the rolloff
// factor: 1 up to the minimum distance, min / (min + rolloff × (d − min)) beyond, constant
// beyond the maximum.
float DistanceGain(float distance, float minDistance, float maxDistance, float rolloff);

// Equal-power panning from the direction in listener space (right = top × front) and Doppler
// along the line between listener and source.
Spatialized Spatialize(const ListenerParameters& listener, const Buffer3DParameters& source);

}  // namespace platform

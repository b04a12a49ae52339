// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>

#include "core/matrix4.h"
#include "core/ref_count.h"
#include "platform/audio.h"
#include "sound/sound_interface.h"

// Hundredths of a decibel for a linear volume (1 = full): the integer part of
// 2000 log10(v), held in [VolumeMin, VolumeMax] so that nothing amplifies; silence for v <= 0.
int32_t LinearToDecibels(float volume);

// The sound device's owner: makes sounds and music streams, places the listener, and
// commits the deferred 3D settings once per frame. The global `soundSystem` points at it.
class SoundSystem : public RefCount, public SoundInterface {
public:
    // The audio output keeps running on its own; a machine without a device gets the
    // silent null device and the program goes on.
    explicit SoundSystem(platform::Audio& audio);
    ~SoundSystem() override;

    Sound* CreateSound(const char* fileName) override;
    SoundStream* CreateStream(const char* fileName, int32_t loopStartFrame, int32_t loopEndFrame) override;
    int32_t SetListener(const Vector3& position, const Vector3& velocity, const Vector3& front,
                        const Vector3& top) override;
    int32_t CommitSettings() override;

    platform::Audio& audio;
    Matrix4 listenerMatrix;  // identity; kept for the layout's sake
    bool active = false;     // false until the first commit: every 3D sound is silent
};

// One looping 3D sound made from a whole sample.
class SampleSound : public Sound {
public:
    explicit SampleSound(SoundSystem* owner) : system(owner) {}
    ~SampleSound() override { Release(); }

    // Loads the file (".sss" or WAV) into a new buffer; every failure is fatal.
    void Load(const char* fileName);
    void Play() override;
    void Stop() override;
    void PlayToEnd() override;
    // True when the 3D parameters were taken.
    bool Update3D(const Vector3& position, const Vector3& velocity, float volume, float pitch) override;
    // Stops and frees the buffer; the sound is then not valid.
    void Release();

    SoundSystem* system;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t blockAlign = 0;
    bool playing = false;
    bool valid = false;
    std::unique_ptr<platform::SoundBuffer> buffer;
    int32_t volume = platform::VolumeMin;
    int32_t frequency = platform::FrequencyOriginal;
};

// The frequency for a pitch ratio of the data's rate: 0 (the data's own rate) for exactly
// 1.0, else the integer part of rate x pitch.
int32_t PitchToFrequency(int32_t sampleRate, float pitch);

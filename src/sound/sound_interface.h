// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>

#include "core/vector3.h"

// One 3D sound made from a sound file; used on the main thread only. The slots keep this
// order; the sound system's own classes implement them.
class Sound {
public:
    virtual ~Sound() = default;    // 0
    virtual void Play() = 0;       // 1 loop from the kept position
    virtual void Stop() = 0;       // 2 keeps the position
    virtual void PlayToEnd() = 0;  // 3 stops at the sample's end
    // Position and velocity in world units; volume linear (1 = full); pitch a ratio of the
    // data's own rate. True when the device took the 3D parameters; false when it refused
    // them or the sound is not valid.
    virtual bool Update3D(const Vector3& position, const Vector3& velocity, float volume,
                          float pitch) = 0;  // 4
};

// Music streamed from a raw file by a thread of its own.
class SoundStream {
public:
    virtual ~SoundStream() = default;          // 0
    virtual void Play() = 0;                   // 1
    virtual void Stop() = 0;                   // 2
    virtual void PlayToEnd() = 0;              // 3
    virtual void SetVolume(float volume) = 0;  // 4 linear, 1 = full
};

// The sound device with its listener, as every other subsystem sees it. Made with the window,
// deleted after the World has released its sounds.
class SoundInterface {
public:
    // A new sound from a ".wav" or ".sss" file, owned by the caller.
    virtual Sound* CreateSound(const char* fileName) = 0;  // 0
    // A new music stream looping [loopStartFrame, loopEndFrame), owned by the caller. Never
    // null: a missing file or a loop outside it gives a stream that stays silent, so the
    // caller keeps it instead of opening the file again every frame.
    virtual SoundStream* CreateStream(const char* fileName, int32_t loopStartFrame,
                                      int32_t loopEndFrame) = 0;  // 1
    // Deferred until CommitSettings.
    virtual int32_t SetListener(const Vector3& position, const Vector3& velocity,
                                const Vector3& front, const Vector3& top) = 0;  // 2
    virtual int32_t CommitSettings() = 0;                                       // 3
    virtual ~SoundInterface() = default;                                        // 4
};

// The process's sound system; null while none exists (vehicles then make no sound).
extern SoundInterface* soundSystem;

// The one place that sets soundSystem in the program: deletes the system it owns, then owns
// `next` (none by default) and points soundSystem at it. Tests may point soundSystem at a
// system of their own, which this never deletes.
void ResetSoundSystem(std::unique_ptr<SoundInterface> next = nullptr);

// Makes `held` with `make` unless it exists or an earlier try failed: a sound file that cannot
// be opened is tried once (until `failed` is cleared with the sounds), not every frame. True
// when this call made it.
template <class T, class Make>
bool CreateOnce(std::unique_ptr<T>& held, bool& failed, Make make) {
    if (held || failed) return false;
    held.reset(make());
    failed = !held;
    return !failed;
}

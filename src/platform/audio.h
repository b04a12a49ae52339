// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The audio device: one output of 16-bit stereo at 22050 frames per second that always runs,
// fed by a software mixer of our own. Sound buffers hold PCM data; each playing buffer is a
// voice of the mixer. The SDL backend plays the mix on the audio device (or on a silent null
// device when there is none); the headless backend mixes on the virtual clock, 16 ms of sound
// per presented frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/vector3.h"

namespace platform {

constexpr int32_t OutputFramesPerSecond = 22050;
constexpr int32_t OutputChannels = 2;

// Volumes are in hundredths of a decibel: 0 is full, -10000 silence. Gain = 10^(v / 2000).
constexpr int32_t VolumeMax = 0;
constexpr int32_t VolumeMin = -10000;
// Frequencies in Hz; 0 means the data's own rate.
constexpr int32_t FrequencyOriginal = 0;
constexpr int32_t FrequencyMin = 100;
constexpr int32_t FrequencyMax = 100000;

// PCM data: 8-bit unsigned or 16-bit signed little-endian, 1 or 2 channels interleaved.
struct PcmFormat {
    int32_t channels = 2;
    int32_t framesPerSecond = OutputFramesPerSecond;
    int32_t bitsPerSample = 16;
    int32_t BlockAlign() const { return channels * bitsPerSample / 8; }
};

// The two volumes a player sets: sound effects and music.
enum class VolumeGroup {
    Sound,
    Music
};
constexpr int32_t GroupVolumeFull = 100;  // percent

struct BufferDescription {
    PcmFormat format;
    uint32_t bytes = 0;   // a whole number of frames
    bool with3D = false;  // positioned by Set3D; otherwise played as is, in stereo
    VolumeGroup group = VolumeGroup::Sound;
};

// A source's 3D parameters. Sources are omnidirectional.
struct Buffer3DParameters {
    Vector3 position;
    Vector3 velocity;             // units per second
    float minDistance = 10.0f;    // full volume up to here
    float maxDistance = 1000.0f;  // no further attenuation beyond here
    bool headRelative = false;    // position and velocity relative to the listener
    bool disabled = false;        // true: played without 3D processing (centred)
};

// The listener. `right` is top x front: x right, y up, z ahead in listener space.
struct ListenerParameters {
    Vector3 position;
    Vector3 velocity;  // units per second
    Vector3 front{0, 0, 1};
    Vector3 top{0, 1, 0};
    float distanceFactor = 1.0f;  // metres per world unit (speed of sound 343 m/s)
    float rolloffFactor = 1.0f;
    float dopplerFactor = 1.0f;
};

// One buffer of PCM data and its voice. Owned by its maker; deleting it stops the voice
// safely (the mixer never sees a freed buffer). All calls are for one thread at a time per
// buffer, except GetCurrentPosition, which any thread may call. Lock/Unlock give the data
// directly: a streaming writer may fill the part the play position has left while it plays.
class SoundBuffer {
public:
    virtual ~SoundBuffer() = default;
    // Starts (or keeps) playing from the current position; `looping` false stops at the end
    // of the data and rewinds the position to 0. Play on a playing buffer changes the mode.
    virtual bool Play(bool looping) = 0;
    // Stops; the position is kept, so Play resumes there.
    virtual bool Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // Gives `bytes` of data starting at `offset` (both bytes), in one part, or two when the
    // range wraps around the end of the buffer (then part2 starts at the buffer's beginning).
    // False when offset or bytes lie outside the buffer. bytes 0 means the whole buffer.
    virtual bool Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                      void** part2, uint32_t* bytes2) = 0;
    virtual bool Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) = 0;
    // False, and no change, outside [VolumeMin, VolumeMax].
    virtual bool SetVolume(int32_t hundredthsOfDecibel) = 0;
    virtual int32_t Volume() const = 0;
    // False, and no change, for anything but FrequencyOriginal or [FrequencyMin, FrequencyMax].
    virtual bool SetFrequency(int32_t hz) = 0;
    virtual int32_t Frequency() const = 0;
    // The play position in bytes from the buffer's start (a whole frame); `write` is where
    // data may safely be written from (here: the same). Either may be null.
    virtual bool GetCurrentPosition(uint32_t* play, uint32_t* write) const = 0;
    // Deferred parameters take effect at Audio::CommitDeferred; others at once. False for a
    // buffer made without 3D.
    virtual bool Set3D(const Buffer3DParameters& parameters, bool deferred) = 0;
    virtual uint32_t Size() const = 0;
    virtual PcmFormat Format() const = 0;
};

// Keeps a streaming buffer's data ahead of its play position; see Audio::AddFeeder.
class StreamFeeder {
public:
    virtual void FeedAhead() = 0;

protected:
    ~StreamFeeder() = default;
};

class Audio {
public:
    virtual ~Audio() = default;
    // Null when the description is invalid (no bytes, a size that is not whole frames,
    // 0 or more than 2 channels, bits other than 8 or 16, rate outside the frequency range).
    virtual std::unique_ptr<SoundBuffer> CreateBuffer(const BufferDescription& description) = 0;
    virtual void SetListener(const ListenerParameters& parameters, bool deferred) = 0;
    // Applies every deferred buffer and listener setting together.
    virtual void CommitDeferred() = 0;
    // False on the silent null device (no audio device could be opened).
    virtual bool HasDevice() const = 0;
    // Mixes `frames` frames at once and returns them (interleaved left, right), advancing
    // every voice; for tests and the headless backend. The frames go to the capture too.
    virtual std::vector<int16_t> RenderOffline(int32_t frames) = 0;
    // Keeps everything the output plays from now on and writes it to this file as a 16-bit
    // stereo WAV at 22050 frames per second when the audio stops (Stop or destruction).
    virtual void CaptureTo(const std::string& wavFileName) = 0;
    // An output mixed on demand by RenderOffline on the program's thread (the headless
    // backend's virtual clock) runs far faster than real time, so a streaming writer cannot
    // pace itself by a clock: it registers a feeder, run before every RenderOffline until
    // removed, and this returns true. False when the output plays on its own (the writer
    // uses a thread). Both calls are for the thread that mixes.
    virtual bool AddFeeder(StreamFeeder*) { return false; }
    virtual void RemoveFeeder(StreamFeeder*) {}
    // Scales every buffer of the group by percent / 100 of its amplitude (0..100; full at
    // first), on top of the buffer's own volume.
    virtual void SetGroupVolume(VolumeGroup /*group*/, int32_t /*percent*/) {}
};

}  // namespace platform

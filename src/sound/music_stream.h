// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "core/stop_signal.h"
#include "platform/audio.h"
#include "sound/sample.h"
#include "sound/sound_interface.h"

class SoundSystem;

// Music streamed from a raw file (16-bit stereo at 22050 frames per second) through a
// 4-second ring that a thread of its own keeps filling, looping over [loop start, loop end).
// On an output mixed on demand (headless runs) the mixer feeds the ring before each mix
// instead, so the music heard follows the virtual clock and is the same on every run.
class MusicStream : public SoundStream, private platform::StreamFeeder {
public:
    static constexpr uint32_t kBytesPerSecond = 88200;
    static constexpr uint32_t kBufferSize = 4 * kBytesPerSecond;
    static constexpr uint32_t kFrameBytes = 4;

    MusicStream() = default;
    ~MusicStream() override { Release(); }
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Opens the file and fills the ring. A file shorter than the loop end loops within what
    // it holds. A missing file, or a loop section that is empty, reversed or negative, leaves
    // the stream not valid and silent, without a message.
    void Open(SoundSystem* owner, const char* fileName, int32_t loopStartFrame, int32_t loopEndFrame);
    void Play() override;       // starts the ring and its filling
    void Stop() override;       // ends the filling, then stops the ring
    void PlayToEnd() override;  // ends the filling; the ring plays once more to its end
    void SetVolume(float volume) override;
    void Release();

    // Initial fills the ring before playing; Paced (the filling thread) waits for room and
    // for texture decoding; Immediate (fed by the mixer) fills only when there is room now.
    enum class FillMode {
        Initial,
        Paced,
        Immediate
    };
    // Adds at most one chunk of music to the ring; false when it added nothing.
    bool Fill(FillMode mode);

    SoundSystem* system = nullptr;
    WaveFormat format;
    bool playing = false;
    bool valid = false;
    int file = -1;
    uint32_t filePosition = 0;
    uint32_t writePosition = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    std::unique_ptr<platform::SoundBuffer> buffer;
    uint32_t bufferSize = 0;
    int32_t volume = platform::VolumeMin;

private:
    void FeedAhead() override;
    void FillLoop();
    // Ends the thread, or takes the feeder back from the mixer.
    void StopFilling();
    void StopThread();
    // The waits of a fill while music is queued; false when this pass ends without filling.
    bool WaitForRoom(uint32_t freeBytes, uint32_t chunk);
    // Waits for the file mutex at most `ms`, giving up early when the stream is stopped.
    bool WaitForFileMutex(int32_t ms);
    // Sleeps `ms` unless the stream is stopped first.
    void SleepUnlessStopped(int32_t ms);
    // True when the stream was stopped before `time` was over.
    bool WaitUnlessStopped(std::chrono::steady_clock::duration time);
    void CopyFromFile(void* part, uint32_t bytes);
    // A fatal error met on the filling thread is reported on the main thread.
    void ReportThreadError();

    std::thread thread_;
    StopSignal stop_;
    std::atomic<bool> unlockFailed_{false};
    bool fedByMixer_ = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An audio output that records what the sound system asks of it. Its buffers keep their
// bytes and a play position the test moves; the filling thread may Lock, Unlock and read the
// position while the test moves it.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio.h"

// Adds one to the owner's counter on construction and takes it away on destruction, so a test can
// check that every buffer it was given has been destroyed.
struct FakeBuffer : platform::SoundBuffer {
    explicit FakeBuffer(const platform::BufferDescription& d, int* alive)
        : description(d), data(d.bytes), alive_(alive) {
        ++*alive_;
    }
    ~FakeBuffer() override { --*alive_; }

    bool Play(bool loop) override {
        ++playCalls;
        playing = true;
        looping = loop;
        return true;
    }
    bool Stop() override {
        playing = false;
        return true;
    }
    bool IsPlaying() const override { return playing; }
    // A request of 0 bytes means the whole buffer; a request that runs past the end wraps to the
    // start. For example, with size 100, offset 80 and 30 bytes, part1 gets 20 bytes at 80 and
    // part2 gets 10 bytes at 0.
    bool Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
              uint32_t* bytes2) override {
        const uint32_t size = uint32_t(data.size());
        if (bytes == 0) bytes = size;
        if (offset >= size || bytes > size) return false;
        const uint32_t first = std::min(bytes, size - offset);
        *part1 = data.data() + offset;
        *bytes1 = first;
        *part2 = first < bytes ? data.data() : nullptr;
        *bytes2 = bytes - first;
        return true;
    }
    // Counts the total bytes handed back, which tests read as how much has been written into the
    // ring; when told to fail, it counts the failure instead.
    bool Unlock(void*, uint32_t bytes1, void*, uint32_t bytes2) override {
        if (failUnlock) {
            ++failedUnlocks;
            return false;
        }
        unlockedBytes += bytes1 + bytes2;
        return true;
    }
    // The call is counted even when an out-of-range volume is refused and the stored volume is
    // left as it was.
    bool SetVolume(int32_t v) override {
        ++volumeCalls;
        if (v < platform::VolumeMin || v > platform::VolumeMax) return false;
        volume = v;
        return true;
    }
    int32_t Volume() const override { return volume; }
    bool SetFrequency(int32_t hz) override {
        ++frequencyCalls;
        // Zero is accepted outside the range.
        if (hz != 0 && (hz < platform::FrequencyMin || hz > platform::FrequencyMax)) return false;
        frequency = hz;
        return true;
    }
    int32_t Frequency() const override { return frequency; }
    // The write position is reported equal to the play position.
    bool GetCurrentPosition(uint32_t* play, uint32_t* write) const override {
        if (play) *play = playPosition;
        if (write) *write = playPosition;
        return true;
    }
    // Records the parameters even when it reports failure; it succeeds only for buffers created
    // with 3D and when fail3D is not set.
    bool Set3D(const platform::Buffer3DParameters& p, bool deferred) override {
        last3D = p;
        last3DDeferred = deferred;
        return description.with3D && !fail3D;
    }
    uint32_t Size() const override { return uint32_t(data.size()); }
    platform::PcmFormat Format() const override { return description.format; }

    platform::BufferDescription description;
    std::vector<uint8_t> data;
    bool playing = false;
    bool looping = false;
    int playCalls = 0;
    int volumeCalls = 0;
    int frequencyCalls = 0;
    int32_t volume = 0;
    int32_t frequency = 0;
    platform::Buffer3DParameters last3D;
    bool last3DDeferred = false;
    bool fail3D = false;
    // These fields are atomic because the filling thread and the test both touch them at the same
    // time.
    std::atomic<uint32_t> playPosition{0};
    std::atomic<uint64_t> unlockedBytes{0};
    std::atomic<bool> failUnlock{false};
    std::atomic<int> failedUnlocks{0};

private:
    int* alive_;
};

struct FakeAudio : platform::Audio {
    // On failCreate, returns null without counting anything. Otherwise, the new buffer inherits
    // the current failUnlock setting, and last is a non-owning pointer to the newest buffer.
    std::unique_ptr<platform::SoundBuffer> CreateBuffer(const platform::BufferDescription& d) override {
        if (failCreate) return nullptr;
        auto buffer = std::make_unique<FakeBuffer>(d, &aliveBuffers);
        buffer->failUnlock = failUnlock;
        last = buffer.get();
        ++createdBuffers;
        return buffer;
    }
    void SetListener(const platform::ListenerParameters& p, bool deferred) override {
        listener = p;
        listenerDeferred = deferred;
    }
    void CommitDeferred() override { ++commits; }
    bool HasDevice() const override { return true; }
    std::vector<int16_t> RenderOffline(int32_t) override { return {}; }
    void CaptureTo(const std::string&) override {}

    bool failCreate = false;
    bool failUnlock = false;
    FakeBuffer* last = nullptr;
    int createdBuffers = 0;
    int aliveBuffers = 0;
    platform::ListenerParameters listener;
    bool listenerDeferred = false;
    int commits = 0;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One sound buffer and its voice in the mixer.
#include <atomic>
#include <memory>
#include <vector>

#include "platform/mixer.h"
#include "platform/spatial.h"

namespace platform {

class MixerVoice : public SoundBuffer {
public:
    MixerVoice(std::shared_ptr<MixerCore> core, const BufferDescription& description);
    ~MixerVoice() override;

    bool Play(bool looping) override;
    bool Stop() override;
    bool IsPlaying() const override;
    bool Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
              uint32_t* bytes2) override;
    bool Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) override;
    bool SetVolume(int32_t hundredthsOfDecibel) override;
    int32_t Volume() const override;
    bool SetFrequency(int32_t hz) override;
    int32_t Frequency() const override;
    bool GetCurrentPosition(uint32_t* play, uint32_t* write) const override;
    bool Set3D(const Buffer3DParameters& parameters, bool deferred) override;
    uint32_t Size() const override { return uint32_t(data_.size()); }
    PcmFormat Format() const override { return format_; }

    // Called with the core's lock held.
    void CommitLocked(const ListenerParameters& listener);
    void MixLocked(float* stereo, int32_t frames);
    void GroupGainChangedLocked() { UpdateTargetsLocked(); }

private:
    struct StereoSample {
        float left, right;
    };
    StereoSample FrameAt(int32_t frame) const;
    StereoSample Interpolated() const;
    bool Advance();  // false when a non-looping voice has reached its end
    void UpdateTargetsLocked();
    void SnapToTargetsLocked();

    std::shared_ptr<MixerCore> core_;
    const PcmFormat format_;
    const bool with3D_;
    const VolumeGroup group_;
    const int32_t frames_;
    std::vector<uint8_t> data_;
    // The rest is guarded by core_->lock.
    bool playing_ = false;
    bool looping_ = false;
    int32_t frame_ = 0;                  // whole frames into the data
    float fraction_ = 0.0f;              // and the fraction towards the next one
    std::atomic<uint32_t> playByte_{0};  // published after every mix: read without the lock
    int32_t volume_ = VolumeMax;
    int32_t frequency_ = FrequencyOriginal;
    Buffer3DParameters parameters3D_;
    Buffer3DParameters pending3D_;
    bool pending_ = false;
    Spatialized spatial_;
    // Targets and the smoothed values the mix follows, so that changes never click.
    float targetLeft_ = 1, targetRight_ = 1, targetStep_ = 1;
    float left_ = 1, right_ = 1, step_ = 1;
};

}  // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mixer_voice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

// Per-frame share of the way a gain or the pitch moves towards its target: a time constant of
// 128 output frames (about 6 ms) takes the steps out of per-frame changes without lagging.
constexpr float SmoothingShare = 1.0f / 128.0f;
constexpr float SampleScale16 = 1.0f / 32768.0f;
constexpr float SampleScale8 = 1.0f / 128.0f;
constexpr int32_t Unsigned8Offset = 128;

float Sample16(const uint8_t* p) { return float(int16_t(uint16_t(p[0] | (p[1] << 8)))) * SampleScale16; }
float Sample8(const uint8_t* p) { return float(int32_t(p[0]) - Unsigned8Offset) * SampleScale8; }

// Below this a smoothed value lands on its target: the exponential approach would otherwise
// creep on through denormals, which are slow, and never arrive.
constexpr float SnapDistance = 1e-6f;

void Approach(float& value, float target) {
    const float distance = target - value;
    value = std::fabs(distance) < SnapDistance ? target : value + distance * SmoothingShare;
}

// Catmull-Rom through four neighbours, t in [0, 1) between p1 and p2: continuous in value and
// slope, and exact at t = 0, so unchanged pitch reproduces the data.
float Cubic(float p0, float p1, float p2, float p3, float t) {
    return p1 + 0.5f * t * (p2 - p0 + t * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3 + t * (3.0f * (p1 - p2) + p3 - p0)));
}

}  // namespace

MixerVoice::MixerVoice(std::shared_ptr<MixerCore> core, const BufferDescription& description)
    : core_(std::move(core)),
      format_(description.format),
      with3D_(description.with3D),
      group_(description.group),
      frames_(int32_t(description.bytes / uint32_t(description.format.BlockAlign()))),
      data_(description.bytes, uint8_t(description.format.bitsPerSample == 8 ? Unsigned8Offset : 0)) {
    std::lock_guard<std::mutex> guard(core_->lock);
    if (with3D_) spatial_ = Spatialize(core_->listener, parameters3D_);
    UpdateTargetsLocked();
    SnapToTargetsLocked();
    core_->voices.push_back(this);
}

MixerVoice::~MixerVoice() {
    std::lock_guard<std::mutex> guard(core_->lock);
    auto& voices = core_->voices;
    voices.erase(std::remove(voices.begin(), voices.end(), this), voices.end());
}

bool MixerVoice::Play(bool looping) {
    std::lock_guard<std::mutex> guard(core_->lock);
    if (!playing_) SnapToTargetsLocked();
    playing_ = true;
    looping_ = looping;
    return true;
}

bool MixerVoice::Stop() {
    std::lock_guard<std::mutex> guard(core_->lock);
    playing_ = false;
    return true;
}

bool MixerVoice::IsPlaying() const {
    std::lock_guard<std::mutex> guard(core_->lock);
    return playing_;
}

bool MixerVoice::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                      void** part2, uint32_t* bytes2) {
    // Taking the lock orders every earlier mix (which read these bytes a lap ago) before the
    // caller's writes.
    std::lock_guard<std::mutex> guard(core_->lock);
    const uint32_t size = Size();
    if (bytes == 0) bytes = size;
    if (offset >= size || bytes > size || !part1 || !bytes1) return false;
    const uint32_t first = std::min(bytes, size - offset);
    *part1 = data_.data() + offset;
    *bytes1 = first;
    if (part2) *part2 = first < bytes ? data_.data() : nullptr;
    if (bytes2) *bytes2 = bytes - first;
    return first == bytes || (part2 && bytes2);
}

bool MixerVoice::Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) {
    // The data was written in place; taking the lock publishes it to the next mix. Only check
    // that the parts are ours.
    std::lock_guard<std::mutex> guard(core_->lock);
    const uint8_t* begin = data_.data();
    const uint8_t* end = begin + data_.size();
    auto inside = [&](void* part, uint32_t bytes) {
        const uint8_t* p = static_cast<const uint8_t*>(part);
        return bytes == 0 || (p >= begin && p + bytes <= end);
    };
    return inside(part1, bytes1) && inside(part2, bytes2);
}

bool MixerVoice::SetVolume(int32_t hundredthsOfDecibel) {
    if (hundredthsOfDecibel < VolumeMin || hundredthsOfDecibel > VolumeMax) return false;
    std::lock_guard<std::mutex> guard(core_->lock);
    volume_ = hundredthsOfDecibel;
    UpdateTargetsLocked();
    return true;
}

int32_t MixerVoice::Volume() const {
    std::lock_guard<std::mutex> guard(core_->lock);
    return volume_;
}

bool MixerVoice::SetFrequency(int32_t hz) {
    if (hz != FrequencyOriginal && (hz < FrequencyMin || hz > FrequencyMax)) return false;
    std::lock_guard<std::mutex> guard(core_->lock);
    frequency_ = hz;
    UpdateTargetsLocked();
    return true;
}

int32_t MixerVoice::Frequency() const {
    std::lock_guard<std::mutex> guard(core_->lock);
    return frequency_;
}

bool MixerVoice::GetCurrentPosition(uint32_t* play, uint32_t* write) const {
    const uint32_t position = playByte_.load(std::memory_order_acquire);
    if (play) *play = position;
    if (write) *write = position;
    return true;
}

bool MixerVoice::Set3D(const Buffer3DParameters& parameters, bool deferred) {
    if (!with3D_) return false;
    std::lock_guard<std::mutex> guard(core_->lock);
    if (deferred) {
        pending3D_ = parameters;
        pending_ = true;
        return true;
    }
    parameters3D_ = parameters;
    spatial_ = Spatialize(core_->listener, parameters3D_);
    UpdateTargetsLocked();
    return true;
}

void MixerVoice::CommitLocked(const ListenerParameters& listener) {
    if (!with3D_) return;
    if (pending_) parameters3D_ = pending3D_;
    pending_ = false;
    spatial_ = Spatialize(listener, parameters3D_);
    UpdateTargetsLocked();
}

void MixerVoice::UpdateTargetsLocked() {
    // The group's gain last, so that at full volume the product is unchanged bit for bit.
    const float gain = VolumeGain(volume_);
    const float groupGain = core_->groupGain[int(group_)];
    targetLeft_ = gain * (with3D_ ? spatial_.leftGain : 1.0f) * groupGain;
    targetRight_ = gain * (with3D_ ? spatial_.rightGain : 1.0f) * groupGain;
    const int32_t rate = frequency_ == FrequencyOriginal ? format_.framesPerSecond : frequency_;
    targetStep_ = float(rate) / float(OutputFramesPerSecond) * (with3D_ ? spatial_.pitchRatio : 1.0f);
}

void MixerVoice::SnapToTargetsLocked() {
    left_ = targetLeft_;
    right_ = targetRight_;
    step_ = targetStep_;
}

MixerVoice::StereoSample MixerVoice::FrameAt(int32_t frame) const {
    if (frame < 0 || frame >= frames_) {
        if (!looping_) return {0.0f, 0.0f};
        frame = ((frame % frames_) + frames_) % frames_;
    }
    const uint8_t* p = data_.data() + size_t(frame) * size_t(format_.BlockAlign());
    const bool wide = format_.bitsPerSample == 16;
    const float left = wide ? Sample16(p) : Sample8(p);
    if (format_.channels == 1) return {left, left};
    return {left, wide ? Sample16(p + 2) : Sample8(p + 1)};
}

MixerVoice::StereoSample MixerVoice::Interpolated() const {
    const StereoSample p0 = FrameAt(frame_ - 1), p1 = FrameAt(frame_), p2 = FrameAt(frame_ + 1),
                       p3 = FrameAt(frame_ + 2);
    return {Cubic(p0.left, p1.left, p2.left, p3.left, fraction_),
            Cubic(p0.right, p1.right, p2.right, p3.right, fraction_)};
}

bool MixerVoice::Advance() {
    fraction_ += step_;
    const int32_t whole = int32_t(fraction_);
    fraction_ -= float(whole);
    frame_ += whole;
    if (frame_ < frames_) return true;
    if (looping_) {
        frame_ %= frames_;
        return true;
    }
    playing_ = false;
    frame_ = 0;
    fraction_ = 0.0f;
    return false;
}

void MixerVoice::MixLocked(float* stereo, int32_t frames) {
    // 3D sources are heard as one point: their channels are mixed down before panning.
    const bool mixDown = with3D_ && format_.channels == 2;
    for (int32_t n = 0; n < frames && playing_; ++n) {
        Approach(left_, targetLeft_);
        Approach(right_, targetRight_);
        Approach(step_, targetStep_);
        StereoSample s = Interpolated();
        if (mixDown) s.left = s.right = 0.5f * (s.left + s.right);
        stereo[2 * n] += s.left * left_;
        stereo[2 * n + 1] += s.right * right_;
        Advance();
    }
    playByte_.store(uint32_t(frame_) * uint32_t(format_.BlockAlign()), std::memory_order_release);
}

}  // namespace platform

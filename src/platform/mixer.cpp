// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/report_error.h"
#include "platform/mixer_voice.h"
#include "platform/wav_writer.h"

namespace platform {
namespace {

// 1.0 scales to 32768, one past the int16 range, so the top is clamped to 32767 while -1.0 maps to
// -32768 exactly.
constexpr float OutputScale = 32768.0f;
constexpr float OutputMax = 32767.0f;
constexpr float OutputMin = -32768.0f;

// Sums of voices beyond ±1 are clipped to the int16 limits rather than wrapping; lrintf rounds the
// rest.
int16_t ToOutput(float value) {
    float scaled = value * OutputScale;
    if (scaled > OutputMax) scaled = OutputMax;
    if (scaled < OutputMin) scaled = OutputMin;
    return int16_t(lrintf(scaled));
}

}  // namespace

// Accepts only mono or stereo, 8 or 16 bits, a rate inside [FrequencyMin, FrequencyMax], and a
// nonzero byte count made of whole blocks.
bool IsValidDescription(const BufferDescription& description) {
    const PcmFormat& format = description.format;
    if (format.channels < 1 || format.channels > 2) return false;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return false;
    if (format.framesPerSecond < FrequencyMin || format.framesPerSecond > FrequencyMax) return false;
    return description.bytes > 0 && description.bytes % uint32_t(format.BlockAlign()) == 0;
}

Mixer::Mixer(bool hasDevice, MixPacing pacing)
    : core_(std::make_shared<MixerCore>()), hasDevice_(hasDevice), pacing_(pacing) {}

Mixer::~Mixer() { FinishCapture(); }

std::unique_ptr<SoundBuffer> Mixer::CreateBuffer(const BufferDescription& description) {
    if (!IsValidDescription(description)) return nullptr;
    return std::make_unique<MixerVoice>(core_, description);
}

// A deferred listener waits for CommitDeferred. An immediate one re-spatializes every voice under
// the lock, so a mix never sees only some of them updated.
void Mixer::SetListener(const ListenerParameters& parameters, bool deferred) {
    std::lock_guard<std::mutex> guard(core_->lock);
    if (deferred) {
        pendingListener_ = parameters;
        listenerPending_ = true;
        return;
    }
    core_->listener = parameters;
    for (MixerVoice* voice : core_->voices) voice->CommitLocked(core_->listener);
}

void Mixer::CommitDeferred() {
    std::lock_guard<std::mutex> guard(core_->lock);
    // A commit with no pending listener still recommits every voice, which applies each voice's
    // own deferred 3D parameters.
    if (listenerPending_) core_->listener = pendingListener_;
    listenerPending_ = false;
    for (MixerVoice* voice : core_->voices) voice->CommitLocked(core_->listener);
}

bool Mixer::AddFeeder(StreamFeeder* feeder) {
    // Feeders are taken only with on-demand pacing, where RenderOffline feeds them; adding the
    // same feeder twice keeps a single entry.
    if (pacing_ != MixPacing::OnDemand) return false;
    if (std::find(feeders_.begin(), feeders_.end(), feeder) == feeders_.end()) feeders_.push_back(feeder);
    return true;
}

void Mixer::RemoveFeeder(StreamFeeder* feeder) {
    feeders_.erase(std::remove(feeders_.begin(), feeders_.end(), feeder), feeders_.end());
}

void Mixer::SetGroupVolume(VolumeGroup group, int32_t percent) {
    std::lock_guard<std::mutex> guard(core_->lock);
    // percent is clamped to [0, GroupVolumeFull] and becomes a linear gain, and each voice
    // recomputes its gain targets from it.
    core_->groupGain[int(group)] = float(std::clamp(percent, 0, GroupVolumeFull)) / float(GroupVolumeFull);
    for (MixerVoice* voice : core_->voices) voice->GroupGainChangedLocked();
}

std::vector<int16_t> Mixer::RenderOffline(int32_t frames) {
    // Outside the lock: a feeder writes its buffer through Lock and Unlock, which take it.
    for (StreamFeeder* feeder : feeders_) feeder->FeedAhead();
    // A negative count gives an empty vector, and Render then returns at once.
    std::vector<int16_t> out(size_t(std::max(frames, 0)) * OutputChannels);
    Render(out.data(), frames);
    return out;
}

void Mixer::Render(int16_t* out, int32_t frames) {
    // Zero or negative counts return before taking the lock and leave out untouched.
    if (frames <= 0) return;
    std::lock_guard<std::mutex> guard(core_->lock);
    MixLocked(out, frames);
}

void Mixer::MixLocked(int16_t* out, int32_t frames) {
    const size_t samples = size_t(frames) * OutputChannels;
    // mix_ is reused and zeroed on every call, and voices add into it in float, so the sum is
    // clipped only once, in ToOutput.
    mix_.assign(samples, 0.0f);
    for (MixerVoice* voice : core_->voices) voice->MixLocked(mix_.data(), frames);
    for (size_t i = 0; i < samples; ++i) out[i] = ToOutput(mix_[i]);
    // The capture keeps exactly the clipped samples that were handed out.
    if (capturing_) captured_.insert(captured_.end(), out, out + samples);
}

void Mixer::CaptureTo(const std::string& wavFileName) {
    std::lock_guard<std::mutex> guard(core_->lock);
    capturing_ = true;
    captureFile_ = wavFileName;
    captured_.clear();
}

// The name and samples are swapped out under the lock and written after it is released, so mixing
// is not held up by the disk. Without a capture this returns true.
bool Mixer::FinishCapture() {
    std::string fileName;
    std::vector<int16_t> samples;
    {
        std::lock_guard<std::mutex> guard(core_->lock);
        if (!capturing_) return true;
        capturing_ = false;
        fileName.swap(captureFile_);
        samples.swap(captured_);
    }
    const bool written = WriteWav16(fileName, samples.data(), samples.size() / OutputChannels,
                                    OutputChannels, OutputFramesPerSecond);
    if (!written) fprintf(stderr, "Cannot write audio output %s.\n", fileName.c_str());
    return written;
}

}  // namespace platform

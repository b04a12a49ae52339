// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The software mixer behind Audio: voices are the playing sound buffers, mixed with
// interpolating resampling, smoothed gains and pitch, the 3D model of spatial.h, into 16-bit
// stereo at 22050 frames per second. Pure C++: a device backend calls Render from its
// callback; tests and the headless backend call RenderOffline.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace platform {

class MixerVoice;

// What the mixer and its voices share. The voices hold it too, so a buffer deleted after the
// Audio is still safe. Every voice change happens under `lock`, which Render holds while it
// mixes, so no voice is freed while the mix can see it.
struct MixerCore {
    std::mutex lock;
    std::vector<MixerVoice*> voices;
    ListenerParameters listener;
    float groupGain[2] = {1.0f, 1.0f};  // by VolumeGroup
};

// Device: a backend's callback or thread mixes as the output plays. OnDemand: only
// RenderOffline mixes, on the virtual clock, and streams are fed before each mix.
enum class MixPacing {
    Device,
    OnDemand
};

class Mixer : public Audio {
public:
    explicit Mixer(bool hasDevice = true, MixPacing pacing = MixPacing::Device);
    ~Mixer() override;  // writes the capture, if any

    std::unique_ptr<SoundBuffer> CreateBuffer(const BufferDescription& description) override;
    void SetListener(const ListenerParameters& parameters, bool deferred) override;
    void CommitDeferred() override;
    bool HasDevice() const override { return hasDevice_; }
    std::vector<int16_t> RenderOffline(int32_t frames) override;
    void CaptureTo(const std::string& wavFileName) override;
    bool AddFeeder(StreamFeeder* feeder) override;
    void RemoveFeeder(StreamFeeder* feeder) override;
    void SetGroupVolume(VolumeGroup group, int32_t percent) override;

    // Mixes `frames` interleaved stereo frames into `out`; the device callback's entry.
    void Render(int16_t* out, int32_t frames);
    // Writes the capture file now and stops capturing; false when it cannot be written.
    bool FinishCapture();

private:
    void MixLocked(int16_t* out, int32_t frames);

    std::shared_ptr<MixerCore> core_;
    bool hasDevice_;
    MixPacing pacing_;
    std::vector<StreamFeeder*> feeders_;  // only the mixing thread uses them
    ListenerParameters pendingListener_;
    bool listenerPending_ = false;
    std::vector<float> mix_;  // guarded by core_->lock
    bool capturing_ = false;  // the capture fields too
    std::string captureFile_;
    std::vector<int16_t> captured_;
};

// True when the description makes a valid buffer (see Audio::CreateBuffer).
bool IsValidDescription(const BufferDescription& description);

}  // namespace platform

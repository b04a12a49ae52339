// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/sound_system.h"

#include <cmath>
#include <cstring>

#include "core/report_error.h"
#include "sound/music_stream.h"
#include "sound/sample.h"
#include "sound/sound_files.h"

namespace {
// Example: volume 0.5 gives 2000 × log10(0.5) ≈ -602.06, which the cast cuts to -602, about -6 dB.
constexpr float kDecibelScale = 2000.0f;  // hundredths of a decibel per decade of amplitude
constexpr float kMinDistance = 10.0f;
constexpr float kMaxDistance = 1000.0f;
constexpr int32_t kDeviceOk = 0;

// The buffer holding one sample, with 3D, frequency and volume control.
std::unique_ptr<platform::SoundBuffer> MakeSampleBuffer(platform::Audio& audio, const Sample& sample) {
    // The buffer's format and size come straight from the sample, and the whole sample is copied
    // in, so Load can release the sample afterwards.
    platform::BufferDescription description;
    description.format.channels = sample.format.channels;
    description.format.framesPerSecond = int32_t(sample.format.samplesPerSecond);
    description.format.bitsPerSample = sample.format.bitsPerSample;
    description.bytes = uint32_t(sample.size);
    description.with3D = true;
    std::unique_ptr<platform::SoundBuffer> buffer = audio.CreateBuffer(description);
    if (!buffer) ReportError("Cannot create sound buffer");
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    // The device may hand back the locked range in two parts; the second part takes the sample
    // bytes that follow the first part's count.
    if (!buffer->Lock(0, uint32_t(sample.size), &part1, &bytes1, &part2, &bytes2)) {
        ReportError("Cannot create sound buffer");
    }
    memcpy(part1, sample.data.data(), bytes1);
    if (part2 && bytes2 > 0) memcpy(part2, sample.data.data() + bytes1, bytes2);
    if (!buffer->Unlock(part1, bytes1, part2, bytes2)) ReportError("Cannot create sound buffer");
    return buffer;
}
}  // namespace

int32_t LinearToDecibels(float volume) {
    // The negated test sends NaN to silence too, since every comparison with NaN is false.
    if (!(volume > 0.0f)) return platform::VolumeMin;
    float decibels = kDecibelScale * log10f(volume);
    decibels = fminf(fmaxf(decibels, float(platform::VolumeMin)), float(platform::VolumeMax));
    return int32_t(decibels);
}

int32_t PitchToFrequency(int32_t sampleRate, float pitch) {
    // Exactly 1.0 asks for the data's own rate, so an unchanged pitch never changes the buffer's
    // frequency.
    if (pitch == 1.0f) return platform::FrequencyOriginal;
    // Held just outside the device's range so that the conversion stays defined; the device
    // refuses such values as it refuses any other out of its range.
    const float hz = fminf(fmaxf(float(sampleRate) * pitch, -1.0f), float(platform::FrequencyMax + 1));
    // Example: rate 22050 and pitch 1.5 give 33075; fmaxf returns its other operand for NaN, so a
    // NaN pitch gives -1.
    return int32_t(hz);
}

SoundSystem::SoundSystem(platform::Audio& audioOutput) : audio(audioOutput) {
    listenerMatrix.SetIdentity();
    active = false;
}

SoundSystem::~SoundSystem() = default;

Sound* SoundSystem::CreateSound(const char* fileName) {
    auto* sound = new SampleSound(this);
    sound->Load(fileName);
    return sound;
}

SoundStream* SoundSystem::CreateStream(const char* fileName, int32_t loopStartFrame, int32_t loopEndFrame) {
    auto* stream = new MusicStream;
    stream->Open(this, fileName, loopStartFrame, loopEndFrame);
    return stream;
}

int32_t SoundSystem::SetListener(const Vector3& position, const Vector3& velocity, const Vector3& front,
                                 const Vector3& top) {
    platform::ListenerParameters listener;
    listener.position = position;
    listener.velocity = velocity;
    listener.front = front;
    listener.top = top;
    listener.distanceFactor = 1.0f;
    listener.rolloffFactor = 1.0f;
    listener.dopplerFactor = 1.0f;
    // Passed as deferred: it takes effect at CommitSettings, together with the sounds' deferred 3D
    // parameters.
    audio.SetListener(listener, true);
    return kDeviceOk;
}

int32_t SoundSystem::CommitSettings() {
    audio.CommitDeferred();
    active = true;
    return kDeviceOk;
}

void SampleSound::Load(const char* fileName) {
    // Reloading first frees the previous buffer, stopping it if it plays.
    Release();
    // Chosen by extension only: any other name is read as WAV.
    Sample* sample = HasSssExtension(fileName) ? LoadSss(fileName) : LoadWave(fileName);
    sampleRate = int32_t(sample->format.samplesPerSecond);
    channels = sample->format.channels;
    blockAlign = sample->format.blockAlign;
    buffer = MakeSampleBuffer(system->audio, *sample);
    // A new buffer starts silent at the data's own rate and the cached values match it, so
    // Update3D sends only real changes.
    buffer->SetVolume(platform::VolumeMin);
    buffer->SetFrequency(platform::FrequencyOriginal);
    volume = platform::VolumeMin;
    frequency = platform::FrequencyOriginal;
    valid = true;
    // The data now lives in the buffer; this drops the reference the loader returned.
    sample->Release();
}

void SampleSound::Play() {
    if (!valid || playing) return;
    buffer->Play(true);
    playing = true;
}

void SampleSound::Stop() {
    if (!valid || !playing) return;
    buffer->Stop();
    playing = false;
}

void SampleSound::PlayToEnd() {
    if (!valid || !playing) return;
    // Plays once more to the sample's end; with playing false, a later Stop is ignored and a later
    // Play loops again.
    buffer->Play(false);
    playing = false;
}

bool SampleSound::Update3D(const Vector3& position, const Vector3& velocity, float linearVolume, float pitch) {
    if (!valid) return false;
    int32_t decibels = LinearToDecibels(linearVolume);
    const int32_t hz = PitchToFrequency(sampleRate, pitch);
    // Before the first commit the volume is forced to silence, though the 3D parameters are still
    // sent.
    if (!system->active) decibels = platform::VolumeMin;
    if (decibels != volume) {
        buffer->SetVolume(decibels);
        volume = decibels;
    }
    if (hz != frequency) {
        buffer->SetFrequency(hz);
        frequency = hz;
    }
    platform::Buffer3DParameters parameters;
    parameters.position = position;
    parameters.velocity = velocity;
    parameters.minDistance = kMinDistance;
    parameters.maxDistance = kMaxDistance;
    // The result is the device's answer to the 3D parameters only; the volume and frequency calls
    // report nothing.
    return buffer->Set3D(parameters, true);
}

void SampleSound::Release() {
    if (!valid) return;
    if (playing) {
        buffer->Stop();
        playing = false;
    }
    buffer.reset();
    valid = false;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sources and measurements for the mixer tests: sines made here, rendered output measured by
// RMS per channel, upward zero crossings (pitch) and the largest sample-to-sample jump.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/mixer.h"

namespace mixer_test {

constexpr float TwoPi = 6.28318531f;
constexpr int32_t Rate = platform::OutputFramesPerSecond;

// A mono 16-bit sine of `frames` frames with `periods` whole periods, amplitude 0..1.
inline std::vector<uint8_t> Sine16(int32_t frames, int32_t periods, float amplitude) {
    std::vector<uint8_t> bytes(size_t(frames) * 2);
    for (int32_t i = 0; i < frames; ++i) {
        const int16_t s = int16_t(lrintf(amplitude * 32767.0f * std::sin(TwoPi * float(periods) * float(i) / float(frames))));
        bytes[2 * i] = uint8_t(uint16_t(s));
        bytes[2 * i + 1] = uint8_t(uint16_t(s) >> 8);
    }
    return bytes;
}

inline std::unique_ptr<platform::SoundBuffer> MakeBuffer(platform::Audio& audio,
                                                         const std::vector<uint8_t>& bytes,
                                                         platform::PcmFormat format, bool with3D) {
    platform::BufferDescription description{format, uint32_t(bytes.size()), with3D};
    auto buffer = audio.CreateBuffer(description);
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    if (buffer && buffer->Lock(0, 0, &part1, &bytes1, &part2, &bytes2)) {
        memcpy(part1, bytes.data(), bytes1);
        buffer->Unlock(part1, bytes1, part2, bytes2);
    }
    return buffer;
}

// One second of a 441 Hz mono sine (50 frames a period), to be looped.
inline std::unique_ptr<platform::SoundBuffer> MakeSine(platform::Audio& audio, bool with3D,
                                                       float amplitude = 0.5f) {
    return MakeBuffer(audio, Sine16(Rate, 441, amplitude), {1, Rate, 16}, with3D);
}

inline double Rms(const std::vector<int16_t>& stereo, int channel) {
    double sum = 0;
    const size_t frames = stereo.size() / 2;
    for (size_t i = 0; i < frames; ++i) sum += double(stereo[2 * i + channel]) * stereo[2 * i + channel];
    return std::sqrt(sum / double(frames)) / 32768.0;
}

// Upward zero crossings per second of one channel: the pitch of a sine.
inline double CrossingsPerSecond(const std::vector<int16_t>& stereo, int channel) {
    int32_t crossings = 0;
    const size_t frames = stereo.size() / 2;
    for (size_t i = 1; i < frames; ++i)
        if (stereo[2 * (i - 1) + channel] < 0 && stereo[2 * i + channel] >= 0) ++crossings;
    return double(crossings) * Rate / double(frames);
}

inline int32_t MaxJump(const std::vector<int16_t>& stereo, int channel) {
    int32_t jump = 0;
    for (size_t i = 1; i < stereo.size() / 2; ++i)
        jump = std::max(jump, std::abs(int32_t(stereo[2 * i + channel]) - stereo[2 * (i - 1) + channel]));
    return jump;
}

}  // namespace mixer_test

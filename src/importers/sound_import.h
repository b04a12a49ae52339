// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sounds from other programs' files: read through libsndfile (WAV, FLAC, Ogg Vorbis, AIFF and
// the other formats it knows), mixed to the channels wanted and resampled through libsoxr
// at its high quality, then 16-bit samples for the program's WAV form.
#include <cstdint>
#include <string>
#include <vector>

namespace content {

// Samples as the library gives them: interleaved, -1..1.
struct DecodedSound {
    int32_t channels = 0;
    int32_t rate = 0;  // frames a second
    std::vector<float> samples;

    size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
};

constexpr int32_t MinSoundRate = 100;  // the rates the program's sound buffers take
constexpr int32_t MaxSoundRate = 100000;
constexpr int32_t DefaultSoundRate = 22050;
constexpr int32_t MaxSoundChannels = 64;
constexpr int32_t MaxSoundSeconds = 20 * 60;  // longer files are refused, not read

bool DecodeSoundFile(const std::string& path, DecodedSound& sound, std::string& problem);

// Mixed to `channels` (1 or 2: mono is the mean of all channels; stereo keeps a pair, copies
// a mono sound to both sides, and mixes more channels by side) and resampled to `rate`, as
// 16-bit interleaved samples, values outside -1..1 clipped. False with a problem for a sound
// without samples or with a rate or channel count out of range.
bool ConvertSound(const DecodedSound& sound, int32_t channels, int32_t rate, std::vector<int16_t>& out,
                  std::string& problem);

struct SoundImportOptions {
    int32_t rate = DefaultSoundRate;
    bool mono = false;  // else mono stays mono, stereo stays stereo, more channels become stereo
};

// The bytes of the program's WAV form (16-bit PCM) of a sound.
bool ImportSound(const DecodedSound& sound, const SoundImportOptions& options, std::vector<uint8_t>& wav,
                 std::string& problem);

}  // namespace content

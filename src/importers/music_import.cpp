// SPDX-License-Identifier: GPL-3.0-or-later
#include "importers/music_import.h"

#include <cmath>

namespace content {
namespace {

constexpr int32_t MusicChannels = 2;
constexpr double MaxMusicBytes = 4294967295.0;  // the stream's 32-bit file positions

// Rounds to the nearest frame at 22050 a second, so 1.5 s gives 33075. NaN, negative and over-long
// times are refused before the multiplication.
bool FrameOf(double seconds, int64_t& frame) {
    if (!std::isfinite(seconds) || seconds < 0 || seconds > MaxSoundSeconds) return false;
    frame = std::llround(seconds * MusicRate);
    return true;
}

}  // namespace

bool ImportMusic(const DecodedSound& sound, const MusicImportOptions& options, std::vector<uint8_t>& raw,
                 MusicLoop& loop, std::string& problem) {
    std::vector<int16_t> samples;
    if (!ConvertSound(sound, MusicChannels, MusicRate, samples, problem)) return false;
    const int64_t frames = int64_t(samples.size() / MusicChannels);
    // Bytes are frames × 2 channels × 2 bytes. Under this bound frames stay below 2^30, so the
    // int32_t loop points below cannot overflow.
    if (double(frames) * MusicChannels * 2 > MaxMusicBytes) return problem = "the music is too long", false;
    int64_t start = 0, end = frames;
    if (!FrameOf(options.loopStartSeconds, start) || (options.loopEndSeconds && !FrameOf(*options.loopEndSeconds, end)))
        return problem = "loop points are seconds from 0 on", false;
    if (!(start < end) || end > frames)
        return problem = "the loop section " + std::to_string(start) + ".." + std::to_string(end) +
                         " must be non-empty and within the music's " + std::to_string(frames) + " frames",
               false;
    loop = {int32_t(start), int32_t(end)};
    raw.resize(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Low byte first: the sample -2 (0xFFFE) is stored as FE then FF.
        raw[2 * i] = uint8_t(uint16_t(samples[i]));
        raw[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
    }
    return true;
}

}  // namespace content

// SPDX-License-Identifier: GPL-3.0-or-later
#include "mkdata/sound_wav_writer.h"

#include <cstdio>

#include "platform/wav_writer.h"

namespace {

constexpr int32_t MonoChannels = 1;

// Returns false if the file cannot be opened, if the write is short or if closing fails. Once the
// file is open it is always closed.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

}  // namespace

// The count passed is the number of samples, one per frame for this single channel.
std::vector<uint8_t> EncodeWavMono16(const std::vector<int16_t>& samples, uint32_t sampleRate) {
    return platform::EncodeWav16(samples.data(), samples.size(), MonoChannels, int32_t(sampleRate));
}

bool WriteWavMono16(const std::string& path, const std::vector<int16_t>& samples,
                    uint32_t sampleRate) {
    return platform::WriteWav16(path, samples.data(), samples.size(), MonoChannels,
                                int32_t(sampleRate));
}

// Writes the low byte first. The cast through uint16_t keeps the two's-complement bits of negative
// samples, e.g. -2 becomes 0xFFFE and is written as FE FF.
bool WriteRawPcm16(const std::string& path, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    bytes.reserve(samples.size() * 2);
    for (int16_t sample : samples) {
        bytes.push_back(uint8_t(uint16_t(sample)));
        bytes.push_back(uint8_t(uint16_t(sample) >> 8));
    }
    return WriteBytes(path, bytes);
}

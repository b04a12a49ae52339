// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The bytes of a RIFF WAVE file of interleaved 16-bit PCM: a 16-byte "fmt " chunk (tag 1) and
// a "data" chunk, as the program's WAV loader reads them.
std::vector<uint8_t> EncodeWav16(const int16_t* samples, size_t frames, int32_t channels,
                                 int32_t framesPerSecond);

// Writes interleaved 16-bit PCM as a RIFF WAVE file. False when the file cannot be written.
bool WriteWav16(const std::string& fileName, const int16_t* samples, size_t frames,
                int32_t channels, int32_t framesPerSecond);

}  // namespace platform

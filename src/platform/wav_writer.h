#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Writes interleaved 16-bit PCM as a RIFF WAVE file. False when the file cannot be written.
bool WriteWav16(const std::string& fileName, const int16_t* samples, size_t frames,
                int32_t channels, int32_t framesPerSecond);

}  // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Mono 16-bit WAV files through the program's own WAV writer:
// a 16-byte "fmt " chunk (format tag 1) and a "data" chunk.
std::vector<uint8_t> EncodeWavMono16(const std::vector<int16_t>& samples, uint32_t sampleRate);
bool WriteWavMono16(const std::string& path, const std::vector<int16_t>& samples,
                    uint32_t sampleRate);
// Headerless 16-bit little-endian samples, in the order given (channels interleaved).
bool WriteRawPcm16(const std::string& path, const std::vector<int16_t>& samples);

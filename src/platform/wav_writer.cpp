// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wav_writer.h"

#include <string>

#include "core/safe_file.h"

namespace platform {
namespace {

// The 44 bytes are the 12-byte RIFF header, the 8-byte "fmt " chunk header with its 16 bytes of
// fields, and the 8-byte "data" chunk header.
constexpr uint32_t HeaderBytes = 44;
constexpr uint32_t FmtChunkBytes = 16;
constexpr uint16_t PcmTag = 1;
constexpr int32_t BytesPerSample = 2;

// Little-endian, low byte first, as RIFF stores its integers; only the low 16 bits of value are
// written.
void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// Copies exactly four characters and no terminator, so tag must hold at least four.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

}  // namespace

std::vector<uint8_t> EncodeWav16(const int16_t* samples, size_t frames, int32_t channels,
                                 int32_t framesPerSecond) {
    // Bytes per frame: with two channels it is 4, so 1000 frames give dataBytes 4000 and a file of
    // 4044 bytes.
    const uint32_t blockAlign = uint32_t(channels * BytesPerSample);
    const uint32_t dataBytes = uint32_t(frames * blockAlign);
    std::vector<uint8_t> bytes;
    bytes.reserve(HeaderBytes + dataBytes);
    PutTag(bytes, "RIFF");
    // The RIFF size counts everything after its own 8 bytes: 4044 − 8 = 4036 in the example.
    PutU32(bytes, HeaderBytes - 8 + dataBytes);
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    PutU32(bytes, FmtChunkBytes);
    PutU16(bytes, PcmTag);
    PutU16(bytes, uint32_t(channels));
    PutU32(bytes, uint32_t(framesPerSecond));
    // Byte rate: frames per second × block alignment, for example 22050 × 4 = 88200.
    PutU32(bytes, uint32_t(framesPerSecond) * blockAlign);
    PutU16(bytes, blockAlign);
    PutU16(bytes, 16);
    PutTag(bytes, "data");
    PutU32(bytes, dataBytes);
    // Each sample is stored as its two's-complement bits; samples must hold frames × channels
    // values.
    for (size_t i = 0; i < frames * size_t(channels); ++i) PutU16(bytes, uint16_t(samples[i]));
    return bytes;
}

bool WriteWav16(const std::string& fileName, const int16_t* samples, size_t frames,
                int32_t channels, int32_t framesPerSecond) {
    std::string problem;
    // The problem text is dropped; the caller learns only whether the write succeeded.
    return WriteFileSafely(fileName, EncodeWav16(samples, frames, channels, framesPerSecond), problem);
}

}  // namespace platform

#include "mkdata/sound_wav_writer.h"

#include <cstdio>

namespace {

constexpr uint16_t PcmFormatTag = 1;
constexpr uint16_t MonoChannels = 1;
constexpr uint16_t BitsPerSample = 16;
constexpr uint16_t BytesPerSample = BitsPerSample / 8;
constexpr uint32_t FmtChunkSize = 16;
// "WAVE", the "fmt " chunk with its header, and the "data" chunk header.
constexpr uint32_t RiffHeaderBytes = 4 + (8 + FmtChunkSize) + 8;

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, uint16_t(value));
    PutU16(out, uint16_t(value >> 16));
}

void PutSamples(std::vector<uint8_t>& out, const std::vector<int16_t>& samples) {
    for (int16_t sample : samples) PutU16(out, uint16_t(sample));
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

}  // namespace

std::vector<uint8_t> EncodeWavMono16(const std::vector<int16_t>& samples, uint32_t sampleRate) {
    const uint32_t dataBytes = uint32_t(samples.size()) * BytesPerSample;
    const uint16_t blockAlign = MonoChannels * BytesPerSample;
    std::vector<uint8_t> out;
    out.reserve(8 + RiffHeaderBytes + dataBytes);
    PutTag(out, "RIFF");
    PutU32(out, RiffHeaderBytes + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, FmtChunkSize);
    PutU16(out, PcmFormatTag);
    PutU16(out, MonoChannels);
    PutU32(out, sampleRate);
    PutU32(out, sampleRate * blockAlign);
    PutU16(out, blockAlign);
    PutU16(out, BitsPerSample);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    PutSamples(out, samples);
    return out;
}

bool WriteWavMono16(const std::string& path, const std::vector<int16_t>& samples,
                    uint32_t sampleRate) {
    return WriteBytes(path, EncodeWavMono16(samples, sampleRate));
}

bool WriteRawPcm16(const std::string& path, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    bytes.reserve(samples.size() * BytesPerSample);
    PutSamples(bytes, samples);
    return WriteBytes(path, bytes);
}

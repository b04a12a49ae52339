// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builders for the sound files the tests feed the loaders.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "byte_builder.h"
#include "test_folder.h"

struct SoundBytes : ByteBuilder<SoundBytes> {
    // A chunk with the given declared size holding `body` (the pad byte is added for odd sizes).
    SoundBytes& Chunk(const std::string& id, const std::vector<uint8_t>& body, uint32_t declared) {
        Text(id).Le32(declared).Append(body);
        if (body.size() % 2) U8(0);
        return *this;
    }
    SoundBytes& Chunk(const std::string& id, const std::vector<uint8_t>& body) {
        return Chunk(id, body, uint32_t(body.size()));
    }
};

struct WaveFormatFields {
    uint16_t tag = 1, channels = 1;
    uint32_t rate = 22050;
    uint16_t blockAlign = 2, bits = 16;
    uint16_t extraBytes = 0;  // 2 gives the 18-byte chunk with an extra-size field
};

inline std::vector<uint8_t> WaveFormatBody(const WaveFormatFields& f) {
    SoundBytes b;
    b.Le16(f.tag).Le16(f.channels).Le32(f.rate).Le32(f.rate * f.blockAlign).Le16(f.blockAlign).Le16(f.bits);
    for (int i = 0; i < f.extraBytes; ++i) b.U8(0);
    return b.bytes;
}

// "RIFF" <size of what follows> "WAVE" then the chunks as given.
inline std::vector<uint8_t> RiffWave(const std::vector<uint8_t>& chunks) {
    return SoundBytes().Text("RIFF").Le32(uint32_t(chunks.size() + 4)).Text("WAVE").Append(chunks).bytes;
}

// The usual file: "fmt " then "data".
inline std::vector<uint8_t> SimpleWave(const WaveFormatFields& f, const std::vector<uint8_t>& data) {
    return RiffWave(SoundBytes().Chunk("fmt ", WaveFormatBody(f)).Chunk("data", data).bytes);
}

struct SssHeader {
    uint8_t stereo = 0, bits = 16, loop = 0;
    uint32_t rateWord = 22050, frames = 4, loopStart = 0, loopEnd = 0;
};

// Header then `data` as stored (16-bit samples big-endian).
inline std::vector<uint8_t> SssFile(const SssHeader& h, const std::vector<uint8_t>& data) {
    return SoundBytes()
        // clang-format off
        .U8(h.stereo).U8(h.bits).U8(h.loop).U8(0)
        .Be32(h.rateWord).Be32(h.frames).Be32(h.loopStart).Be32(h.loopEnd)
        // clang-format on
        .Append(data)
        .bytes;
}

inline std::vector<uint8_t> Ramp(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + 1);
    return v;
}

// A fresh folder for the sound files a test writes.
class ScratchDir : public TestFolder {
public:
    ScratchDir() : TestFolder("ostrel-sound") {}

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string path = File(name);
        if (FILE* f = fopen(path.c_str(), "wb")) {
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        return path;
    }
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/sound_files.h"

#include <strings.h>

#include <cstring>

#include "core/byte_fields.h"
#include "core/file_buffer.h"
#include "core/report_error.h"

namespace {

constexpr size_t kChunkHeaderBytes = 8;  // identifier and little-endian size
constexpr size_t kRiffHeaderBytes = 12;  // "RIFF", size, form type
constexpr uint32_t kFormTypeBytes = 4;
constexpr uint32_t kWaveFormatBytes = 16;  // the part of "fmt " that is read
constexpr size_t kSssHeaderBytes = 20;
constexpr uint32_t kSssRateMask = 0x00FFFFFF;  // the top byte of the rate word is ignored
constexpr uint32_t kMinRate = 100;
constexpr uint32_t kMaxRate = 100000;
constexpr uint16_t kPcmTag = 1;

uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

struct Chunk {
    size_t offset = 0;  // of the chunk's data
    uint32_t size = 0;
};

// The first chunk named `id` among the chunks filling [begin, end). A chunk that runs past
// its parent ends the search: nothing after it can be trusted.
bool FindChunk(const uint8_t* bytes, size_t begin, size_t end, const char* id, Chunk& chunk) {
    size_t at = begin;
    while (end - at >= kChunkHeaderBytes) {
        const uint32_t size = Uint32At(bytes + at + 4);
        const size_t dataAt = at + kChunkHeaderBytes;
        if (size > end - dataAt) return false;
        if (memcmp(bytes + at, id, 4) == 0) {
            chunk = {dataAt, size};
            return true;
        }
        const size_t padded = size_t(size) + (size & 1);  // chunks start on even offsets
        if (padded > end - dataAt) return false;
        at = dataAt + padded;
    }
    return false;
}

// The shape of the samples the sound buffers take: 1 or 2 channels of 8 or 16 bits at a
// rate a listener could hear as intended.
bool PlausibleFormat(const WaveFormat& format) {
    return (format.channels == 1 || format.channels == 2) &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
           format.blockAlign == format.channels * format.bitsPerSample / 8 &&
           format.samplesPerSecond >= kMinRate && format.samplesPerSecond <= kMaxRate;
}

Sample* MakeSample(const uint8_t* data, size_t size, const WaveFormat& format) {
    auto* sample = new Sample;
    sample->data.assign(data, data + size);
    sample->size = int32_t(size);
    sample->format = format;
    return sample;
}

bool ReadWaveFormat(const uint8_t* bytes, const Chunk& chunk, WaveFormat& format) {
    if (chunk.size < kWaveFormatBytes) return false;
    const uint8_t* p = bytes + chunk.offset;
    format.formatTag = Uint16At(p);
    format.channels = Uint16At(p + 2);
    format.samplesPerSecond = Uint32At(p + 4);
    format.bytesPerSecond = Uint32At(p + 8);
    format.blockAlign = Uint16At(p + 12);
    format.bitsPerSample = Uint16At(p + 14);
    format.extraSize = 0;
    return format.formatTag == kPcmTag && PlausibleFormat(format);
}

}  // namespace

Sample* ParseWave(const uint8_t* bytes, size_t size, SoundFileFault& fault) {
    fault = SoundFileFault::WaveFile;
    if (size < kRiffHeaderBytes || memcmp(bytes, "RIFF", 4) != 0) return nullptr;
    const uint32_t riffSize = Uint32At(bytes + 4);
    if (riffSize < kFormTypeBytes || riffSize > size - kChunkHeaderBytes) return nullptr;
    if (memcmp(bytes + 8, "WAVE", 4) != 0) return nullptr;
    const size_t riffEnd = kChunkHeaderBytes + riffSize;

    Chunk formatChunk;
    WaveFormat format;
    if (!FindChunk(bytes, kRiffHeaderBytes, riffEnd, "fmt ", formatChunk)) return nullptr;
    if (!ReadWaveFormat(bytes, formatChunk, format)) return nullptr;

    fault = SoundFileFault::WaveData;
    Chunk dataChunk;
    if (!FindChunk(bytes, kRiffHeaderBytes, riffEnd, "data", dataChunk)) return nullptr;
    // A partial last frame is dropped: the whole frames before it still play.
    const uint32_t wholeBytes = dataChunk.size - dataChunk.size % format.blockAlign;
    if (wholeBytes == 0 || wholeBytes > uint32_t(INT32_MAX)) return nullptr;
    fault = SoundFileFault::None;
    return MakeSample(bytes + dataChunk.offset, wholeBytes, format);
}

Sample* ParseSss(const uint8_t* bytes, size_t size, SoundFileFault& fault) {
    fault = SoundFileFault::SssFile;
    if (size < kSssHeaderBytes) return nullptr;
    const bool stereo = bytes[0] != 0;
    const uint8_t bits = bytes[1];
    const bool looped = bytes[2] != 0;
    const uint32_t rate = Be32(bytes + 4) & kSssRateMask;
    uint32_t frames = Be32(bytes + 8);
    const uint32_t loopStart = Be32(bytes + 12);
    const uint32_t loopEnd = Be32(bytes + 16);

    fault = SoundFileFault::SssFormat;
    if (bits != 8 && bits != 16) return nullptr;
    if (rate < kMinRate || rate > kMaxRate || frames == 0) return nullptr;
    const uint32_t frameBytes = uint32_t(bits / 8) * (stereo ? 2 : 1);
    const uint64_t dataBytes = uint64_t(frames) * frameBytes;
    fault = SoundFileFault::SssFile;
    if (dataBytes > size - kSssHeaderBytes || dataBytes > uint64_t(INT32_MAX)) return nullptr;

    WaveFormat format;
    format.channels = stereo ? 2 : 1;
    format.samplesPerSecond = rate;
    format.blockAlign = uint16_t(frameBytes);
    format.bytesPerSecond = rate * frameBytes;
    format.bitsPerSample = bits;
    fault = SoundFileFault::None;
    // Only a section inside the sample is cut; one that covers it all is the sample itself.
    const uint8_t* data = bytes + kSssHeaderBytes;
    const bool cut = looped && loopStart < loopEnd && loopEnd <= frames &&
                     !(loopStart == 0 && loopEnd == frames);
    if (cut) {
        data += size_t(loopStart) * frameBytes;
        frames = loopEnd - loopStart;
    }
    Sample* sample = MakeSample(data, size_t(frames) * frameBytes, format);
    if (bits == 16) {
        for (size_t i = 0; i + 1 < sample->data.size(); i += 2) std::swap(sample->data[i], sample->data[i + 1]);
    }
    return sample;
}

Sample* LoadWave(const char* fileName) {
    FileBuffer file;
    file.Load(fileName);
    if (file.failed) ReportError("Error loading file %s", fileName);
    SoundFileFault fault;
    Sample* sample = ParseWave(file.data, size_t(file.size), fault);
    if (fault == SoundFileFault::WaveFile) ReportError("Error loading file %s", fileName);
    if (!sample) ReportError("Error loading file %s", "Wave data");
    return sample;
}

Sample* LoadSss(const char* fileName) {
    FileBuffer file;
    file.Load(fileName);
    if (file.failed) ReportError("Error loading %s", fileName);
    SoundFileFault fault;
    Sample* sample = ParseSss(file.data, size_t(file.size), fault);
    if (fault == SoundFileFault::SssFormat) ReportError("Bad sound file format %s", fileName);
    if (!sample) ReportError("Error loading %s", fileName);
    return sample;
}

bool HasSssExtension(const char* fileName) {
    const char* dot = strrchr(fileName, '.');
    if (!dot || strpbrk(dot, "\\/")) return false;  // a dot in a folder name is no extension
    return strcasecmp(dot, ".sss") == 0;
}

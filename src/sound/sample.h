// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <vector>

#include "core/ref_count.h"

// The format a PCM sound buffer is made with.
struct WaveFormat {
    uint16_t formatTag = 1;  // always PCM
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t blockAlign = 0;  // bytes per sample frame
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

// Sound data read whole from a file, ready for a PCM buffer: 16-bit samples little-endian,
// 8-bit samples as stored. Shared; the last Release deletes it.
class Sample : public RefCount {
public:
    int32_t size = 0;  // data bytes
    std::vector<uint8_t> data;
    WaveFormat format;
};

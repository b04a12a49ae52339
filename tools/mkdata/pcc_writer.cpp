// SPDX-License-Identifier: GPL-3.0-or-later
#include "mkdata/pcc_writer.h"

#include <cstdio>

namespace {
constexpr size_t MaxRun = 128;

void PutValue(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t(value >> 8));
}

// Number of pixels from `at` equal to pixels[at], at most MaxRun.
size_t RepeatLength(const uint16_t* pixels, size_t count, size_t at) {
    size_t n = 1;
    while (n < MaxRun && at + n < count && pixels[at + n] == pixels[at]) ++n;
    return n;
}
}  // namespace

std::vector<uint8_t> EncodePcc(const uint16_t* pixels, int width, int height) {
    std::vector<uint8_t> out;
    out.push_back(uint8_t(width & 0xFF));
    out.push_back(uint8_t(width >> 8));
    out.push_back(uint8_t(height & 0xFF));
    out.push_back(uint8_t(height >> 8));
    const size_t count = size_t(width) * size_t(height);
    size_t at = 0;
    while (at < count) {
        size_t repeat = RepeatLength(pixels, count, at);
        // A repeat of two costs 3 bytes, the same as carrying the pair in a literal run;
        // standing alone it is cheaper than a literal of two.
        if (repeat >= 2) {
            out.push_back(uint8_t(0x80 | (repeat - 1)));
            PutValue(out, pixels[at]);
            at += repeat;
            continue;
        }
        // Literal run up to the next stretch of three equal pixels.
        size_t length = 1;
        while (length < MaxRun && at + length < count &&
               RepeatLength(pixels, count, at + length) < 3)
            ++length;
        out.push_back(uint8_t(length - 1));
        for (size_t i = 0; i < length; ++i) PutValue(out, pixels[at + i]);
        at += length;
    }
    return out;
}

bool WritePcc(const std::string& path, const uint16_t* pixels, int width, int height) {
    if (width < 1 || width > 65535 || height < 1 || height > 65535) return false;
    std::vector<uint8_t> bytes = EncodePcc(pixels, width, height);
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return (fclose(file) == 0) && ok;
}

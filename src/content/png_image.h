// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PNG pictures in and out of the content tools, through libpng. Reading keeps the file's
// channels (grey, grey and alpha, colour, colour and alpha) at 8 or 16 bits a sample, or
// its palette indices, and its text chunks; writing is done safely: to "<path>.tmp", then a
// rename, so that a failed write leaves nothing behind.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace content {

using PngTexts = std::vector<std::pair<std::string, std::string>>;  // keyword, text

struct PngImage {
    int32_t width = 0, height = 0;
    int32_t channels = 0;           // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
    int32_t bitDepth = 0;           // 8 or 16: samples run up to 255 or 65535
    std::vector<uint16_t> samples;  // rows top first, channels interleaved
    // Indexed files read with keepIndices: one index a pixel and the palette (0xRRGGBB);
    // `samples` then stays empty.
    std::vector<uint8_t> indices;
    std::vector<uint32_t> palette;
    PngTexts texts;

    uint16_t Sample(int32_t x, int32_t y, int32_t channel) const {
        return samples[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels) + size_t(channel)];
    }
    uint16_t MaxSample() const { return bitDepth == 16 ? 65535 : 255; }
    // The text of a chunk with that keyword, or null.
    const std::string* Text(const std::string& keyword) const;
};

// Pictures larger than this on a side are refused: nothing the tools make needs them.
constexpr int32_t MaxPngSide = 16384;

// False with a problem text when the file is missing, damaged or too large.
bool ReadPng(const std::string& path, PngImage& image, std::string& problem, bool keepIndices = false);

bool WritePngGrey16(const std::string& path, int32_t width, int32_t height, const std::vector<uint16_t>& grey,
                    const PngTexts& texts, std::string& problem);
bool WritePngIndexed(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& indices,
                     const std::vector<uint32_t>& palette, const PngTexts& texts, std::string& problem);
// 8-bit RGBA, rows top first, 4 bytes a pixel.
bool WritePngRgba8(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgba,
                   std::string& problem);

}  // namespace content

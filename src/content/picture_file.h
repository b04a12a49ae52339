// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures of other programs as 8-bit RGBA, the form the texture conversions work in.
#include <cstdint>
#include <string>
#include <vector>

namespace content {

// 8-bit RGBA, rows top to bottom, 4 bytes a pixel.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    RgbaPicture() = default;
    RgbaPicture(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    uint8_t* At(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* At(int x, int y) const {
        return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }
};

// Any PNG (grey, palette, RGB, with or without alpha, 8 or 16 bits) as RGBA. The problem in
// words, or "" when read.
std::string ReadPngRgba(const std::string& path, RgbaPicture& picture);
// The same for a PNG file held in memory (a model's embedded texture); `name` says which in
// the problem.
std::string ReadPngRgba(const uint8_t* bytes, size_t size, const std::string& name, RgbaPicture& picture);
// The problem in words, or "" when written (whole, or not at all).
std::string WritePngRgba(const std::string& path, const RgbaPicture& picture);

}  // namespace content

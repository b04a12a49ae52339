// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Full-colour pictures for the texture generator, their mip chains and the palette
// quantizer that turns them into texture files.
#include <cstdint>
#include <string>
#include <vector>

#include "content/pac_writer.h"

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Rgb Scale(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Rgb Hex(uint32_t rgb) {
    return {float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f,
            float(rgb & 255) / 255.0f};
}

// A picture with an opacity per pixel (true = drawn, false = the transparent colour).
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<Rgb> colour;
    std::vector<uint8_t> opaque;

    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), colour(size_t(w * h)), opaque(size_t(w * h), 1) {}
    Rgb& At(int x, int y) { return colour[size_t(y * width + x)]; }
};

// Halves the picture until its smaller side is 2 (at most `maxLevels` levels). A texel of a
// smaller level is opaque when at least half of the four it covers are; its colour is the
// mean of the opaque ones.
std::vector<RgbaImage> MipChain(const RgbaImage& top, int maxLevels = 8);

// An indexed texture: the palette (at most 256 colours; the transparent colour 0xFF00FF last
// when any texel is transparent) and one indexed picture per level.
struct IndexedTexture {
    std::vector<uint32_t> palette;
    std::vector<PacImage> levels;
};

// Median cut over the texels of all levels, refined by two k-means passes; deterministic.
// Opaque colours never come out as one of the two transparent key colours.
IndexedTexture Quantize(const std::vector<RgbaImage>& levels, int maxColours = 256);

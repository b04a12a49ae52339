// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texture generator's drawing kit: tiling value and cellular noise over texture
// coordinates u, v in 0..1, and the painter that fills a picture from a function of (u, v).
#include <algorithm>
#include <cmath>
#include <functional>

#include "content/lattice_hash.h"
#include "mkdata/texture_image.h"

namespace texnoise {

constexpr float Pi = 3.14159265f;

inline int Wrap(int v, int period) { return ((v % period) + period) % period; }
inline float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
inline float Clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }
inline float SmoothStep(float a, float b, float v) { return Smooth(Clamp01((v - a) / (b - a))); }

// Value noise on a lattice that repeats every (px, py) cells; x, y in lattice units.
inline float ValueNoise(float x, float y, int px, int py, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float tx = Smooth(x - fx), ty = Smooth(y - fy);
    auto at = [&](int dx, int dy) {
        return lattice::Unit(lattice::Hash(uint32_t(Wrap(ix + dx, px)), uint32_t(Wrap(iy + dy, py)), seed));
    };
    const float a = at(0, 0) + (at(1, 0) - at(0, 0)) * tx;
    const float b = at(0, 1) + (at(1, 1) - at(0, 1)) * tx;
    return a + (b - a) * ty;
}

// Fractal noise in 0..1; tiles seamlessly because every octave's lattice repeats a whole
// number of times across the texture.
inline float Fbm(float u, float v, int fx, int fy, int octaves, uint32_t seed, float gain = 0.5f) {
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        const int sx = fx << o, sy = fy << o;
        sum += ValueNoise(u * float(sx), v * float(sy), sx, sy, seed + uint32_t(o) * 101u) * amp;
        norm += amp;
        amp *= gain;
    }
    return sum / norm;
}
inline float Fbm(float u, float v, int f, int octaves, uint32_t seed, float gain = 0.5f) {
    return Fbm(u, v, f, f, octaves, seed, gain);
}

// Cellular noise: distances (in cell units) to the nearest and second nearest feature
// point, one point per cell, the cells repeating across the texture.
struct Cell {
    float f1 = 9, f2 = 9;
    uint32_t id = 0;
    float dx = 0, dy = 0;  // from the nearest point to (u, v), cell units
};
inline Cell Worley(float u, float v, int cx, int cy, uint32_t seed) {
    const float x = u * float(cx), y = v * float(cy);
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    Cell c;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const uint32_t h = lattice::Hash(uint32_t(Wrap(ix + i, cx)), uint32_t(Wrap(iy + j, cy)), seed);
            const float px = float(ix + i) + 0.1f + 0.8f * lattice::Unit(h);
            const float py = float(iy + j) + 0.1f + 0.8f * lattice::Unit(h >> 7 ^ h * 31u);
            const float dx = x - px, dy = y - py;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < c.f1) {
                c.f2 = c.f1;
                c.f1 = d;
                c.id = h;
                c.dx = dx;
                c.dy = dy;
            } else if (d < c.f2) {
                c.f2 = d;
            }
        }
    return c;
}

using Painter = std::function<void(float u, float v, Rgb& colour, bool& opaque)>;

inline RgbaImage Paint(int width, int height, const Painter& paint) {
    RgbaImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool opaque = true;
            Rgb c;
            paint((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height), c, opaque);
            image.At(x, y) = c;
            image.opaque[size_t(y * width + x)] = opaque;
        }
    return image;
}

}  // namespace texnoise

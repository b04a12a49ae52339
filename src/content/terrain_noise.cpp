// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/terrain_noise.h"

#include <algorithm>

namespace content {

float HashUnit(uint32_t a, uint32_t b, uint32_t seed) { return lattice::Unit(lattice::Hash(a, b, seed)); }

float SmoothStep(float edge0, float edge1, float v) {
    float t = std::clamp((v - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float ValueNoise(float x, float z, uint32_t seed) {
    const float fx = std::floor(x), fz = std::floor(z);
    // Lattice corners are offset by 4096, so small negative coordinates hash as unsigned values.
    const uint32_t ix = uint32_t(int32_t(fx) + 4096), iz = uint32_t(int32_t(fz) + 4096);
    // The smoothed fractions blend the four corner values bilinearly; at a lattice point the
    // result is that corner's value.
    const float tx = SmoothStep(0, 1, x - fx), tz = SmoothStep(0, 1, z - fz);
    const float a = HashUnit(ix, iz, seed), b = HashUnit(ix + 1, iz, seed);
    const float c = HashUnit(ix, iz + 1, seed), d = HashUnit(ix + 1, iz + 1, seed);
    const float low = a + (b - a) * tx, high = c + (d - c) * tx;
    return low + (high - low) * tz;
}

float Fractal(float x, float z, float scale, int octaves, uint32_t seed) {
    float sum = 0, amplitude = 1, norm = 0, frequency = 1.0f / scale;
    for (int o = 0; o < octaves; ++o) {
        // Each octave doubles the frequency, halves the weight and shifts the seed by 977.
        // Dividing by the summed weights keeps the result in 0..1; 4 octaves divide by 1.875.
        sum += amplitude * ValueNoise(x * frequency, z * frequency, seed + uint32_t(o) * 977u);
        norm += amplitude;
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    return sum / norm;
}

}  // namespace content

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The noise behind the world's terrain and its painting: value noise on the lattice hash,
// summed in octaves. Our own and exact, so that every run on every machine makes the same
// world and paints it the same way.
#include <cmath>
#include <cstdint>

#include "content/lattice_hash.h"

namespace content {

float HashUnit(uint32_t a, uint32_t b, uint32_t seed);                     // 0..1
float ValueNoise(float x, float z, uint32_t seed);                         // 0..1, lattice spacing 1
float Fractal(float x, float z, float scale, int octaves, uint32_t seed);  // 0..1
float SmoothStep(float edge0, float edge1, float v);

// A point on the grid in grid units (world units / 50): x east, z north.
struct GridPoint {
    float x = 0, z = 0;
};

inline float Distance(GridPoint a, GridPoint b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace content

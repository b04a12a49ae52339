// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <vector>

#include "landscape/landscape.h"
#include "shapes/shape_draw.h"

// The tables DrawTerrain fills each frame, kept between frames so that drawing allocates
// only when the view rectangle grows.
struct TerrainBuffers {
    TransformedShape view{0, 0};  // view positions, clip codes, screen positions, normals
    std::vector<float> surface;   // surface heights with a one-vertex margin
    std::vector<uint8_t> water;   // water vertices, same layout as surface
    std::vector<uint8_t> culled;  // per cell of the rectangle
    std::vector<uint8_t> marked;  // per vertex of the rectangle
    std::vector<float> u, v;      // texture coordinates in grid units, per vertex
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <vector>

#include "raster/poly_vertex.h"

// A slow rasterizer written pixel by pixel from the drawing rules, used to check the real
// one. It shares no code with it.
struct RefTexture {
    std::vector<uint8_t> texels;
    int width = 0, height = 0;
    int uMask = 0, vMask = 0, log2Width = 0;
    int key = -1;
    std::vector<const uint16_t*> tables;  // 256 entries
};

struct RefFrame {
    int width = 0, height = 0;
    int colourStride = 0, depthStride = 0;  // in elements
    uint16_t* colour = nullptr;
    int32_t* depth = nullptr;
};

// Returns the number of pixels written.
int RefDrawTriangle(const RefFrame& frame, int depthBias, const PolyVertex& a, const PolyVertex& b,
                    const PolyVertex& c, const RefTexture& texture);

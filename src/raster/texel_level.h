// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

// One mip level as the rasterizer reads it: palette indices, their size, the masks that wrap
// texel coordinates, the transparent index and the shading rows of its palette.
struct TexelLevel {
    uint8_t* data = nullptr;  // width*height palette indices, null when not loaded
    int32_t width = 0;
    int32_t height = 0;
    int32_t uMask = 0;  // width - 1 (power-of-two widths only)
    int32_t vMask = 0;  // (height - 1) << log2Width
    int32_t log2Width = 0;
    int32_t transparentIndex = -1;        // palette index drawn as transparent, -1 = none
    const uint16_t* shadeRows = nullptr;  // the ShadeRows of its palette (shade_tables.h)

    // Sets the size and works out the masks. A width that is not a power of two keeps the
    // masks 0: such a level samples its first texel only.
    void SetSize(int32_t levelWidth, int32_t levelHeight);
};

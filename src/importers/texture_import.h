// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture of another program made into a texture of the program: one palette of at most
// 256 colours shared by every mip level, the transparent colour for see-through texels, the
// levels filtered from the full picture in linear light.
#include <cstdint>
#include <string>
#include <vector>

#include "content/pac_writer.h"
#include "content/picture_file.h"

namespace content {

struct TextureImportOptions {
    int maxLevels = 8;       // 1..8: the program reads at most eight
    bool keyColour = false;  // texels of the transparent colours themselves are see-through too
    bool resize = false;     // sides that are not powers of two are resampled to the nearest
};

struct ImportedTexture {
    std::vector<uint32_t> palette;  // 0x00RRGGBB; the transparent colour last when used
    std::vector<PacImage> levels;   // largest first
};

// Texture sides the program draws: powers of two from 2 to 4096.
constexpr int TextureSideMin = 2;
constexpr int TextureSideMax = 4096;
bool IsTextureSide(int side);
// The power of two nearest to `side` (in ratio), within the range above.
int NearestTextureSide(int side);

// Resamples in linear light: an area filter when shrinking, a smooth one when enlarging. An
// alpha below half counts as see-through and gives no colour to its neighbours.
RgbaPicture ResizePicture(const RgbaPicture& picture, int width, int height);

// The whole conversion. The problem in words (naming the nearest allowed sizes when a side
// is not a power of two and resizing was not asked for), or "" when `out` was filled.
std::string ImportTexture(const RgbaPicture& picture, const TextureImportOptions& options,
                          ImportedTexture& out);

}  // namespace content

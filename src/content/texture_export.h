// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texture files of the program back to pictures, through the program's own texture reader.
#include <cstdint>
#include <string>
#include <vector>

#include "content/pac_writer.h"
#include "content/picture_file.h"

namespace content {

struct TextureFile {
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    int transparentIndex = -1;      // as the program finds it: the last transparent colour
    std::vector<PacImage> levels;   // the levels the program reads, largest first
};

// Reads the file as the program's texture bank reads it. The problem in words, or "".
std::string ReadTextureFile(const std::string& path, TextureFile& texture);

// One level as RGBA: transparent texels get alpha 0 (and the colour of their palette entry).
RgbaPicture LevelPicture(const TextureFile& texture, int level);

}  // namespace content

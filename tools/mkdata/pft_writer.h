// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes bitmap fonts: space width, glyph height, glyph count, the widths, then the pixels
// row by row across all glyphs. The inverse of the program's font reader.
#include <cstdint>
#include <string>
#include <vector>

struct GlyphBitmap {
    int width = 0;
    std::vector<uint8_t> pixels;  // height rows of `width` bytes; 0 = empty, else ink
};

std::vector<uint8_t> EncodePft(int spaceWidth, int height, const std::vector<GlyphBitmap>& glyphs);
bool WritePft(const std::string& path, int spaceWidth, int height,
              const std::vector<GlyphBitmap>& glyphs);

// The program's 12-pixel proportional font (codes 32..126), drawn for this project.
struct FontDesign {
    int spaceWidth = 0;
    int height = 0;
    std::vector<GlyphBitmap> glyphs;  // glyph k is code 32 + k
};
FontDesign Arial12Design();

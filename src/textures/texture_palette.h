// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

struct FileBuffer;

// The colours of one texture as read from its file.
struct TexturePalette {
    int32_t count = 0;
    uint32_t* colours = nullptr;   // 0x00RRGGBB
    uint16_t* colour15 = nullptr;  // red >> 3 in bits 10..14, green >> 3 in 5..9, blue >> 3 in 0..4
    int32_t transparentIndex = -1;

    TexturePalette() = default;
    TexturePalette(const TexturePalette&) = delete;
    TexturePalette& operator=(const TexturePalette&) = delete;
    ~TexturePalette() { Clear(); }

    void Clear();
};

// 15-bit key of a 0x00RRGGBB colour.
inline uint16_t Colour15(uint32_t rgb) {
    return uint16_t(((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 | ((rgb >> 3) & 31));
}

// Both read a palette at the buffer's position: 0 = read; 1 = count above 256; -1 = the file
// ended early or nothing follows the palette (the palette is then left empty).
int ReadPalette(FileBuffer& file, TexturePalette& palette);
int SkipPalette(FileBuffer& file);

// The name a texture is read from: an extension (the text from the first '.') equal to
// ".paa" in any letter case becomes ".pac".
std::string PacFileName(const std::string& name);

// Maximum length of a stored texture name (the bank keeps a 32-byte copy).
constexpr int TextureNameMax = 31;

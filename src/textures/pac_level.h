// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "raster/texel_level.h"

class TextureHeap;
struct HeapBlock;
struct FileBuffer;
struct TexturePalette;

// One decoded mip level of a texture: the texels the rasterizer reads, plus what the bank
// needs to load and free them.
struct PacLevel : TexelLevel {
    int32_t format = 0;  // always 0: 8-bit palette indices
    TextureHeap* heap = nullptr;
    HeapBlock* block = nullptr;  // heap block holding the texels, null when not loaded
    void* lruNode = nullptr;     // node in the bank's list of loaded levels

    int ScanHeader(FileBuffer& file, int32_t format);
    int SkipLevel(FileBuffer& file);
    int Load(FileBuffer& file, TextureHeap& heap, const TexturePalette& palette);
    void Free();
};

// Decodes the level record at the buffer's position into width*height bytes at
// `destination` (format 0). 0 = decoded and something follows; 1 = the terminator;
// -1 = bad or truncated data, or a record whose size is not width x height. Never writes
// more than width*height bytes nor reads outside the buffer.
int DecodePacLevel(FileBuffer& file, uint8_t* destination, int32_t width, int32_t height);

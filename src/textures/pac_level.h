#pragma once
#include <cstdint>

class TextureHeap;
struct HeapBlock;
struct FileBuffer;
struct TexturePalette;

// One decoded mip level of a texture. The span routines read texels, masks and shading
// tables from it; the bank loads and frees its pixels.
struct PacLevel {
    uint8_t* data = nullptr;       // width*height palette indices, null when not loaded
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;            // always 0: 8-bit palette indices
    TextureHeap* heap = nullptr;
    HeapBlock* block = nullptr;    // heap block holding the texels, null when not loaded
    int32_t uMask = 0;             // width - 1 (power-of-two widths only)
    int32_t vMask = 0;             // (height - 1) << log2Width
    int32_t log2Width = 0;
    int32_t transparentIndex = -1; // palette index drawn as transparent, -1 = none
    const uint16_t* const* shadeTables = nullptr;  // per palette index, 288 pixels
    void* lruNode = nullptr;       // node in the bank's list of loaded levels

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

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "raster/frame_buffer.h"

// 288 finished pixels per texel colour: entries 0..31 are the light levels without fog,
// entry 32 + 32*g + j is light group g (levels 4g..4g+3) at fog step j.
constexpr int ShadeTableSize = 288;
using ShadeTable = std::array<uint16_t, ShadeTableSize>;

struct ShadeColors {
    float ambient[4] = {0.6f, 0.6f, 0.8f, 0.0f};
    float diffuse[4] = {0.8f, 0.8f, 0.6f, 0.0f};
    float fog[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

void BuildShadeTable(uint16_t colour15, const ShadeColors& colors, const PixelFormat& format,
                     uint16_t* table);

// The shading tables of one palette turned index-major, as the span loops read them: row i
// holds shading index i of all 256 palette indices (rows[i * ShadeRowLength + texel]). A
// run of pixels with one shading index reads a single row (512 bytes, 8 cache lines)
// instead of one line in each of up to 256 colour tables, and a pixel costs two dependent
// reads (texel, row entry) instead of three (texel, table pointer, entry). 288 x 256 x 2
// bytes = 144 KiB per palette, built by the owner of the palette's colour tables (the
// texture bank once per shared ramp, the replay once per texture) from those tables, and
// built again whenever they change (a new fog colour).
constexpr int ShadeRowLength = 256;
using ShadeRows = std::array<uint16_t, ShadeTableSize * ShadeRowLength>;

// Fills rows from the 256 colour tables of a palette (tables[texel] is a ShadeTable).
void BuildShadeRows(const uint16_t* const* tables, uint16_t* rows);

// Tables shared by every texture, keyed by the 15-bit colour (red in bits 10..14, green
// 5..9, blue 0..4), built on first use and never freed while the cache lives.
class ShadeTableCache {
public:
    explicit ShadeTableCache(const PixelFormat& format);
    ~ShadeTableCache();

    // The table of a colour, built when first asked for.
    const uint16_t* TableFor(uint16_t colour15);
    // Stores the fog colour and rebuilds every table present, in cache order.
    void SetFogColor(const float rgba[4]);

    const ShadeColors& Colors() const { return colors_; }
    const PixelFormat& Format() const { return format_; }

private:
    PixelFormat format_;
    ShadeColors colors_;
    std::vector<std::unique_ptr<ShadeTable>> tables_;  // 32768 slots, null until needed
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/shade_tables.h"

#include <cmath>

namespace {

constexpr int CacheSlots = 32768;

struct Rgb {
    float r, g, b;
};

// One channel value: max*c, rounded to nearest and kept inside 0..max. The clamp is done
// on the float first so that a NaN or huge component (a bad fog colour) cannot reach the
// integer conversion; for finite values the result is the same as rounding first.
int32_t ChannelValue(float c, int32_t maximum) {
    float v = float(maximum) * c;
    if (!(v >= 0.0f)) return 0;
    if (v >= float(maximum)) return maximum;
    return int32_t(lrintf(v));
}

uint16_t Pixel(const Rgb& c, const PixelFormat& format) {
    return format.Pack(ChannelValue(c.r, format.redMax), ChannelValue(c.g, format.greenMax),
                       ChannelValue(c.b, format.blueMax));
}

}  // namespace

void BuildShadeTable(uint16_t colour15, const ShadeColors& colors, const PixelFormat& format,
                     uint16_t* table) {
    constexpr double inv31 = 1.0 / 31.0;
    const float r = float(double((colour15 >> 10) & 31) * inv31);
    const float g = float(double((colour15 >> 5) & 31) * inv31);
    const float b = float(double(colour15 & 31) * inv31);

    const float* ambient = colors.ambient;
    const float* diffuse = colors.diffuse;
    const float* fog = colors.fog;

    // Light ramp: ambient plus diffuse at the middle of each of the 32 light steps.
    Rgb step{diffuse[0] * (1.0f / 32.0f), diffuse[1] * (1.0f / 32.0f), diffuse[2] * (1.0f / 32.0f)};
    Rgb cur{ambient[0] + step.r * 0.5f, ambient[1] + step.g * 0.5f, ambient[2] + step.b * 0.5f};
    for (int level = 0; level < 32; ++level) {
        table[level] = Pixel(Rgb{cur.r * r, cur.g * g, cur.b * b}, format);
        cur.r += step.r;
        cur.g += step.g;
        cur.b += step.b;
    }

    // Fog ramps: eight light groups, each blended in 31 steps towards the fog colour.
    const Rgb groupStep{diffuse[0] * 0.125f, diffuse[1] * 0.125f, diffuse[2] * 0.125f};
    Rgb base{ambient[0], ambient[1], ambient[2]};
    constexpr float fogFraction = 1.0f / 31.0f;
    for (int group = 0; group < 8; ++group) {
        Rgb lit{base.r * r, base.g * g, base.b * b};
        const Rgb fogStep{(fog[0] - lit.r) * fogFraction, (fog[1] - lit.g) * fogFraction,
                          (fog[2] - lit.b) * fogFraction};
        uint16_t* out = table + 32 + 32 * group;
        for (int j = 0; j < 32; ++j) {
            out[j] = Pixel(lit, format);
            lit.r += fogStep.r;
            lit.g += fogStep.g;
            lit.b += fogStep.b;
        }
        base.r += groupStep.r;
        base.g += groupStep.g;
        base.b += groupStep.b;
    }
}

void BuildShadeRows(const uint16_t* const* tables, uint16_t* rows) {
    for (int texel = 0; texel < ShadeRowLength; ++texel) {
        const uint16_t* table = tables[texel];
        for (int index = 0; index < ShadeTableSize; ++index) rows[index * ShadeRowLength + texel] = table[index];
    }
}

ShadeTableCache::ShadeTableCache(const PixelFormat& format) : format_(format), tables_(CacheSlots) {}

ShadeTableCache::~ShadeTableCache() = default;

const uint16_t* ShadeTableCache::TableFor(uint16_t colour15) {
    std::unique_ptr<ShadeTable>& slot = tables_[colour15 & (CacheSlots - 1)];
    if (!slot) {
        slot = std::make_unique<ShadeTable>();
        BuildShadeTable(uint16_t(colour15 & (CacheSlots - 1)), colors_, format_, slot->data());
    }
    return slot->data();
}

void ShadeTableCache::SetFogColor(const float rgba[4]) {
    for (int i = 0; i < 4; ++i) colors_.fog[i] = rgba[i];
    for (int colour = 0; colour < CacheSlots; ++colour) {
        if (tables_[colour]) BuildShadeTable(uint16_t(colour), colors_, format_, tables_[colour]->data());
    }
}

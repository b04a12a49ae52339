// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "raster/shade_tables.h"

namespace {

// The raster library does not link the engine's mask analysis; spell the two layouts out.
const PixelFormat kRgb565{11, 5, 0, 31, 63, 31};
const PixelFormat kRgb555{10, 5, 0, 31, 31, 31};

uint16_t Colour15(int r, int g, int b) { return uint16_t(r << 10 | g << 5 | b); }

struct Channels {
    int r, g, b;
};

Channels Split(uint16_t pixel, const PixelFormat& f) {
    return {(pixel >> f.redShift) & f.redMax, (pixel >> f.greenShift) & f.greenMax,
            (pixel >> f.blueShift) & f.blueMax};
}

ShadeTable Build(uint16_t colour15, const ShadeColors& colors, const PixelFormat& format) {
    ShadeTable t{};
    BuildShadeTable(colour15, colors, format, t.data());
    return t;
}

TEST(ShadeTables, WhiteAtFullLightIsWhiteInBothFormats) {
    for (const PixelFormat& f : {kRgb565, kRgb555}) {
        ShadeTable t = Build(Colour15(31, 31, 31), ShadeColors{}, f);
        EXPECT_EQ(t[31], f.Pack(f.redMax, f.greenMax, f.blueMax));
    }
}

// Entry values worked out by hand from the ramps: light level L shows the texel lit by
// ambient + diffuse*(L+0.5)/32; light group g starts from ambient + diffuse*g/8.
TEST(ShadeTables, RampEntriesMatchHandComputedValues) {
    const PixelFormat f = kRgb565;
    ShadeTable t = Build(Colour15(16, 8, 31), ShadeColors{}, f);
    // L = 0: light (0.6125, 0.6125, 0.809375); texel (16/31, 8/31, 1).
    // red 31*0.6125*16/31 = 9.8 -> 10; green 63*0.6125*8/31 = 9.958 -> 10; blue 31*0.809375 = 25.09 -> 25.
    EXPECT_EQ(t[0], f.Pack(10, 10, 25));
    // L = 10: light (0.6 + 0.8*10.5/32, ..) = (0.8625, 0.8625, 0.996875).
    // red 31*0.8625*16/31 = 13.8 -> 14; green 63*0.8625*8/31 = 14.02 -> 14; blue 30.90 -> 31.
    EXPECT_EQ(t[10], f.Pack(14, 14, 31));
    // Group 2 (light 0.6 + 0.2 = 0.8, 0.8, 0.95) without fog step: red 12.8 -> 13,
    // green 63*0.8*8/31 = 13.006 -> 13, blue 29.45 -> 29.
    EXPECT_EQ(t[32 + 64], f.Pack(13, 13, 29));
    // With the default black fog every group ends at black.
    for (int g = 0; g < 8; ++g) EXPECT_EQ(t[32 + 32 * g + 31], 0) << g;
}

TEST(ShadeTables, BlackTexelRunsFromBlackToFogColour) {
    for (const PixelFormat& f : {kRgb565, kRgb555}) {
        ShadeColors colors;
        colors.fog[0] = 1.0f;
        colors.fog[1] = 0.6f;
        colors.fog[2] = 0.25f;
        ShadeTable t = Build(0, colors, f);
        for (int l = 0; l < 32; ++l) EXPECT_EQ(t[l], 0);
        const uint16_t fogPixel = f.Pack(f.redMax, int(lrintf(f.greenMax * 0.6f)), int(lrintf(f.blueMax * 0.25f)));
        for (int g = 0; g < 8; ++g) {
            EXPECT_EQ(t[32 + 32 * g], 0);
            EXPECT_EQ(t[32 + 32 * g + 31], fogPixel);
            // The blend moves monotonically towards the fog colour.
            for (int j = 1; j < 32; ++j) {
                Channels a = Split(t[32 + 32 * g + j - 1], f), b = Split(t[32 + 32 * g + j], f);
                EXPECT_LE(a.r, b.r);
                EXPECT_LE(a.g, b.g);
                EXPECT_LE(a.b, b.b);
            }
        }
    }
}

TEST(ShadeTables, OutOfRangeComponentsClampToChannelLimits) {
    const PixelFormat f = kRgb555;
    ShadeColors colors;
    colors.ambient[0] = -1.0f;          // product below 0
    colors.ambient[1] = 5.0f;           // far above the maximum
    colors.ambient[2] = std::nanf("");  // no number at all
    colors.fog[0] = std::numeric_limits<float>::infinity();
    ShadeTable t = Build(Colour15(31, 31, 31), colors, f);
    Channels c = Split(t[0], f);
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.g, 31);
    EXPECT_EQ(c.b, 0);
    for (uint16_t p : t) EXPECT_EQ(p & 0x8000, 0);  // nothing spills into the unused bit
}

TEST(ShadeTables, CacheSharesTablesAndRebuildsThemOnFogChange) {
    ShadeTableCache cache(kRgb565);
    const uint16_t* grey = cache.TableFor(Colour15(10, 10, 10));
    EXPECT_EQ(cache.TableFor(Colour15(10, 10, 10)), grey);
    EXPECT_NE(cache.TableFor(Colour15(10, 10, 11)), grey);
    EXPECT_EQ(cache.TableFor(0x8000 | Colour15(10, 10, 10)), grey);  // the unused top bit is ignored

    const float fog[4] = {0.2f, 0.4f, 0.9f, 1.0f};
    cache.SetFogColor(fog);
    EXPECT_EQ(cache.TableFor(Colour15(10, 10, 10)), grey);  // same table, new contents
    ShadeTable expected = Build(Colour15(10, 10, 10), cache.Colors(), cache.Format());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), grey));
    EXPECT_EQ(grey[32 + 31], cache.Format().Pack(int(lrintf(31 * 0.2f)), int(lrintf(63 * 0.4f)),
                                                 int(lrintf(31 * 0.9f))));

    ShadeTable before;
    std::copy(grey, grey + ShadeTableSize, before.begin());
    cache.SetFogColor(fog);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), grey));
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "app/screenshot.h"

namespace {

TEST(ScreenshotTest, ChannelsExpandByRepeatingTheirTopBits) {
    struct Case {
        uint32_t value;
        int32_t bits;
        uint8_t expected;
    } cases[] = {
        // clang-format off
        {0, 5, 0}, {1, 5, 8}, {16, 5, 132}, {30, 5, 247}, {31, 5, 255},
        {0, 6, 0}, {1, 6, 4}, {32, 6, 130}, {62, 6, 251}, {63, 6, 255},
        // clang-format on
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandChannel(c.value, c.bits), c.expected) << c.value << "/" << c.bits;
    for (uint32_t v = 0; v < 32; ++v) EXPECT_EQ(ExpandChannel(v, 5), uint8_t(v << 3 | v >> 2)) << v;
    for (uint32_t v = 0; v < 64; ++v) EXPECT_EQ(ExpandChannel(v, 6), uint8_t(v << 2 | v >> 4)) << v;
}

TEST(ScreenshotTest, FramesDecodeInEitherLayoutAndSkipThePadding) {
    // Two rows of two pixels, each row followed by one pixel of padding.
    const uint16_t rgb565[] = {0xF800, 0x07E0, 0xBEEF, 0x001F, 0x8410, 0xBEEF};
    const std::vector<uint8_t> expected565 = {255, 0, 0, 0, 255, 0, 0, 0, 255, 132, 130, 132};
    EXPECT_EQ(DecodeFrameRgb(rgb565, 2, 2, 6, PixelFormat::Rgb565()), expected565);

    const uint16_t rgb555[] = {0x7C00, 0x03E0, 0xBEEF, 0x001F, 0x4210, 0xBEEF};
    const std::vector<uint8_t> expected555 = {255, 0, 0, 0, 255, 0, 0, 0, 255, 132, 132, 132};
    EXPECT_EQ(DecodeFrameRgb(rgb555, 2, 2, 6, PixelFormat::Rgb555()), expected555);
    // The unused top bit of the 5-5-5 layout does not leak into red.
    const uint16_t highBit[] = {0x8000};
    EXPECT_EQ(DecodeFrameRgb(highBit, 1, 1, 2, PixelFormat::Rgb555()), (std::vector<uint8_t>{0, 0, 0}));
}

}  // namespace

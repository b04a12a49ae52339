// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/engine_dd.h"
#include "engine/engine_dd_full.h"
#include "engine/title_screen.h"

namespace {

TEST(PixelFormatTest, ChannelShiftsAndMaximaFromMasks) {
    const PixelFormat rgb565 = PixelFormat::Rgb565();
    EXPECT_EQ(rgb565.redShift, 11);
    EXPECT_EQ(rgb565.greenShift, 5);
    EXPECT_EQ(rgb565.blueShift, 0);
    EXPECT_EQ(rgb565.redMax, 31);
    EXPECT_EQ(rgb565.greenMax, 63);
    EXPECT_EQ(rgb565.blueMax, 31);
    const PixelFormat rgb555 = PixelFormat::Rgb555();
    EXPECT_EQ(rgb555.redShift, 10);
    EXPECT_EQ(rgb555.greenShift, 5);
    EXPECT_EQ(rgb555.greenMax, 31);
}

// Red and blue keep the same 5-bit values in both formats; green is 50 of 63 in 5-6-5 and 25 of 31
// in 5-5-5, the same shade at half the precision.
TEST(ClearColourTest, LightSkyBlueInBothFormats) {
    EXPECT_EQ(EngineDD::ClearColour(PixelFormat::Rgb565()), (16 << 11) | (50 << 5) | 28);
    EXPECT_EQ(EngineDD::ClearColour(PixelFormat::Rgb555()), (16 << 10) | (25 << 5) | 28);
}

// `expected` is the index into `modes` of the chosen mode, or -1 when the list is empty.
struct ModeCase {
    std::vector<platform::Size> modes;
    int32_t width, height;
    int expected;
};

TEST(ChooseDisplayModeTest, ClosestModeWithTiesToTheFirst) {
    const std::vector<platform::Size> three = {{640, 480}, {800, 600}, {1024, 768}};
    const ModeCase cases[] = {
        {three, 800, 600, 1},
        {three, 700, 500, 0},                     // 80 against 200
        {{{640, 480}, {660, 500}}, 650, 490, 0},  // equal distance: the first found
        {three, 0, 200, 0},                       // -x= gives a width of 0
        {{}, 800, 600, -1},                       // no 16-bit mode: the request stands
    };
    for (const ModeCase& c : cases) {
        DisplayMode list[MaxDisplayModes + 1];
        EXPECT_EQ(ChooseDisplayMode(c.modes, c.width, c.height, list), c.expected)
            << c.width << "x" << c.height;
        // Whatever is chosen, the filled list ends with a zero-width entry right after the listed
        // modes.
        EXPECT_EQ(list[c.modes.size()].width, 0);
    }
}

// Widths run from 100 to 490 in steps of 10: the list holds only the first 32 (the last is 100 +
// 31*10 = 410) before its zero terminator, yet the exact match, index 39, is still found.
TEST(ChooseDisplayModeTest, ListsTheFirst32ButChoosesAmongAll) {
    std::vector<platform::Size> modes;
    for (int i = 0; i < 40; ++i) modes.push_back({100 + 10 * i, 100});
    DisplayMode list[MaxDisplayModes + 1];
    EXPECT_EQ(ChooseDisplayMode(modes, 490, 100, list), 39);
    EXPECT_EQ(list[31].width, 410);
    EXPECT_EQ(list[32].width, 0);
    EXPECT_EQ(list[32].height, 0);
}

// The value is in hundredths: 3750 reads as 37.50; one integer digit is padded with a space, and
// three digits make the text one character longer.
TEST(FrameRateTextTest, TwoDigitsAndTwoDecimals) {
    char text[16];
    EngineDD::FormatFps(3750, text);
    EXPECT_STREQ(text, "37.50");
    EngineDD::FormatFps(525, text);
    EXPECT_STREQ(text, " 5.25");
    EngineDD::FormatFps(12345, text);
    EXPECT_STREQ(text, "123.45");
}

// The deadline lies 3000 ticks ahead, past the 32-bit wrap, so it falls below `start` numerically;
// it must still be ahead for up to 2999 ticks and reached at exactly 3000.
TEST(TitleDeadlineTest, SignedDifferenceAcrossTheWrap) {
    const uint32_t start = 0xFFFFFFFFu - 1000;  // the timer wraps during the wait
    const uint32_t deadline = start + 3000;
    EXPECT_TRUE(BeforeDeadline(deadline, start));
    EXPECT_TRUE(BeforeDeadline(deadline, start + 2999));
    EXPECT_FALSE(BeforeDeadline(deadline, start + 3000));
    EXPECT_FALSE(BeforeDeadline(deadline, start + 3001));
}

}  // namespace

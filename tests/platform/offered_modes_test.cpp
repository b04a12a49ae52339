// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// Joins each mode as "WxH " with a trailing space, so the expected strings below end in a space
// and an empty list gives an empty string.
std::string Listed(const std::vector<platform::Size>& modes) {
    std::string text;
    for (const platform::Size& mode : modes)
        text += std::to_string(mode.width) + "x" + std::to_string(mode.height) + " ";
    return text;
}

TEST(OfferedModesTest, ClassicThenWideSizesUpToTheDesktopThenTheDesktop) {
    struct Case {
        platform::Size desktop;
        const char* expected;
    };
    // Each string is the exact order expected. The 1920x1080 desktop shows that a desktop size
    // already in the list appears only once. In that case 1600x1200 is left out because it is
    // taller than 1080.
    const Case cases[] = {
        {{1920, 1080},
         "320x200 320x240 400x300 512x384 640x400 640x480 800x600 1024x768 1152x864 1280x960 1280x1024 "
         "1280x720 1366x768 1600x900 1280x800 1440x900 1680x1050 1920x1080 "},
        {{3840, 2160},
         "320x200 320x240 400x300 512x384 640x400 640x480 800x600 1024x768 1152x864 1280x960 1280x1024 "
         "1600x1200 1280x720 1366x768 1600x900 1920x1080 2560x1440 1280x800 1440x900 1680x1050 1920x1200 "
         "2560x1600 3840x2160 "},
        // A desktop of no listed size comes last; a size wider or taller than it is left out.
        {{1280, 800},
         "320x200 320x240 400x300 512x384 640x400 640x480 800x600 1024x768 1280x720 1280x800 "},
        {{1000, 700}, "320x200 320x240 400x300 512x384 640x400 640x480 800x600 1000x700 "},
    };
    // Comparing whole strings makes a failure print the full list that came back.
    for (const Case& c : cases) EXPECT_EQ(Listed(platform::OfferedModes(c.desktop)), c.expected);
}

TEST(OfferedModesTest, DesktopSizeFromText) {
    struct Case {
        const char* text;
        bool valid;
        platform::Size size;
    };
    // The cases mark the limits: 16 and 16384 are accepted, while 16385, a zero size, a number too
    // long to fit, a sign, an uppercase X and a trailing space are rejected.
    const Case cases[] = {
        // clang-format off
        {"3840x2160", true, {3840, 2160}}, {"2560x1440", true, {2560, 1440}},
        {"16x16", true, {16, 16}},         {"16384x16384", true, {16384, 16384}},
        {"", false, {}},                   {"1920", false, {}},
        {"1920x", false, {}},              {"x1080", false, {}},
        {"1920X1080", false, {}},          {"1920x1080 ", false, {}},
        {"-1920x1080", false, {}},         {"0x0", false, {}},
        {"16385x100", false, {}},          {"99999999999x1080", false, {}},
        // clang-format on
    };
    for (const Case& c : cases) {
        // The 7x7 starting value shows whether a rejected text still wrote to the size.
        platform::Size size{7, 7};
        EXPECT_EQ(platform::ParseDesktopSize(c.text, size), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(size.width, c.size.width) << c.text;
            EXPECT_EQ(size.height, c.size.height) << c.text;
        } else {
            EXPECT_EQ(size.width, 7) << "left as it was: " << c.text;
        }
    }
    // A null text must return false without being read as a string.
    platform::Size untouched;
    EXPECT_FALSE(platform::ParseDesktopSize(nullptr, untouched));
}

}  // namespace

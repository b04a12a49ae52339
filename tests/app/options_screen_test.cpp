#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/mouse_adjust.h"
#include "app/options_screen.h"
#include "app/recording_file.h"
#include "app/window_placement.h"
#include "platform/platform.h"

namespace {

using platform::VkDown;
using platform::VkLeft;
using platform::VkRight;
using platform::VkUp;

std::string LineStartingWith(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0) return line;
    return "";
}

TEST(OptionsScreen, KeysChooseChangeAndClose) {
    OptionsScreen screen;
    EXPECT_EQ(screen.OnKey(VkRight), OptionsScreen::Outcome::None);  // closed: nothing
    screen.Open(Settings{});
    const size_t lineCount = screen.Lines().size();
    EXPECT_EQ(screen.Marked(), 0u);
    EXPECT_EQ(screen.OnKey(VkUp), OptionsScreen::Outcome::None);  // wraps to the last line
    EXPECT_EQ(screen.Marked(), lineCount - 1);
    EXPECT_EQ(screen.OnKey(VkDown), OptionsScreen::Outcome::None);
    EXPECT_EQ(screen.Marked(), 0u);
    // VSync: by mode, off, on.
    EXPECT_EQ(LineStartingWith(screen.Lines(), "VSync"), "VSync: by mode");
    EXPECT_EQ(screen.OnKey(VkRight), OptionsScreen::Outcome::Changed);
    EXPECT_EQ(LineStartingWith(screen.Lines(), "VSync"), "VSync: off");
    screen.OnKey(VkRight);
    screen.OnKey(VkRight);  // stays at the end of its range
    EXPECT_EQ(screen.Edited().player.vsync, 1);
    screen.OnKey(VkLeft);
    screen.OnKey(VkLeft);
    EXPECT_EQ(screen.Edited().player.vsync, PlayerOptions::VSyncByMode);
    // Max FPS steps through its list from "no cap".
    screen.OnKey(VkDown);
    screen.OnKey(VkRight);
    screen.OnKey(VkRight);
    screen.OnKey(VkRight);
    EXPECT_EQ(LineStartingWith(screen.Lines(), "Max FPS"), "Max FPS: 60");
    EXPECT_EQ(screen.OnKey('Q'), OptionsScreen::Outcome::None);  // other keys do nothing
    for (int32_t closeKey : {platform::VkReturn, platform::VkF10, platform::VkEscape}) {
        screen.Open(Settings{});
        EXPECT_EQ(screen.OnKey(closeKey), OptionsScreen::Outcome::Closed) << closeKey;
        EXPECT_FALSE(screen.IsOpen());
    }
}

TEST(OptionsScreen, ValuesThatWaitForARestartSaySo) {
    OptionsScreen screen;
    screen.Open(Settings{});
    while (screen.Lines()[screen.Marked()].rfind("Landscape Visibility", 0) != 0) screen.OnKey(VkDown);
    screen.OnKey(VkRight);
    EXPECT_EQ(LineStartingWith(screen.Lines(), "Landscape Visibility"), "Landscape Visibility: 800  (after restart)");
    EXPECT_EQ(screen.Edited().invLandscapeVisibilitySq, float(1.0 / (800.0 * 800.0)));
    screen.OnKey(VkLeft);  // back where it was: nothing waits
    EXPECT_EQ(LineStartingWith(screen.Lines(), "Landscape Visibility"), "Landscape Visibility: 600");
    while (screen.Lines()[screen.Marked()].rfind("Clouds", 0) != 0) screen.OnKey(VkDown);
    screen.OnKey(VkRight);
    EXPECT_EQ(LineStartingWith(screen.Lines(), "Clouds"), "Clouds: off");  // at once: no mark
    screen.SetMessage("Settings not saved");
    EXPECT_EQ(screen.Lines().back(), "Settings not saved");
}

TEST(OptionsScreen, OnlyChangedValuesAreWrittenAndRunningOnesTaken) {
    OptionsScreen screen;
    Settings start;
    start.renderThreads = 2;
    const SettingTexts saved = SettingsAsText(start);
    screen.Open(start);
    EXPECT_TRUE(screen.ChangedSince(saved).empty());
    while (screen.Lines()[screen.Marked()].rfind("Music Volume", 0) != 0) screen.OnKey(VkDown);
    screen.OnKey(VkLeft);
    screen.OnKey(VkLeft);
    while (screen.Lines()[screen.Marked()].rfind("Window Size", 0) != 0) screen.OnKey(VkDown);
    screen.OnKey(VkRight);
    const SettingTexts expected = {{"Music Volume", "90"}, {"Window Size", "320x240"}};
    EXPECT_EQ(screen.ChangedSince(saved), expected);
    // The music volume is taken at once; the window size waits for the next window.
    Settings live = start;
    TakeRunningOptions(screen.Edited(), live, true);
    EXPECT_EQ(live.player.musicVolume, 90);
    EXPECT_EQ(live.player.windowWidth, 0);
}

TEST(PlayerOptions, PresentationFromTheOptions) {
    struct Case {
        int32_t vsync;
        bool fullScreen, timedemo, expectedVsync;
    };
    const Case cases[] = {
        {PlayerOptions::VSyncByMode, true, false, true},
        {PlayerOptions::VSyncByMode, false, false, false},
        {0, true, false, false},
        {1, false, false, true},
        {1, true, true, false},
        {PlayerOptions::VSyncByMode, true, true, false},
    };
    for (const Case& c : cases) {
        PlayerOptions options;
        options.vsync = c.vsync;
        options.scaling = Scaling::Integer;
        options.smoothScaling = true;
        const platform::Presentation presentation = PresentationFor(options, c.fullScreen, c.timedemo);
        EXPECT_EQ(presentation.vsync, c.expectedVsync) << c.vsync << c.fullScreen << c.timedemo;
        EXPECT_EQ(presentation.scaling, Scaling::Integer);
        EXPECT_TRUE(presentation.smooth);
    }
}

TEST(PlayerOptions, MouseSensitivityAndInvert) {
    struct Case {
        int32_t sensitivity;
        bool invert;
        std::vector<std::pair<int32_t, int32_t>> motions, expected;
    };
    const Case cases[] = {
        {100, false, {{3, -7}, {0, 0}}, {{3, -7}, {0, 0}}},
        {100, true, {{3, -7}}, {{3, 7}}},
        {200, false, {{3, -7}}, {{6, -14}}},
        // Fractions are kept: one count a frame at a quarter adds up to one every fourth.
        {25, false, {{1, -1}, {1, -1}, {1, -1}, {1, -1}}, {{0, 0}, {0, 0}, {0, 0}, {1, -1}}},
        {50, true, {{3, 3}, {1, 1}}, {{1, -1}, {1, -1}}},
    };
    for (const Case& c : cases) {
        PlayerOptions options;
        options.mouseSensitivity = c.sensitivity;
        options.invertMouse = c.invert;
        MouseAdjust adjust;
        for (size_t i = 0; i < c.motions.size(); ++i) {
            FrameInput input;
            input.mouseRead = true;
            input.mouseDX = c.motions[i].first;
            input.mouseDY = c.motions[i].second;
            adjust.Apply(options, input);
            EXPECT_EQ(input.mouseDX, c.expected[i].first) << c.sensitivity << " frame " << i;
            EXPECT_EQ(input.mouseDY, c.expected[i].second) << c.sensitivity << " frame " << i;
        }
    }
}

}  // namespace

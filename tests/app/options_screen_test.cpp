// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/mouse_adjust.h"
#include "app/options_screen.h"
#include "app/window_placement.h"
#include "input/recording_file.h"
#include "platform/key_codes.h"
#include "platform/platform.h"

namespace {

using platform::VkDown;
using platform::VkLeft;
using platform::VkRight;
using platform::VkUp;

// The value shown on the line called `label` of the current section; "" when none is.
std::string ValueOf(const OptionsScreen& screen, const std::string& label) {
    // Only the current section's lines are searched. A line whose value takes effect after a
    // restart gets " *" appended, so the expectations can check that mark.
    for (const OptionsScreen::Line& line : screen.CurrentView().lines)
        if (line.label == label) return line.value + (line.afterRestart ? " *" : "");
    return "";
}

// Opens `section` and marks the line called `label`.
void MarkLine(OptionsScreen& screen, OptionsScreen::Section section, const std::string& label) {
    // After the section is opened, Down is pressed until the marked line has the label. The cap of
    // 100 presses stops a missing label from looping forever, and the ASSERT then fails the test.
    screen.ChooseSection(size_t(section));
    for (size_t i = 0; i < 100 && screen.CurrentView().lines[screen.CurrentView().marked].label != label; ++i)
        screen.OnKey(VkDown);
    ASSERT_EQ(screen.CurrentView().lines[screen.CurrentView().marked].label, label);
}

// Modes are offered for a 1920x1080 desktop while the program runs at 320x200. Editor is left
// false, so no Editor section appears.
OptionsScreen::Context GameContext() {
    OptionsScreen::Context context;
    context.modes = platform::OfferedModes({1920, 1080});
    context.current = {320, 200};
    return context;
}

TEST(OptionsScreen, SectionsLinesAndClosing) {
    OptionsScreen screen;
    // Before Open, every key returns None.
    EXPECT_EQ(screen.OnKey(VkRight), OptionsScreen::Outcome::None);  // closed: nothing
    screen.Open(Settings{}, Bindings{}, GameContext());
    const std::vector<std::string> game = {"Display", "Sound", "Controls", "Graphics"};
    EXPECT_EQ(screen.CurrentView().sections, game);
    // The display mode shows the current mode, tagged "(as started)".
    EXPECT_EQ(ValueOf(screen, "Display Mode"), "320x200  (as started)");
    // Up wraps to the section's last line, its reset; Tab and Page Up/Down change section.
    screen.OnKey(VkUp);
    EXPECT_EQ(screen.CurrentView().lines[screen.CurrentView().marked].label, "Reset this section to defaults");
    // Tab moves to the next section and marks its first line.
    screen.OnKey(platform::VkTab);
    EXPECT_EQ(screen.CurrentView().section, 1u);
    EXPECT_EQ(screen.CurrentView().marked, 0u);
    // From section 1, two Page Ups go to 0 and then wrap to 3, the last of the four sections.
    screen.OnKey(platform::VkPrior);
    screen.OnKey(platform::VkPrior);
    EXPECT_EQ(screen.CurrentView().section, 3u);  // wraps
    EXPECT_FALSE(screen.CurrentView().description.empty());
    EXPECT_EQ(screen.OnKey('Q'), OptionsScreen::Outcome::None);  // other keys do nothing
    OptionsScreen::Context editor = GameContext();
    editor.editor = true;
    screen.Open(Settings{}, Bindings{}, editor);
    EXPECT_EQ(screen.CurrentView().sections.back(), "Editor");
    // Each close key is tried on a freshly opened screen, because closing leaves it closed.
    for (int32_t closeKey : {platform::VkF10, platform::VkEscape}) {
        screen.Open(Settings{}, Bindings{}, GameContext());
        EXPECT_EQ(screen.OnKey(closeKey), OptionsScreen::Outcome::Closed) << closeKey;
        EXPECT_FALSE(screen.IsOpen());
    }
}

TEST(OptionsScreen, ValuesStepClickAndWaitForARestart) {
    OptionsScreen screen;
    screen.Open(Settings{}, Bindings{}, GameContext());
    MarkLine(screen, OptionsScreen::Section::Display, "VSync");
    // The value lists its whole range in parentheses: by mode, off, on.
    EXPECT_EQ(ValueOf(screen, "VSync"), "by mode  (by mode, off, on)");
    // Right, Return and Right go from "by mode" to off to on, and the third step stays at on,
    // which is stored as 1.
    EXPECT_EQ(screen.OnKey(VkRight), OptionsScreen::Outcome::Changed);
    screen.OnKey(platform::VkReturn);  // Return steps a value on too
    screen.OnKey(VkRight);             // and it stays at the end of its range
    EXPECT_EQ(screen.Edited().player.vsync, 1);
    // The display mode steps through the modes offered, from the current one.
    MarkLine(screen, OptionsScreen::Section::Display, "Display Mode");
    screen.OnKey(VkRight);
    // Stepping starts from the current 320x200, so the next mode is 320x240. Forty steps are
    // enough to reach the end of the list.
    EXPECT_EQ(ValueOf(screen, "Display Mode"), "320x240");
    for (int i = 0; i < 40; ++i) screen.OnKey(VkRight);
    EXPECT_EQ(ValueOf(screen, "Display Mode"), "1920x1080");  // the desktop is last
    MarkLine(screen, OptionsScreen::Section::Display, "UI Scale");
    // Scrolling the wheel up steps the UI scale from automatic to 1. A click with button 1 on the
    // marked row steps it back.
    EXPECT_EQ(screen.OnWheel(+1), OptionsScreen::Outcome::Changed);
    EXPECT_EQ(screen.Edited().player.uiScale, 1);
    EXPECT_EQ(screen.OnClick(1, int32_t(screen.CurrentView().marked)), OptionsScreen::Outcome::Changed);  // right: back
    EXPECT_EQ(screen.Edited().player.uiScale, PlayerOptions::UiScaleAuto);
    MarkLine(screen, OptionsScreen::Section::Graphics, "Landscape Visibility");
    screen.OnKey(VkRight);
    // Visibility steps from 600 to 800 and is stored as the inverse square, 1/(800*800). The " *"
    // marks it as waiting for a restart.
    EXPECT_EQ(ValueOf(screen, "Landscape Visibility"), "800  (100 to 4000) *");
    EXPECT_EQ(screen.Edited().invLandscapeVisibilitySq, float(1.0 / (800.0 * 800.0)));
    screen.OnKey(VkLeft);  // back where it was: nothing waits
    EXPECT_EQ(ValueOf(screen, "Landscape Visibility"), "600  (100 to 4000)");
    // PointAt moves the mark to the given row.
    screen.PointAt(0);
    EXPECT_EQ(screen.CurrentView().marked, 0u);
    screen.SetMessage("Settings not saved");
    EXPECT_EQ(screen.CurrentView().message, "Settings not saved");
}

TEST(OptionsScreen, BindingsAreCapturedSwappedClearedAndReset) {
    OptionsScreen screen;
    screen.Open(Settings{}, Bindings{}, GameContext());
    MarkLine(screen, OptionsScreen::Section::Controls, "Forward");
    // The bracketed part is the place being edited, the key, followed by the controller binding.
    // After Return the screen waits, and the place shows "[?]" until a key arrives.
    EXPECT_EQ(ValueOf(screen, "Forward"), "[Up]  -  PadRT");
    screen.OnKey(platform::VkReturn);
    EXPECT_TRUE(screen.WaitingForBinding());
    EXPECT_EQ(ValueOf(screen, "Forward"), "[?]  -  PadRT");
    // OnKey takes both the virtual key and the program's key code, and W replaces Up in the marked
    // place.
    EXPECT_EQ(screen.OnKey('W', KeyW), OptionsScreen::Outcome::Changed);
    EXPECT_EQ(BindingText(screen.EditedBindings()[Action::Forward]), "W,PadRT");
    // A key of another action: said, and the two swap.
    screen.OnKey(VkRight);
    screen.OnKey(platform::VkReturn);
    screen.OnKey('A', KeyA);
    EXPECT_EQ(BindingText(screen.EditedBindings()[Action::Forward]), "W,A,PadRT");
    EXPECT_EQ(BindingText(screen.EditedBindings()[Action::Climb]), "End,PadRB");
    EXPECT_NE(screen.CurrentView().message.find("A was bound to Climb"), std::string::npos);
    // Escape cancels the wait and leaves the menu open; a mouse button binds too.
    screen.OnKey(platform::VkReturn);
    // Escape while waiting cancels the wait instead of closing the menu.
    EXPECT_EQ(screen.OnKey(platform::VkEscape, KeyEscape), OptionsScreen::Outcome::None);
    EXPECT_TRUE(screen.IsOpen());
    screen.OnKey(platform::VkReturn);
    // A click with mouse button index 2 on row -1 is bound, and it shows as Mouse3.
    screen.OnClick(2, -1);
    EXPECT_EQ(BindingText(screen.EditedBindings()[Action::Forward]), "W,Mouse3,PadRT");
    // The controller's place takes an input that goes down while the menu waits.
    screen.OnKey(VkRight);
    screen.OnKey(platform::VkReturn);
    platform::ControllerState pad;
    pad.north = true;
    EXPECT_EQ(screen.OnController(pad), OptionsScreen::Outcome::Changed);
    EXPECT_EQ(BindingText(screen.EditedBindings()[Action::Forward]), "W,Mouse3,PadY");
    // Delete clears the marked place, so PadY is dropped.
    screen.OnKey(platform::VkDelete);
    EXPECT_EQ(BindingText(screen.EditedBindings()[Action::Forward]), "W,Mouse3");
    // The section's reset gives every default back, bindings and values alike.
    MarkLine(screen, OptionsScreen::Section::Controls, "Invert Mouse");
    // Invert Mouse is flipped first, so the reset has a value to give back as well as bindings.
    screen.OnKey(VkRight);
    MarkLine(screen, OptionsScreen::Section::Controls, "Reset this section to defaults");
    EXPECT_EQ(screen.OnKey(platform::VkReturn), OptionsScreen::Outcome::Changed);
    EXPECT_EQ(screen.EditedBindings(), Bindings{});
    EXPECT_FALSE(screen.Edited().player.invertMouse);
}

TEST(OptionsScreen, OnlyChangedValuesAreWrittenAndRunningOnesTaken) {
    OptionsScreen screen;
    Settings start;
    start.renderThreads = 2;
    // AsText turns the saved settings and bindings into label-and-text pairs, and ChangedSince
    // compares the edited ones against them. Reopening with the same settings therefore reports no
    // changes.
    const SettingTexts saved = OptionsScreen::AsText(start, Bindings{});
    screen.Open(start, Bindings{}, GameContext());
    EXPECT_TRUE(screen.ChangedSince(saved).empty());
    MarkLine(screen, OptionsScreen::Section::Sound, "Music Volume");
    // Two steps down leave the music volume at 90.
    screen.OnKey(VkLeft);
    screen.OnKey(VkLeft);
    MarkLine(screen, OptionsScreen::Section::Display, "Window Size");
    screen.OnKey(VkRight);
    MarkLine(screen, OptionsScreen::Section::Controls, "Forward");
    screen.OnKey(platform::VkReturn);
    screen.OnKey('W', KeyW);
    // Only the three changed entries appear, the binding under "Bind Forward". renderThreads is 2
    // on both sides, so it is absent.
    const SettingTexts expected = {{"Music Volume", "90"}, {"Window Size", "320x240"}, {"Bind Forward", "W,PadRT"}};
    EXPECT_EQ(screen.ChangedSince(saved), expected);
    // The music volume is taken at once; the window size waits for the next window.
    Settings live = start;
    // Only options that take effect at once are copied: the music volume arrives, while
    // windowWidth stays at 0.
    TakeRunningOptions(screen.Edited(), live, true);
    EXPECT_EQ(live.player.musicVolume, 90);
    EXPECT_EQ(live.player.windowWidth, 0);
}

// By mode, vsync follows full-screen; 0 and 1 set it off and on. A timedemo turns vsync off in
// every case here, and scaling and smoothing pass through unchanged.
TEST(PlayerOptions, PresentationFromTheOptions) {
    struct Case {
        int32_t vsync;
        bool fullScreen, timedemo, expectedVsync;
    };
    const Case cases[] = {
        // clang-format off
        {PlayerOptions::VSyncByMode, true, false, true}, {PlayerOptions::VSyncByMode, false, false, false},
        {0, true, false, false},                         {1, false, false, true},
        {1, true, true, false},                          {PlayerOptions::VSyncByMode, true, true, false},
        // clang-format on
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

// Sensitivity is a percentage and invert flips only Y. At 50 % inverted, a 3 becomes 1.5, so 1 is
// sent and 0.5 is kept. The next 1 adds 0.5 to that, making 1 again, and Y comes out negated each
// time.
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
        // A new MouseAdjust is made for each case and kept across that case's frames, so the kept
        // fraction carries from frame to frame but not between cases.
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

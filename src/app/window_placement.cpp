// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_placement.h"

#include "app/command_line.h"
#include "app/program.h"
#include "core/report_error.h"
#include "engine/engine_dd.h"

platform::Presentation PresentationFor(const PlayerOptions& options, bool fullScreen, bool timedemo) {
    platform::Presentation presentation;
    // VSyncByMode follows full screen; any other setting turns VSync on when it is non-zero.
    presentation.vsync = options.vsync == PlayerOptions::VSyncByMode ? fullScreen : options.vsync != 0;
    // This comes after the choice above, so a timedemo turns VSync off whatever the options say.
    if (timedemo) presentation.vsync = false;
    presentation.scaling = options.scaling;
    presentation.smooth = options.smoothScaling;
    return presentation;
}

void PlaceWindow(const PlayerOptions& options) {
    if (options.windowWidth <= 0 && !options.windowPlaced) return;  // the frame's size, centred
    platform::WindowPlacement placement;
    // Only the width is checked; the height is taken as given. A size without a remembered place
    // is centred.
    if (options.windowWidth > 0) placement.size = {options.windowWidth, options.windowHeight};
    placement.centred = !options.windowPlaced;
    placement.x = options.windowX;
    placement.y = options.windowY;
    platform::Get().window->SetWindowedPlacement(placement);
}

void ApplyPlayerOptions(const PlayerOptions& options) {
    platform::Backend& backend = platform::Get();
    // Presentation can only be set once both the window and the display exist.
    if (backend.window && backend.display)
        backend.display->SetPresentation(PresentationFor(options, backend.window->IsFullScreen(), commandLine.timedemo));
    // There is no engine yet before it is made; the UI scale then waits for a later call.
    if (currentEngine) currentEngine->uiScaleSetting = options.uiScale;
    if (backend.audio) {
        backend.audio->SetGroupVolume(platform::VolumeGroup::Sound, options.soundVolume);
        backend.audio->SetGroupVolume(platform::VolumeGroup::Music, options.musicVolume);
    }
}

void ToggleFullScreen() {
    platform::Window& window = *platform::Get().window;
    window.SetFullScreen(!window.IsFullScreen());
    // Presentation is worked out again because VSync by mode depends on the full-screen state that
    // just flipped.
    ApplyPlayerOptions(settings.player);
}

void RememberWindowPlacement() {
    platform::WindowPlacement now;
    // A headless run has no window of the player's to remember.
    if (platform::Get().headless || !platform::Get().window || !platform::Get().window->CurrentPlacement(now)) return;
    PlayerOptions& player = settings.player;
    // Nothing is written when the place is the same as the one the settings already hold.
    if (player.windowWidth == now.size.width && player.windowHeight == now.size.height && player.windowPlaced &&
        player.windowX == now.x && player.windowY == now.y)
        return;
    // Works on a copy, so settings.player changes only after the file was rewritten.
    Settings remembered = settings;
    remembered.player.windowWidth = now.size.width;
    remembered.player.windowHeight = now.size.height;
    remembered.player.windowPlaced = true;
    remembered.player.windowX = now.x;
    remembered.player.windowY = now.y;
    SettingTexts texts;
    for (auto& [name, text] : SettingsAsText(remembered))
        if (name == "Window Size" || name == "Window Position") texts.emplace_back(name, text);
    std::string problem;
    if (!RewriteSettingsFile(SettingsFilePath(), texts, problem))
        Trace("Window size and place not kept: %s.", problem.c_str());
    else
        player = remembered.player;
}

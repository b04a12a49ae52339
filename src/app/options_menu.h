#pragma once
#include "app/options_screen.h"
#include "core/settings.h"
#include "platform/platform.h"

class EngineDD;

// The options screen of a run and the settings it edits: the file's values (which a playback
// and the engine do not change) with the run's changes.
struct OptionsMenu {
    OptionsScreen screen;
    Settings fileSettings;
    SettingTexts savedTexts;                     // what the settings file holds for them
    platform::ControllerState controllerBefore;  // for the D-pad's presses on the screen
    // Takes the settings just read as what the screen shows and what the file holds.
    void KeepFileSettings(const Settings& read) {
        fileSettings = read;
        savedTexts = SettingsAsText(read);
    }
};

// The overlay: puts the screen over the frames the engine ends from now on, or takes it away.
void ShowOptionsScreen(const OptionsMenu& options, EngineDD& engine);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "app/bindings.h"
#include "app/options_screen.h"
#include "core/settings.h"
#include "platform/platform.h"

class EngineDD;

// The menu of a run and what it edits: the file's values (which a playback and the engine do
// not change) with the run's changes, and the bindings in use.
struct OptionsMenu {
    OptionsScreen screen;
    Settings fileSettings;
    Bindings bindings;
    SettingTexts savedTexts;                     // what the settings file holds for them
    platform::ControllerState controllerBefore;  // for the D-pad's presses on the menu
    // Takes the settings and bindings just read as what the menu shows and the file holds.
    void KeepFileSettings(const Settings& read, const Bindings& readBindings) {
        fileSettings = read;
        bindings = readBindings;
        savedTexts = OptionsScreen::AsText(read, readBindings);
    }
};

// The bindings of the settings file (see bindings.h), problems told on stderr.
Bindings ReadBindingsFile();

// The overlay: puts the menu over the frames the engine ends from now on, or takes it away.
void ShowOptionsScreen(const OptionsMenu& options, EngineDD& engine);

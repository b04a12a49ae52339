// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/options_menu.h"

#include "app/options_view.h"
#include "engine/engine_dd.h"

Bindings ReadBindingsFile() {
    const std::string path = SettingsFilePath();
    // With no settings path, default bindings are returned without reading any file.
    return path.empty() ? Bindings{} : ReadBindings(ReadSettingsText(path), path);
}

void ShowOptionsScreen(const OptionsMenu& options, EngineDD& engine) {
    const OptionsScreen* screen = &options.screen;
    // The hook holds a pointer into options, so each frame draws the live screen and options must
    // outlive the hook. A closed menu clears it.
    engine.drawMenu = screen->IsOpen() ? std::function<void(EngineDD&)>([screen](EngineDD& e) { DrawMenu(e, *screen); }) : nullptr;
}

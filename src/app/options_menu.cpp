#include "app/options_menu.h"

#include "engine/engine_dd.h"

void ShowOptionsScreen(const OptionsMenu& options, EngineDD& engine) {
    const OptionsScreen& screen = options.screen;
    engine.ShowTextPanel(screen.IsOpen() ? screen.Lines() : std::vector<std::string>{}, screen.Marked());
}

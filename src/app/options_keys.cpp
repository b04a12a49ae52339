#include "app/options_keys.h"

#include <cstdio>

#include "app/options_menu.h"
#include "app/run_session.h"
#include "app/window_placement.h"
#include "core/app_flags.h"
#include "engine/engine_dd.h"

namespace {
constexpr uint32_t OptionsNoticeMs = 6000;

void CloseOptionsScreen(OptionsMenu& options, EngineDD* engine) {
    options.fileSettings = options.screen.Edited();
    const SettingTexts changed = options.screen.ChangedSince(options.savedTexts);
    if (changed.empty()) return;
    std::string problem;
    if (RewriteSettingsFile(SettingsFilePath(), changed, problem)) {
        options.savedTexts = SettingsAsText(options.fileSettings);
        return;
    }
    // The changes stay in effect and are written the next time the screen closes.
    const std::string text = "Settings not saved: " + problem;
    fprintf(stderr, "%s\n", text.c_str());
    if (engine) engine->ShowNotice(text, OptionsNoticeMs);
}
}  // namespace

bool HandleOptionsKey(RunSession& session, int32_t virtualKey) {
    OptionsMenu& options = session.options;
    if (virtualKey == platform::VkAltReturn) {
        ToggleFullScreen();
        return true;
    }
    if (!options.screen.IsOpen()) {
        // A playback replays the settings it was recorded with.
        if (virtualKey != platform::VkF10 || !appFlags.running || session.PlaybackActive() || !session.GetEngine())
            return false;
        options.screen.Open(options.fileSettings);
        return true;
    }
    switch (options.screen.OnKey(virtualKey)) {
    case OptionsScreen::Outcome::Changed:
        TakeRunningOptions(options.screen.Edited(), settings, !session.RecorderActive());
        ApplyPlayerOptions(settings.player);
        break;
    case OptionsScreen::Outcome::Closed: CloseOptionsScreen(options, session.GetEngine()); break;
    case OptionsScreen::Outcome::None: break;
    }
    return true;
}

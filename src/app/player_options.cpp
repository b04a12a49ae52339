#include "app/player_options.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <thread>

#include "app/command_line.h"
#include "app/program.h"
#include "app/run_session.h"
#include "core/app_flags.h"
#include "core/report_error.h"
#include "engine/engine_dd.h"
#include "input/recording_file.h"

namespace {
constexpr uint32_t OptionsNoticeMs = 6000;
}  // namespace

platform::Presentation PresentationFor(const PlayerOptions& options, bool fullScreen, bool timedemo) {
    platform::Presentation presentation;
    presentation.vsync = options.vsync == PlayerOptions::VSyncByMode ? fullScreen : options.vsync != 0;
    if (timedemo) presentation.vsync = false;
    presentation.scaling = options.scaling;
    presentation.smooth = options.smoothScaling;
    return presentation;
}

void PlaceWindow(const PlayerOptions& options) {
    if (options.windowWidth <= 0 && !options.windowPlaced) return;  // the frame's size, centred
    platform::WindowPlacement placement;
    if (options.windowWidth > 0) placement.size = {options.windowWidth, options.windowHeight};
    placement.centred = !options.windowPlaced;
    placement.x = options.windowX;
    placement.y = options.windowY;
    platform::Get().window->SetWindowedPlacement(placement);
}

void ApplyPlayerOptions(const PlayerOptions& options) {
    platform::Backend& backend = platform::Get();
    if (backend.window && backend.display)
        backend.display->SetPresentation(PresentationFor(options, backend.window->IsFullScreen(), commandLine.timedemo));
    if (backend.audio) {
        backend.audio->SetGroupVolume(platform::VolumeGroup::Sound, options.soundVolume);
        backend.audio->SetGroupVolume(platform::VolumeGroup::Music, options.musicVolume);
    }
}

void MouseAdjust::Apply(const PlayerOptions& options, FrameInput& input) {
    if (options.invertMouse) input.mouseDY = -input.mouseDY;
    if (options.mouseSensitivity == 100) return;  // the motion as it came, exactly
    auto scale = [&](int32_t motion, int64_t& remainder) {
        const int64_t hundredths = int64_t(motion) * options.mouseSensitivity + remainder;
        const int64_t counts = hundredths / 100;  // towards zero; the rest waits
        remainder = hundredths - counts * 100;
        return int32_t(std::clamp<int64_t>(counts, INT32_MIN, INT32_MAX));
    };
    input.mouseDX = scale(input.mouseDX, remainderX_);
    input.mouseDY = scale(input.mouseDY, remainderY_);
}

void FramePacer::Wait(int32_t maxFps) {
    if (maxFps <= 0) {
        next_ = {};
        return;
    }
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / maxFps));
    const Clock::time_point now = Clock::now();
    // Late by more than a frame (a pause, a slow frame): the count starts again from now.
    if (next_ == Clock::time_point{} || now - next_ > period) next_ = now;
    std::this_thread::sleep_until(next_);
    next_ += period;
}

void ToggleFullScreen() {
    platform::Window& window = *platform::Get().window;
    window.SetFullScreen(!window.IsFullScreen());
    ApplyPlayerOptions(settings.player);
}

void RememberWindowPlacement() {
    platform::WindowPlacement now;
    // A headless run has no window of the player's to remember.
    if (platform::Get().headless || !platform::Get().window || !platform::Get().window->CurrentPlacement(now)) return;
    PlayerOptions& player = settings.player;
    if (player.windowWidth == now.size.width && player.windowHeight == now.size.height && player.windowPlaced &&
        player.windowX == now.x && player.windowY == now.y)
        return;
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

namespace {
void CloseOptionsScreen(OptionsMenu& options) {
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
    if (currentEngine) currentEngine->ShowNotice(text, OptionsNoticeMs);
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
        if (virtualKey != platform::VkF10 || !appFlags.running || session.PlaybackActive() || !currentEngine)
            return false;
        options.screen.Open(options.fileSettings);
        return true;
    }
    switch (options.screen.OnKey(virtualKey)) {
    case OptionsScreen::Outcome::Changed:
        TakeRunningOptions(options.screen.Edited(), settings, !session.RecorderActive());
        ApplyPlayerOptions(settings.player);
        break;
    case OptionsScreen::Outcome::Closed: CloseOptionsScreen(options); break;
    case OptionsScreen::Outcome::None: break;
    }
    return true;
}

void ShowOptionsScreen(const OptionsMenu& options, EngineDD& engine) {
    const OptionsScreen& screen = options.screen;
    engine.ShowTextPanel(screen.IsOpen() ? screen.Lines() : std::vector<std::string>{}, screen.Marked());
}

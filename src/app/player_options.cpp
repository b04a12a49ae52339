/*
 * Connects the player's options and the F10 menu to the running program: presentation, UI scale
 * and volumes go to the platform backend, mouse motion is scaled, frames are paced, and the window
 * placement and display mode are kept in the settings file. Key and pointer messages reach the
 * menu through HandleOptionsKey and HandleOptionsPointer, and TakeMenuOutcome turns each outcome
 * into live changes (Changed) or a write of the changed lines (Closed). OptionsMenu holds the
 * menu, the file's settings and savedTexts. savedTexts is what the file is known to hold; each
 * successful write updates it, so that later writes carry only the lines that differ.
 */
#include "app/player_options.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <thread>

#include "app/command_line.h"
#include "app/input_devices.h"
#include "app/options_view.h"
#include "app/program.h"
#include "app/recording_file.h"
#include "app/run_session.h"
#include "core/app_flags.h"
#include "content/app_icon.h"
#include "core/report_error.h"
#include "engine/engine_dd.h"

namespace {
constexpr uint32_t OptionsNoticeMs = 6000;
}  // namespace

platform::Presentation PresentationFor(const PlayerOptions& options, bool fullScreen, bool timedemo) {
    platform::Presentation presentation;
    // VSyncByMode turns vsync on only in full screen; otherwise any nonzero value turns it on. A
    // timedemo always runs without vsync.
    presentation.vsync = options.vsync == PlayerOptions::VSyncByMode ? fullScreen : options.vsync != 0;
    if (timedemo) presentation.vsync = false;
    presentation.scaling = options.scaling;
    presentation.smooth = options.smoothScaling;
    return presentation;
}

void PlaceWindow(const PlayerOptions& options) {
    // With neither a kept size nor a kept place, the window keeps the frame's size, centred.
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
    if (currentEngine) currentEngine->uiScaleSetting = options.uiScale;
    if (backend.audio) {
        backend.audio->SetGroupVolume(platform::VolumeGroup::Sound, options.soundVolume);
        backend.audio->SetGroupVolume(platform::VolumeGroup::Music, options.musicVolume);
    }
}

// Remainders carry the lost fraction from frame to frame for each axis: at sensitivity 150, a
// motion of 3 gives 450, so 4 counts and 50 left over; the next 3 gives 500, so 5 counts and 0
// left over. Negative motion truncates towards zero, and the remainder keeps its sign.
void MouseAdjust::Apply(const PlayerOptions& options, FrameInput& input) {
    if (options.invertMouse) input.mouseDY = -input.mouseDY;
    // At 100 the remainders are left as they are.
    if (options.mouseSensitivity == 100) return;  // the motion as it came, exactly
    auto scale = [&](int32_t motion, int64_t& remainder) {
        const int64_t hundredths = int64_t(motion) * options.mouseSensitivity + remainder;
        const int64_t counts = hundredths / 100;  // towards zero; the rest waits
        remainder = hundredths - counts * 100;
        // The product is computed in 64 bits and clamped back, since motion times sensitivity can
        // pass the int32 range.
        return int32_t(std::clamp<int64_t>(counts, INT32_MIN, INT32_MAX));
    };
    input.mouseDX = scale(input.mouseDX, remainderX_);
    input.mouseDY = scale(input.mouseDY, remainderY_);
}

// Sleeps until next_ and then advances it by one period, so frames follow a fixed grid instead of
// adding up each frame's own length. A limit of 0 or less waits for nothing and clears next_, so
// turning the limit back on starts from now.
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
    // Reapplied because by-mode vsync follows the new full screen state.
    ApplyPlayerOptions(settings.player);
}

void RememberWindowPlacement() {
    platform::WindowPlacement now;
    // A headless run has no window of the player's to remember.
    if (platform::Get().headless || !platform::Get().window || !platform::Get().window->CurrentPlacement(now)) return;
    PlayerOptions& player = settings.player;
    // An unchanged placement writes nothing.
    if (player.windowWidth == now.size.width && player.windowHeight == now.size.height && player.windowPlaced &&
        player.windowX == now.x && player.windowY == now.y)
        return;
    // The placement goes to a copy, and only the two window lines are written; settings.player
    // takes it only once the write has succeeded.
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

Bindings ReadBindingsFile() {
    const std::string path = SettingsFilePath();
    // With no settings file path, the bindings are the defaults.
    return path.empty() ? Bindings{} : ReadBindings(ReadSettingsText(path), path);
}

void UseKeptDisplayMode(const PlayerOptions& options) {
    // A frame size from the command line or a playback takes precedence; a displayWidth of 0 or
    // less means no mode is kept.
    if (commandLine.frameSizeGiven || !commandLine.playbackFile.empty() || options.displayWidth <= 0) return;
    commandLine.requestedWidth = options.displayWidth;
    commandLine.requestedHeight = options.displayHeight;
}

void DressWindow(const PlayerOptions& options) {
    platform::Window& window = *platform::Get().window;
    constexpr int32_t IconSize = 64;
    window.SetIcon(IconSize, app_icon::Rasterize(app_icon::IconDrawing(), IconSize));
    // fullScreen 0 means the player kept a window; the command line's windowed flag and a playback
    // are left to decide for themselves.
    if (options.fullScreen == 0 && !commandLine.windowed && commandLine.playbackFile.empty()) window.SetFullScreen(false);
}

namespace {

// Writes these lines into the settings file and takes them as what it holds; a failure is
// told on stderr and on the frame, and the changes stay for the run.
bool WriteSettingsLines(OptionsMenu& options, const SettingTexts& changed) {
    // Nothing to write counts as success, and the file is not touched.
    if (changed.empty()) return true;
    std::string problem;
    if (RewriteSettingsFile(SettingsFilePath(), changed, problem)) {
        // Each written line replaces the text of the same name in savedTexts, so the next
        // ChangedSince does not write it again.
        for (const auto& line : changed)
            for (auto& saved : options.savedTexts)
                if (saved.first == line.first) saved.second = line.second;
        return true;
    }
    const std::string text = "Settings not saved: " + problem;
    fprintf(stderr, "%s\n", text.c_str());
    if (currentEngine) currentEngine->ShowNotice(text, OptionsNoticeMs);
    // The message also appears in the open menu's foot.
    options.screen.SetMessage(text);
    return false;
}

void CloseOptionsScreen(RunSession& session) {
    OptionsMenu& options = session.options;
    // fileSettings takes the edited copy before the write, so the edits stay for the run even if
    // the write fails.
    options.fileSettings = options.screen.Edited();
    WriteSettingsLines(options, options.screen.ChangedSince(options.savedTexts));
    // The pointer was the menu's; the game takes the mouse back.
    if (appFlags.cursorHidden) platform::Get().window->SetCursorVisible(false);
    if (commandLine.windowed) AcquireInputByClick();
}

void OpenOptionsScreen(RunSession& session) {
    OptionsScreen::Context context;
    context.editor = commandLine.editorMode;
    context.current = {currentEngine->GetWidth(), currentEngine->GetHeight()};
    context.fullScreen = platform::Get().window->IsFullScreen();
    if (platform::Get().display) context.modes = platform::Get().display->EnumerateModes();
    // The menu edits copies of fileSettings and of the bindings, and its view is laid out from
    // these copies.
    session.options.screen.Open(session.options.fileSettings, session.options.bindings, std::move(context));
    // Input is released and the cursor is shown, so the mouse drives the menu pointer.
    UnacquireInput();
    platform::Get().window->SetCursorVisible(true);
}

// What the menu changed, at once: the player's options, the bindings, the display mode and
// full screen.
void TakeMenuChanges(RunSession& session) {
    const OptionsScreen& screen = session.options.screen;
    // While RecorderActive, the live clouds are kept.
    TakeRunningOptions(screen.Edited(), settings, !session.RecorderActive());
    session.options.bindings = screen.EditedBindings();
    const PlayerOptions& wanted = screen.Edited().player;
    platform::Window& window = *platform::Get().window;
    // FullScreenAsStarted leaves the window alone; otherwise full screen is switched only when it
    // differs from the wanted state.
    if (wanted.fullScreen != PlayerOptions::FullScreenAsStarted && (wanted.fullScreen == 1) != window.IsFullScreen())
        window.SetFullScreen(wanted.fullScreen == 1);
    // A different mode is not set here: the requested size is stored and modeChangePending flags
    // the change.
    if (wanted.displayWidth > 0 && (wanted.displayWidth != currentEngine->GetWidth() || wanted.displayHeight != currentEngine->GetHeight())) {
        commandLine.requestedWidth = wanted.displayWidth;
        commandLine.requestedHeight = wanted.displayHeight;
        appFlags.modeChangePending = true;
    }
    // Runs after the full screen switch, so by-mode vsync matches the new state.
    ApplyPlayerOptions(settings.player);
}

// Always reports the message as handled, whatever the outcome.
bool TakeOutcome(RunSession& session, OptionsScreen::Outcome outcome) {
    TakeMenuOutcome(session, outcome);
    return true;
}
}  // namespace

void TakeMenuOutcome(RunSession& session, OptionsScreen::Outcome outcome) {
    switch (outcome) {
    case OptionsScreen::Outcome::Changed: TakeMenuChanges(session); break;
    case OptionsScreen::Outcome::Closed: CloseOptionsScreen(session); break;
    case OptionsScreen::Outcome::None: break;
    }
}

// Records the current frame size and full screen state in both the file settings and the live
// settings, then writes just those two lines.
void KeepDisplayMode(RunSession& session) {
    // A test run or a playback keeps nothing of the player's.
    if (platform::Get().headless || session.PlaybackActive() || !currentEngine) return;
    PlayerOptions& kept = session.options.fileSettings.player;
    kept.displayWidth = currentEngine->GetWidth();
    kept.displayHeight = currentEngine->GetHeight();
    kept.fullScreen = platform::Get().window->IsFullScreen() ? 1 : 0;
    settings.player.displayWidth = kept.displayWidth;
    settings.player.displayHeight = kept.displayHeight;
    settings.player.fullScreen = kept.fullScreen;
    SettingTexts changed;
    for (const auto& line : SettingsAsText(session.options.fileSettings))
        if (line.first == "Display Mode" || line.first == "Full Screen") changed.push_back(line);
    WriteSettingsLines(session.options, changed);
}

bool HandleOptionsKey(RunSession& session, const platform::Message& message) {
    OptionsMenu& options = session.options;
    // Alt+Return is handled first, whether the menu is open or not, and the new state is kept in
    // the file.
    if (message.param == platform::VkAltReturn) {
        ToggleFullScreen();
        KeepDisplayMode(session);
        return true;
    }
    if (!options.screen.IsOpen()) {
        // A playback replays the settings it was recorded with.
        if (message.param != platform::VkF10 || !appFlags.running || session.PlaybackActive() || !currentEngine)
            return false;
        OpenOptionsScreen(session);
        return true;
    }
    return TakeOutcome(session, options.screen.OnKey(message.param, message.keyCode));
}

bool HandleOptionsPointer(RunSession& session, const platform::Message& message) {
    OptionsScreen& screen = session.options.screen;
    if (!screen.IsOpen() || !currentEngine) return false;
    // Laid out with the same font, frame size, scale and view as DrawMenu, so the hit areas match
    // what is drawn; message.x and y are compared with them in frame pixels.
    const MenuLayout layout = LayOutMenu(currentEngine->TextFont(), currentEngine->GetWidth(), currentEngine->GetHeight(),
                                         currentEngine->UiScale(), screen.CurrentView());
    switch (message.kind) {
    case platform::MessageKind::MouseMove: screen.PointAt(LineAt(layout, message.x, message.y)); return true;
    case platform::MessageKind::MouseWheel: return TakeOutcome(session, screen.OnWheel(message.param));
    case platform::MessageKind::MouseButtonDown: {
        const int32_t section = SectionAt(layout, message.x, message.y);
        // While waiting for a binding, a click on a section is not taken as a change of section;
        // it goes to OnClick like any other click.
        if (section >= 0 && !screen.WaitingForBinding()) {
            screen.ChooseSection(size_t(section));
            return true;
        }
        return TakeOutcome(session, screen.OnClick(message.param, LineAt(layout, message.x, message.y)));
    }
    default: return false;
    }
}

void ShowOptionsScreen(const OptionsMenu& options, EngineDD& engine) {
    const OptionsScreen* screen = &options.screen;
    // The closure holds the address of options.screen, so the OptionsMenu must stay in place while
    // drawMenu is set; a closed menu clears it.
    engine.drawMenu = screen->IsOpen() ? std::function<void(EngineDD&)>([screen](EngineDD& e) { DrawMenu(e, *screen); }) : nullptr;
}

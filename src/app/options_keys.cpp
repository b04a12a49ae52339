// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/options_keys.h"

#include <cstdio>

#include "app/command_line.h"
#include "app/input_devices.h"
#include "app/options_menu.h"
#include "app/options_view.h"
#include "app/program.h"
#include "app/run_session.h"
#include "app/window_placement.h"
#include "content/app_icon.h"
#include "core/app_flags.h"
#include "engine/engine_dd.h"

namespace {
// How long, in milliseconds, the engine's notice shows that the settings file could not be
// written.
constexpr uint32_t OptionsNoticeMs = 6000;
}  // namespace

void UseKeptDisplayMode(const PlayerOptions& options) {
    // The requested size stays as the command line set it when -x/-y was given, when a recording
    // is played, or when no width is kept (0 or less).
    if (commandLine.frameSizeGiven || !commandLine.playbackFile.empty() || options.displayWidth <= 0) return;
    commandLine.requestedWidth = options.displayWidth;
    commandLine.requestedHeight = options.displayHeight;
}

void DressWindow(const PlayerOptions& options) {
    platform::Window& window = *platform::Get().window;
    constexpr int32_t IconSize = 64;
    // The icon is rasterised from its drawing at 64 pixels on every call.
    window.SetIcon(IconSize, app_icon::Rasterize(app_icon::IconDrawing(), IconSize));
    // A window is chosen here only for a kept value of 0, and only when the command line neither
    // asks for a window nor plays a recording.
    if (options.fullScreen == 0 && !commandLine.windowed && commandLine.playbackFile.empty()) window.SetFullScreen(false);
}

namespace {

// Writes these lines into the settings file and takes them as what it holds; a failure is
// told on stderr and on the frame, and the changes stay for the run.
bool WriteSettingsLines(RunSession& session, const SettingTexts& changed) {
    OptionsMenu& options = session.options;
    // An empty change list counts as success, and the file is not touched.
    if (changed.empty()) return true;
    std::string problem;
    if (RewriteSettingsFile(SettingsFilePath(), changed, problem)) {
        // The saved texts are updated only after a successful rewrite, and only for names they
        // already hold. After a failure they are unchanged, so ChangedSince offers the same lines
        // again at the next closing.
        for (const auto& line : changed)
            for (auto& saved : options.savedTexts)
                if (saved.first == line.first) saved.second = line.second;
        return true;
    }
    const std::string text = "Settings not saved: " + problem;
    fprintf(stderr, "%s\n", text.c_str());
    // The notice needs an engine; stderr and the menu's message get the text either way.
    if (EngineDD* engine = session.GetEngine()) engine->ShowNotice(text, OptionsNoticeMs);
    options.screen.SetMessage(text);
    return false;
}

void CloseOptionsScreen(RunSession& session) {
    OptionsMenu& options = session.options;
    // The file copy takes the menu's edits whether or not the write below succeeds, so the changes
    // stay for the run.
    options.fileSettings = options.screen.Edited();
    // Only name/value pairs that differ from the saved texts are written, so a menu closed with no
    // change writes nothing.
    WriteSettingsLines(session, options.screen.ChangedSince(options.savedTexts));
    // The pointer was the menu's; the game takes the mouse back.
    if (appFlags.cursorHidden) platform::Get().window->SetCursorVisible(false);
    if (commandLine.windowed) AcquireInputByClick();
}

void OpenOptionsScreen(RunSession& session) {
    // The engine is dereferenced without a check; HandleOptionsKey tests GetEngine before calling
    // this.
    EngineDD& engine = *session.GetEngine();
    OptionsScreen::Context context;
    context.editor = commandLine.editorMode;
    context.current = {engine.GetWidth(), engine.GetHeight()};
    context.fullScreen = platform::Get().window->IsFullScreen();
    // Without a display the mode list stays empty, and StepDisplayMode then leaves the Display
    // Mode line unchanged.
    if (platform::Get().display) context.modes = platform::Get().display->EnumerateModes();
    session.options.screen.Open(session.options.fileSettings, session.options.bindings, std::move(context));
    // The game's input is released and the pointer shown while the menu is open;
    // CloseOptionsScreen hides the pointer again.
    UnacquireInput();
    platform::Get().window->SetCursorVisible(true);
}

// What the menu changed, at once: the player's options, the bindings, the display mode and
// full screen.
void TakeMenuChanges(RunSession& session) {
    const OptionsScreen& screen = session.options.screen;
    EngineDD& engine = *session.GetEngine();
    // Clouds follow the menu only while no recorder is active; TakeRunningOptions keeps the live
    // window size and place.
    TakeRunningOptions(screen.Edited(), settings, !session.RecorderActive());
    session.options.bindings = screen.EditedBindings();
    const PlayerOptions& wanted = screen.Edited().player;
    platform::Window& window = *platform::Get().window;
    // FullScreenAsStarted leaves the window alone. Otherwise the window switches only when its
    // state differs from the wanted one, so repeated Changed outcomes do not toggle it back and
    // forth.
    if (wanted.fullScreen != PlayerOptions::FullScreenAsStarted && (wanted.fullScreen == 1) != window.IsFullScreen())
        window.SetFullScreen(wanted.fullScreen == 1);
    // A width of 0 or less means no mode was chosen. A new size is only requested here and flagged
    // as pending; the mode change itself happens elsewhere.
    if (wanted.displayWidth > 0 && (wanted.displayWidth != engine.GetWidth() || wanted.displayHeight != engine.GetHeight())) {
        commandLine.requestedWidth = wanted.displayWidth;
        commandLine.requestedHeight = wanted.displayHeight;
        appFlags.modeChangePending = true;
    }
    // This runs after TakeRunningOptions, so it applies the live settings that now include the
    // menu's edits.
    ApplyPlayerOptions(settings.player);
}

bool TakeOutcome(RunSession& session, OptionsScreen::Outcome outcome) {
    // Every outcome counts as handled, including None.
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

void KeepDisplayMode(RunSession& session) {
    // A test run or a playback keeps nothing of the player's.
    if (platform::Get().headless || session.PlaybackActive() || !session.GetEngine()) return;
    EngineDD& engine = *session.GetEngine();
    PlayerOptions& kept = session.options.fileSettings.player;
    kept.displayWidth = engine.GetWidth();
    kept.displayHeight = engine.GetHeight();
    // Full screen is stored as 1 or 0, replacing FullScreenAsStarted, so the next start uses the
    // state the player just chose.
    kept.fullScreen = platform::Get().window->IsFullScreen() ? 1 : 0;
    // The live settings get the same values, so they agree with the file copy.
    settings.player.displayWidth = kept.displayWidth;
    settings.player.displayHeight = kept.displayHeight;
    settings.player.fullScreen = kept.fullScreen;
    SettingTexts changed;
    // Only the Display Mode and Full Screen lines are written; the menu's other edits wait for its
    // closing.
    for (const auto& line : SettingsAsText(session.options.fileSettings))
        if (line.first == "Display Mode" || line.first == "Full Screen") changed.push_back(line);
    WriteSettingsLines(session, changed);
}

bool HandleOptionsKey(RunSession& session, const platform::Message& message) {
    OptionsMenu& options = session.options;
    // Alt+Enter is checked first, so it works whether or not the menu is open.
    if (message.param == platform::VkAltReturn) {
        ToggleFullScreen();
        KeepDisplayMode(session);
        return true;
    }
    if (!options.screen.IsOpen()) {
        // A playback replays the settings it was recorded with.
        if (message.param != platform::VkF10 || !appFlags.running || session.PlaybackActive() || !session.GetEngine())
            return false;
        OpenOptionsScreen(session);
        return true;
    }
    // While the menu is open, every key goes to it and is reported as handled.
    return TakeOutcome(session, options.screen.OnKey(message.param, message.keyCode));
}

bool HandleOptionsPointer(RunSession& session, const platform::Message& message) {
    OptionsScreen& screen = session.options.screen;
    if (!screen.IsOpen() || !session.GetEngine()) return false;
    EngineDD& engine = *session.GetEngine();
    // The layout is rebuilt for each mouse message from the current font, frame size and UI scale,
    // so hit tests follow a change the menu has just made.
    const MenuLayout layout = LayOutMenu(engine.TextFont(), engine.GetWidth(), engine.GetHeight(), engine.UiScale(),
                                         screen.CurrentView());
    switch (message.kind) {
    // PointAt ignores a line outside the entries, such as a negative one.
    case platform::MessageKind::MouseMove: screen.PointAt(LineAt(layout, message.x, message.y)); return true;
    case platform::MessageKind::MouseWheel: return TakeOutcome(session, screen.OnWheel(message.param));
    case platform::MessageKind::MouseButtonDown: {
        const int32_t section = SectionAt(layout, message.x, message.y);
        // While a binding is being captured, a click on a section tab does not switch sections; it
        // falls through to OnClick, which binds the mouse button instead.
        if (section >= 0 && !screen.WaitingForBinding()) {
            screen.ChooseSection(size_t(section));
            return true;
        }
        return TakeOutcome(session, screen.OnClick(message.param, LineAt(layout, message.x, message.y)));
    }
    default: return false;
    }
}

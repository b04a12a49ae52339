// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/editor_session.h"
#include "app/input_devices.h"
#include "app/options_keys.h"
#include "app/program.h"
#include "app/run_session.h"
#include "app/window_placement.h"
#include "core/app_flags.h"
#include "core/report_error.h"
#include "engine/engine_dd.h"
#include "platform/platform.h"
#include "sound/sound_system.h"
#include "world/world.h"

// The list ends at an entry with a non-positive width or height. For example, with 640x480 and
// 800x600 in the list, a size of 800x600 gives 1. A size that is not in the list gives 0.
int CurrentModeIndex(const DisplayMode* modes, int32_t width, int32_t height) {
    for (int i = 0;; ++i) {
        if (modes[i].width <= 0 || modes[i].height <= 0) return 0;
        if (modes[i].width == width && modes[i].height == height) return i;
    }
}

namespace {

// F11 steps back and F12 forward through the mode list, in its enumeration order.
void StepDisplayMode(EngineDD* engine, int step) {
    // No mode change is asked for while the main loop is not running.
    if (!appFlags.running || !engine) return;
    auto modes = engine->GetDisplayModes();
    if (!modes) return;
    const int index = CurrentModeIndex(modes.get(), engine->GetWidth(), engine->GetHeight());
    const int next = index + step;
    // Stepping before the first mode, or onto the end entry, changes nothing. For example, F11 at
    // index 0 gives -1.
    if (next < 0 || modes[size_t(next)].width < 1) return;
    commandLine.requestedWidth = modes[size_t(next)].width;
    commandLine.requestedHeight = modes[size_t(next)].height;
    // The change is only requested here: the size goes into commandLine and the pending flag is
    // set for the main loop to act on.
    appFlags.modeChangePending = true;
}

void OnKeyDown(const RunSession& session, int32_t key) {
    platform::Window& window = *platform::Get().window;
    EngineDD* engine = session.GetEngine();
    switch (key) {
    // Escape posts a Close, so it takes the same path as closing the window: the options are kept,
    // the placement is remembered and the loop stops.
    case platform::VkEscape: window.Post({platform::MessageKind::Close}); break;
    case platform::VkF:
        if (engine) engine->showFps = !engine->showFps;
        break;
    case platform::VkF9:
        // The next frame is written without the line that told where the last one went.
        appFlags.screenshotRequested = true;
        if (engine) engine->ShowNotice("", 0);
        break;
    case platform::VkV:
        if (World* world = session.GetWorld()) world->ToggleOutsideView();
        break;
    case platform::VkF11: StepDisplayMode(engine, -1); break;
    case platform::VkF12: StepDisplayMode(engine, +1); break;
    default:
        // Any other key reaches the editor only when there is both an editing session and an
        // engine.
        if (EditorSession* editor = session.GetEditor(); editor && engine) editor->HandleKey(key, *engine);
        break;
    }
}

// A new window gets a new sound system; the World's sounds go first, so none outlives the
// system that made it.
void CreateSoundSystem() {
    if (currentWorld) currentWorld->ReleaseSounds();
    // The old system is dropped first. Without an audio backend, none is made again.
    ResetSoundSystem();
    if (platform::Audio* audio = platform::Get().audio.get()) ResetSoundSystem(std::make_unique<SoundSystem>(*audio));
}

}  // namespace

void WindowProcedure(RunSession& session, const platform::Message& message) {
    EngineDD* engine = session.GetEngine();
    // A message the engine filters out goes no further.
    if (engine && !engine->FilterMessage(message)) return;
    platform::Window& window = *platform::Get().window;
    using platform::MessageKind;
    switch (message.kind) {
    case MessageKind::Create:
        InitInput();
        CreateSoundSystem();
        break;
    case MessageKind::Destroy:
        ReleaseWindowResources();
        // Quit is posted only while appFlags.exiting is set.
        if (appFlags.exiting) window.Post({MessageKind::Quit, 0});
        break;
    case MessageKind::SizeRestored:
        // The flag makes repeated restore messages do nothing. The cursor is hidden again when the
        // run hides it, and the main loop picks up restorePending.
        if (appFlags.minimized) {
            appFlags.minimized = false;
            Trace("Window restored");
            if (appFlags.cursorHidden) window.SetCursorVisible(false);
            appFlags.restorePending = true;
        }
        break;
    case MessageKind::SizeMinimized:
        if (!appFlags.minimized) {
            appFlags.minimized = true;
            Trace("Window minimized");
            appFlags.minimizePending = true;
            // While minimized, a hidden cursor is shown again.
            if (appFlags.cursorHidden) window.SetCursorVisible(true);
        }
        break;
    case MessageKind::Close:
        // The menu's changes are kept as when it closes.
        if (session.options.screen.IsOpen()) HandleOptionsKey(session, {MessageKind::KeyDown, platform::VkEscape});
        // This is done before running is cleared, so the window's size and place are read while it
        // still exists.
        RememberWindowPlacement();
        appFlags.running = false;
        appFlags.quitRequested = true;
        break;
    case MessageKind::ActivateApp:
        appFlags.appActive = message.param != 0;
        // Losing activation releases the input devices; gaining it leaves them as they are.
        if (!appFlags.appActive) UnacquireInput();
        break;
    case MessageKind::KeyDown: {
        // The open options menu takes key-downs before any binding does.
        if (HandleOptionsKey(session, message)) break;
        // The key the player pressed becomes the key of the action it is bound to.
        const int32_t key = TranslateKeyMessage(session.options.bindings, message.param, message.keyCode);
        // A key of 0 is unbound. AcceptKeyDown then filters out keys during playback and writes
        // them down while recording.
        if (key != 0 && session.AcceptKeyDown(key)) OnKeyDown(session, key);
        break;
    }
    case MessageKind::MouseButtonDown:
        if (HandleOptionsPointer(session, message)) break;
        // In a window, the click that takes the mouse is used for that alone and is not sent on as
        // a key.
        if (commandLine.windowed && !appFlags.mouseAcquired) {
            AcquireInputByClick();
            break;
        }
        if (const int32_t key = MouseButtonMessage(session.options.bindings, message.param))
            if (session.AcceptKeyDown(key)) OnKeyDown(session, key);
        break;
    case MessageKind::MouseMove:
    // Moves and wheel turns matter only to the options menu.
    case MessageKind::MouseWheel: HandleOptionsPointer(session, message); break;
    case MessageKind::EnterMenuLoop:
        UnacquireInput();
        appFlags.inMenu = true;
        // Entering the menu loop gives up the devices, and the engine is told it is minimized.
        if (appFlags.running && engine) engine->OnMinimize();
        break;
    case MessageKind::ExitMenuLoop: appFlags.inMenu = false; break;
    default: break;
    }
}

// Sounds are released in the same order as CreateSoundSystem: the World's sounds first, then the
// system, then the input devices.
void ReleaseWindowResources() {
    platform::Window& window = *platform::Get().window;
    if (currentWorld) currentWorld->ReleaseSounds();
    ResetSoundSystem();
    ReleaseInput();
    const std::string message = TakePendingInputMessage();
    if (!message.empty()) {
        fprintf(stderr, "%s\n", message.c_str());
        // A pending input message goes to stderr and to a message box, with the cursor shown so
        // the box can be used.
        if (appFlags.cursorHidden) window.SetCursorVisible(true);
        window.ShowMessageBox("Ostrel", message.c_str());
    }
}

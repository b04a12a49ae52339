#pragma once
// The player's options (settings.player) put to work: the presentation, the volumes, the
// mouse, the frame cap and full screen or window.
#include <chrono>
#include <cstdint>

#include "app/bindings.h"
#include "app/options_screen.h"
#include "core/settings.h"
#include "platform/platform.h"

class EngineDD;
class RunSession;
struct FrameInput;

// VSync by the mode (on in full screen), never while a timedemo times the frames.
platform::Presentation PresentationFor(const PlayerOptions& options, bool fullScreen, bool timedemo);
// The remembered window size and place, before the window is made.
void PlaceWindow(const PlayerOptions& options);
// Presentation and volumes from the options; again after every change.
void ApplyPlayerOptions(const PlayerOptions& options);

// Scales the mouse's motion by the sensitivity (keeping the fractions for later frames, so
// slow motion is not lost) and turns the vertical motion around when asked.
class MouseAdjust {
public:
    void Apply(const PlayerOptions& options, FrameInput& input);

private:
    int64_t remainderX_ = 0, remainderY_ = 0;  // hundredths of a count
};

// Holds frames back to at most maxFps a second by sleeping (not spinning) until each frame's
// slot; a frame that comes late starts the count again rather than hurrying the next ones.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // Sleeps until the next frame may start; returns at once with no cap.
    void Wait(int32_t maxFps);

private:
    Clock::time_point next_{};
};

// Alt+Enter: full screen becomes a window and back; the frame keeps its size.
void ToggleFullScreen();
// Keeps the window's size and place in the settings file, when it is a window and they
// changed since the file was read.
void RememberWindowPlacement();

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
// Before the engine: a display mode kept in the settings file is the one asked for when the
// command line gives no -x/-y and no recording is played.
void UseKeptDisplayMode(const PlayerOptions& options);
// Once the window exists: a window rather than full screen when that was kept, and the icon.
void DressWindow(const PlayerOptions& options);
// Keeps the display mode or full screen just chosen (F11/F12, Alt+Enter) for the next start.
void KeepDisplayMode(RunSession& session);

// F10, Alt+Enter and every key while the menu is open: handled here, never recorded. False
// for any other key.
bool HandleOptionsKey(RunSession& session, const platform::Message& message);
// Applies what the menu did: its changes at once, its closing with the file written.
void TakeMenuOutcome(RunSession& session, OptionsScreen::Outcome outcome);
// Mouse messages while the menu is open (pointing, clicks, the wheel); false when closed.
bool HandleOptionsPointer(RunSession& session, const platform::Message& message);
// Puts the menu over the frames the engine ends from now on, or takes it away.
void ShowOptionsScreen(const OptionsMenu& options, EngineDD& engine);

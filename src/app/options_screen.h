// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The menu (F10): every setting of the settings file and every binding, in sections
// (Display, Sound, Controls, Graphics and, in the editor, Editor), over the paused frame.
//
// Up and Down choose a line, Left and Right (or a click, or the wheel) change its value, Page
// Up / Page Down or Tab change the section, Escape or F10 close the menu. On a binding line
// Left and Right choose the place (first key, second key, controller), Return waits for the
// key, button or controller input to put there and Delete clears it. What can change while
// running does so at once; the rest is marked "after restart". The menu edits copies of the
// settings and the bindings; the run takes them from it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/bindings.h"
#include "core/settings.h"
#include "platform/platform.h"

class OptionsScreen {
public:
    enum class Outcome {
        None,
        Changed,
        Closed
    };
    enum class Section {
        Display,
        Sound,
        Controls,
        Graphics,
        Editor
    };

    // What the run tells the menu when it opens: whether this is the editor (its section) and
    // the display modes offered.
    struct Context {
        bool editor = false;
        std::vector<platform::Size> modes;
        platform::Size current;  // the frame's size now
        bool fullScreen = true;  // full screen now, not a window
    };

    // One line as shown: its name, its value (with range or choices), "after restart" when
    // its change waits for one, and whether it is the chosen line.
    struct Line {
        std::string label;
        std::string value;
        bool afterRestart = false;
    };
    struct View {
        std::vector<std::string> sections;
        size_t section = 0;
        std::vector<Line> lines;
        size_t marked = 0;
        std::string description;  // what the chosen line does, or what the menu waits for
        std::string message;      // a problem to tell (the file could not be written)
    };

    void Open(const Settings& current, const Bindings& bindings, Context context);
    bool IsOpen() const { return open_; }
    // A key-down while open: its virtual key and, from a device, its key code (for binding).
    Outcome OnKey(int32_t virtualKey, uint8_t keyCode = 0);
    // A mouse button pressed over line `line` of the current section (or over none: -1).
    Outcome OnClick(int32_t button, int32_t line);
    // The wheel turned by `steps` (up positive) over the chosen line.
    Outcome OnWheel(int32_t steps);
    // The pointer over a line chooses it.
    void PointAt(int32_t line);
    void ChooseSection(size_t section);
    // The controller's state each frame: while waiting for a binding, an input that went down.
    Outcome OnController(const platform::ControllerState& state);

    View CurrentView() const;
    const Settings& Edited() const { return edited_; }
    const Bindings& EditedBindings() const { return bindings_; }
    bool WaitingForBinding() const { return capturing_; }
    // The settings file lines whose values differ from the ones `saved` holds.
    SettingTexts ChangedSince(const SettingTexts& saved) const;
    void SetMessage(std::string message) { message_ = std::move(message); }

    // The menu's settings file lines: the settings and the bindings.
    static SettingTexts AsText(const Settings& settings, const Bindings& bindings);

private:
    struct Entry;
    std::vector<Entry> Entries() const;
    std::vector<Section> Sections() const;
    Outcome Step(int direction);
    Outcome Activate();
    Outcome Bind(Control control);

    bool open_ = false;
    Context context_;
    size_t section_ = 0;
    size_t marked_ = 0;
    int32_t place_ = 0;  // on a binding line: 0 and 1 the keys, 2 the controller
    bool capturing_ = false;
    platform::ControllerState padBefore_;
    Settings edited_;
    Settings opened_;  // as they were when the menu opened, for "after restart"
    Bindings bindings_;
    std::string message_;
};

// The values the menu changes that take effect while running: the player's options (but
// the window's size and place) and the clouds. Copies them from `edited` into `live`;
// `clouds` false keeps the live clouds (a recording or playback runs on the settings it
// started with).
void TakeRunningOptions(const Settings& edited, Settings& live, bool clouds);

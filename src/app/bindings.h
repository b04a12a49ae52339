// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which keys, mouse buttons and controller inputs drive each of the program's actions.
//
// A binding turns what the player pressed into the key (or mouse button) that the program's
// own input mapping reads, before anything else sees the frame's input: recordings,
// playback, input scripts and the object log see only the program's keys, so a recording
// plays back the same under any bindings. Escape (back / quit), F10 (the menu) and the
// controller's Start are not actions and are never rebound.
//
// Map: Control (one thing that can be pressed) and its names; Action and the action table;
// Bindings (the table of a player) with its settings file lines; the translation of a
// frame's device input and of a key-down message.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "platform/platform.h"

// A key (code of the keyboard state), a mouse button (0 left .. 4) or a controller input.
struct Control {
    enum class Kind : uint8_t {
        None,
        Key,
        MouseButton,
        Pad
    };
    Kind kind = Kind::None;
    uint8_t code = 0;
    bool operator==(const Control&) const = default;
    bool Bound() const { return kind != Kind::None; }
};

// The controller inputs that can drive an action; sticks count by direction, triggers once
// pressed past their point.
enum class PadInput : uint8_t {
    South,
    East,
    West,
    North,
    Back,
    LeftStickPress,
    RightStickPress,
    LeftShoulder,
    RightShoulder,
    LeftTrigger,
    RightTrigger,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    LeftStickUp,
    LeftStickDown,
    LeftStickLeft,
    LeftStickRight,
    RightStickUp,
    RightStickDown,
    RightStickLeft,
    RightStickRight,
    Count
};

constexpr Control KeyControl(uint8_t code) { return {Control::Kind::Key, code}; }
constexpr Control MouseControl(uint8_t button) { return {Control::Kind::MouseButton, button}; }
constexpr Control PadControl(PadInput input) { return {Control::Kind::Pad, uint8_t(input)}; }

// False for Escape and F10, which keep their own meaning whatever the bindings.
bool Bindable(Control control);

// "Up", "W", "Mouse3", "PadRT"; empty for no control.
std::string ControlName(Control control);
// The control of a name (key names as input scripts write them, compared without regard to
// ASCII case); Kind::None when unknown.
Control ControlNamed(std::string_view name);

enum class Action : uint8_t {
    Forward,
    Back,
    BankLeft,
    BankRight,
    Slide,
    SlideLeft,
    SlideRight,
    Climb,
    Descend,
    PitchUp,
    PitchDown,
    Button1,
    Button2,
    Faster,
    Turn,
    OutsideView,
    Screenshot,
    FrameRate,
    SmallerMode,
    LargerMode,
    ObjectMode,
    NetMode,
    LandMode,
    CopyShape,
    DeleteShape,
    NextShape,
    PreviousShape,
    Undo,
    Redo,
    Restore,
    Help,
    Count
};
constexpr size_t ActionCount = size_t(Action::Count);

struct ActionInfo {
    const char* name;         // in the settings file, after "Bind "
    const char* description;  // what the menu says of it
    bool editorOnly;          // listed in the editor's section
    // What it presses in the program's terms: up to two keys, or a mouse button (-1: none).
    uint8_t keys[2];
    int8_t mouseButton;
    int32_t virtualKey;  // the key-down message the program acts on; 0 for held keys
};
const ActionInfo& InfoOf(Action action);

// One action's controls: two keys or mouse buttons, and one controller input.
struct ActionBinding {
    std::array<Control, 2> controls{};
    Control pad{};
    bool operator==(const ActionBinding&) const = default;
};

// The controller's settings that go with the bindings.
struct PadOptions {
    int32_t deadZone = 20;    // percent of a stick's travel around the centre that does nothing
    bool invert = false;      // pushing the pitching stick forward raises the nose
    bool rightStick = false;  // the right stick pitches and banks instead of the left
    bool operator==(const PadOptions&) const = default;
};

class Bindings {
public:
    Bindings() { Reset(); }
    void Reset();
    // Every action of the editor's part (editorOnly true), or of the rest, to its defaults.
    void ResetPart(bool editor);
    ActionBinding& operator[](Action action) { return table_[size_t(action)]; }
    const ActionBinding& operator[](Action action) const { return table_[size_t(action)]; }
    bool operator==(const Bindings&) const = default;

    // Binds `control` to `action` in place `slot` (0 or 1 for keys and mouse buttons; a
    // controller input takes the pad place). An action that held it gets this action's old
    // control there instead, so the two swap; returns that action, or Action::Count.
    Action Bind(Action action, int slot, Control control);
    // The action a control drives; Action::Count when none.
    Action BoundTo(Control control) const;

    PadOptions pad;

private:
    std::array<ActionBinding, ActionCount> table_;
};

// The text of an action's settings line ("Up,End,PadRT"; empty when nothing is bound).
std::string BindingText(const ActionBinding& binding);
// The settings lines of every action, as "Bind <name>" and its text, and of the controller's
// options.
SettingTexts BindingsAsText(const Bindings& bindings);
// Reads the "Bind ..." lines and the controller's options of a settings file's text. An
// unknown action, control name or value is reported once on stderr (by `reportPath`) and
// leaves that action's defaults.
Bindings ReadBindings(std::string_view fileText, const std::string& reportPath);

// The devices' input of one frame, as read.
struct DeviceInput {
    uint8_t keys[256] = {};
    uint32_t mouseButtons = 0;  // bit n: button n held
    bool hasController = false;
    platform::ControllerState controller;
};
// The same frame in the program's keys: every key bound to an action or standing for one is
// replaced by what the actions press; mouse buttons 0 and 1 as the actions say. Keys that no
// action names pass through.
struct ProgramInput {
    uint8_t keys[256] = {};
    bool button0 = false;
    bool button1 = false;
};
ProgramInput Translate(const Bindings& bindings, const DeviceInput& input);

// Whether the controller input is held in this state (dead zone in percent).
bool PadInputHeld(const platform::ControllerState& state, PadInput input, int32_t deadZone);

// A key-down message from a device, as the program should take it: the virtual key of the
// action its key drives, the virtual key itself when no action names it, or 0 when it
// stands for an action that moved to other keys. Messages the program posted itself
// (keyCode 0) are taken as they are.
int32_t TranslateKeyMessage(const Bindings& bindings, int32_t virtualKey, uint8_t keyCode);
// A mouse button's press as a key-down message (0: none).
int32_t MouseButtonMessage(const Bindings& bindings, int32_t button);

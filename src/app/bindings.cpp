// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/bindings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "input/key_names.h"
#include "platform/key_codes.h"

namespace {

// Marks an action no mouse button drives; mouseButton 0 and 1 are what Translate reports as
// button0 and button1.
constexpr int8_t NoButton = -1;
// The unbound control, which ControlNamed returns for a name it cannot find.
constexpr Control None{};

// The program's actions with the keys the program reads for each.
const ActionInfo actionInfos[ActionCount] = {
    {"Forward", "Fly forward; in the editor, move forward", false, {KeyUp, 0}, NoButton, 0},
    {"Back", "Fly backward; in the editor, move back", false, {KeyDown, 0}, NoButton, 0},
    {"Bank Left", "Bank left; in the editor, move left", false, {KeyLeft, 0}, NoButton, 0},
    {"Bank Right", "Bank right; in the editor, move right", false, {KeyRight, 0}, NoButton, 0},
    {"Slide", "Held: the bank keys slide sideways instead", false, {KeyLeftAlt, 0}, NoButton, 0},
    {"Slide Left", "Slide left without banking", false, {KeyLeftAlt, KeyLeft}, NoButton, 0},
    {"Slide Right", "Slide right without banking", false, {KeyLeftAlt, KeyRight}, NoButton, 0},
    {"Climb", "Climb; in the editor, hover higher", false, {KeyA, 0}, NoButton, 0},
    {"Descend", "Descend; in the editor, hover lower", false, {KeyZ, 0}, NoButton, 0},
    {"Pitch Up", "Raise the nose; in the editor, look up", false, {KeyPageUp, 0}, NoButton, 0},
    {"Pitch Down", "Lower the nose; in the editor, look down", false, {KeyPageDown, 0}, NoButton, 0},
    {"Button 1", "Fly forward; in the editor, raise or place", false, {0, 0}, 0, 0},
    {"Button 2", "Fly backward; in the editor, lower or take", false, {0, 0}, 1, 0},
    {"Faster", "Held: the editor's cursor moves faster", false, {KeyLeftShift, 0}, NoButton, 0},
    {"Turn", "Held: in the editor, the arrows turn and zoom", false, {KeyLeftCtrl, 0}, NoButton, 0},
    {"Outside View", "View the helicopter from outside", false, {KeyV, 0}, NoButton, platform::VkV},
    {"Screenshot", "Save a picture of the frame", false, {KeyF9, 0}, NoButton, platform::VkF9},
    {"Frame Rate", "Show or hide the frame rate", false, {KeyF, 0}, NoButton, platform::VkF},
    {"Smaller Mode", "The next smaller display mode", false, {KeyF11, 0}, NoButton, platform::VkF11},
    {"Larger Mode", "The next larger display mode", false, {KeyF12, 0}, NoButton, platform::VkF12},
    {"Object Mode", "Editor: place and change objects", true, {KeyF1, 0}, NoButton, 0},
    {"Net Mode", "Editor: build road nets", true, {KeyF2, 0}, NoButton, 0},
    {"Land Mode", "Editor: shape the land", true, {KeyF3, 0}, NoButton, 0},
    {"Copy Shape", "Editor: copy the nearest shape", true, {KeyPad0, 0}, NoButton, 0},
    {"Delete Shape", "Editor: delete the nearest object", true, {KeyPadDecimal, 0}, NoButton, 0},
    {"Next Shape", "Editor: exchange for the next shape", true, {KeyPad9, 0}, NoButton, 0},
    {"Previous Shape", "Editor: exchange for the previous shape", true, {KeyPad3, 0}, NoButton, 0},
    {"Undo", "Editor: undo the last edit", true, {KeyU, 0}, NoButton, platform::VkU},
    {"Redo", "Editor: redo the edit undone", true, {KeyI, 0}, NoButton, platform::VkI},
    {"Restore", "Editor: restore the autosave or recovered edits", true, {KeyR, 0}, NoButton, platform::VkR},
    {"Help", "Editor: status line, help card or neither", true, {KeyH, 0}, NoButton, platform::VkH},
};

// A table entry with a mouse button gets that button; otherwise only a one-key entry gets its key
// in slot 0. A two-key entry such as Slide Left gets nothing of its own, though Translate still
// reports its keys while both Slide and Bank Left are held.
ActionBinding DefaultBinding(Action action) {
    const ActionInfo& info = InfoOf(action);
    ActionBinding binding;
    if (info.mouseButton != NoButton)
        binding.controls[0] = MouseControl(uint8_t(info.mouseButton));
    else if (info.keys[1] == 0)
        binding.controls[0] = KeyControl(info.keys[0]);
    // Both keys of the program's own that also work for these.
    if (action == Action::Climb) binding.controls[1] = KeyControl(KeyEnd);
    // Climb and Descend keep a second key in slot 1.
    if (action == Action::Descend) binding.controls[1] = KeyControl(KeyHome);
    // The controller as it always flew: triggers forward and back, shoulders up and down,
    // the D-pad banks and with the lowest face button held slides.
    switch (action) {
    // Every action not listed here has no controller input by default.
    case Action::Forward: binding.pad = PadControl(PadInput::RightTrigger); break;
    case Action::Back: binding.pad = PadControl(PadInput::LeftTrigger); break;
    case Action::Climb: binding.pad = PadControl(PadInput::RightShoulder); break;
    case Action::Descend: binding.pad = PadControl(PadInput::LeftShoulder); break;
    case Action::BankLeft: binding.pad = PadControl(PadInput::DpadLeft); break;
    case Action::BankRight: binding.pad = PadControl(PadInput::DpadRight); break;
    case Action::Slide: binding.pad = PadControl(PadInput::South); break;
    default: break;
    }
    return binding;
}

// Indexed by PadInput, so the order must follow the enum. These strings are both what ControlName
// writes and what ControlNamed reads back.
const char* const padNames[size_t(PadInput::Count)] = {
    "PadA",
    "PadB",
    "PadX",
    "PadY",
    "PadBack",
    "PadLStick",
    "PadRStick",
    "PadLB",
    "PadRB",
    "PadLT",
    "PadRT",
    "PadUp",
    "PadDown",
    "PadLeft",
    "PadRight",
    "PadLStickUp",
    "PadLStickDown",
    "PadLStickLeft",
    "PadLStickRight",
    "PadRStickUp",
    "PadRStickDown",
    "PadRStickLeft",
    "PadRStickRight",
};
// Mouse codes 0 to 4, written as Mouse1 to Mouse5.
constexpr int32_t MouseButtonCount = 5;

// Compares without regard to ASCII case; texts of different lengths never match.
bool SameText(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// A trailing carriage return is stripped as well.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The controls of a line's text, or false when a name is unknown or there are too many.
bool ParseBinding(std::string_view text, ActionBinding& binding, std::string& problem) {
    // Cleared first, so an empty value such as "Bind Forward=" leaves the action unbound.
    binding = ActionBinding{};
    size_t keys = 0;
    // Items are split at commas: "Mouse1,Mouse2,PadRT" fills controls[0], controls[1] and pad. A
    // trailing comma ends the loop harmlessly, but an empty item between two commas is looked up
    // as "" and reported as unknown.
    while (!Trimmed(text).empty()) {
        const size_t comma = text.find(',');
        const std::string_view name = Trimmed(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const Control control = ControlNamed(name);
        if (!control.Bound()) {
            problem = "unknown key or button \"" + std::string(name) + "\"";
            return false;
        }
        // Escape and F10 are refused even though they have names.
        if (!Bindable(control)) {
            problem = std::string(name) + " is never rebound";
            return false;
        }
        // One place for a controller input; keys and mouse buttons share the two slots in the
        // order written.
        if (control.kind == Control::Kind::Pad) {
            if (binding.pad.Bound()) {
                problem = "more than one controller input";
                return false;
            }
            binding.pad = control;
        } else {
            if (keys == binding.controls.size()) {
                problem = "more than two keys or mouse buttons";
                return false;
            }
            binding.controls[keys++] = control;
        }
    }
    return true;
}

// The whole trimmed text must be a decimal integer within low to high: "50%" or "+5" fail, and
// value is left unchanged on failure.
bool ParsePercent(std::string_view text, int32_t low, int32_t high, int32_t& value) {
    text = Trimmed(text);
    int32_t v = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
    value = v;
    return true;
}

constexpr std::string_view BindPrefix = "Bind ";
constexpr const char* PadDeadZoneName = "Pad Dead Zone";
constexpr const char* PadInvertName = "Pad Invert";
constexpr const char* PadStickName = "Pad Stick";
constexpr int32_t MaxDeadZone = 90;

// One settings line; false with the problem when it is a line of ours that cannot be taken.
bool ReadBindingLine(std::string_view name, std::string_view value, Bindings& bindings, std::string& problem) {
    int32_t number = 0;
    // Names are matched without regard to case; the three pad options are tried before the "Bind "
    // lines.
    if (SameText(name, PadDeadZoneName)) {
        // Stores the number and returns true in one statement.
        if (ParsePercent(value, 0, MaxDeadZone, number)) return bindings.pad.deadZone = number, true;
        problem = "expected 0 to 90";
        return false;
    }
    if (SameText(name, PadInvertName)) {
        if (ParsePercent(value, 0, 1, number)) return bindings.pad.invert = number == 1, true;
        problem = "expected 0 or 1";
        return false;
    }
    if (SameText(name, PadStickName)) {
        value = Trimmed(value);
        if (SameText(value, "left") || SameText(value, "right")) return bindings.pad.rightStick = SameText(value, "right"), true;
        problem = "expected left or right";
        return false;
    }
    // Lines that are neither pad options nor "Bind " lines are accepted untouched, so other
    // settings can share the file without being reported.
    if (name.size() < BindPrefix.size() || !SameText(name.substr(0, BindPrefix.size()), BindPrefix)) return true;
    const std::string_view actionName = Trimmed(name.substr(BindPrefix.size()));
    // Spaces after the prefix are trimmed, so "bind  forward" finds Forward.
    for (size_t i = 0; i < ActionCount; ++i) {
        if (!SameText(actionName, actionInfos[i].name)) continue;
        ActionBinding binding;
        // On a bad value the action keeps what it had, as the table is written only after a full
        // parse.
        if (!ParseBinding(value, binding, problem)) return false;
        bindings[Action(i)] = binding;
        return true;
    }
    problem = "no action is called \"" + std::string(actionName) + "\"";
    return false;
}

}  // namespace

// Escape and F10 are held back from every binding, and an unbound control is never bindable.
bool Bindable(Control control) {
    return control.Bound() && !(control.kind == Control::Kind::Key && (control.code == KeyEscape || control.code == KeyF10));
}

// action must be below Action::Count.
const ActionInfo& InfoOf(Action action) { return actionInfos[size_t(action)]; }

// Mouse names count from 1: code 0 is "Mouse1". A pad code past the table gives empty text.
std::string ControlName(Control control) {
    switch (control.kind) {
    case Control::Kind::Key: return std::string(KeyNameOf(control.code));
    case Control::Kind::MouseButton: return "Mouse" + std::to_string(control.code + 1);
    case Control::Kind::Pad: return control.code < size_t(PadInput::Count) ? padNames[control.code] : "";
    case Control::Kind::None: break;
    }
    return {};
}

// Key codes 1 to 255 are searched first, then Mouse1 to Mouse5, then the pad names; the first
// match wins.
Control ControlNamed(std::string_view name) {
    for (int32_t code = 1; code < 256; ++code) {
        const std::string_view keyName = KeyNameOf(uint8_t(code));
        if (!keyName.empty() && SameText(name, keyName)) return KeyControl(uint8_t(code));
    }
    for (int32_t button = 0; button < MouseButtonCount; ++button)
        if (SameText(name, "Mouse" + std::to_string(button + 1))) return MouseControl(uint8_t(button));
    for (size_t i = 0; i < size_t(PadInput::Count); ++i)
        if (SameText(name, padNames[i])) return PadControl(PadInput(i));
    return None;
}

// Every action and the pad options go back to their defaults.
void Bindings::Reset() {
    for (size_t i = 0; i < ActionCount; ++i) table_[i] = DefaultBinding(Action(i));
    pad = PadOptions{};
}

// Only the editor-only actions, or only the others together with the pad options, are reset.
void Bindings::ResetPart(bool editor) {
    for (size_t i = 0; i < ActionCount; ++i)
        if (actionInfos[i].editorOnly == editor) table_[i] = DefaultBinding(Action(i));
    if (!editor) pad = PadOptions{};
}

// Returns the first action in table order holding the control in any place, or Action::Count when
// none does or the control is unbound.
Action Bindings::BoundTo(Control control) const {
    if (!control.Bound()) return Action::Count;
    for (size_t i = 0; i < ActionCount; ++i) {
        const ActionBinding& binding = table_[i];
        if (binding.pad == control || binding.controls[0] == control || binding.controls[1] == control)
            return Action(i);
    }
    return Action::Count;
}

// With the defaults, Bind(Climb, 0, KeyControl(KeyZ)) finds KeyZ on Descend, gives Descend Climb's
// old KeyA, sets Climb's slot 0 to KeyZ and returns Descend. If the place was empty, the other
// action simply loses the control.
Action Bindings::Bind(Action action, int slot, Control control) {
    if (!Bindable(control)) return Action::Count;
    ActionBinding& binding = (*this)[action];
    // Only the low bit of slot counts; a controller input always goes to pad whatever the slot.
    Control& place = control.kind == Control::Kind::Pad ? binding.pad : binding.controls[size_t(slot & 1)];
    const Control old = place;
    // Nothing changes and Action::Count is returned when the place already holds this control.
    if (old == control) return Action::Count;
    // Whoever holds the control now gets this place's old one: a key, button or controller
    // input drives one action at a time. The kinds match, as places are kept by kind.
    const Action other = BoundTo(control);
    if (other != Action::Count) {
        ActionBinding& theirs = (*this)[other];
        for (Control* held : {&theirs.controls[0], &theirs.controls[1], &theirs.pad})
            if (*held == control) *held = old;
    }
    place = control;
    // When the control sits in the action's other slot, the two slots swap and Action::Count is
    // returned, as no other action was touched.
    return other == action ? Action::Count : other;
}

// Comma-joined in the form ParseBinding reads back; an unbound action gives empty text.
std::string BindingText(const ActionBinding& binding) {
    std::string text;
    for (const Control& control : {binding.controls[0], binding.controls[1], binding.pad}) {
        if (!control.Bound()) continue;
        if (!text.empty()) text += ',';
        text += ControlName(control);
    }
    return text;
}

// One "Bind <name>" line per action in table order, then the three pad options, each readable
// again by ReadBindingLine.
SettingTexts BindingsAsText(const Bindings& bindings) {
    SettingTexts texts;
    for (size_t i = 0; i < ActionCount; ++i)
        texts.emplace_back(std::string(BindPrefix) + actionInfos[i].name, BindingText(bindings[Action(i)]));
    texts.emplace_back(PadDeadZoneName, std::to_string(bindings.pad.deadZone));
    texts.emplace_back(PadInvertName, bindings.pad.invert ? "1" : "0");
    texts.emplace_back(PadStickName, bindings.pad.rightStick ? "right" : "left");
    return texts;
}

// Starts from a default-constructed Bindings and applies lines in order, so a later line for an
// action replaces an earlier one.
Bindings ReadBindings(std::string_view fileText, const std::string& reportPath) {
    Bindings bindings;
    size_t pos = 0;
    while (pos < fileText.size()) {
        // "\r\n" yields an empty line between the two, skipped below for having no '='.
        size_t lineEnd = fileText.find_first_of("\r\n", pos);
        if (lineEnd == std::string_view::npos) lineEnd = fileText.size();
        const std::string_view line = fileText.substr(pos, lineEnd - pos);
        pos = lineEnd + 1;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string problem;
        // A line that fails is reported on stderr and ignored; reading goes on with the next line.
        if (!ReadBindingLine(Trimmed(line.substr(0, equals)), line.substr(equals + 1), bindings, problem))
            fprintf(stderr, "Settings file %s: \"%.*s\" ignored: %s.\n", reportPath.c_str(), int(line.size()),
                    line.data(), problem.c_str());
    }
    return bindings;
}

bool PadInputHeld(const platform::ControllerState& state, PadInput input, int32_t deadZone) {
    // The dead zone counts as at least 50 percent: with deadZone 20 a stick must pass half of
    // AxisMax, with 70 it must pass 70 percent. max(1, ...) keeps a resting stick at 0 from ever
    // counting.
    const int32_t threshold = std::max(1, int32_t(int64_t(platform::ControllerState::AxisMax) * std::max(deadZone, 50) / 100));
    // Triggers have their own fixed point at 35 percent of AxisMax, whatever the dead zone.
    const int32_t triggerPoint = int32_t(platform::ControllerState::AxisMax * 35 / 100);
    switch (input) {
    case PadInput::South: return state.south;
    case PadInput::East: return state.east;
    case PadInput::West: return state.west;
    case PadInput::North: return state.north;
    case PadInput::Back: return state.back;
    case PadInput::LeftStickPress: return state.leftStick;
    case PadInput::RightStickPress: return state.rightStick;
    case PadInput::LeftShoulder: return state.leftShoulder;
    case PadInput::RightShoulder: return state.rightShoulder;
    case PadInput::LeftTrigger: return state.leftTrigger >= triggerPoint;
    case PadInput::RightTrigger: return state.rightTrigger >= triggerPoint;
    case PadInput::DpadUp: return state.dpadUp;
    case PadInput::DpadDown: return state.dpadDown;
    case PadInput::DpadLeft: return state.dpadLeft;
    case PadInput::DpadRight: return state.dpadRight;
    // Up is negative Y and left negative X.
    case PadInput::LeftStickUp: return state.leftY <= -threshold;
    case PadInput::LeftStickDown: return state.leftY >= threshold;
    case PadInput::LeftStickLeft: return state.leftX <= -threshold;
    case PadInput::LeftStickRight: return state.leftX >= threshold;
    case PadInput::RightStickUp: return state.rightY <= -threshold;
    case PadInput::RightStickDown: return state.rightY >= threshold;
    case PadInput::RightStickLeft: return state.rightX <= -threshold;
    case PadInput::RightStickRight: return state.rightX >= threshold;
    case PadInput::Count: break;
    }
    return false;
}

ProgramInput Translate(const Bindings& bindings, const DeviceInput& input) {
    // A controller input counts only while a controller is present.
    auto held = [&](Control control) {
        switch (control.kind) {
        case Control::Kind::Key: return IsKeyDown(input.keys, control.code);
        case Control::Kind::MouseButton: return (input.mouseButtons >> control.code & 1u) != 0;
        case Control::Kind::Pad:
            return input.hasController && PadInputHeld(input.controller, PadInput(control.code), bindings.pad.deadZone);
        case Control::Kind::None: break;
        }
        return false;
    };
    ProgramInput out;
    // Starts from the physical keys, so keys no action uses pass straight through.
    std::copy(std::begin(input.keys), std::end(input.keys), out.keys);
    // The keys of every action are the actions' alone: taken out, then put back as pressed.
    for (size_t i = 0; i < ActionCount; ++i) {
        const ActionBinding& binding = bindings[Action(i)];
        for (uint8_t key : actionInfos[i].keys) out.keys[key] = 0;
        for (const Control& control : binding.controls)
            if (control.kind == Control::Kind::Key) out.keys[control.code] = 0;
    }
    for (size_t i = 0; i < ActionCount; ++i) {
        const ActionBinding& binding = bindings[Action(i)];
        // Second pass: an action held through any of its three places reports all its nonzero
        // table keys as down.
        if (!held(binding.controls[0]) && !held(binding.controls[1]) && !held(binding.pad)) continue;
        const ActionInfo& info = actionInfos[i];
        for (uint8_t key : info.keys)
            if (key != 0) out.keys[key] = KeyDownBit;
        if (info.mouseButton == 0) out.button0 = true;
        if (info.mouseButton == 1) out.button1 = true;
    }
    // Index 0 stands for "no key" in the table and is never reported as pressed.
    out.keys[0] = 0;
    return out;
}

int32_t TranslateKeyMessage(const Bindings& bindings, int32_t virtualKey, uint8_t keyCode) {
    // Key code 0, Escape and F10 keep their own message.
    if (keyCode == 0 || !Bindable(KeyControl(keyCode))) return virtualKey;
    const Action action = bindings.BoundTo(KeyControl(keyCode));
    // A bound key gives its action's message, which is 0 for an action without one, so such a key
    // sends nothing.
    if (action != Action::Count) return InfoOf(action).virtualKey;
    // A key that stands for an action bound elsewhere does nothing of its own.
    for (const ActionInfo& info : actionInfos)
        if (info.virtualKey != 0 && info.keys[0] == keyCode) return 0;
    return virtualKey;
}

int32_t MouseButtonMessage(const Bindings& bindings, int32_t button) {
    // Only codes 0 to 4 are mouse buttons; any other gives 0.
    if (button < 0 || button >= MouseButtonCount) return 0;
    const Action action = bindings.BoundTo(MouseControl(uint8_t(button)));
    // An unbound button, or one bound to an action with no message such as Button 1, gives 0.
    return action == Action::Count ? 0 : InfoOf(action).virtualKey;
}

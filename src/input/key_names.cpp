// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/key_names.h"

#include "platform/key_codes.h"

namespace {

// One entry of the table: the name as scripts and the settings file write it, and its key code.
struct KeyName {
    const char* name;
    uint8_t code;
};

// Both lookups scan this table from the top and stop at the first match, so an earlier entry would
// win if a name or code appeared twice. The digits 2 to 9 take the codes following Key1 in order,
// while "0" has its own code Key0.
constexpr KeyName KeyNames[] = {
    {"Up", KeyUp},
    {"Down", KeyDown},
    {"Left", KeyLeft},
    {"Right", KeyRight},
    {"PageUp", KeyPageUp},
    {"PageDown", KeyPageDown},
    {"Home", KeyHome},
    {"End", KeyEnd},
    {"Insert", KeyInsert},
    {"Delete", KeyDelete},
    {"LCtrl", KeyLeftCtrl},
    {"RCtrl", KeyRightCtrl},
    {"LShift", KeyLeftShift},
    {"RShift", KeyRightShift},
    {"LAlt", KeyLeftAlt},
    {"RAlt", KeyRightAlt},
    {"Escape", KeyEscape},
    {"Return", KeyReturn},
    {"Space", KeySpace},
    {"Tab", KeyTab},
    {"Backspace", KeyBackspace},
    {"CapsLock", KeyCapsLock},
    {"NumLock", KeyNumLock},
    {"ScrollLock", KeyScrollLock},
    {"A", KeyA},
    {"B", KeyB},
    {"C", KeyC},
    {"D", KeyD},
    {"E", KeyE},
    {"F", KeyF},
    {"G", KeyG},
    {"H", KeyH},
    {"I", KeyI},
    {"J", KeyJ},
    {"K", KeyK},
    {"L", KeyL},
    {"M", KeyM},
    {"N", KeyN},
    {"O", KeyO},
    {"P", KeyP},
    {"Q", KeyQ},
    {"R", KeyR},
    {"S", KeyS},
    {"T", KeyT},
    {"U", KeyU},
    {"V", KeyV},
    {"W", KeyW},
    {"X", KeyX},
    {"Y", KeyY},
    {"Z", KeyZ},
    {"1", Key1},
    {"2", uint8_t(Key1 + 1)},
    {"3", uint8_t(Key1 + 2)},
    {"4", uint8_t(Key1 + 3)},
    {"5", uint8_t(Key1 + 4)},
    {"6", uint8_t(Key1 + 5)},
    {"7", uint8_t(Key1 + 6)},
    {"8", uint8_t(Key1 + 7)},
    {"9", uint8_t(Key1 + 8)},
    {"0", Key0},
    {"Minus", KeyMinus},
    {"Equals", KeyEquals},
    {"LBracket", KeyLeftBracket},
    {"RBracket", KeyRightBracket},
    {"Semicolon", KeySemicolon},
    {"Apostrophe", KeyApostrophe},
    {"Grave", KeyGrave},
    {"Backslash", KeyBackslash},
    {"Comma", KeyComma},
    {"Period", KeyPeriod},
    {"Slash", KeySlash},
    {"F1", KeyF1},
    {"F2", KeyF2},
    {"F3", KeyF3},
    {"F4", KeyF4},
    {"F5", KeyF5},
    {"F6", KeyF6},
    {"F7", KeyF7},
    {"F8", KeyF8},
    {"F9", KeyF9},
    {"F10", KeyF10},
    {"F11", KeyF11},
    {"F12", KeyF12},
    {"KP0", KeyPad0},
    {"KP1", KeyPad1},
    {"KP2", KeyPad2},
    {"KP3", KeyPad3},
    {"KP4", KeyPad4},
    {"KP5", KeyPad5},
    {"KP6", KeyPad6},
    {"KP7", KeyPad7},
    {"KP8", KeyPad8},
    {"KP9", KeyPad9},
    {"KPPeriod", KeyPadDecimal},
    {"KPPlus", KeyPadPlus},
    {"KPMinus", KeyPadMinus},
    {"KPMultiply", KeyPadMultiply},
    {"KPDivide", KeyPadDivide},
    {"KPEnter", KeyPadEnter},
};

}  // namespace

// An exact, case-sensitive comparison with every name in turn, so "up" or "F13" gives 0.
uint8_t KeyCodeNamed(std::string_view name) {
    for (const KeyName& key : KeyNames)
        if (name == key.name) return key.code;
    return 0;
}

// A found name points at a string literal in the table and stays valid for the whole run. A miss
// gives an empty view.
std::string_view KeyNameOf(uint8_t code) {
    for (const KeyName& key : KeyNames)
        if (code == key.code) return key.name;
    return {};
}

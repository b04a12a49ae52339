// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string_view>

// The names of the keyboard state's key codes, as input scripts and the settings file write
// them ("Up", "LCtrl", "KP9", "W", "F4"): every key the backends fill.

// The key code of a name, exactly as written; 0 for an unknown name.
uint8_t KeyCodeNamed(std::string_view name);
// The name of a key code; empty for a code no key has.
std::string_view KeyNameOf(uint8_t code);

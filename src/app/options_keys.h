// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The menu's keys, pointer and controller, and the display mode kept for the next start.
#include <cstdint>

#include "app/options_screen.h"
#include "core/settings.h"
#include "platform/platform.h"

class RunSession;

// Before the engine: a display mode kept in the settings file is the one asked for when the
// command line gives no -x/-y and no recording is played.
void UseKeptDisplayMode(const PlayerOptions& options);
// Once the window exists: a window rather than full screen when that was kept, and the icon.
void DressWindow(const PlayerOptions& options);
// Keeps the display mode or full screen just chosen (F11/F12, Alt+Enter) for the next start.
void KeepDisplayMode(RunSession& session);

// F10, Alt+Enter and every key while the menu is open: handled here, never recorded. False
// for any other key. Closing the menu writes what changed into the settings file (told on
// screen and stderr when it cannot be written).
bool HandleOptionsKey(RunSession& session, const platform::Message& message);
// Mouse messages while the menu is open (pointing, clicks, the wheel); false when closed.
bool HandleOptionsPointer(RunSession& session, const platform::Message& message);
// Applies what the menu did: its changes at once, its closing with the file written.
void TakeMenuOutcome(RunSession& session, OptionsScreen::Outcome outcome);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window as the player's options (settings.player) want it: its presentation (VSync,
// scaling) and the volumes that go with the output, its size and place, full screen or not.
#include "core/settings.h"
#include "platform/platform.h"

// VSync by the mode (on in full screen), never while a timedemo times the frames.
platform::Presentation PresentationFor(const PlayerOptions& options, bool fullScreen, bool timedemo);
// The remembered window size and place, before the window is made.
void PlaceWindow(const PlayerOptions& options);
// Presentation and volumes from the options; again after every change.
void ApplyPlayerOptions(const PlayerOptions& options);
// Alt+Enter: full screen becomes a window and back; the frame keeps its size.
void ToggleFullScreen();
// Keeps the window's size and place in the settings file, when it is a window and they
// changed since the file was read.
void RememberWindowPlacement();

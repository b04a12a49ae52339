// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "platform/platform.h"

namespace platform {

// The browser backend: the page's canvas, its keyboard, mouse and game controllers, Web Audio.
// The program's waits (the title pictures, each present, the pause) give the page back to the
// browser and go on from its callbacks, so nothing blocks the page.
void StartWeb(Backend& backend);

// Web Audio playing the mixer; silent until the page's first click starts its context.
std::unique_ptr<Audio> OpenWebAudio();

}  // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

// The time step of a frame from the elapsed milliseconds: at most 0.2 s. The main loop's
// frames and the game controller's stick both step by it.
float TimeStepFromElapsed(uint32_t elapsedMs);

#pragma once
#include <cstdint>

class RunSession;

// F10, Alt+Enter and every key while the options screen is open: handled here, never
// recorded. False for any other key. Closing the screen writes what changed into the
// settings file (told on screen and stderr when it cannot be written).
bool HandleOptionsKey(RunSession& session, int32_t virtualKey);

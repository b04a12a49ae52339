// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <chrono>
#include <cstdint>

// The "Max FPS" cap: holds frames back to at most maxFps a second by sleeping (not spinning)
// until each frame's slot; a frame that comes late starts the count again rather than
// hurrying the next ones.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // Sleeps until the next frame may start; returns at once with no cap.
    void Wait(int32_t maxFps);

private:
    Clock::time_point next_{};
};

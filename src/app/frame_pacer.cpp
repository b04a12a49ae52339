// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/frame_pacer.h"

#include <thread>

void FramePacer::Wait(int32_t maxFps) {
    if (maxFps <= 0) {
        next_ = {};
        return;
    }
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / maxFps));
    const Clock::time_point now = Clock::now();
    // Late by more than a frame (a pause, a slow frame): the count starts again from now.
    if (next_ == Clock::time_point{} || now - next_ > period) next_ = now;
    std::this_thread::sleep_until(next_);
    next_ += period;
}

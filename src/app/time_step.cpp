// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/time_step.h"

#include <cmath>

float TimeStepFromElapsed(uint32_t elapsedMs) {
    const double seconds = double(elapsedMs) * 0.001;
    const double limit = double(0.2f);
    // (a + b - |a - b|) / 2 is the smaller of the two, so 50 ms gives 0.05 and 350 ms gives 0.2.
    return float(((seconds + limit) - std::fabs(seconds - limit)) / 2);
}

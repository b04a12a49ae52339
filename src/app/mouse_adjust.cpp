// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mouse_adjust.h"

#include <algorithm>
#include <climits>

#include "input/recording_file.h"

// Inversion comes before scaling, so the scaled vertical motion is already flipped. Each axis
// keeps its own leftover hundredths from one call to the next.
void MouseAdjust::Apply(const PlayerOptions& options, FrameInput& input) {
    if (options.invertMouse) input.mouseDY = -input.mouseDY;
    if (options.mouseSensitivity == 100) return;  // the motion as it came, exactly
    auto scale = [&](int32_t motion, int64_t& remainder) {
        const int64_t hundredths = int64_t(motion) * options.mouseSensitivity + remainder;
        // Example at sensitivity 50: a motion of 3 gives 150 hundredths, so 1 count with 50 left
        // over. The next 3 gives 200, so 2 counts. Truncation gives the remainder the sign of the
        // motion: -3 leaves -50.
        const int64_t counts = hundredths / 100;  // towards zero; the rest waits
        remainder = hundredths - counts * 100;
        return int32_t(std::clamp<int64_t>(counts, INT32_MIN, INT32_MAX));
    };
    input.mouseDX = scale(input.mouseDX, remainderX_);
    input.mouseDY = scale(input.mouseDY, remainderY_);
}

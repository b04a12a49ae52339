// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "core/settings.h"

struct FrameInput;

// Scales the mouse's motion by the player's sensitivity (keeping the fractions for later
// frames, so slow motion is not lost) and turns the vertical motion around when asked.
class MouseAdjust {
public:
    void Apply(const PlayerOptions& options, FrameInput& input);

private:
    int64_t remainderX_ = 0, remainderY_ = 0;  // hundredths of a count
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>

#include "platform/audio.h"

namespace platform {

// The silent null device: the mixer runs on the steady clock as a device would, so play
// positions move, sounds end and a capture holds the run's length, but nothing is heard.
std::unique_ptr<Audio> MakeNullAudio();

}  // namespace platform

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "platform/platform.h"

namespace platform {
void StartSdl(Backend& backend);
void StopSdl();
// The mixer on the default audio device, or on the silent null device when none opens.
std::unique_ptr<Audio> OpenSdlAudio();
}  // namespace platform

#pragma once
#include "platform/platform.h"

namespace platform {
void StartSdl(Backend& backend);
void StopSdl();
}  // namespace platform

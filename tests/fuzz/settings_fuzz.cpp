// SPDX-License-Identifier: GPL-3.0-or-later
// Settings files: the whole reader, through the file OSTREL_SETTINGS names.
#include <cmath>

#include "core/settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WriteScratchFile("Ostrel.conf", data, size);
    setenv("OSTREL_SETTINGS", path.c_str(), 1);
    ReadSettings();
    // Whatever the file says, the view distances stay usable numbers.
    if (!std::isfinite(settings.landscapeVisibility) || !std::isfinite(settings.objectVisibility) ||
        !std::isfinite(settings.invLandscapeVisibilitySq))
        abort();
    return 0;
}

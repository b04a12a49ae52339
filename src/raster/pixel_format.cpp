// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/frame_buffer.h"

namespace {
// Shifts the mask down until its lowest set bit reaches bit 0, so 0x07E0 gives shift 5 and maximum
// 63. A zero mask leaves shift 0 and maximum 0.
void AnalyseChannel(uint32_t mask, int32_t& shift, int32_t& maximum) {
    shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    maximum = int32_t(mask);
}
}  // namespace

PixelFormat PixelFormat::FromMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    PixelFormat format;
    AnalyseChannel(redMask, format.redShift, format.redMax);
    AnalyseChannel(greenMask, format.greenShift, format.greenMax);
    AnalyseChannel(blueMask, format.blueShift, format.blueMax);
    return format;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "raster/texel_level.h"

namespace {
bool IsPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Smallest n with 2^n >= v, so exact for powers of two (64 gives 6); v of 1 or less gives 0.
int32_t Log2(int32_t v) {
    int32_t n = 0;
    while ((int32_t(1) << n) < v) ++n;
    return n;
}
}  // namespace

void TexelLevel::SetSize(int32_t levelWidth, int32_t levelHeight) {
    width = levelWidth;
    height = levelHeight;
    uMask = 0;
    vMask = 0;
    log2Width = 0;
    if (IsPowerOfTwo(width) && height > 0) {
        log2Width = Log2(width);
        uMask = width - 1;
        // For a 64 by 32 level: log2Width 6, uMask 63, vMask 31 << 6 = 1984.
        vMask = (height - 1) << log2Width;
    }
}

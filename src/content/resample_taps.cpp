// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/resample_taps.h"

#include <algorithm>
#include <cmath>

namespace content {

std::vector<std::vector<Tap>> AxisTaps(int32_t from, int32_t to) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(to));
    // Source samples per output sample. Shrinking 4 to 2 gives 2, so output 1 covers [2, 4) and
    // gets taps (2, 0.5) and (3, 0.5). The weights of each output sum to 1 in both branches.
    const double step = double(from) / double(to);
    for (int32_t i = 0; i < to; ++i) {
        std::vector<Tap>& out = taps[size_t(i)];
        if (from >= to) {
            const double start = i * step, end = start + step;
            for (int32_t s = int32_t(std::floor(start)); s < int32_t(std::ceil(end)) && s < from; ++s) {
                const double cover = std::min(end, double(s + 1)) - std::max(start, double(s));
                if (cover > 0) out.push_back({s, cover / step});
            }
            continue;
        }
        // Catmull-Rom through the four nearest source centres: smooth rather than faceted
        // (hills stay round); the edge samples repeat beyond the picture.
        const double centre = std::clamp((i + 0.5) * step - 0.5, 0.0, double(from - 1));
        const int32_t left = int32_t(std::floor(centre));
        const double t = centre - left, t2 = t * t, t3 = t2 * t;
        const double weights[4] = {0.5 * (-t3 + 2 * t2 - t), 0.5 * (3 * t3 - 5 * t2 + 2), 0.5 * (-3 * t3 + 4 * t2 + t),
                                   0.5 * (t3 - t2)};
        for (int32_t k = 0; k < 4; ++k)
            if (weights[k] != 0) out.push_back({std::clamp(left - 1 + k, 0, from - 1), weights[k]});
    }
    return taps;
}

}  // namespace content

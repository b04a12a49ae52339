// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Resampling a picture along one axis: each output sample as a weighted sum of source samples.
#include <cstdint>
#include <vector>

namespace content {

struct Tap {
    int32_t source;
    double weight;
};

// The taps of each of `to` samples taken from `from` samples along one axis: the source
// span each output sample covers (area) when shrinking, a Catmull-Rom curve through the four
// nearest source centres when growing (weights may be negative).
std::vector<std::vector<Tap>> AxisTaps(int32_t from, int32_t to);

}  // namespace content

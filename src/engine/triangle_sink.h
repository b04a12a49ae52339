// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

struct PolyVertex;
struct PacLevel;

// Sees each triangle an engine hands to the rasterizer, with the level and depth bias it is
// drawn with, before it is drawn.
class TriangleSink {
public:
    virtual void OnTriangle(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c,
                            const PacLevel& level, int32_t depthBias) = 0;

protected:
    ~TriangleSink() = default;
};

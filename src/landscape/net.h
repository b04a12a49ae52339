// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <vector>

// One node of a road net: the same 32 bytes in memory and in the world file.
struct NetNode {
    float x = 0;                    // grid units (world x = 50 * x)
    float z = 0;                    // grid units
    float outerWidth = 0;           // full width of the slope foot, grid units; derived by BuildNet
    float width = 0;                // full width of the road surface, grid units; < 0 ends a file list
    float height = 0;               // road surface above the terrain at the node, world units
    float v = 0;                    // texture v at the node; derived by BuildNet
    uint32_t reserved[2] = {0, 0};  // kept and written back unchanged
};
static_assert(sizeof(NetNode) == 32);

// A road network: a polyline of nodes whose stretches become generated shapes placed on the
// landscape with the net as their tag.
struct Net {
    static constexpr int32_t NameSize = 44;  // with the terminator

    char name[NameSize] = {};  // texture file name of every face; identifies the net
    float slopeWidth0 = 0;     // outer width at height 0 of the slope line, grid units
    float slopeWidth1 = 0;     // outer width up to slopeHeight1, grid units
    float slopeHeight1 = 0;    // world units; the divisor of the outer width rule
    float textureScale = 0;    // texture v per grid unit of path length
    int32_t roadType = 0;      // 0 and 1: raised road with slopes and caps; else a flat strip
    std::vector<NetNode> nodes;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

namespace content {

// New worlds get the default world's texture slots (DefaultSlotFile, terrain_paint_kinds.h).

struct NewWorld {
    int32_t landHeight = 10;  // world units, 0 .. Landscape::MaxHeight
};

// Writes a new world file at `path` (as the program names files): flat land at the given
// height on the grass of the default slots, sea on the border cells (their outer corners at
// height 0), no shapes, no roads. Never replaces a file: false with the problem when `path`
// exists, the height is out of range or the file cannot be written.
bool MakeNewWorld(const std::string& path, const NewWorld& world, std::string& problem);

}  // namespace content

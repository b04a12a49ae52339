#pragma once
#include <cstdint>
#include <string>

namespace content {

// The texture slots of the default world, slot 0 (water) first; new worlds get the same.
extern const char* const DefaultTextureSlots[];
extern const int32_t DefaultTextureSlotCount;

struct NewWorld {
    int32_t landHeight = 10;  // world units, 0 .. Landscape::MaxHeight
};

// Writes a new world file at `path` (as the program names files): flat land at the given
// height on the grass of the default slots, sea on the border cells (their outer corners at
// height 0), no shapes, no roads. Never replaces a file: false with the problem when `path`
// exists, the height is out of range or the file cannot be written.
bool MakeNewWorld(const std::string& path, const NewWorld& world, std::string& problem);

}  // namespace content

#pragma once
// A new world: flat land at one height, a ring of sea round the edge, the default texture
// slots of the painting rules, no shapes and no roads. Used by `ostrel-world new` and the
// editor's new-world command.
#include <cstdint>
#include <string>

class Engine;

namespace content {

constexpr int32_t DefaultNewWorldHeight = 20;  // world units above the sea
constexpr int32_t NewWorldSeaCells = 2;        // the width of the sea ring, in cells

// Writes the new world to `path` through the program's world writer; the slot textures are
// loaded through the engine's texture bank, so the data set must be at hand. Never
// overwrites: false with a problem when `path` exists, the height lies outside the world's
// range, or the file cannot be written.
bool MakeNewWorld(Engine& engine, const std::string& path, int32_t height, std::string& problem);

}  // namespace content

#pragma once
// The rules that give every cell of a world its ground texture from its height, its slope and
// the water around it: water, shores and beaches, meadows, grass and fields in the lowland,
// forest floor under the forests, and rock, scree, snow and summits by height and slope.
// The data generator paints the default world with them and `ostrel-world paint` paints any
// world; a rules file changes the heights, slopes and texture names they use.
#include <cstdint>
#include <string>
#include <vector>

#include "content/terrain_noise.h"

class Landscape;

namespace content {

constexpr int32_t PaintGridSize = 128;

enum class Water : uint8_t {
    Land,
    Sea,
    Lake
};

// The texture slots the rules fill, in slot order; slot 0 is the water the program draws.
// The 128-texel variants (Sand2 and after) are sprinkled in patches for variety.
enum PaintSlot : int16_t {
    // clang-format off
    WaterSlot, Sand, Shore, Grass1, Grass2, Grass3, Meadow1, Meadow2, Field1, Forest, Rock, Scree,
    Snow, Summit, Sand2, Grass4, Field2, Rock2, Forest2, PaintSlotCount
    // clang-format on
};

// What the rules read of a world: vertex heights and each cell's water. Vertex and cell
// (z, x) at index z * PaintGridSize + x.
struct PaintGround {
    std::vector<float> height = std::vector<float>(PaintGridSize * PaintGridSize, 0);
    std::vector<Water> cellWater = std::vector<Water>(PaintGridSize * PaintGridSize, Water::Land);

    // Clamped to the grid, so neighbours of edge vertices can be asked for.
    float HClamped(int32_t z, int32_t x) const;
    Water CellWater(int32_t z, int32_t x) const;  // Sea outside the grid
    // Largest height difference per grid unit along the edges of cell (z, x).
    float CellSlope(int32_t z, int32_t x) const;
    float CellHeight(int32_t z, int32_t x) const;  // mean of the four corners
};

// Where the program starts the player: world (2525, 2925).
constexpr GridPoint PlayerStart{50.5f, 58.5f};

struct PaintPlace {
    GridPoint centre;
    float radius = 0;
};

// Places that change what grows around them: fields ring villages and farms, no forest
// comes close to them, and the player's start spot is a clear meadow.
struct PaintSites {
    std::vector<PaintPlace> villages;
    std::vector<GridPoint> farms;
    GridPoint start = PlayerStart;
};

// The rules' settings: heights in world units, slopes as height per grid unit.
struct PaintRules {
    uint32_t seed = 4111;        // of the noise that spreads grass kinds, forests and patches
    float variety = 0.66f;       // noise above which a 128-texel variant is used
    float shoreHeight = 10;      // below it next to the sea: wet shore
    float beachHeight = 16;      // below it within 3 cells of the sea: sand
    float mountainHeight = 650;  // above it: mountain ground
    float screeHeight = 860;     // above it on mountains: scree, then rock
    float snowHeight = 1060;
    float summitHeight = 1250;
    float uplandHeight = 260;     // above it: thin pasture grass with stony patches
    float highGrassHeight = 180;  // above it the lowland's plainest grass is the darker one
    float cliffSlope = 1.8f;      // steeper: rock
    float steepSlope = 1.0f;      // steeper: scree above steepRockHeight, else rock
    float steepRockHeight = 300;
    float fieldSlope = 0.3f;    // fields only on flatter ground
    float fieldLowest = 10;     // and above this height
    float forestCover = 0.54f;  // noise above it is forest
    float forestLowest = 18;
    float forestHighest = 950;
    float forestSlope = 1.3f;   // forest only on flatter ground
    float coniferHeight = 380;  // above it every forest is conifer
    std::string slotNames[PaintSlotCount];

    PaintRules();
};

// Reads a rules file's text ("Name=value" lines, '#' comments, see ostrel-world(6)) over the
// defaults in `rules`. False with a problem naming the line when a name or value is wrong.
bool ParsePaintRules(const std::string& text, PaintRules& rules, std::string& problem);

struct PaintResult {
    std::vector<int16_t> slot;    // per cell, a PaintSlot
    std::vector<uint8_t> forest;  // per cell: 0 none, 1 broadleaf, 2 conifer
    std::vector<uint8_t> field;   // per cell: 1 tilled
};

PaintResult PaintCells(const PaintGround& ground, const PaintSites& sites, const PaintRules& rules);

// A loaded world's ground: its heights, and water wherever slot 0's texture lies (sea where
// the water reaches the edge of the grid, lakes elsewhere).
PaintGround GroundOf(const Landscape& land);
// Paints a loaded world: slot names from the rules (other slots keep theirs), every cell's
// index. Texture files are loaded through the world's engine.
void PaintLandscape(Landscape& land, const PaintRules& rules);

}  // namespace content

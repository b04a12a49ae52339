// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules that give every cell of a world its ground kind from its height, its slope and
// the water around it: water, shores and beaches, meadows, grass and fields in the lowland,
// forests, and rock, cliffs, scree and snow by height and slope; the kinds then choose each
// cell's texture, transitions included (terrain_paint_kinds.h).
// The data generator paints the default world with them and `ostrel-world paint` paints any
// world; a rules file changes the heights, slopes and texture names they use.
#include <cstdint>
#include <string>
#include <vector>

#include "content/terrain_noise.h"
#include "content/terrain_paint_kinds.h"

class Landscape;

namespace content {

constexpr int32_t PaintGridSize = 128;

enum class Water : uint8_t {
    Land,
    Sea,
    Lake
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
    uint32_t seed = 4111;        // of the noise that spreads meadows, forests and patches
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
    KindGrid kind;                // per cell
    std::vector<int16_t> slot;    // per cell, in the default slot layout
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
// Gives cells kinds and repaints them and the ring of cells around them, whose corners they
// share (the editor's brush): `cells` lists indices z * 128 + x. The world's slots must hold
// the rules' textures (PaintLandscape or a world made by the generator or `new`).
void PaintKinds(Landscape& land, const std::vector<int32_t>& cells, Ground kind, const PaintRules& rules);
// The kinds of a loaded world's cells, read back from its slots.
KindGrid KindsOf(const Landscape& land);

}  // namespace content

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The map of a world from above, as `ostrel-map` and the editor draw it. What it draws is
// taken from the program's own Landscape: heights in whole world units, a colour and a water flag per cell, placed
// shapes and road nets.
struct MapShape {
    float x = 0, z = 0;  // grid units
    std::string name;
};

struct MapNet {
    int32_t roadType = 0;
    std::vector<float> x, z;  // node positions, grid units
};

struct MapWorld {
    static constexpr int32_t GridSize = 128;
    std::vector<int32_t> heights;      // GridSize * GridSize
    std::vector<uint32_t> cellColour;  // 0xRRGGBB, the average of the cell texture's level 0
    std::vector<uint8_t> cellIsWater;  // the cell has slot 0's texture
    std::vector<MapShape> shapes;
    std::vector<MapNet> nets;
};

class Landscape;

// What the map draws of a loaded world; a cell colour is the average of its texture's level 0,
// loaded now when it was not.
MapWorld MapWorldOf(Landscape& land);

// The picture: `scale` pixels a cell, north (+z) up. rgb gets width * height * 3 bytes.
void DrawMap(const MapWorld& world, int32_t scale, std::vector<uint8_t>& rgb, int32_t& width,
             int32_t& height);

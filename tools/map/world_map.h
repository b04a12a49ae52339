#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the map draws of a world, taken from the program's own Landscape after it has read
// the world file: heights in whole world units, a colour and a water flag per cell, placed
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

// Reads the world file with the Landscape; texture and shape names are resolved in
// `dataDir`, which becomes the working directory. A file the program cannot read ends the
// process with the program's own message, as it would end the program.
void LoadMapWorld(const std::string& worldFile, const std::string& dataDir, MapWorld& world);

// The picture: `scale` pixels a cell, north (+z) up. rgb gets width * height * 3 bytes.
void DrawMap(const MapWorld& world, int32_t scale, std::vector<uint8_t>& rgb, int32_t& width,
             int32_t& height);

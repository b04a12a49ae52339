#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The parts of a world file the map draws, as the program reads them: heights in whole world
// units, a texture slot per cell, slot names, placed shapes and road nets.
struct MapShape {
    float x = 0, z = 0;  // grid units
    std::string name;
};

struct MapNet {
    std::string name;
    int32_t roadType = 0;
    std::vector<float> x, z;  // node positions, grid units
    std::vector<float> width;
};

struct MapWorld {
    static constexpr int32_t GridSize = 128;
    std::vector<int32_t> heights;       // GridSize * GridSize
    std::vector<int16_t> textureIndex;  // GridSize * GridSize
    std::vector<std::string> textureNames;  // 256
    std::vector<MapShape> shapes;
    std::vector<MapNet> nets;
};

// Reads a world file; false with a reason when it is not one (or is cut short).
bool ReadMapWorld(const std::string& path, MapWorld& world, std::string& error);

// The average colour (0xRRGGBB) of level 0 of a texture, read through the program's texture
// code; false when the file cannot be read.
bool AverageTextureColour(const std::string& dataDir, const std::string& name, uint32_t& rgb);

// The picture: `scale` pixels a cell, north (+z) up. rgb gets width * height * 3 bytes.
void DrawMap(const MapWorld& world, const std::vector<uint32_t>& slotColours, int32_t scale,
             std::vector<uint8_t>& rgb, int32_t& width, int32_t& height);

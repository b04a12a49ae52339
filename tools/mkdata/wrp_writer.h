// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/terrain_cell.h"

// A world as the .wrp file holds it: the height grid in whole world units, a texture slot
// per cell, the slot names, the placed shapes and the road nets. The writer is the inverse
// of the program's reader: every value written reads back as it is here.
namespace wrp {

constexpr int32_t GridSize = 128;
constexpr int32_t CellSize = TerrainCellSize;  // world units between grid vertices
constexpr int32_t TextureSlots = 256;
constexpr int32_t MaxHeight = 1474;  // the highest height a 16-bit file value can give back
constexpr size_t TextureNameBytes = 32;
constexpr size_t ShapeNameBytes = 48;
constexpr size_t NetNameBytes = 44;
constexpr size_t GridBlockBytes = 12 + 2 * 2 * GridSize * GridSize;
constexpr size_t ShapeRecordBytes = 64;
constexpr size_t NetHeaderBytes = 64;
constexpr size_t NetNodeBytes = 32;
constexpr const char* EndOfNetsName = "EndOfNets";

struct PlacedShape {
    float x = 0;                  // grid units (world x / 50)
    float heightAboveGround = 0;  // origin above the plain terrain, world units
    float z = 0;                  // grid units
    float rotationDegrees = 0;    // about y; the model's +z front then faces (-sin a, cos a)
    std::string name;             // "data3d\\....p3d", at most 47 characters
};

struct NetNode {
    float x = 0, z = 0;    // grid units
    float outerWidth = 0;  // grid units; recomputed by the program on load
    float width = 0;       // grid units, >= 0
    float height = 0;      // road surface above the ground, world units
    float v = 0;           // recomputed by the program on load
    uint32_t reserved[2] = {0, 0};
};

struct Net {
    std::string name;      // texture file name, at most 43 characters
    int32_t roadType = 0;  // 0 main road, 1 lane (both raised), other: flat strip
    float slopeWidth1 = 0, slopeWidth0 = 0, slopeHeight1 = 1, textureScale = 1;
    std::vector<NetNode> nodes;
};

struct World {
    // Vertex (z, x) and cell (z, x) at index z * GridSize + x.
    std::vector<int16_t> heights = std::vector<int16_t>(GridSize * GridSize, 0);  // 0..MaxHeight
    std::vector<int16_t> textureIndex = std::vector<int16_t>(GridSize * GridSize, 0);
    std::string textureNames[TextureSlots];  // "" for an unused slot; slot 0 is water
    std::vector<PlacedShape> shapes;
    std::vector<Net> nets;

    int16_t& Height(int32_t z, int32_t x) { return heights[size_t(z * GridSize + x)]; }
    int16_t Height(int32_t z, int32_t x) const { return heights[size_t(z * GridSize + x)]; }
    int16_t& Texture(int32_t z, int32_t x) { return textureIndex[size_t(z * GridSize + x)]; }
    int16_t Texture(int32_t z, int32_t x) const { return textureIndex[size_t(z * GridSize + x)]; }
};

// The smallest file value v whose height trunc(max(v * 0.045f, 0)) is `height` (clamped to
// 0..MaxHeight).
int16_t FileHeightValue(int32_t height);
// The height the program reads from a file value.
int32_t HeightFromFileValue(int16_t value);

// The file bytes; false (and nothing) when a name does not fit its record or a height lies
// outside 0..MaxHeight, which the program could not read back unchanged.
bool EncodeWorld(const World& world, std::vector<uint8_t>& bytes, std::string* error = nullptr);
bool WriteWorld(const std::string& path, const World& world, std::string* error = nullptr);

}  // namespace wrp

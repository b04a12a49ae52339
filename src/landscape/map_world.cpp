// SPDX-License-Identifier: GPL-3.0-or-later
// The map's view of a loaded world: heights, cell colours and water, shapes and nets.
#include "landscape/landscape.h"
#include "landscape/world_map.h"
#include "textures/texture_bank.h"

namespace {

// The colour of a slot with no texture, an unloadable level 0, or no opaque texel. It also marks
// cells whose slot is out of range.
constexpr uint32_t Unreadable = 0xFF00FF;

// The average colour of level 0, transparent texels left out.
uint32_t AverageColour(Texture* texture) {
    // A non-zero result from LoadLevelNow counts as failure. Texels are palette indices, and
    // transparent or out-of-palette ones are skipped. Each channel is the truncated integer mean.
    if (!texture || texture->LevelCount() < 1 || texture->LoadLevelNow(0) != 0) return Unreadable;
    const PacLevel& level = texture->Level(0);
    const TexturePalette& palette = texture->Palette();
    uint64_t sum[3] = {0, 0, 0}, count = 0;
    for (int32_t i = 0; i < level.width * level.height; ++i) {
        const int32_t index = level.data[i];
        if (index == palette.transparentIndex || index >= palette.count) continue;
        const uint32_t c = palette.colours[index];
        sum[0] += (c >> 16) & 0xFF;
        sum[1] += (c >> 8) & 0xFF;
        sum[2] += c & 0xFF;
        ++count;
    }
    if (count == 0) return Unreadable;
    return uint32_t(sum[0] / count) << 16 | uint32_t(sum[1] / count) << 8 | uint32_t(sum[2] / count);
}

// Averages each slot once and then looks the colour up per cell. A cell is water when its texture
// is slot 0's non-null texture.
void TakeCells(Landscape& land, MapWorld& world) {
    constexpr int32_t G = MapWorld::GridSize;
    uint32_t slotColour[Landscape::TextureSlots];
    for (int32_t slot = 0; slot < Landscape::TextureSlots; ++slot) slotColour[slot] = AverageColour(land.textures[slot]);
    world.heights.assign(G * G, 0);
    world.cellColour.assign(G * G, Unreadable);
    world.cellIsWater.assign(G * G, 0);
    for (int32_t z = 0; z < G; ++z)
        for (int32_t x = 0; x < G; ++x) {
            const size_t i = size_t(z * G + x);
            world.heights[i] = land.heights[i];
            const int32_t slot = land.textureIndex[i];
            if (slot >= 0 && slot < Landscape::TextureSlots) world.cellColour[i] = slotColour[slot];
            world.cellIsWater[i] = land.textures[0] && land.CellTexture(z, x) == land.textures[0];
        }
}

// Translations are divided by the cell size into grid units. Every filled net slot is taken, even
// after an empty one, while overflowNets are not.
void TakeShapesAndNets(Landscape& land, MapWorld& world) {
    for (const PlacedList& cell : land.cells)
        for (const auto& d : cell.items) {
            if (d->shape->name[0] == 0) continue;  // road pieces are drawn from their nets
            const Vector3 at = d->transform.Translation();
            const float cell = float(Landscape::CellSize);
            world.shapes.push_back({at.x / cell, at.z / cell, d->shape->name});
        }
    for (const std::unique_ptr<Net>& net : land.nets) {
        if (!net) continue;
        MapNet out;
        out.roadType = net->roadType;
        for (const NetNode& node : net->nodes) {
            out.x.push_back(node.x);
            out.z.push_back(node.z);
        }
        world.nets.push_back(out);
    }
}

}  // namespace

// Takes a non-const landscape because AverageColour loads texture levels.
MapWorld MapWorldOf(Landscape& land) {
    MapWorld world;
    TakeCells(land, world);
    TakeShapesAndNets(land, world);
    return world;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's ground brushes over plain grids: a brush is a kind, a radius in vertices, a
// strength and a falloff; one call applies one frame of a stroke around a centre vertex.
// Nothing here knows the Landscape: the grids are its height and cell-slot tables.
#include <cstdint>

enum class BrushKind : uint8_t {
    RaiseLower,  // the mouse lifts a cosine bell (the editor's own brush, the default)
    Smooth,      // each vertex moves towards the mean of its four neighbours
    Flatten,     // towards the height of the vertex where the stroke began
    Roughen,     // adds value noise seeded from the stroke
    LevelToSea,  // heights to the sea's, the cells to water
    Count
};
const char* BrushKindName(BrushKind kind);

struct BrushSettings {
    static constexpr int32_t MinRadius = 1, MaxRadius = 16, DefaultRadius = 2;
    static constexpr int32_t MinStrength = 1, MaxStrength = 8, DefaultStrength = 4;
    BrushKind kind = BrushKind::RaiseLower;
    int32_t radius = DefaultRadius;      // vertices from the centre
    int32_t strength = DefaultStrength;  // quarters: 4 is 1.0
    bool hard = false;                   // full weight to the rim instead of a cosine bell

    float Strength() const { return float(strength) * 0.25f; }
    // The weight of the vertex dz, dx rows and columns from the centre: 0 outside the brush.
    float Weight(int32_t dz, int32_t dx) const;
    // A cell belongs to the brush when its middle lies within the radius of the centre vertex.
    bool CoversCell(int32_t dz, int32_t dx) const;
};

// The grids a brush changes: size x size vertex heights and cell slots, row by row.
struct GroundGrid {
    int16_t* heights = nullptr;
    int16_t* cellSlots = nullptr;
    int32_t size = 0;
    int16_t maxHeight = 0;
    int16_t seaSlot = 0;

    bool Inside(int32_t z, int32_t x) const { return z >= 0 && x >= 0 && z < size && x < size; }
    int16_t& Height(int32_t z, int32_t x) const { return heights[z * size + x]; }
};

// What a stroke keeps from the frame it began.
struct BrushStroke {
    int16_t startHeight = 0;  // of the centre vertex then
    uint32_t seed = 0;        // of the roughening noise
};
// `strokeNumber` counts the strokes of the session, so two strokes on one spot differ.
BrushStroke BeginStroke(const GroundGrid& grid, int32_t gz, int32_t gx, uint32_t strokeNumber);

// One frame of the stroke at vertex (gz, gx). `lift` is the raise/lower amount in height units
// at the centre (from the mouse); the other kinds work at a rate per second over `dt`.
void ApplyBrush(const BrushSettings& brush, const BrushStroke& stroke, const GroundGrid& grid,
                int32_t gz, int32_t gx, float lift, float dt);

// Sets the brush's cells around vertex (gz, gx) to `slot`; false when none changed.
bool PaintCells(const BrushSettings& brush, const GroundGrid& grid, int32_t gz, int32_t gx,
                int16_t slot);
// Sets the brush's cells to the slots a whole-grid painting chose for them (size x size).
bool PaintCellsFrom(const BrushSettings& brush, const GroundGrid& grid, int32_t gz, int32_t gx,
                    const int16_t* paintedSlots);

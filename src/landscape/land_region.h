// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A rectangle of a world's cells as values, for the editor's copy and paste and for piece
// files: capture it from a Landscape, turn or mirror it, paste it into a Landscape. Texture
// slots travel by name and shapes by file name, so that a region fits any world.
#include <cstdint>
#include <string>
#include <vector>

#include "core/ref_count.h"
#include "shapes/shape.h"

class Landscape;
struct CellRect;

struct RegionShape {
    std::string name;    // the shape's file name
    float x = 0, z = 0;  // grid units from the region's lowest corner
    float lift = 0;      // height of its origin above the ground
    float headingDegrees = 0;
    bool operator==(const RegionShape&) const = default;
};

struct LandRegion {
    int32_t width = 0, depth = 0;        // cells along x and along z
    std::vector<int16_t> heights;        // (depth + 1) x (width + 1) vertices, row by row
    std::vector<std::string> slotNames;  // the textures its cells use; [0] is the water
    std::vector<uint8_t> cellSlots;      // depth x width cells, indices into slotNames
    std::vector<RegionShape> shapes;     // named shapes only: road nets are not copied
    bool operator==(const LandRegion&) const = default;

    bool Empty() const { return width <= 0 || depth <= 0; }
    int16_t Height(int32_t z, int32_t x) const { return heights[size_t(z * (width + 1) + x)]; }
    uint8_t CellSlot(int32_t z, int32_t x) const { return cellSlots[size_t(z * width + x)]; }
};

// The cells x0 <= x < x1, z0 <= z < z1 (cut at the grid), with the vertices around them and
// the named shapes standing in them.
LandRegion CaptureRegion(const Landscape& land, const CellRect& cells);
// Turned clockwise seen from above (north up) by quarterTurns * 90 degrees.
LandRegion TurnRegion(const LandRegion& region, int32_t quarterTurns);
// West and east exchanged; shapes turn the other way.
LandRegion MirrorRegion(const LandRegion& region);

enum class PasteHeights : uint8_t {
    Relative,  // the region's shape set on the ground: its middle vertex on the ground there
    Absolute,  // the heights as captured
};

// The world's slots for texture names, the first being the water (slot 0): a name the world has
// takes its slot, another the next free slot (filled when the names are used). False with a
// problem when no slot is free.
bool SlotsForNames(const Landscape& land, const std::vector<std::string>& names, std::vector<int16_t>& slots,
                   std::vector<std::pair<int16_t, std::string>>& fills, std::string& problem);

// The slot holding the texture `name`, else the first free slot not `taken`; -1 when none.
int32_t FreeOrNamedSlot(const Landscape& land, const std::string& name, const std::vector<bool>& taken);

// Everything a paste needs from the target world, worked out before anything changes.
struct PastePlan {
    std::vector<int16_t> slots;                          // the target slot of each region slot
    std::vector<std::pair<int16_t, std::string>> fills;  // free slots that take a texture
    std::vector<Ref<Shape>> shapes;                      // one per region shape
};
// False with a problem (nothing changed) when a slot name has no slot and none is free, or a
// shape cannot be loaded.
bool PlanPaste(Landscape& land, const LandRegion& region, PastePlan& plan, std::string& problem);

// The region with its lowest corner on vertex (atZ, atX): heights, cell slots and shapes,
// replacing the named shapes that stood on its cells; whatever lies past the grid's edge is
// cut off. Roads over the area are rebuilt.
void PasteRegion(Landscape& land, const LandRegion& region, const PastePlan& plan, int32_t atZ,
                 int32_t atX, PasteHeights heights);

// Whether a shape of this name can be placed: it is cached, or its file opens and is long
// enough to be one.
bool ShapeLoadable(const Landscape& land, const std::string& name);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ground kinds and the texture slots that draw them. Every cell has a kind; its texture
// follows from the kinds at its four corners: one kind all round gives one of that kind's
// base textures (a seeded choice per cell), two kinds give the transition whose mask puts
// each corner's kind at that corner, so that no boundary between kinds is a staircase of
// cells. The default world, `ostrel-world paint` and the editor's brush all go through here.
//
// Slot layout: 0 water; then each kind's base variants (BaseSlot); then, per kind pair of
// TransitionPairs, 14 transitions, one per corner mask 1..14 (TransitionSlot).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Landscape;

namespace content {

// In order of precedence at a corner: where cells of different kinds meet at a corner, the
// later kind takes the corner, so it reaches half a cell into its neighbours.
enum class Ground : uint8_t {
    Grass,
    Meadow,
    Field,  // tilled; always its own texture with a hard edge, counts as grass at its corners
    Forest,
    Conifer,
    Sand,
    Scree,
    Rock,
    Cliff,  // a steep rock face; counts as rock at its corners
    Snow,
    Shore,  // wet sand, pebbles and reeds at the water's edge
    Water,  // slot 0's water, which the program draws with waves
};
constexpr int32_t GroundCount = 12;

// The corners of cell (z, x) in mask bit order: (z, x), (z, x + 1), (z + 1, x), (z + 1, x + 1);
// in the texture, top left, top right, bottom left, bottom right.
using Corners = std::array<Ground, 4>;

// A transition joins `top` (at the corners whose mask bit is set) to `base` (at the others).
struct KindPair {
    Ground top, base;
};
constexpr KindPair TransitionPairs[] = {
    {Ground::Meadow, Ground::Grass},
    {Ground::Forest, Ground::Grass},
    {Ground::Conifer, Ground::Grass},
    {Ground::Conifer, Ground::Forest},
    {Ground::Rock, Ground::Grass},
    {Ground::Scree, Ground::Grass},
    {Ground::Scree, Ground::Rock},
    {Ground::Snow, Ground::Rock},
    {Ground::Sand, Ground::Grass},
    {Ground::Shore, Ground::Sand},
    {Ground::Water, Ground::Shore},
    {Ground::Water, Ground::Rock},
};
constexpr int32_t TransitionPairCount = int32_t(std::size(TransitionPairs));
constexpr int32_t MasksPerPair = 14;  // every mix of the two kinds over four corners

int32_t VariantCount(Ground kind);                   // base textures of the kind (Water: 1)
int16_t BaseSlot(Ground kind, int32_t variant);      // variant 0 .. VariantCount - 1
int16_t TransitionSlot(int32_t pair, uint8_t mask);  // pair index into TransitionPairs, mask 1..14
constexpr int32_t BaseSlotCount = 31;
constexpr int32_t PaintSlotCount = BaseSlotCount + TransitionPairCount * MasksPerPair;  // 199
constexpr int16_t WaterSlot = 0;

// What a slot of the default layout draws: a base texture (mask 0) of `kind`, or the
// transition of pair `pair` with `mask`.
struct SlotInfo {
    Ground kind = Ground::Water;
    int32_t variant = 0;
    int32_t pair = -1;
    uint8_t mask = 0;
};
SlotInfo DescribeSlot(int16_t slot);  // slots outside the layout describe as grass variant 0

// Names of a slot: its default texture file ("data\\grass1.pac", "data\\rock-grass5.pac")
// and its name in a rules file ("Grass1", "Rock-Grass5").
std::string DefaultSlotFile(int16_t slot);
std::string SlotRuleName(int16_t slot);

// Kinds of a whole grid, (z, x) at z * 128 + x; outside it lies water.
using KindGrid = std::vector<Ground>;

Ground CornerKind(const KindGrid& kinds, int32_t vz, int32_t vx);  // of grid vertex (vz, vx)
Corners CellCorners(const KindGrid& kinds, int32_t z, int32_t x);

// The slot for a cell of kind `own` with these corners; `variant` picks among base textures.
int16_t SlotForCorners(Ground own, const Corners& corners, int32_t variant);
// The seeded choice among a kind's base textures for cell (z, x): per cell, per 3 x 2 block
// for fields.
int32_t ChooseVariant(Ground kind, int32_t z, int32_t x, uint32_t seed);
int16_t CellSlot(const KindGrid& kinds, int32_t z, int32_t x, uint32_t seed);
std::vector<int16_t> CellSlots(const KindGrid& kinds, uint32_t seed);

// The kinds back from a painted grid of default-layout slots: a base slot's kind, for a
// transition the kind that the cell itself must have had (the lower of its corners).
KindGrid KindsOfSlots(const std::vector<int16_t>& slots);

}  // namespace content

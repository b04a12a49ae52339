// SPDX-License-Identifier: GPL-3.0-or-later
#include "landscape/terrain_brush.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/float_math.h"

namespace {

// The share of the way a smooth or flatten stroke goes per second at strength 1.
constexpr float SmoothRate = 8;
// Roughen multiplies this by Strength(), dt, the vertex weight and noise in -1..1: at strength 4
// (1.0) and dt 0.05 the centre moves by up to 2 units a frame.
constexpr float RoughenUnitsPerSecond = 40;  // at the centre, strength 1
// With a spacing of 2, vertices 0 and 1 share lattice cell 0, and each odd vertex lies halfway
// between two lattice points.
constexpr int32_t NoiseSpacing = 2;          // vertices between the noise's lattice points

// Takes int64 so that a height plus a rounded change cannot overflow before it is clamped to
// 0..maxHeight.
int16_t Clamped(const GroundGrid& grid, int64_t h) {
    return int16_t(std::clamp<int64_t>(h, 0, grid.maxHeight));
}

// The brush's square of vertices, cut at the grid's edge.
struct Square {
    int32_t z0, z1, x0, x1;  // inclusive
};
// The bounds are inclusive and clipped to the grid: at gz 0 with reach 2 on a 64-vertex grid, rows
// run from 0 to 2.
Square VerticesAround(const GroundGrid& grid, int32_t gz, int32_t gx, int32_t reach) {
    return {std::max(gz - reach, 0), std::min(gz + reach, grid.size - 1), std::max(gx - reach, 0),
            std::min(gx + reach, grid.size - 1)};
}

// `lift` is not scaled by dt. With lift 10 at strength 4, a vertex at distance 1 from the centre
// of a soft radius-2 brush has weight 0.5 and rises by 5.
void RaiseLower(const BrushSettings& brush, const GroundGrid& grid, int32_t gz, int32_t gx, float lift) {
    const float amount = lift * brush.Strength();
    const Square s = VerticesAround(grid, gz, gx, brush.radius);
    for (int32_t z = s.z0; z <= s.z1; ++z)
        for (int32_t x = s.x0; x <= s.x1; ++x) {
            int16_t& h = grid.Height(z, x);
            h = Clamped(grid, int64_t(h) + lrintf(brush.Weight(z - gz, x - gx) * amount));
        }
}

// The cap at 1 makes a long frame land exactly on the target instead of overshooting it. At weight
// 1, strength 1.0 and dt 1/60 the fraction is about 0.133.
float Fraction(const BrushSettings& brush, float weight, float dt) {
    return std::min(1.0f, weight * brush.Strength() * SmoothRate * dt);
}

// Reads the heights before the frame, so that the result does not depend on the order.
void Smooth(const BrushSettings& brush, const GroundGrid& grid, int32_t gz, int32_t gx, float dt) {
    // 35 = 2 * (MaxRadius + 1) + 1, so a radius above MaxRadius would make the snapshot square
    // larger than the array.
    constexpr int32_t Side = 2 * BrushSettings::MaxRadius + 3;
    std::array<int16_t, Side * Side> before;  // the square and one vertex around it
    const Square s = VerticesAround(grid, gz, gx, brush.radius);
    // The snapshot is one vertex wider than the brush, because the brush's border vertices read
    // their outer neighbours from it.
    const Square r = VerticesAround(grid, gz, gx, brush.radius + 1);
    // Indexes from r's corner with a row stride of Side, not r's width.
    auto at = [&](int32_t z, int32_t x) -> int16_t& { return before[size_t((z - r.z0) * Side + x - r.x0)]; };
    for (int32_t z = r.z0; z <= r.z1; ++z)
        for (int32_t x = r.x0; x <= r.x1; ++x) at(z, x) = grid.Height(z, x);
    for (int32_t z = s.z0; z <= s.z1; ++z)
        for (int32_t x = s.x0; x <= s.x1; ++x) {
            const float f = Fraction(brush, brush.Weight(z - gz, x - gx), dt);
            if (f <= 0) continue;
            int32_t sum = 0, count = 0;
            for (auto [dz, dx] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                // A vertex on the grid's edge averages only the neighbours that are inside the
                // grid.
                if (!grid.Inside(z + dz, x + dx)) continue;
                sum += at(z + dz, x + dx);
                ++count;
            }
            // For example, neighbours 10, 12, 14 and 16 give a mean of 13; with h 9 and f 0.5, the
            // new height is 9 + 2 = 11.
            const float mean = float(sum) / float(count);
            const int16_t h = at(z, x);
            // Reads come from `before` and writes go to the grid, so a vertex smoothed earlier in
            // the loop does not change the mean of a later one.
            grid.Height(z, x) = Clamped(grid, h + lrintf((mean - float(h)) * f));
        }
}

void Flatten(const BrushSettings& brush, const BrushStroke& stroke, const GroundGrid& grid, int32_t gz,
             int32_t gx, float dt) {
    const Square s = VerticesAround(grid, gz, gx, brush.radius);
    for (int32_t z = s.z0; z <= s.z1; ++z)
        for (int32_t x = s.x0; x <= s.x1; ++x) {
            const float f = Fraction(brush, brush.Weight(z - gz, x - gx), dt);
            int16_t& h = grid.Height(z, x);
            // The target is the height saved by BeginStroke, so it stays fixed while the centre
            // vertex itself moves.
            const int32_t gap = stroke.startHeight - h;
            if (f <= 0 || gap == 0) continue;
            // At least one unit a frame, so that the edge of a soft brush arrives too.
            int32_t step = int32_t(lrintf(float(gap) * f));
            // For example, gap 3 and f 0.1 round to 0, so the step becomes 1. Since f is at most
            // 1, the step never passes the target.
            if (step == 0) step = gap > 0 ? 1 : -1;
            h = Clamped(grid, h + step);
        }
}

// Combines two 32-bit values into one hash by multiplies, adds and xor-shifts. Unsigned arithmetic
// wraps.
uint32_t Mix(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    return h ^ (h >> 16);
}

// -1 .. 1 at a lattice point.
float LatticeValue(uint32_t seed, int32_t z, int32_t x) {
    // The low 16 bits (0..65535) divided by 32767.5 span 0..2, and subtracting 1 gives -1..1.
    return float(Mix(Mix(seed, uint32_t(z)), uint32_t(x)) & 0xFFFF) / 32767.5f - 1.0f;
}

// Value noise: the lattice values interpolated between the lattice points.
float NoiseAt(uint32_t seed, int32_t z, int32_t x) {
    // Coordinates here are never negative, because VerticesAround clips at 0, so / and % act as
    // floor and remainder.
    const int32_t lz = z / NoiseSpacing, lx = x / NoiseSpacing;
    const float fz = float(z % NoiseSpacing) / NoiseSpacing, fx = float(x % NoiseSpacing) / NoiseSpacing;
    const float a = LatticeValue(seed, lz, lx), b = LatticeValue(seed, lz, lx + 1);
    const float c = LatticeValue(seed, lz + 1, lx), d = LatticeValue(seed, lz + 1, lx + 1);
    // Interpolates bilinearly, along x on both rows and then along z. On a lattice point it
    // returns that point's value.
    return (a + (b - a) * fx) * (1 - fz) + (c + (d - c) * fx) * fz;
}

void Roughen(const BrushSettings& brush, const BrushStroke& stroke, const GroundGrid& grid, int32_t gz,
             int32_t gx, float dt) {
    // The seed is fixed for the whole stroke, so each frame pushes a vertex the same way and the
    // pattern builds up instead of averaging out.
    const float amount = RoughenUnitsPerSecond * brush.Strength() * dt;
    const Square s = VerticesAround(grid, gz, gx, brush.radius);
    for (int32_t z = s.z0; z <= s.z1; ++z)
        for (int32_t x = s.x0; x <= s.x1; ++x) {
            const float w = brush.Weight(z - gz, x - gx);
            if (w <= 0) continue;
            int16_t& h = grid.Height(z, x);
            h = Clamped(grid, h + lrintf(NoiseAt(stroke.seed, z, x) * w * amount));
        }
}

// Cells are named by their low corner vertex. The loops try the cells from gz - radius to gz +
// radius - 1, and CoversCell keeps those whose middle lies within the radius. `changed` records
// whether any slot differed.
template <class SlotOf>
bool SetBrushCells(const BrushSettings& brush, const GroundGrid& grid, int32_t gz, int32_t gx, SlotOf slotOf) {
    bool changed = false;
    for (int32_t z = gz - brush.radius; z < gz + brush.radius; ++z)
        for (int32_t x = gx - brush.radius; x < gx + brush.radius; ++x) {
            if (!grid.Inside(z, x) || !brush.CoversCell(z - gz, x - gx)) continue;
            // The slot table uses the same row stride (`size`) as the heights.
            int16_t& cell = grid.cellSlots[z * grid.size + x];
            const int16_t slot = slotOf(z, x);
            changed |= cell != slot;
            cell = slot;
        }
    return changed;
}

// The brush's cells become water, and their corners go down to the sea.
void LevelToSea(const BrushSettings& brush, const GroundGrid& grid, int32_t gz, int32_t gx) {
    for (int32_t z = gz - brush.radius; z < gz + brush.radius; ++z)
        for (int32_t x = gx - brush.radius; x < gx + brush.radius; ++x) {
            if (!grid.Inside(z, x) || !brush.CoversCell(z - gz, x - gx)) continue;
            // Each corner of a covered cell goes to 0, and corners shared by several cells are
            // simply set again.
            for (int32_t cz = z; cz <= z + 1; ++cz)
                for (int32_t cx = x; cx <= x + 1; ++cx)
                    if (grid.Inside(cz, cx)) grid.Height(cz, cx) = 0;
        }
    // Reuses the same cell selection, so the cells that become water are those whose corners were
    // lowered.
    SetBrushCells(brush, grid, gz, gx, [&](int32_t, int32_t) { return grid.seaSlot; });
}

}  // namespace

// Count, or any value not listed, gives an empty string.
const char* BrushKindName(BrushKind kind) {
    switch (kind) {
    case BrushKind::RaiseLower: return "Raise/lower";
    case BrushKind::Smooth: return "Smooth";
    case BrushKind::Flatten: return "Flatten";
    case BrushKind::Roughen: return "Roughen";
    case BrushKind::LevelToSea: return "Level to sea";
    case BrushKind::Count: break;
    }
    return "";
}

float BrushSettings::Weight(int32_t dz, int32_t dx) const {
    // Both falloffs measure the straight-line distance, so the brush is round inside its square.
    const float distance = std::sqrt(float(dx * dx + dz * dz));
    if (hard) return distance <= float(radius) ? 1.0f : 0.0f;
    // The editor's own bell: at the default radius of 2 exactly its weights.
    const float r = std::min(distance / float(radius), 1.0f);
    return (CosF(std::numbers::pi_v<float> * r) + 1) / 2;
}

bool BrushSettings::CoversCell(int32_t dz, int32_t dx) const {
    // Tests the cell's middle. At radius 1 this keeps exactly the four cells that touch the centre
    // vertex.
    const float z = float(dz) + 0.5f, x = float(dx) + 0.5f;
    return x * x + z * z <= float(radius * radius);
}

BrushStroke BeginStroke(const GroundGrid& grid, int32_t gz, int32_t gx, uint32_t strokeNumber) {
    BrushStroke stroke;
    // A centre outside the grid leaves startHeight at 0.
    if (grid.Inside(gz, gx)) stroke.startHeight = grid.Height(gz, gx);
    // Mixing in the stroke number gives two strokes on the same vertex different noise.
    stroke.seed = Mix(Mix(strokeNumber, uint32_t(gz)), uint32_t(gx));
    return stroke;
}

void ApplyBrush(const BrushSettings& brush, const BrushStroke& stroke, const GroundGrid& grid, int32_t gz,
                int32_t gx, float lift, float dt) {
    // Only RaiseLower uses `lift`, and only Smooth, Flatten and Roughen use `dt`. LevelToSea
    // ignores both.
    switch (brush.kind) {
    case BrushKind::RaiseLower: RaiseLower(brush, grid, gz, gx, lift); break;
    case BrushKind::Smooth: Smooth(brush, grid, gz, gx, dt); break;
    case BrushKind::Flatten: Flatten(brush, stroke, grid, gz, gx, dt); break;
    case BrushKind::Roughen: Roughen(brush, stroke, grid, gz, gx, dt); break;
    case BrushKind::LevelToSea: LevelToSea(brush, grid, gz, gx); break;
    case BrushKind::Count: break;
    }
}

bool PaintCells(const BrushSettings& brush, const GroundGrid& grid, int32_t gz, int32_t gx, int16_t slot) {
    return SetBrushCells(brush, grid, gz, gx, [&](int32_t, int32_t) { return slot; });
}

// `paintedSlots` is read with stride `size`, so it must hold size * size entries.
bool PaintCellsFrom(const BrushSettings& brush, const GroundGrid& grid, int32_t gz, int32_t gx,
                    const int16_t* paintedSlots) {
    return SetBrushCells(brush, grid, gz, gx,
                         [&](int32_t z, int32_t x) { return paintedSlots[z * grid.size + x]; });
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Draws a world from above: terrain in its textures' colours, shaded by slope as if lit from
// the north-west, water, placed shapes as marks by kind, road nets as lines, the start spot.
#include <algorithm>
#include <cmath>

#include "core/float_math.h"
#include "core/terrain_cell.h"
#include "landscape/world_map.h"

namespace {

// The start spot's world position, divided by the cell size into grid units.
constexpr int32_t Grid = MapWorld::GridSize;
constexpr float CellSize = float(TerrainCellSize);
constexpr float StartX = 2525.0f / CellSize, StartZ = 2925.0f / CellSize;

// An RGB image of 3 bytes per pixel, stored row by row with row 0 at the top, at `scale` pixels
// per grid cell.
struct Canvas {
    std::vector<uint8_t>& rgb;
    int32_t width, height, scale;

    // Grid position to pixel: x to the right, z upward.
    int32_t Px(float x) const { return int32_t(std::floor(x * float(scale))); }
    // Flips z so that grid z = 0 lands on the bottom row: any z below 1 / scale maps to height -
    // 1.
    int32_t Py(float z) const { return height - 1 - int32_t(std::floor(z * float(scale))); }
    // Pixels outside the image are dropped. The colour is read as 0xRRGGBB.
    void Set(int32_t px, int32_t py, uint32_t c) {
        if (px < 0 || py < 0 || px >= width || py >= height) return;
        uint8_t* p = &rgb[size_t(py * width + px) * 3];
        p[0] = uint8_t(c >> 16);
        p[1] = uint8_t(c >> 8);
        p[2] = uint8_t(c);
    }
    // Draws a filled disc. The extra `+ radius` lets radius 1 include the diagonals (1 + 1 <= 1 +
    // 1), and radius 0 sets one pixel.
    void Dot(float x, float z, int32_t radius, uint32_t c) {
        const int32_t cx = Px(x), cy = Py(z);
        for (int32_t dy = -radius; dy <= radius; ++dy)
            for (int32_t dx = -radius; dx <= radius; ++dx)
                if (dx * dx + dy * dy <= radius * radius + radius) Set(cx + dx, cy + dy, c);
    }
    // Places two dots per pixel of length, and at least one step, so both ends are always drawn. A
    // zero-length line draws two dots at the same point.
    void Line(float x0, float z0, float x1, float z1, int32_t radius, uint32_t c) {
        const float length = std::hypot(x1 - x0, z1 - z0) * float(scale);
        const int32_t steps = std::max(1, int32_t(length * 2));
        for (int32_t k = 0; k <= steps; ++k) {
            const float t = float(k) / float(steps);
            Dot(x0 + (x1 - x0) * t, z0 + (z1 - z0) * t, radius, c);
        }
    }
};

// Heights outside the grid read as 0, so the edge cells slope down toward 0.
int32_t HeightAt(const MapWorld& world, int32_t z, int32_t x) {
    if (z < 0 || x < 0 || z >= Grid || x >= Grid) return 0;
    return world.heights[size_t(z * Grid + x)];
}

// Interpolated height and its slope per world unit, on the program's diagonal split.
float Ground(const MapWorld& world, float x, float z, float& slopeX, float& slopeZ) {
    // x and z are in grid units. h00 is the vertex (cz, cx), h01 is one step in x and h10 one step
    // in z. The diagonal from h01 to h10 splits the cell. For example, fx = fz = 0.5 is not above
    // 1 - fz, so the lower triangle gives h00 + 0.5(h01 - h00) + 0.5(h10 - h00).
    const int32_t cx = int32_t(std::floor(x)), cz = int32_t(std::floor(z));
    const float fx = x - float(cx), fz = z - float(cz);
    const float h00 = float(HeightAt(world, cz, cx)), h01 = float(HeightAt(world, cz, cx + 1));
    const float h10 = float(HeightAt(world, cz + 1, cx)), h11 = float(HeightAt(world, cz + 1, cx + 1));
    if (fx > 1 - fz) {
        slopeX = (h11 - h10) / CellSize;
        slopeZ = (h11 - h01) / CellSize;
        return h11 + (h10 - h11) * (1 - fx) + (h01 - h11) * (1 - fz);
    }
    slopeX = (h01 - h00) / CellSize;
    slopeZ = (h10 - h00) / CellSize;
    return h00 + fx * (h01 - h00) + fz * (h10 - h00);
}

// Scales each channel by f and clamps it to 0..255, so f above 1 brightens.
uint32_t Shade(uint32_t c, float f) {
    const auto channel = [&](int32_t shift) {
        return uint32_t(std::clamp(float((c >> shift) & 0xFF) * f, 0.0f, 255.0f)) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

void DrawTerrain(Canvas& canvas, const MapWorld& world) {
    // Light from the north-west and above.
    const float lx = -0.5f, ly = 0.7f, lz = 0.5f;
    for (int32_t py = 0; py < canvas.height; ++py)
        for (int32_t px = 0; px < canvas.width; ++px) {
            // Samples each pixel at its centre in grid units. Since px < Grid * scale, the cell
            // index stays inside the grid.
            const float x = (float(px) + 0.5f) / float(canvas.scale);
            const float z = (float(canvas.height - 1 - py) + 0.5f) / float(canvas.scale);
            const size_t cell = size_t(int32_t(z) * Grid + int32_t(x));
            const uint32_t base = world.cellColour[cell];
            float sx, sz;
            Ground(world, x, z, sx, sz);
            const float nx = -sx, ny = 1.0f, nz = -sz;
            const float lambert = (nx * lx + ny * ly + nz * lz) / std::sqrt(nx * nx + ny * ny + nz * nz);
            // Water lies flat whatever the ground below it does.
            canvas.Set(px, py, world.cellIsWater[cell] ? base : Shade(base, 0.45f + 0.75f * std::max(lambert, 0.0f)));
        }
}

bool Contains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

void DrawShapes(Canvas& canvas, const MapWorld& world) {
    // Mark size grows with the scale. Below a scale of 4, r is 0 and the common marks are single
    // pixels.
    const int32_t r = std::max(0, canvas.scale / 4);
    for (const MapShape& s : world.shapes) {
        const std::string& n = s.name;
        // The first word that matches decides the mark, so the order of the tests matters. Names
        // that match no word get a red dot.
        if (Contains(n, "spruce"))
            canvas.Dot(s.x, s.z, r, 0x0C2A12);
        else if (Contains(n, "oak") || Contains(n, "birch") || Contains(n, "poplar"))
            canvas.Dot(s.x, s.z, r, 0x1E4A14);
        else if (Contains(n, "bush"))
            canvas.Dot(s.x, s.z, std::max(0, r - 1), 0x3A6A20);
        else if (Contains(n, "rock") || Contains(n, "boulder"))
            canvas.Dot(s.x, s.z, r, 0xB0B0A8);
        else if (Contains(n, "fence") || Contains(n, "wall"))
            canvas.Dot(s.x, s.z, 0, 0xE8D8B0);
        else if (Contains(n, "church") || Contains(n, "tower"))
            canvas.Dot(s.x, s.z, r + 2, 0xF0F0F0);
        else
            canvas.Dot(s.x, s.z, r + 1, 0xB02818);
    }
}

void DrawNets(Canvas& canvas, const MapWorld& world) {
    // Road type 0 is darkest and at least one pixel wide, type 1 is mid grey, and any other type
    // is brown. A net with fewer than two nodes draws nothing.
    for (const MapNet& net : world.nets) {
        const uint32_t colour = net.roadType == 0 ? 0x303030 : net.roadType == 1 ? 0x606060
                                                                                 : 0xA08050;
        const int32_t radius = net.roadType == 0 ? std::max(1, canvas.scale / 3) : std::max(0, canvas.scale / 4);
        for (size_t i = 0; i + 1 < net.x.size(); ++i)
            canvas.Line(net.x[i], net.z[i], net.x[i + 1], net.z[i + 1], radius, colour);
    }
}

}  // namespace

// A square image of Grid * scale pixels. The terrain covers every pixel, then nets, then shapes
// are drawn on top, so shapes cover roads.
void DrawMap(const MapWorld& world, int32_t scale, std::vector<uint8_t>& rgb, int32_t& width,
             int32_t& height) {
    width = height = Grid * scale;
    rgb.assign(size_t(width) * size_t(height) * 3, 0);
    Canvas canvas{rgb, width, height, scale};
    DrawTerrain(canvas, world);
    DrawNets(canvas, world);
    DrawShapes(canvas, world);
    // The start spot: a white ring.
    for (int32_t k = 0; k < 32; ++k) {
        // 32 steps of one thirty-second of a turn go once around a circle 0.8 cells wide.
        const float a = float(k) * 0.19634954f;
        canvas.Dot(StartX + 0.8f * CosF(a), StartZ + 0.8f * SinF(a), 0, 0xFFFFFF);
    }
}

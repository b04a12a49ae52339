// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

// The terrain grid's spacing: its vertices lie this many world units apart along x and z.
constexpr int32_t TerrainCellSize = 50;
// 1 / TerrainCellSize, for the rules that multiply by it instead of dividing by the cell size
// (the two can round apart, so each rule keeps its own).
constexpr float TerrainCellsPerUnit = 0.02f;

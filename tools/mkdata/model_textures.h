// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "mkdata/texture_names.h"

// Textures the default shapes use, by role.
namespace tex {
// Each role is a constant from texture_names.h rather than a path of its own, so several roles
// share one file: Glass and Window are both TexWindow, and the three leaf roles are all
// TexFoliage.
constexpr const char* HeliSkin = TexHeli;
constexpr const char* Glass = TexWindow;
constexpr const char* Rotor = "data\\rotor1.pac";  // blades, see-through between them (model_art.cpp)
constexpr const char* TankSkin = TexTank;
constexpr const char* Track = TexScree;
constexpr const char* Marker = TexCursor1;
constexpr const char* Cloud = TexCloud;
constexpr const char* Bark = TexBark;
// BirchBark uses the same wall-plaster texture as Plaster, so birch trunks and plastered walls
// share one file.
constexpr const char* BirchBark = TexWallPlaster;
constexpr const char* Needles = TexConifer;
constexpr const char* Leaves = TexFoliage;
constexpr const char* BirchLeaves = TexFoliage;
constexpr const char* BushLeaves = TexFoliage;
constexpr const char* Rock = TexRock;
constexpr const char* Plaster = TexWallPlaster;
constexpr const char* Brick = TexWallBrick;
constexpr const char* BarnWood = TexWallWood;
constexpr const char* Wood = TexDoor;
constexpr const char* Window = TexWindow;
constexpr const char* RoofTiles = TexRoofTiles;
constexpr const char* RoofSlate = TexRoofSlate;
// RoofCopper is the slate texture; the church spire uses it.
constexpr const char* RoofCopper = TexRoofSlate;
constexpr const char* Metal = TexDefault;
constexpr const char* Stone = TexRock2;
}  // namespace tex

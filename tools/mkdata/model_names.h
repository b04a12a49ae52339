// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shape files of the default data set, as the program names them. The world generator
// places the scenery kinds below; the vehicles, the cursor and the clouds are opened by the
// program itself.
namespace models {

constexpr const char* Helicopter = "data3d\\cobra 01.p3d";
constexpr const char* Tank = "data3d\\tank.p3d";
constexpr const char* Cursor = "data3d\\kursor.p3d";
constexpr const char* Clouds[4] = {"data3d\\mrak1.p3d", "data3d\\mrak2.p3d", "data3d\\mrak3.p3d",
                                   "data3d\\mrak4.p3d"};

// Scenery for the world generator, by kind.
constexpr const char* Trees[] = {"data3d\\spruce.p3d", "data3d\\oak.p3d", "data3d\\birch.p3d",
                                 "data3d\\poplar.p3d"};
constexpr const char* Bushes[] = {"data3d\\bush1.p3d", "data3d\\bush2.p3d"};
constexpr const char* Rocks[] = {"data3d\\rock1.p3d", "data3d\\rock2.p3d", "data3d\\boulder.p3d"};
constexpr const char* Houses[] = {"data3d\\cottage.p3d", "data3d\\house2.p3d",
                                  "data3d\\townhouse.p3d"};
constexpr const char* FarmBuildings[] = {"data3d\\barn.p3d", "data3d\\shed.p3d",
                                         "data3d\\silo.p3d"};
constexpr const char* Church = "data3d\\church.p3d";
constexpr const char* Tower = "data3d\\watchtower.p3d";
constexpr const char* Fences[] = {"data3d\\fence.p3d", "data3d\\stonewall.p3d"};

// Sizes the world generator needs: scenery stands on its origin (y = 0 is the ground); the
// fence and wall pieces run along x from -5 to 5.
constexpr float FencePieceLength = 10.0f;

}  // namespace models

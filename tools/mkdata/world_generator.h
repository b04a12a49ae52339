// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The default world, built in steps that each have their own file: terrain heights, water and
// the plan of places (world_terrain.cpp), roads (world_roads.cpp), ground textures
// (world_texturing.cpp), villages and farms (world_villages.cpp), forests and scattered
// scenery (world_scenery.cpp). world_generator.cpp runs them in order. All positions here
// are in grid units (world units / 50): x east, z north; the start view looks along +z.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "content/terrain_noise.h"
#include "content/terrain_paint.h"
#include "mkdata/wrp_writer.h"

namespace worldgen {

constexpr int32_t N = wrp::GridSize;

using Point = content::GridPoint;
using content::Distance;

// The player starts at world (2525, 100, 2925).
constexpr Point StartPoint = content::PlayerStart;

using Water = content::Water;

struct Lake {
    Point centre;
    float radius = 0;
    int32_t level = 0;  // flat water height
};

struct Village {
    Point centre;
    float radius = 0;  // houses stay within it
    int32_t houses = 0;
    bool church = false;
};

// A placed shape's footprint, for keeping shapes apart.
struct Occupant {
    Point p;
    float radius = 0;
};

struct Road {
    int32_t roadType = 0;  // 0 main road, 1 lane, 2 gravel track
    std::vector<Point> nodes;
};

// Everything the steps share while the world is built. The ground (vertex heights in whole
// units, cell water) is what the painting rules read.
struct Plan : content::PaintGround {
    std::vector<uint8_t> cellForest = std::vector<uint8_t>(N * N, 0);  // 1 broadleaf, 2 conifer
    std::vector<uint8_t> cellField = std::vector<uint8_t>(N * N, 0);
    std::vector<uint8_t> cellBusy = std::vector<uint8_t>(N * N, 0);  // village ground, no forest
    std::vector<Lake> lakes;
    std::vector<Village> villages;
    std::vector<Point> farms;
    std::vector<Road> roads;
    std::vector<std::vector<Occupant>> occupants = std::vector<std::vector<Occupant>>(N * N);
    wrp::World world;

    float& H(int32_t z, int32_t x) { return height[size_t(z * N + x)]; }
    float H(int32_t z, int32_t x) const { return height[size_t(z * N + x)]; }
    bool VertexIsWater(int32_t z, int32_t x) const;
    bool VertexTouchesWater(int32_t z, int32_t x) const;
    // Interpolated like the program's plain terrain height (same diagonal split).
    float GroundHeight(Point p) const;
    // Grid-unit distance from p to the nearest road centre line (1e9 without roads).
    float DistanceToRoad(Point p) const;
};

// Deterministic noise and random numbers (own, so every run gives the same world).
using content::Fractal;
using content::HashUnit;
using content::SmoothStep;
using content::ValueNoise;
using lattice::Hash;

struct Random {
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    uint32_t Next();
    float Unit();  // 0..1
    float Range(float lo, float hi);
    int32_t Below(int32_t n);  // 0..n-1
};

// The steps, in the order they run.
void BuildTerrain(Plan& plan);
void BuildRoads(Plan& plan);
void PaintTextures(Plan& plan);
void PlaceVillages(Plan& plan);
void PlaceScenery(Plan& plan);
void MakeNets(Plan& plan);  // the roads as the file's nets

// Placed shapes (and road pieces) within `radius` grid units of the densest spot, sampled at
// every cell centre: what one view can hold at most.
int32_t MostShapesWithin(const wrp::World& world, float radius);

// A spot for a shape of footprint `radius`: on the grid, on land, off the roads, clear of the
// start and of the shapes already placed.
bool SpotIsFree(const Plan& plan, Point p, float radius);
void AddShape(Plan& plan, Point p, float rotationDegrees, const char* name, float radius);
// The rotation that turns a model's +z front toward `direction`.
float FacingDegrees(Point direction);

// The whole default world.
wrp::World DefaultWorld();

}  // namespace worldgen

// SPDX-License-Identifier: GPL-3.0-or-later
// Forests of several kinds (spruce on the heights, oak and birch below, poplars along the
// lanes), bushes on forest edges and in meadows, rocks on the mountains and a few boulders in
// the fields. A last pass thins the scenery wherever one view would hold too many shapes.
#include <algorithm>
#include <cmath>

#include "mkdata/model_names.h"
#include "mkdata/world_generator.h"

namespace worldgen {
namespace {

constexpr float TreeRadius = 0.09f;
constexpr float BushRadius = 0.06f;
constexpr float RockRadius = 0.08f;
constexpr float ViewRadius = 12.0f;  // 600 world units
constexpr int32_t ViewLimit = 760;   // shapes one view may hold, with room below the 1024 list

const char* Spruce = models::Trees[0];
const char* Oak = models::Trees[1];
const char* Birch = models::Trees[2];
const char* Poplar = models::Trees[3];

const char* ForestTree(uint8_t kind, Random& random) {
    const float r = random.Unit();
    if (kind == 2) return r < 0.85f ? Spruce : Birch;
    return r < 0.45f ? Oak : r < 0.75f ? Birch
                         : r < 0.9f    ? Spruce
                                       : Poplar;
}

// Tries a few spots in cell (z, x) for one shape.
bool PlaceInCell(Plan& plan, int32_t z, int32_t x, const char* name, float radius, Random& random) {
    for (int32_t attempt = 0; attempt < 4; ++attempt) {
        const Point p{float(x) + random.Range(0.1f, 0.9f), float(z) + random.Range(0.1f, 0.9f)};
        if (SpotIsFree(plan, p, radius)) {
            AddShape(plan, p, random.Range(0, 360), name, radius);
            return true;
        }
    }
    return false;
}

bool ForestEdge(const Plan& plan, int32_t z, int32_t x) {
    for (int32_t dz = -1; dz <= 1; ++dz)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t nz = z + dz, nx = x + dx;
            if (nz >= 0 && nx >= 0 && nz < N && nx < N && !plan.cellForest[size_t(nz * N + nx)]) return true;
        }
    return false;
}

void PlantForests(Plan& plan, Random& random) {
    for (int32_t z = 0; z < N; ++z)
        for (int32_t x = 0; x < N; ++x) {
            const uint8_t kind = plan.cellForest[size_t(z * N + x)];
            if (!kind) continue;
            const int32_t trees = random.Unit() < 0.4f ? 2 : 1;
            for (int32_t t = 0; t < trees; ++t) PlaceInCell(plan, z, x, ForestTree(kind, random), TreeRadius, random);
            if (ForestEdge(plan, z, x) && random.Unit() < 0.5f)
                PlaceInCell(plan, z, x, models::Bushes[random.Below(2)], BushRadius, random);
        }
}

void ScatterOpenGround(Plan& plan, Random& random) {
    for (int32_t z = 0; z < N; ++z)
        for (int32_t x = 0; x < N; ++x) {
            const size_t i = size_t(z * N + x);
            if (plan.cellWater[i] != Water::Land || plan.cellForest[i]) continue;
            const float h = plan.H(z, x), slope = plan.CellSlope(z, x);
            const float r = random.Unit();
            if (h > 600 || slope > 0.9f) {
                if (r < 0.12f) PlaceInCell(plan, z, x, models::Rocks[random.Below(3)], RockRadius, random);
            } else if (plan.cellField[i]) {
                if (r < 0.015f) PlaceInCell(plan, z, x, models::Rocks[2], RockRadius, random);
            } else if (h > 12) {
                if (r < 0.05f)
                    PlaceInCell(plan, z, x, models::Bushes[random.Below(2)], BushRadius, random);
                else if (r < 0.09f)
                    PlaceInCell(plan, z, x, random.Unit() < 0.5f ? Oak : Birch, TreeRadius, random);
            }
        }
}

// Poplars in a row beside the lanes, every other node.
void LinePoplars(Plan& plan) {
    for (const Road& road : plan.roads) {
        if (road.roadType != 1) continue;
        for (size_t i = 1; i + 1 < road.nodes.size(); i += 2) {
            const Point a = road.nodes[i - 1], b = road.nodes[i + 1];
            const float dx = b.x - a.x, dz = b.z - a.z, length = std::sqrt(dx * dx + dz * dz);
            const Point p{road.nodes[i].x - dz / length * 0.55f, road.nodes[i].z + dx / length * 0.55f};
            if (SpotIsFree(plan, p, TreeRadius)) AddShape(plan, p, 0, Poplar, TreeRadius);
        }
    }
}

// Removes every third scenery shape around the densest spot until no view holds more than
// the limit. Buildings (before `firstScenery`) stay.
void Thin(Plan& plan, size_t firstScenery) {
    std::vector<wrp::PlacedShape>& shapes = plan.world.shapes;
    for (int32_t round = 0; round < 200 && MostShapesWithin(plan.world, ViewRadius) > ViewLimit; ++round) {
        std::vector<int32_t> counts(N * N, 0);
        for (const wrp::PlacedShape& s : shapes) ++counts[size_t(int32_t(s.z) * N + int32_t(s.x))];
        // The cell whose surroundings hold the most shapes.
        int32_t best = 0, bestCount = -1;
        for (int32_t c = 0; c < N * N; ++c) {
            int32_t sum = 0;
            for (int32_t dz = -12; dz <= 12; ++dz)
                for (int32_t dx = -12; dx <= 12; ++dx) {
                    const int32_t z = c / N + dz, x = c % N + dx;
                    if (z >= 0 && x >= 0 && z < N && x < N && dx * dx + dz * dz <= 144) sum += counts[size_t(z * N + x)];
                }
            if (sum > bestCount) bestCount = sum, best = c;
        }
        const Point centre{float(best % N) + 0.5f, float(best / N) + 0.5f};
        std::vector<wrp::PlacedShape> kept(shapes.begin(), shapes.begin() + long(firstScenery));
        int32_t seen = 0;
        for (size_t i = firstScenery; i < shapes.size(); ++i) {
            const bool near = Distance({shapes[i].x, shapes[i].z}, centre) <= ViewRadius;
            if (!near || (seen++ % 3) != 0) kept.push_back(shapes[i]);
        }
        shapes = kept;
    }
}

}  // namespace

void PlaceScenery(Plan& plan) {
    Random random(777);
    const size_t firstScenery = plan.world.shapes.size();
    LinePoplars(plan);
    PlantForests(plan, random);
    ScatterOpenGround(plan, random);
    Thin(plan, firstScenery);
}

}  // namespace worldgen

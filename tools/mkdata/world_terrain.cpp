// SPDX-License-Identifier: GPL-3.0-or-later
// Terrain heights: an island of rolling lowland and hills with a mountain range in the north,
// sea all round, lakes at their own levels, and level ground where the start and the
// villages are. Also the plan of places the later steps build on.
#include <algorithm>
#include <cmath>

#include "mkdata/world_generator.h"

namespace worldgen {
namespace {

constexpr Point IslandCentre{64.0f, 60.0f};
constexpr int32_t SeaBorder = 5;  // vertices this close to the edge are sea
constexpr uint32_t Seed = 1997;

// The mountain range: a crest line across the north of the island.
const Point RangeCrest[] = {{22, 90}, {44, 97}, {68, 96}, {90, 89}, {104, 79}};

struct Bump {
    Point centre;
    float radius, height;
};

// Hills that close the view north of the start, and others across the island.
const Bump Hills[] = {
    // clang-format off
    {{39, 67}, 5.0f, 130}, {{63, 68}, 5.0f, 150}, {{51, 73}, 5.0f, 190}, {{28, 56}, 6, 110},
    {{76, 36}, 7, 160},    {{97, 56}, 6, 130},    {{46, 30}, 6, 110},     {{86, 22}, 5, 80},
    // clang-format on
};

float DistanceToCrest(Point p, float* along) {
    float best = 1e9f, length = 0;
    *along = 0;
    for (size_t i = 0; i + 1 < std::size(RangeCrest); ++i) {
        const Point a = RangeCrest[i], b = RangeCrest[i + 1];
        const float dx = b.x - a.x, dz = b.z - a.z, segment = std::sqrt(dx * dx + dz * dz);
        float t = ((p.x - a.x) * dx + (p.z - a.z) * dz) / (segment * segment);
        t = std::clamp(t, 0.0f, 1.0f);
        const float d = Distance(p, {a.x + t * dx, a.z + t * dz});
        if (d < best) {
            best = d;
            *along = length + t * segment;
        }
        length += segment;
    }
    return best;
}

// 0 at the island's centre, 1 on its (wavy) coast line.
float CoastDistance(Point p) {
    const float dx = p.x - IslandCentre.x, dz = p.z - IslandCentre.z;
    const float angle = std::atan2(dz, dx);
    const float wobble = Fractal(20 + 6 * std::cos(angle), 20 + 6 * std::sin(angle), 2.5f, 3, Seed + 1);
    const float radius = 36.0f + 26.0f * wobble;
    // Bays and headlands on a smaller scale than the wobble.
    const float ragged = 0.16f * (Fractal(p.x, p.z, 8.0f, 3, Seed + 8) - 0.5f);
    return std::sqrt(dx * dx + dz * dz) / radius + ragged;
}

float Mountains(Point p) {
    float along;
    const float d = DistanceToCrest(p, &along);
    const float crestHeight = 820.0f + 560.0f * Fractal(along, 3.0f, 9.0f, 3, Seed + 2);
    const float body = SmoothStep(22.0f, 0.0f, d) * crestHeight;
    // Ridged detail: sharp spurs and gullies on the flanks.
    const float ridged = 1.0f - std::fabs(2.0f * Fractal(p.x, p.z, 7.0f, 3, Seed + 3) - 1.0f);
    return body * (0.82f + 0.3f * ridged);
}

float Lowland(Point p) {
    float h = 12.0f + 55.0f * Fractal(p.x, p.z, 22.0f, 4, Seed + 4);
    const float hillZone = SmoothStep(0.5f, 0.72f, Fractal(p.x, p.z, 28.0f, 3, Seed + 5));
    h += hillZone * 170.0f * Fractal(p.x, p.z, 12.0f, 3, Seed + 6);
    for (const Bump& bump : Hills) {
        const float t = SmoothStep(bump.radius * 2.0f, 0.0f, Distance(p, bump.centre));
        h += bump.height * t * (0.75f + 0.5f * Fractal(p.x, p.z, 4.0f, 2, Seed + 7));
    }
    return h;
}

float NaturalHeight(Point p) {
    const float d = CoastDistance(p);
    const float inland = SmoothStep(1.0f, 0.78f, d);
    const float seaFloor = 14.0f * SmoothStep(0.95f, 1.1f, d);
    return Lowland(p) * inland + Mountains(p) * SmoothStep(1.05f, 0.7f, d) - seaFloor;
}

// Pulls the ground within `radius` toward `level`, fully inside `core`.
void Level(Plan& plan, Point centre, float core, float radius, float level) {
    for (int32_t z = 0; z < N; ++z)
        for (int32_t x = 0; x < N; ++x) {
            const float w = SmoothStep(radius, core, Distance({float(x), float(z)}, centre));
            plan.H(z, x) = plan.H(z, x) * (1 - w) + level * w;
        }
}

// Half of each height moves toward the mean of its neighbours: softens the rims that the
// levelling of the start and the villages leaves against the hills.
void Soften(Plan& plan) {
    std::vector<float> out = plan.height;
    for (int32_t z = 1; z + 1 < N; ++z)
        for (int32_t x = 1; x + 1 < N; ++x) {
            float sum = 0;
            for (int32_t dz = -1; dz <= 1; ++dz)
                for (int32_t dx = -1; dx <= 1; ++dx) sum += plan.H(z + dz, x + dx);
            out[size_t(z * N + x)] = 0.5f * plan.H(z, x) + 0.5f * sum / 9.0f;
        }
    plan.height = out;
}

void MarkSea(Plan& plan) {
    for (int32_t z = 0; z < N; ++z)
        for (int32_t x = 0; x < N; ++x)
            if (z < SeaBorder || x < SeaBorder || z >= N - SeaBorder || x >= N - SeaBorder)
                plan.H(z, x) = std::min(plan.H(z, x), -1.0f);
    for (int32_t z = 0; z < N; ++z)
        for (int32_t x = 0; x < N; ++x) {
            const float top = std::max({plan.HClamped(z, x), plan.HClamped(z, x + 1),
                                        plan.HClamped(z + 1, x), plan.HClamped(z + 1, x + 1)});
            if (top < 0.5f) plan.cellWater[size_t(z * N + x)] = Water::Sea;
        }
}

void DigLake(Plan& plan, const Lake& lake) {
    const float bank = 3.0f;
    for (int32_t z = 0; z < N; ++z)
        for (int32_t x = 0; x < N; ++x) {
            const float d = Distance({float(x), float(z)}, lake.centre);
            if (d <= lake.radius)
                plan.H(z, x) = float(lake.level);
            else if (d <= lake.radius + bank)
                plan.H(z, x) = std::max(plan.H(z, x), float(lake.level) + 1.0f + 2.0f * (d - lake.radius));
        }
    for (int32_t z = 0; z + 1 < N; ++z)
        for (int32_t x = 0; x + 1 < N; ++x) {
            bool inside = true;
            for (int32_t k = 0; k < 4; ++k)
                inside = inside && Distance({float(x + (k & 1)), float(z + (k >> 1))}, lake.centre) <= lake.radius;
            if (inside) plan.cellWater[size_t(z * N + x)] = Water::Lake;
        }
}

// The lowest ground within the lake's radius, so that the water lies in a hollow.
int32_t LakeLevel(const Plan& plan, const Lake& lake) {
    float lowest = 1e9f;
    for (int32_t z = 0; z < N; ++z)
        for (int32_t x = 0; x < N; ++x)
            if (Distance({float(x), float(z)}, lake.centre) <= lake.radius + 1)
                lowest = std::min(lowest, plan.H(z, x));
    return std::max(4, int32_t(lowest) - 1);
}

void PlanPlaces(Plan& plan) {
    // The village north of the start is the first thing in view.
    // clang-format off
    plan.villages = {{{51.0f, 63.6f}, 3.0f, 12, true}, {{84.0f, 49.0f}, 3.5f, 14, true},
                     {{30.0f, 44.0f}, 3.0f, 10, false}, {{68.0f, 23.0f}, 3.5f, 13, true},
                     {{79.0f, 68.5f}, 2.8f, 9, false}};
    plan.farms = {{38.0f, 56.0f}, {64.0f, 52.0f}, {100.0f, 42.0f}, {27.0f, 64.0f},
                  {56.0f, 34.0f}, {72.0f, 73.5f}, {42.0f, 22.0f}};
    // clang-format on
    plan.lakes = {{{35.0f, 74.0f}, 4.2f, 0}, {{88.0f, 61.0f}, 3.4f, 0}, {{63.0f, 40.0f}, 2.8f, 0}};
}

}  // namespace

void BuildTerrain(Plan& plan) {
    PlanPlaces(plan);
    for (int32_t z = 0; z < N; ++z)
        for (int32_t x = 0; x < N; ++x) plan.H(z, x) = NaturalHeight({float(x), float(z)});
    // A dry meadow around the start, 20 to 40 units up.
    for (const Village& v : plan.villages) {
        const float level = std::max(16.0f, NaturalHeight(v.centre));
        Level(plan, v.centre, v.radius, v.radius + 4.0f, level);
    }
    for (Point farm : plan.farms) Level(plan, farm, 1.0f, 3.0f, std::max(14.0f, NaturalHeight(farm)));
    // Last, so that nothing nearby lifts it again.
    Level(plan, StartPoint, 3.0f, 8.0f, std::clamp(NaturalHeight(StartPoint), 24.0f, 36.0f));
    Soften(plan);
    Level(plan, StartPoint, 2.0f, 4.0f, std::clamp(NaturalHeight(StartPoint), 24.0f, 36.0f));
    for (float& h : plan.height) h = std::min(std::round(h), float(wrp::MaxHeight));
    MarkSea(plan);
    for (Lake& lake : plan.lakes) {
        lake.level = LakeLevel(plan, lake);
        DigLake(plan, lake);
    }
    for (int32_t z = 0; z < N; ++z)
        for (int32_t x = 0; x < N; ++x) {
            float& h = plan.H(z, x);
            if (plan.VertexIsWater(z, x) && plan.CellWater(z, x) == Water::Sea) h = 0;
            h = std::max(h, 0.0f);
        }
}

}  // namespace worldgen

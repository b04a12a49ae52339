// Ground textures: water, shores and beaches, meadows, grass and fields in the lowland,
// forest floor under the forests, and rock, scree, snow and summits by height and slope.
// The 256-texel textures cover most ground (they get the stronger tiling jitter); the
// 128-texel ones are sprinkled in for variety.
#include <algorithm>
#include <cmath>

#include "content/new_world.h"
#include "core/report_error.h"
#include "mkdata/world_generator.h"

namespace worldgen {
namespace {

enum Slot : int16_t {
    WaterSlot, Sand, Shore, Grass1, Grass2, Grass3, Meadow1, Meadow2, Field1, Forest, Rock, Scree,
    Snow, Summit, Sand2, Grass4, Field2, Rock2, Forest2, SlotCount
};

constexpr uint32_t Seed = 4111;
constexpr float VarietyThreshold = 0.66f;  // about one cell in eight takes a 128-texel variant

// Distance in cells to the nearest cell of the given water kind, up to `reach`.
int32_t WaterDistance(const Plan& plan, int32_t z, int32_t x, Water kind, int32_t reach) {
    for (int32_t r = 1; r <= reach; ++r)
        for (int32_t dz = -r; dz <= r; ++dz)
            for (int32_t dx = -r; dx <= r; ++dx)
                if (plan.CellWater(z + dz, x + dx) == kind) return r;
    return reach + 1;
}

float CellHeight(const Plan& plan, int32_t z, int32_t x) {
    return 0.25f * (plan.HClamped(z, x) + plan.HClamped(z, x + 1) + plan.HClamped(z + 1, x) +
                    plan.HClamped(z + 1, x + 1));
}

// Variants come in patches rather than single cells: the terrain halves its tiling jitter at
// every corner a narrow texture touches, so fewer, larger patches keep more of it.
bool Variety(int32_t z, int32_t x, uint32_t salt) {
    return Fractal(float(x), float(z), 3.0f, 2, Seed + 50 * salt) > VarietyThreshold;
}

void MarkFields(Plan& plan) {
    const auto mark = [&](Point centre, float inner, float outer) {
        for (int32_t z = 0; z < N; ++z)
            for (int32_t x = 0; x < N; ++x) {
                const Point c{float(x) + 0.5f, float(z) + 0.5f};
                const float d = Distance(c, centre);
                // Fields come in blocks of 3 x 2 cells; some blocks stay meadow.
                const bool tilled = HashUnit(uint32_t(x / 3), uint32_t(z / 2), Seed + 7) < 0.7f;
                if (d >= inner && d <= outer && tilled && plan.CellSlope(z, x) < 0.3f &&
                    plan.cellWater[size_t(z * N + x)] == Water::Land && CellHeight(plan, z, x) > 10)
                    plan.cellField[size_t(z * N + x)] = 1;
            }
    };
    for (const Village& v : plan.villages) mark(v.centre, v.radius + 1.0f, v.radius + 6.0f);
    for (Point farm : plan.farms) mark(farm, 1.5f, 4.0f);
}

bool ForestAllowed(const Plan& plan, int32_t z, int32_t x) {
    const Point c{float(x) + 0.5f, float(z) + 0.5f};
    const float h = CellHeight(plan, z, x);
    if (plan.cellWater[size_t(z * N + x)] != Water::Land || plan.cellField[size_t(z * N + x)]) return false;
    if (h < 18 || h > 950 || plan.CellSlope(z, x) > 1.3f) return false;
    if (Distance(c, StartPoint) < 7 || WaterDistance(plan, z, x, Water::Sea, 2) <= 2) return false;
    for (const Village& v : plan.villages)
        if (Distance(c, v.centre) < v.radius + 3) return false;
    for (Point farm : plan.farms)
        if (Distance(c, farm) < 2.5f) return false;
    return true;
}

void MarkForests(Plan& plan) {
    for (int32_t z = 0; z < N; ++z)
        for (int32_t x = 0; x < N; ++x) {
            const float h = CellHeight(plan, z, x);
            // Forests thicken on hill slopes and thin out toward the tree line.
            const float cover = Fractal(float(x), float(z), 13.0f, 4, Seed + 1) +
                                0.1f * SmoothStep(60, 300, h) - 0.15f * SmoothStep(700, 950, h);
            if (cover < 0.54f || !ForestAllowed(plan, z, x)) continue;
            const bool conifer = h > 380 || Fractal(float(x), float(z), 9.0f, 2, Seed + 2) > 0.62f;
            plan.cellForest[size_t(z * N + x)] = conifer ? 2 : 1;
        }
}

Slot MountainSlot(float h, float slope, int32_t z, int32_t x) {
    const float patch = Fractal(float(x), float(z), 4.0f, 2, Seed + 3);
    if (h > 1250) return slope < 2.4f ? Summit : Rock;
    if (h > 1060) return slope < 2.0f ? (patch < 0.7f ? Snow : Summit) : Rock;
    if (h > 860) return slope < 1.7f && patch < 0.7f ? Scree : (Variety(z, x, 4) ? Rock2 : Rock);
    if (slope < 0.8f) return patch < 0.5f ? Grass3 : Scree;
    if (slope < 1.6f) return patch < 0.8f ? Scree : Rock;
    return Variety(z, x, 4) ? Rock2 : Rock;
}

Slot LowlandSlot(const Plan& plan, float h, int32_t z, int32_t x) {
    const size_t i = size_t(z * N + x);
    if (plan.cellForest[i]) return Variety(z, x, 5) ? Forest2 : Forest;
    if (plan.cellField[i])
        return HashUnit(uint32_t(x / 3), uint32_t(z / 2), Seed + 8) < 0.5f ? Field1
               : Variety(z, x, 6)                                         ? Field1
                                                                          : Field2;
    if (Variety(z, x, 7)) return Grass4;
    const float n = Fractal(float(x), float(z), 10.0f, 3, Seed + 9);
    if (n < 0.36f) return Grass1;
    if (n < 0.5f) return Meadow1;
    if (n < 0.62f) return Grass2;
    if (n < 0.74f) return Meadow2;
    return h > 180 ? Grass3 : Grass1;
}

Slot CellSlot(const Plan& plan, int32_t z, int32_t x) {
    if (plan.cellWater[size_t(z * N + x)] != Water::Land) return WaterSlot;
    const float h = CellHeight(plan, z, x), slope = plan.CellSlope(z, x);
    if (Distance({float(x) + 0.5f, float(z) + 0.5f}, StartPoint) < 4) return Meadow1;
    const int32_t sea = WaterDistance(plan, z, x, Water::Sea, 3);
    if (sea <= 1 && h < 10) return Shore;
    if (sea <= 3 && h < 16) return Variety(z, x, 1) ? Sand2 : Sand;
    if (WaterDistance(plan, z, x, Water::Lake, 1) <= 1) return Shore;
    if (h > 650) return MountainSlot(h, slope, z, x);
    if (slope > 1.8f) return Variety(z, x, 2) ? Rock2 : Rock;
    if (slope > 1.0f) return h > 300 ? Scree : Rock;
    // Upland pasture: darker, thinner grass with stony patches, no flowering meadows.
    if (h > 260 && !plan.cellForest[size_t(z * N + x)]) {
        const float patch = Fractal(float(x), float(z), 4.0f, 2, Seed + 10);
        return slope > 0.6f && patch > 0.6f ? Scree : Grass3;
    }
    return LowlandSlot(plan, h, z, x);
}

}  // namespace

void PaintTextures(Plan& plan) {
    // New worlds made by the editor and the tools get the same slots.
    if (content::DefaultTextureSlotCount != SlotCount) ReportError("Texture slot lists differ.");
    for (int32_t s = 0; s < SlotCount; ++s) plan.world.textureNames[s] = content::DefaultTextureSlots[s];
    MarkFields(plan);
    MarkForests(plan);
    for (int32_t z = 0; z < N; ++z)
        for (int32_t x = 0; x < N; ++x) plan.world.Texture(z, x) = CellSlot(plan, z, x);
}

}  // namespace worldgen

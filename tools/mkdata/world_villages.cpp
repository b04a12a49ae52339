// SPDX-License-Identifier: GPL-3.0-or-later
// Villages and lone farms: houses face the road on both sides with fenced gardens behind,
// a church (or a watchtower) near the middle with a walled yard, farm buildings on the edge;
// farms are a house, a barn, a shed or a silo and a fenced paddock.
#include <algorithm>
#include <cmath>

#include "mkdata/model_names.h"
#include "mkdata/world_generator.h"

namespace worldgen {
namespace {

constexpr float HouseRadius = 0.2f;  // grid units a house keeps to itself
constexpr float ChurchRadius = 0.32f;
constexpr float BarnRadius = 0.28f;
constexpr float FenceRadius = 0.1f;
constexpr float Setback = 0.62f;      // house centre from the road's centre line
constexpr float GardenDepth = 0.32f;  // fence behind the house
constexpr float FenceStep = models::FencePieceLength / wrp::CellSize;

Point Add(Point a, Point b, float s) { return {a.x + b.x * s, a.z + b.z * s}; }

Point Normalized(Point d) {
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    return length > 0 ? Point{d.x / length, d.z / length} : Point{0, 1};
}

// A spot along a street: where it is and which way the street runs.
struct StreetSpot {
    Point at;
    Point along;
};

// Points along the roads within the village, a house plot apart.
std::vector<StreetSpot> StreetSpots(const Plan& plan, const Village& village) {
    std::vector<StreetSpot> spots;
    const float plot = 0.8f;
    for (const Road& road : plan.roads) {
        if (road.roadType == 2) continue;  // tracks lead out to the farms
        for (size_t i = 0; i + 1 < road.nodes.size(); ++i) {
            const Point a = road.nodes[i], b = road.nodes[i + 1];
            const float length = Distance(a, b);
            const Point along = Normalized({b.x - a.x, b.z - a.z});
            for (float t = 0; t < length; t += plot) {
                const Point p = Add(a, along, t);
                if (Distance(p, village.centre) <= village.radius) spots.push_back({p, along});
            }
        }
    }
    // The middle of the village fills first.
    std::stable_sort(spots.begin(), spots.end(), [&](const StreetSpot& a, const StreetSpot& b) {
        return Distance(a.at, village.centre) < Distance(b.at, village.centre);
    });
    return spots;
}

void FenceRow(Plan& plan, Point middle, Point along, int32_t pieces, const char* name) {
    const float rotation = FacingDegrees({-along.z, along.x});  // model x runs along the row
    for (int32_t k = 0; k < pieces; ++k) {
        const Point p = Add(middle, along, (float(k) - 0.5f * float(pieces - 1)) * FenceStep);
        if (SpotIsFree(plan, p, FenceRadius * 0.5f)) AddShape(plan, p, rotation, name, FenceRadius * 0.5f);
    }
}

// A house beside the street facing it, with a fence along the back of its garden.
bool PlaceHouse(Plan& plan, const StreetSpot& spot, float side, Random& random) {
    const Point across{-spot.along.z * side, spot.along.x * side};
    const Point at = Add(spot.at, across, Setback + random.Range(0, 0.1f));
    if (!SpotIsFree(plan, at, HouseRadius)) return false;
    const char* name = models::Houses[random.Below(int32_t(std::size(models::Houses)))];
    AddShape(plan, at, FacingDegrees({-across.x, -across.z}) + random.Range(-4, 4), name, HouseRadius);
    FenceRow(plan, Add(at, across, GardenDepth), spot.along, 2, models::Fences[0]);
    return true;
}

// The church's door is at its -z end: it turns its back on `toward` to face the street.
void PlaceLandmark(Plan& plan, const Village& village, const std::vector<StreetSpot>& street) {
    const StreetSpot& middle = street[street.size() / 2];
    for (float side : {1.0f, -1.0f}) {
        const Point across{-middle.along.z * side, middle.along.x * side};
        const Point at = Add(middle.at, across, Setback + 0.35f);
        if (!SpotIsFree(plan, at, ChurchRadius)) continue;
        if (village.church) {
            AddShape(plan, at, FacingDegrees(across), models::Church, ChurchRadius);
            FenceRow(plan, Add(at, across, 0.55f), middle.along, 5, models::Fences[1]);
        } else {
            AddShape(plan, at, FacingDegrees({-across.x, -across.z}), models::Tower, HouseRadius);
        }
        return;
    }
}

// A barn, shed and silo around `centre`, turned by `angle`.
void FarmYard(Plan& plan, Point centre, float angle, Random& random) {
    const Point along{std::cos(angle), std::sin(angle)};
    const Point across{-along.z, along.x};
    const float rotation = FacingDegrees(across);
    const Point barn = Add(centre, along, 0.45f);
    if (SpotIsFree(plan, barn, BarnRadius))
        AddShape(plan, barn, rotation, models::FarmBuildings[0], BarnRadius);
    const Point shed = Add(Add(centre, along, -0.25f), across, 0.35f);
    if (SpotIsFree(plan, shed, 0.12f)) AddShape(plan, shed, rotation, models::FarmBuildings[1], 0.12f);
    const Point silo = Add(Add(centre, along, 0.1f), across, -0.45f);
    if (random.Unit() < 0.7f && SpotIsFree(plan, silo, 0.1f))
        AddShape(plan, silo, 0, models::FarmBuildings[2], 0.1f);
}

void BuildVillage(Plan& plan, const Village& village, uint32_t seed) {
    Random random(seed);
    const std::vector<StreetSpot> street = StreetSpots(plan, village);
    if (!street.empty()) PlaceLandmark(plan, village, street);
    int32_t built = 0;
    for (size_t k = 0; k < street.size() && built < village.houses; ++k)
        for (float side : {1.0f, -1.0f})
            if (built < village.houses && PlaceHouse(plan, street[k], (k & 1) ? side : -side, random)) ++built;
    // The rest around the green in the middle, facing it.
    for (int32_t attempt = 0; attempt < 60 && built < village.houses; ++attempt) {
        const float angle = random.Range(0, 6.2831853f);
        const Point out{std::cos(angle), std::sin(angle)};
        const Point at = Add(village.centre, out, random.Range(0.9f, village.radius));
        if (!SpotIsFree(plan, at, HouseRadius + 0.08f)) continue;
        const char* name = models::Houses[random.Below(int32_t(std::size(models::Houses)))];
        AddShape(plan, at, FacingDegrees({-out.x, -out.z}), name, HouseRadius + 0.08f);
        FenceRow(plan, Add(at, out, GardenDepth), {-out.z, out.x}, 2, models::Fences[0]);
        ++built;
    }
    // Farmyards at the edge of the village, away from the street.
    for (int32_t yard = 0; yard < 2; ++yard) {
        const float angle = random.Range(0, 6.2831853f);
        const Point at = Add(village.centre, {std::cos(angle), std::sin(angle)}, village.radius + 0.6f);
        FarmYard(plan, at, angle, random);
    }
}

void BuildFarm(Plan& plan, Point farm, uint32_t seed) {
    Random random(seed);
    const float angle = random.Range(0, 6.2831853f);
    FarmYard(plan, farm, angle, random);
    const Point along{std::cos(angle), std::sin(angle)};
    const Point across{-along.z, along.x};
    const Point house = Add(farm, across, 0.75f);
    if (SpotIsFree(plan, house, HouseRadius))
        AddShape(plan, house, FacingDegrees({-across.x, -across.z}), models::Houses[0], HouseRadius);
    // A paddock fenced on three sides behind the yard.
    const Point paddock = Add(farm, along, -1.1f);
    FenceRow(plan, Add(paddock, across, 0.5f), along, 6, models::Fences[0]);
    FenceRow(plan, Add(paddock, across, -0.5f), along, 6, models::Fences[0]);
    FenceRow(plan, Add(paddock, along, -0.6f), across, 5, models::Fences[0]);
}

}  // namespace

void PlaceVillages(Plan& plan) {
    for (size_t i = 0; i < plan.villages.size(); ++i) BuildVillage(plan, plan.villages[i], 100u + uint32_t(i));
    for (size_t i = 0; i < plan.farms.size(); ++i) BuildFarm(plan, plan.farms[i], 200u + uint32_t(i));
}

}  // namespace worldgen

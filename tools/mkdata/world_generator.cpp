// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the steps of the default world and writes "Worlds\test.wrp"; the shared helpers of
// the steps live here too.
#include "mkdata/world_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/float_math.h"
#include "core/matrix4.h"
#include "mkdata/generator.h"

namespace worldgen {

uint32_t Random::Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

float Random::Unit() { return lattice::Unit(Next()); }
float Random::Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
int32_t Random::Below(int32_t n) { return int32_t(Next() % uint32_t(n)); }

bool Plan::VertexIsWater(int32_t z, int32_t x) const {
    return CellWater(z - 1, x - 1) != Water::Land && CellWater(z - 1, x) != Water::Land &&
           CellWater(z, x - 1) != Water::Land && CellWater(z, x) != Water::Land;
}

bool Plan::VertexTouchesWater(int32_t z, int32_t x) const {
    return CellWater(z - 1, x - 1) != Water::Land || CellWater(z - 1, x) != Water::Land ||
           CellWater(z, x - 1) != Water::Land || CellWater(z, x) != Water::Land;
}

float Plan::GroundHeight(Point p) const {
    const int32_t cx = std::clamp(int32_t(std::floor(p.x)), 0, N - 2);
    const int32_t cz = std::clamp(int32_t(std::floor(p.z)), 0, N - 2);
    const float fx = p.x - float(cx), fz = p.z - float(cz);
    const float h00 = H(cz, cx), h01 = H(cz, cx + 1), h10 = H(cz + 1, cx), h11 = H(cz + 1, cx + 1);
    if (fx > 1 - fz) return h11 + (h10 - h11) * (1 - fx) + (h01 - h11) * (1 - fz);
    return h00 + fx * (h01 - h00) + fz * (h10 - h00);
}

namespace {
float SegmentDistance(Point p, Point a, Point b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float lengthSq = dx * dx + dz * dz;
    float t = lengthSq > 0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / lengthSq : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return Distance(p, {a.x + t * dx, a.z + t * dz});
}
}  // namespace

float Plan::DistanceToRoad(Point p) const {
    float best = 1e9f;
    for (const Road& road : roads)
        for (size_t i = 0; i + 1 < road.nodes.size(); ++i)
            best = std::min(best, SegmentDistance(p, road.nodes[i], road.nodes[i + 1]));
    return best;
}

bool SpotIsFree(const Plan& plan, Point p, float radius) {
    const float roadClearance = 0.35f, startClearance = 1.2f;
    if (p.x < 1 || p.z < 1 || p.x >= N - 1 || p.z >= N - 1) return false;
    if (plan.CellWater(int32_t(p.z), int32_t(p.x)) != Water::Land) return false;
    if (Distance(p, StartPoint) < startClearance + radius) return false;
    if (plan.DistanceToRoad(p) < roadClearance + radius) return false;
    const int32_t cx = int32_t(p.x), cz = int32_t(p.z);
    for (int32_t z = std::max(0, cz - 1); z <= std::min(N - 1, cz + 1); ++z)
        for (int32_t x = std::max(0, cx - 1); x <= std::min(N - 1, cx + 1); ++x)
            for (const Occupant& o : plan.occupants[size_t(z * N + x)])
                if (Distance(p, o.p) < o.radius + radius) return false;
    return true;
}

namespace {
constexpr float PositionStep = 64.0f;  // positions on a 1/64 grid unit raster

// A position the program gives back unchanged when it saves: a multiple of 1/64 stays exact
// through the reader's * 50 and the writer's / 50.
float SavedPosition(float gridUnits) { return std::round(gridUnits * PositionStep) / PositionStep; }

// The angle as the program writes it back after reading `degrees`: taken out of the
// rotation matrix again.
float WrittenRotation(float degrees) {
    const double degreesPerRadianTurned = -57.29577791868204;
    const float radiansPerDegree = 0.017453292f;
    Matrix4 rotation;
    rotation.SetRotationY(degrees * radiansPerDegree);
    return float(double(Atan2F(rotation.m[0][2], rotation.m[2][2])) * degreesPerRadianTurned) + 0.0f;
}

// An angle near `degrees` that the program writes back unchanged; a few angles only lead to
// neighbours that swap with each other, so a slightly different start is tried for those.
float SavedRotation(float degrees) {
    const float nudge = 0.01f;
    for (int32_t attempt = 0; attempt < 16; ++attempt) {
        float angle = degrees + nudge * float(attempt);
        for (int32_t pass = 0; pass < 4; ++pass) {
            const float written = WrittenRotation(angle);
            if (written == angle) return angle;
            angle = written;
        }
    }
    return WrittenRotation(degrees);
}
}  // namespace

void AddShape(Plan& plan, Point p, float rotationDegrees, const char* name, float radius) {
    wrp::PlacedShape shape;
    shape.x = SavedPosition(p.x);
    shape.z = SavedPosition(p.z);
    shape.rotationDegrees = SavedRotation(rotationDegrees);
    shape.name = name;
    plan.world.shapes.push_back(shape);
    plan.occupants[size_t(int32_t(p.z) * N + int32_t(p.x))].push_back({p, radius});
}

float FacingDegrees(Point direction) {
    const float degreesPerRadian = 57.29578f;
    return std::atan2(-direction.x, direction.z) * degreesPerRadian;
}

int32_t MostShapesWithin(const wrp::World& world, float radius) {
    std::vector<Point> points;
    for (const wrp::PlacedShape& s : world.shapes) points.push_back({s.x, s.z});
    for (const wrp::Net& net : world.nets) {
        const auto middle = [&](size_t i) -> Point {
            return {(net.nodes[i].x + net.nodes[i + 1].x) / 2, (net.nodes[i].z + net.nodes[i + 1].z) / 2};
        };
        const size_t count = net.nodes.size();
        for (size_t i = 0; i + 1 < count; ++i) points.push_back(middle(i));
        // Raised roads also get a cap at each end, placed at the end segment's middle.
        if (count >= 2 && (net.roadType == 0 || net.roadType == 1)) {
            points.push_back(middle(0));
            points.push_back(middle(count - 2));
        }
    }
    std::vector<int32_t> counts(N * N, 0);
    for (Point p : points) {
        const int32_t reach = int32_t(std::ceil(radius)) + 1;
        for (int32_t z = std::max(0, int32_t(p.z) - reach); z <= std::min(N - 1, int32_t(p.z) + reach); ++z)
            for (int32_t x = std::max(0, int32_t(p.x) - reach); x <= std::min(N - 1, int32_t(p.x) + reach); ++x)
                if (Distance(p, {float(x) + 0.5f, float(z) + 0.5f}) <= radius) ++counts[size_t(z * N + x)];
    }
    return *std::max_element(counts.begin(), counts.end());
}

namespace {
// The program lists placed shapes per cell and saves them cell by cell; in that order an
// untouched world is saved as it was read.
void SortByCell(std::vector<wrp::PlacedShape>& shapes) {
    const auto cellIndex = [](float gridUnits) {
        const float world = gridUnits * float(wrp::CellSize);
        return int32_t(lrintf(world / float(wrp::CellSize) - 0.5f));
    };
    std::stable_sort(shapes.begin(), shapes.end(), [&](const wrp::PlacedShape& a, const wrp::PlacedShape& b) {
        const int32_t cellA = cellIndex(a.z) * N + cellIndex(a.x), cellB = cellIndex(b.z) * N + cellIndex(b.x);
        return cellA < cellB;
    });
}
}  // namespace

wrp::World DefaultWorld() {
    Plan plan;
    BuildTerrain(plan);
    BuildRoads(plan);
    PaintTextures(plan);
    PlaceVillages(plan);
    PlaceScenery(plan);
    MakeNets(plan);
    SortByCell(plan.world.shapes);
    for (int32_t i = 0; i < N * N; ++i)
        plan.world.heights[size_t(i)] = int16_t(std::clamp(int32_t(lrintf(plan.height[size_t(i)])), 0, wrp::MaxHeight));
    return plan.world;
}

namespace {
bool GenerateWorld(const std::string& dataDir) {
    const std::string dir = MakeDataSubdir(dataDir, "Worlds");
    std::string error;
    if (!wrp::WriteWorld(dir + "test.wrp", DefaultWorld(), &error)) {
        fprintf(stderr, "world: %s\n", error.c_str());
        return false;
    }
    return true;
}

GeneratorRegistration registration("world", GenerateWorld);
}  // namespace

}  // namespace worldgen

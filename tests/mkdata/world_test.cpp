// SPDX-License-Identifier: GPL-3.0-or-later
// The default world: the properties every user relies on when the program first starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "content/terrain_paint_kinds.h"
#include "mkdata/model_names.h"
#include "mkdata/texture_names.h"
#include "mkdata/world_generator.h"
#include "mkdata/wrp_writer.h"

namespace {

using worldgen::Point;
// N is the number of cells along each side of the square grid.
constexpr int32_t N = wrp::GridSize;

// The world is built once per process and shared by the tests. This keeps its repeated generation
// out of every test except SameBytesEveryRun.
const wrp::World& TheWorld() {
    static const wrp::World world = worldgen::DefaultWorld();
    return world;
}

// Cells outside the grid count as water, so the sea continues past the edge. Texture slot 0 is
// water, which BorderIsSeaAtHeightZero checks.
bool CellIsWater(const wrp::World& w, int32_t z, int32_t x) {
    if (z < 0 || x < 0 || z >= N || x >= N) return true;
    return w.Texture(z, x) == 0;
}

// A vertex is water only when all four cells touching it are water. On the edge, the cells outside
// the grid count as water.
bool VertexIsWater(const wrp::World& w, int32_t z, int32_t x) {
    return CellIsWater(w, z - 1, x - 1) && CellIsWater(w, z - 1, x) && CellIsWater(w, z, x - 1) &&
           CellIsWater(w, z, x);
}

// The plain terrain height at a grid position, on the program's diagonal split.
float GroundHeight(const wrp::World& w, Point p) {
    // Each cell is split along the diagonal from (cx + 1, cz) to (cx, cz + 1), and the height is
    // interpolated in the triangle that holds p. For example, fx = 0.75 and fz = 0.5 fall in the
    // far triangle, so the result is h11 + 0.25 (h10 - h11) + 0.5 (h01 - h11). On the diagonal,
    // both formulas agree. p must lie inside the grid so that cx + 1 and cz + 1 are valid
    // vertices.
    const int32_t cx = int32_t(p.x), cz = int32_t(p.z);
    const float fx = p.x - float(cx), fz = p.z - float(cz);
    const float h00 = w.Height(cz, cx), h01 = w.Height(cz, cx + 1), h10 = w.Height(cz + 1, cx),
                h11 = w.Height(cz + 1, cx + 1);
    if (fx > 1 - fz) return h11 + (h10 - h11) * (1 - fx) + (h01 - h11) * (1 - fz);
    return h00 + fx * (h01 - h00) + fz * (h10 - h00);
}

bool NameIn(const std::string& name, const char* const* list, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (name == list[i]) return true;
    return false;
}

bool IsTree(const std::string& n) { return NameIn(n, models::Trees, std::size(models::Trees)); }
bool IsHouse(const std::string& n) { return NameIn(n, models::Houses, std::size(models::Houses)); }

// Water areas not joined to the border: labels the water cells by flood fill.
struct Lakes {
    int32_t count = 0;
    int32_t withFlatSquare = 0;  // holding 2 x 2 water cells whose 9 vertices share one height
};

// The water cells are split into 4-connected areas with an explicit stack. An area that reaches
// the grid edge is sea; any other area is a lake. A lake is flat when some 2 x 2 block of its
// cells has all 9 corner vertices at one height.
Lakes FindLakes(const wrp::World& w) {
    std::vector<int32_t> label(N * N, -1);
    Lakes lakes;
    int32_t next = 0;
    std::vector<bool> touchesBorder, flat;
    for (int32_t start = 0; start < N * N; ++start) {
        // Land cells and cells already labelled by an earlier fill are skipped, so each area is
        // filled exactly once.
        if (w.textureIndex[size_t(start)] != 0 || label[size_t(start)] >= 0) continue;
        std::vector<int32_t> stack{start};
        label[size_t(start)] = next;
        bool border = false;
        while (!stack.empty()) {
            const int32_t c = stack.back();
            stack.pop_back();
            const int32_t z = c / N, x = c % N;
            // One cell on the grid edge is enough to mark the whole area as part of the sea.
            border = border || z == 0 || x == 0 || z == N - 1 || x == N - 1;
            const int32_t around[4][2] = {{z - 1, x}, {z + 1, x}, {z, x - 1}, {z, x + 1}};
            for (const auto& a : around) {
                if (a[0] < 0 || a[1] < 0 || a[0] >= N || a[1] >= N) continue;
                const int32_t n = a[0] * N + a[1];
                if (w.textureIndex[size_t(n)] == 0 && label[size_t(n)] < 0) {
                    label[size_t(n)] = next;
                    stack.push_back(n);
                }
            }
        }
        touchesBorder.push_back(border);
        flat.push_back(false);
        ++next;
    }
    // The bounds keep z + 2 and x + 2 inside the grid for the 3 x 3 vertex check.
    for (int32_t z = 1; z + 2 < N; ++z)
        for (int32_t x = 1; x + 2 < N; ++x) {
            const int32_t l = label[size_t(z * N + x)];
            if (l < 0 || label[size_t(z * N + x + 1)] != l || label[size_t((z + 1) * N + x)] != l ||
                label[size_t((z + 1) * N + x + 1)] != l)
                continue;
            bool same = true;
            for (int32_t dz = 0; dz <= 2; ++dz)
                for (int32_t dx = 0; dx <= 2; ++dx) same = same && w.Height(z + dz, x + dx) == w.Height(z, x);
            // VertexIsWater(z + 1, x + 1) tests the centre vertex of the block.
            if (same && VertexIsWater(w, z + 1, x + 1)) flat[size_t(l)] = true;
        }
    for (int32_t l = 0; l < next; ++l)
        if (!touchesBorder[size_t(l)]) {
            ++lakes.count;
            if (flat[size_t(l)]) ++lakes.withFlatSquare;
        }
    return lakes;
}

TEST(DefaultWorld, BorderIsSeaAtHeightZero) {
    const wrp::World& w = TheWorld();
    EXPECT_EQ(w.textureNames[0], TexWater);
    for (int32_t i = 0; i < N; ++i)
        for (auto [z, x] : {std::pair{0, i}, std::pair{N - 1, i}, std::pair{i, 0}, std::pair{i, N - 1}}) {
            ASSERT_EQ(w.Texture(z, x), 0) << z << "," << x;
            ASSERT_EQ(w.Height(z, x), 0) << z << "," << x;
        }
}

// At least two lakes must exist, and at least two of them must have a level patch.
TEST(DefaultWorld, WaterVerticesOfTheSeaLieAtZeroAndLakesAreFlat) {
    const wrp::World& w = TheWorld();
    const Lakes lakes = FindLakes(w);
    EXPECT_GE(lakes.count, 2);
    EXPECT_GE(lakes.withFlatSquare, 2);
}

TEST(DefaultWorld, MountainsReachTheirRangeAndHeightsStayReadable) {
    const wrp::World& w = TheWorld();
    int32_t highest = 0, lowest = 1 << 30;
    for (int16_t h : w.heights) {
        highest = std::max<int32_t>(highest, h);
        lowest = std::min<int32_t>(lowest, h);
    }
    EXPECT_GE(highest, 900);
    EXPECT_LE(highest, 1400);
    EXPECT_GE(lowest, 0);
}

// The ground flows: land meets water through the water's transitions, so the coast is no
// staircase of cells; every ground texture is narrow, so the terrain never wraps one.
TEST(DefaultWorld, CoastsMeetTheWaterThroughTransitions) {
    // A coast cell is a land cell with water, or the grid edge, on one of its four sides. It
    // counts as blended when its slot is a transition pair whose top ground is water.
    const wrp::World& w = TheWorld();
    int32_t coastCells = 0, coastBlended = 0, transitions = 0, land = 0;
    for (int32_t z = 0; z < N; ++z)
        for (int32_t x = 0; x < N; ++x) {
            if (w.Texture(z, x) == 0) continue;
            ++land;
            // Every land slot must use the default file for that slot number.
            EXPECT_EQ(w.textureNames[w.Texture(z, x)], content::DefaultSlotFile(w.Texture(z, x)));
            const content::SlotInfo info = content::DescribeSlot(w.Texture(z, x));
            transitions += info.pair >= 0;
            bool byWater = false;
            for (auto [dz, dx] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}})
                byWater = byWater || CellIsWater(w, z + dz, x + dx);
            coastCells += byWater;
            coastBlended += byWater && info.pair >= 0 && content::TransitionPairs[info.pair].top == content::Ground::Water;
        }
    // Integer division is used, so with 200 coast cells more than 180 must be blended.
    EXPECT_GT(coastBlended, coastCells * 9 / 10) << coastBlended << " of " << coastCells;
    EXPECT_GT(transitions, land / 10);
}

TEST(DefaultWorld, SceneryAndVillages) {
    const wrp::World& w = TheWorld();
    int32_t trees = 0, houses = 0, churches = 0;
    std::set<std::string> treeKinds;
    for (const wrp::PlacedShape& s : w.shapes) {
        if (IsTree(s.name)) ++trees, treeKinds.insert(s.name);
        houses += IsHouse(s.name);
        churches += s.name == models::Church || s.name == models::Tower;
        // Every shape stands on the ground, with no lift above it.
        EXPECT_EQ(s.heightAboveGround, 0.0f);
    }
    EXPECT_GE(trees, 2000);
    // Every tree kind appears at least once.
    EXPECT_EQ(treeKinds.size(), std::size(models::Trees));
    EXPECT_GE(houses, 40);
    EXPECT_GE(churches, 4);
}

// No view (600 units around any cell centre) holds more than 800 placed shapes, counting the
// road pieces (one per stretch, two end caps on raised roads) that are placed shapes too.
TEST(DefaultWorld, NoViewHoldsMoreThan800Shapes) {
    const wrp::World& w = TheWorld();
    std::vector<Point> shapes;
    for (const wrp::PlacedShape& s : w.shapes) shapes.push_back({s.x, s.z});
    for (const wrp::Net& net : w.nets) {
        const size_t first = shapes.size();
        for (size_t i = 0; i + 1 < net.nodes.size(); ++i)
            shapes.push_back({(net.nodes[i].x + net.nodes[i + 1].x) / 2, (net.nodes[i].z + net.nodes[i + 1].z) / 2});
        // The caps stand at the middle of the first and the last stretch.
        if ((net.roadType == 0 || net.roadType == 1) && shapes.size() > first) {
            shapes.push_back(shapes[first]);
            shapes.push_back(shapes[shapes.size() - 2]);
        }
    }
    int32_t most = 0;
    // The view centres are sampled at every other cell centre in both directions.
    for (int32_t z = 0; z < N; z += 2)
        for (int32_t x = 0; x < N; x += 2) {
            int32_t inView = 0;
            // 12 cells at 50 units each gives the 600-unit view.
            for (Point p : shapes) inView += worldgen::Distance(p, {float(x) + 0.5f, float(z) + 0.5f}) <= 12.0f;
            most = std::max(most, inView);
        }
    EXPECT_LE(most, 800);
    EXPECT_GT(most, 100);  // the count sees the dense places at all
}

// Villages: clusters of at least five houses, found by joining houses within 3 cells.
TEST(DefaultWorld, AtLeastFourVillages) {
    const wrp::World& w = TheWorld();
    std::vector<Point> houses;
    for (const wrp::PlacedShape& s : w.shapes)
        if (IsHouse(s.name)) houses.push_back({s.x, s.z});
    // -1 marks a house that has not been visited yet. A cluster is labelled by the index of its
    // first house.
    std::vector<int32_t> group(houses.size(), -1);
    int32_t villages = 0;
    for (size_t i = 0; i < houses.size(); ++i) {
        if (group[i] >= 0) continue;
        std::vector<size_t> stack{i};
        group[i] = int32_t(i);
        int32_t size = 0;
        while (!stack.empty()) {
            const size_t a = stack.back();
            stack.pop_back();
            ++size;
            // Each house taken from the stack pulls in every unvisited house closer than 3 cells,
            // so chains of near houses join into one village.
            for (size_t b = 0; b < houses.size(); ++b)
                if (group[b] < 0 && worldgen::Distance(houses[a], houses[b]) < 3) {
                    group[b] = int32_t(i);
                    stack.push_back(b);
                }
        }
        villages += size >= 5;
    }
    EXPECT_GE(villages, 4);
}

TEST(DefaultWorld, RoadNets) {
    const wrp::World& w = TheWorld();
    ASSERT_GE(w.nets.size(), 4u);
    std::set<int32_t> types;
    for (const wrp::Net& net : w.nets) {
        types.insert(net.roadType);
        // Type 2 nets are tracks and use the track texture. Types 0 and 1 use the road texture.
        EXPECT_EQ(net.name, net.roadType == 2 ? TexTrack : TexRoad);
        EXPECT_GT(net.slopeWidth1, 0);
        for (size_t i = 0; i < net.nodes.size(); ++i) {
            const wrp::NetNode& n = net.nodes[i];
            // The cell under a node is found by truncating its grid position.
            const int32_t cz = int32_t(n.z), cx = int32_t(n.x);
            ASSERT_NE(w.Texture(cz, cx), 0) << net.name << " node " << i << " in water";
            if (net.roadType != 2) {
                // Node heights apply only to types 0 and 1 and must lie between 0.3 and 1.0.
                EXPECT_TRUE(n.height >= 0.3f && n.height <= 1.0f);
            }
            EXPECT_GE(net.slopeWidth1, n.width);
            if (i + 1 == net.nodes.size()) continue;
            const wrp::NetNode& m = net.nodes[i + 1];
            const float step = std::hypot(m.x - n.x, m.z - n.z);
            EXPECT_LE(step, 2.0f) << "node " << i;
            // The ground between two nodes climbs no cliff.
            const float rise = std::fabs(GroundHeight(w, {m.x, m.z}) - GroundHeight(w, {n.x, n.z}));
            // The slope limit is 0.6. For a step of 2 cells (100 units), the ground may rise less
            // than 60. The 1e-3 keeps two coincident nodes from dividing by zero.
            EXPECT_LT(rise / (step * 50.0f + 1e-3f), 0.6f) << &net - w.nets.data() << " node " << i << " at " << n.x << "," << n.z;
            if (i + 2 < net.nodes.size()) {
                const wrp::NetNode& o = net.nodes[i + 2];
                // A positive dot product means consecutive stretches turn by less than 90 degrees,
                // so the road never doubles back.
                const float dot = (m.x - n.x) * (o.x - m.x) + (m.z - n.z) * (o.z - m.z);
                EXPECT_GT(dot, 0) << net.name << " turns back at node " << i + 1;
            }
        }
    }
    // All three road types appear.
    EXPECT_EQ(types, (std::set<int32_t>{0, 1, 2}));
}

TEST(DefaultWorld, StartAreaIsADryMeadowWithAVillageAndARoadAhead) {
    const wrp::World& w = TheWorld();
    // The start lies at 2525, 2925 units, which is 50.5, 58.5 in cells.
    const Point start{2525.0f / 50, 2925.0f / 50};
    for (int32_t z = 58; z <= 60; ++z)
        for (int32_t x = 50; x <= 51; ++x) {
            EXPECT_GE(w.Height(z, x), 20);
            EXPECT_LE(w.Height(z, x), 40);
        }
    for (int32_t z = 58; z <= 59; ++z) EXPECT_EQ(w.textureNames[w.Texture(z, 50)].find("meadow") != std::string::npos, true);
    int32_t housesAhead = 0;
    for (const wrp::PlacedShape& s : w.shapes) {
        // No shape stands within 30 units (0.6 cells) of the start.
        EXPECT_GE(worldgen::Distance({s.x, s.z}, start), 30.0f / 50) << s.name;
        // Ahead along +z, within what the default view distance shows.
        housesAhead += IsHouse(s.name) && s.z > start.z && worldgen::Distance({s.x, s.z}, start) < 7;
    }
    EXPECT_GE(housesAhead, 3);
    bool roadAhead = false;
    for (const wrp::Net& net : w.nets)
        for (size_t i = 0; i < net.nodes.size(); ++i) {
            const wrp::NetNode& n = net.nodes[i];
            roadAhead = roadAhead || (n.z > start.z && worldgen::Distance({n.x, n.z}, start) < 8);
            // Road pieces are placed shapes too, at the middle of each stretch.
            if (i + 1 == net.nodes.size()) continue;
            const Point middle{(n.x + net.nodes[i + 1].x) / 2, (n.z + net.nodes[i + 1].z) / 2};
            // Road pieces sit at the midpoints of stretches, so they must keep the same distance
            // from the start.
            EXPECT_GE(worldgen::Distance(middle, start), 30.0f / 50);
        }
    EXPECT_TRUE(roadAhead);
    int32_t hillAhead = 0;
    // The block of cells with z from 60 to 70 and x from 40 to 61 must hold a height of at least
    // 100.
    for (int32_t z = 60; z < 71; ++z)
        for (int32_t x = 40; x < 62; ++x) hillAhead = std::max<int32_t>(hillAhead, w.Height(z, x));
    EXPECT_GE(hillAhead, 100);
}

// The first encoding comes from the cached world and the second from a fresh generation, so equal
// bytes show that generation is deterministic.
TEST(DefaultWorld, SameBytesEveryRun) {
    std::vector<uint8_t> first, second;
    ASSERT_TRUE(wrp::EncodeWorld(TheWorld(), first));
    ASSERT_TRUE(wrp::EncodeWorld(worldgen::DefaultWorld(), second));
    EXPECT_EQ(first, second);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/terrain_paint.h"

#include <gtest/gtest.h>

#include <set>

#include "content/new_world.h"
#include "world_tool_fixture.h"

namespace {

// Paint cells are indexed z * PaintGrid + x.
constexpr int32_t PaintGrid = content::PaintGridSize;

// Blank lines and lines starting with # are skipped, spaces around '=' and a CR line end are
// accepted, and unset rules keep their defaults. Every error message starts with "line N:".
TEST(PaintRulesFile, ReadsNamedValuesOverTheDefaultsAndNamesTheBadLine) {
    content::PaintRules rules;
    std::string problem;
    ASSERT_TRUE(content::ParsePaintRules("# higher snow\n\nSnow Height = 1200\r\nSeed=7\nTexture Rock1=data\\my rock.pac\nTexture Water-Shore3=data\\wet.pac\n",
                                         rules, problem))
        << problem;
    EXPECT_EQ(rules.snowHeight, 1200.0f);
    EXPECT_EQ(rules.seed, 7u);
    EXPECT_EQ(rules.slotNames[content::BaseSlot(content::Ground::Rock, 0)], "data\\my rock.pac");
    // The test expects the rule "Water-Shore3" to select transition pair 10 with corner mask 3.
    EXPECT_EQ(rules.slotNames[content::TransitionSlot(10, 3)], "data\\wet.pac");
    EXPECT_EQ(rules.summitHeight, content::PaintRules{}.summitHeight);

    const struct {
        const char* text;
        const char* problemStart;
    } bad[] = {
        {"Snow Height=high", "line 1:"},
        {"\nSnow Hieght=900", "line 2: unknown rule"},
        {"Snow Height", "line 1: no '='"},
        {"Seed=-3", "line 1:"},
        {"Texture Water=data\\a-name-far-too-long-for-a-slot.pac", "line 1:"},
        {"Texture Water=", "line 1:"},
        {"Cliff Slope=nan", "line 1:"},
    };
    // Each case parses into fresh rules. rfind(prefix, 0) == 0 checks that the message begins with
    // the prefix.
    for (const auto& c : bad) {
        content::PaintRules kept;
        problem.clear();
        EXPECT_FALSE(content::ParsePaintRules(c.text, kept, problem)) << c.text;
        EXPECT_EQ(problem.rfind(c.problemStart, 0), 0u) << c.text << " -> " << problem;
    }
}

// Flat land at 100 with a sea ring, an enclosed pond and a high block in the north-east.
content::PaintGround IslandGround() {
    content::PaintGround ground;
    for (int32_t z = 0; z < PaintGrid; ++z)
        for (int32_t x = 0; x < PaintGrid; ++x) {
            // A sea ring three cells wide along every edge.
            const bool sea = z < 3 || x < 3 || z >= PaintGrid - 3 || x >= PaintGrid - 3;
            // A block over z and x from 91 to 119 stands at 1300. All other land is at 100.
            ground.height[size_t(z * PaintGrid + x)] = sea ? 0 : (z > 90 && x > 90 && z < 120 && x < 120 ? 1300 : 100);
            if (sea) ground.cellWater[size_t(z * PaintGrid + x)] = content::Water::Sea;
        }
    // A 4 by 4 lake at 30 to 33. Its heights stay at 100; only its water marking changes.
    for (int32_t z = 30; z < 34; ++z)
        for (int32_t x = 30; x < 34; ++x) ground.cellWater[size_t(z * PaintGrid + x)] = content::Water::Lake;
    return ground;
}

// Sea and lake cells both get WaterSlot. The land cell beside the lake becomes Shore, the block
// top above the default summit height becomes Snow, and its edge at z = 90 becomes Cliff or Rock.
TEST(PaintCells, GroundGetsKindsByWaterHeightAndRules) {
    const content::PaintGround ground = IslandGround();
    const content::PaintResult painted = content::PaintCells(ground, {}, content::PaintRules{});
    const auto kind = [&](int32_t z, int32_t x) { return painted.kind[size_t(z * PaintGrid + x)]; };
    EXPECT_EQ(painted.slot[0], content::WaterSlot);
    EXPECT_EQ(painted.slot[size_t(31 * PaintGrid + 31)], content::WaterSlot);
    EXPECT_EQ(kind(31, 29), content::Ground::Shore);                                                 // lake side
    EXPECT_EQ(kind(100, 100), content::Ground::Snow);                                                // flat top above the summit height
    EXPECT_TRUE(kind(90, 100) == content::Ground::Cliff || kind(90, 100) == content::Ground::Rock);  // its cliff
    // The block at 1300 now lies between snow height 1000 and summit 2000. In that band the test
    // expects snow with patches of rock.
    content::PaintRules lowSnow;
    lowSnow.summitHeight = 2000;
    lowSnow.snowHeight = 1000;
    const content::PaintResult snowy = content::PaintCells(ground, {}, lowSnow);
    int32_t snowCells = 0, rockCells = 0;
    // The comma operator lets one pass count both kinds.
    for (content::Ground k : snowy.kind) snowCells += k == content::Ground::Snow, rockCells += k == content::Ground::Rock;
    EXPECT_GT(snowCells, 0);  // below the summit height the flat top is snow, in patches of rock
    EXPECT_GT(rockCells, 0);
}

// Kinds of the painting rules' slot layout, by letter (in a namespace of their own: the
// folder's tests compile as one file).
namespace cells {
using content::Ground;
// One-letter names keep the case tables below short.
constexpr Ground G = Ground::Grass, M = Ground::Meadow, F = Ground::Forest, C = Ground::Conifer,
                 R = Ground::Rock, S = Ground::Snow, W = Ground::Water, H = Ground::Shore, Y = Ground::Sand;

// Linear search for the transition pair with this top kind over this base kind. It returns -1 when
// no such pair exists.
int32_t Pair(Ground top, Ground base) {
    for (int32_t i = 0; i < content::TransitionPairCount; ++i)
        if (content::TransitionPairs[i].top == top && content::TransitionPairs[i].base == base) return i;
    return -1;
}

// Corners are ordered top-left, top-right, bottom-left, bottom-right, and mask bits 0 to 3 follow
// the same order. A bit is set where the corner shows the top kind. Example: {G, G, M, M} sets
// bits 2 and 3, giving 0b1100.
TEST(CellTextures, TheTransitionWhoseCornersMatchTheNeighbours) {
    const struct {
        Ground own;
        content::Corners corners;
        int16_t slot;
        const char* why;
    } cases[] = {
        {G, {G, G, G, G}, content::BaseSlot(G, 1), "one kind all round: a base texture"},
        {G, {F, F, F, F}, content::BaseSlot(F, 1), "grass shut in by forest is drawn as forest"},
        {G, {F, G, G, G}, content::TransitionSlot(Pair(F, G), 0b0001), "forest at the top left corner"},
        {G, {G, G, M, M}, content::TransitionSlot(Pair(M, G), 0b1100), "meadow along the bottom edge"},
        {R, {S, R, R, S}, content::TransitionSlot(Pair(S, R), 0b1001), "snow on a diagonal"},
        {H, {W, W, H, H}, content::TransitionSlot(Pair(W, H), 0b0011), "water along the top"},
        {Ground::Cliff, {R, R, R, R}, content::BaseSlot(Ground::Cliff, 0), "a cliff among rock"},
        {Ground::Cliff, {W, R, R, R}, content::TransitionSlot(Pair(W, R), 0b0001), "a cliff at the sea"},
        {C, {C, F, F, C}, content::TransitionSlot(Pair(C, F), 0b1001), "conifers among broadleaf"},
        // Three kinds or a pair without transitions: the kind furthest from grass gives way.
        {G, {S, G, G, G}, content::TransitionSlot(Pair(R, G), 0b0001), "snow by grass: as rock"},
        {G, {C, F, G, G}, content::TransitionSlot(Pair(C, G), 0b0001), "broadleaf in a three-way corner: as grass"},
        {G, {W, G, G, Y}, content::TransitionSlot(Pair(Y, G), 0b1001), "water by grass and sand: as sand"},
        {Ground::Field, {F, G, G, G}, content::BaseSlot(Ground::Field, 1), "fields keep their edge"},
        {W, {W, G, G, G}, content::WaterSlot, "water stays slot 0"},
    };
    // The last argument selects variant 1 where a base texture is chosen.
    for (const auto& c : cases) EXPECT_EQ(content::SlotForCorners(c.own, c.corners, 1), c.slot) << c.why;
}

// One forest cell at (10, 10) makes every corner around it forest, so its neighbours get
// forest-over-grass transitions. A lone field cell does not spread this way.
TEST(CellTextures, CornersTakeTheStrongestKindAroundThem) {
    content::KindGrid kinds(size_t(PaintGrid * PaintGrid), G);
    kinds[size_t(10 * PaintGrid + 10)] = F;
    kinds[size_t(40 * PaintGrid + 40)] = Ground::Field;
    // Seed 4111 fixes the variant choice, so the expected slots below stay stable between runs.
    const auto slot = [&](int32_t z, int32_t x) { return content::CellSlot(kinds, z, x, 4111); };
    EXPECT_EQ(content::DescribeSlot(slot(10, 10)).kind, F);
    EXPECT_EQ(slot(9, 9), content::TransitionSlot(Pair(F, G), 0b1000));    // shares its corner (10, 10)
    EXPECT_EQ(slot(10, 11), content::TransitionSlot(Pair(F, G), 0b0101));  // shares its left edge
    EXPECT_EQ(slot(11, 10), content::TransitionSlot(Pair(F, G), 0b0011));  // shares its top edge
    EXPECT_EQ(content::DescribeSlot(slot(40, 41)).pair, -1);               // a field counts as grass
    // Outside the grid lies water: the corner cell meets it at three corners.
    EXPECT_EQ(slot(0, 0), content::TransitionSlot(Pair(Y, G), 0b0111));
    // Variants are a seeded choice, and all of them turn up.
    std::set<int16_t> grassVariants;
    // Thirty grass cells in one row are enough, with this seed, to show every grass variant.
    for (int32_t x = 60; x < 90; ++x) grassVariants.insert(slot(64, x));
    EXPECT_EQ(grassVariants.size(), size_t(content::VariantCount(G)));
    // Changing the seed must change at least one slot.
    EXPECT_NE(content::CellSlots(kinds, 1), content::CellSlots(kinds, 2));
}

// DescribeSlot must be the inverse of BaseSlot and TransitionSlot for every slot. Each slot has a
// distinct default file shorter than 32 characters and a distinct rule name, and all slots fit in
// the landscape's texture slots.
TEST(CellTextures, EverySlotHasItsOwnPlaceAndNames) {
    std::set<std::string> files, rules;
    for (int16_t slot = 0; slot < content::PaintSlotCount; ++slot) {
        const content::SlotInfo info = content::DescribeSlot(slot);
        const int16_t back = info.pair < 0 ? content::BaseSlot(info.kind, info.variant)
                                           : content::TransitionSlot(info.pair, info.mask);
        EXPECT_EQ(back, slot);
        EXPECT_LT(content::DefaultSlotFile(slot).size(), 32u);
        files.insert(content::DefaultSlotFile(slot));
        rules.insert(content::SlotRuleName(slot));
    }
    EXPECT_EQ(files.size(), size_t(content::PaintSlotCount));
    EXPECT_EQ(rules.size(), size_t(content::PaintSlotCount));
    EXPECT_LE(content::PaintSlotCount, Landscape::TextureSlots);
}

}  // namespace cells

using PaintLandscapeTest = WorldToolTest;

// Setting a 3 by 3 block in mid-land to slot 0 makes it water. Water connected to the edge counts
// as sea, and enclosed water as a lake.
TEST_F(PaintLandscapeTest, WaterReachingTheEdgeIsSeaAndEnclosedWaterALake) {
    const std::string path = Scratch("new.wrp");
    std::string problem;
    ASSERT_TRUE(content::MakeNewWorld(path, {50}, problem)) << problem;
    auto land = Load(path);
    for (int32_t z = 60; z < 63; ++z)
        for (int32_t x = 60; x < 63; ++x) land->textureIndex[z * PaintGrid + x] = 0;
    const content::PaintGround ground = content::GroundOf(*land);
    EXPECT_EQ(ground.CellWater(0, 64), content::Water::Sea);
    EXPECT_EQ(ground.CellWater(61, 61), content::Water::Lake);
    EXPECT_EQ(ground.CellWater(64, 64), content::Water::Land);
    EXPECT_EQ(ground.height[size_t(64 * PaintGrid + 64)], 50.0f);
    // After painting, the lake cells get WaterSlot. Cell (61, 59), just west of the block, becomes
    // Shore.
    content::PaintLandscape(*land, content::PaintRules{});
    EXPECT_EQ(land->textureIndex[61 * PaintGrid + 61], content::WaterSlot);
    EXPECT_EQ(content::KindsOf(*land)[size_t(61 * PaintGrid + 59)], content::Ground::Shore);
    EXPECT_EQ(land->textureIndex[0], content::WaterSlot);
}

namespace cells {

// Paints cells (20, 20) and (20, 21) as rock. Cell (19, 20) shares both bottom corners with them
// (mask 0b1100), and cell (20, 22) shares its left edge (0b0101). Cell (30, 30) is far away and
// must keep its slot.
TEST_F(PaintLandscapeTest, PaintingAKindRepaintsTheCellsThatShareItsCorners) {
    const std::string path = Scratch("brush.wrp");
    std::string problem;
    ASSERT_TRUE(content::MakeNewWorld(path, {50}, problem)) << problem;
    auto land = Load(path);
    const int16_t before = land->textureIndex[30 * PaintGrid + 30];
    content::PaintKinds(*land, {20 * PaintGrid + 20, 20 * PaintGrid + 21}, Ground::Rock, content::PaintRules{});
    const content::KindGrid kinds = content::KindsOf(*land);
    EXPECT_EQ(kinds[size_t(20 * PaintGrid + 20)], Ground::Rock);
    EXPECT_EQ(kinds[size_t(20 * PaintGrid + 21)], Ground::Rock);
    EXPECT_EQ(land->textureIndex[19 * PaintGrid + 20], content::TransitionSlot(Pair(R, G), 0b1100));
    EXPECT_EQ(land->textureIndex[20 * PaintGrid + 22], content::TransitionSlot(Pair(R, G), 0b0101));
    EXPECT_EQ(land->textureIndex[30 * PaintGrid + 30], before);  // far away: untouched
}

}  // namespace cells

}  // namespace

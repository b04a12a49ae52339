#include "content/terrain_paint.h"

#include <gtest/gtest.h>

#include "content/new_world.h"
#include "world_tool_fixture.h"

namespace {

constexpr int32_t PaintGrid = content::PaintGridSize;

TEST(PaintRulesFile, ReadsNamedValuesOverTheDefaultsAndNamesTheBadLine) {
    content::PaintRules rules;
    std::string problem;
    ASSERT_TRUE(content::ParsePaintRules("# higher snow\n\nSnow Height = 1200\r\nSeed=7\nTexture Rock=data\\my rock.pac\n",
                                         rules, problem))
        << problem;
    EXPECT_EQ(rules.snowHeight, 1200.0f);
    EXPECT_EQ(rules.seed, 7u);
    EXPECT_EQ(rules.slotNames[content::Rock], "data\\my rock.pac");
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
            const bool sea = z < 3 || x < 3 || z >= PaintGrid - 3 || x >= PaintGrid - 3;
            ground.height[size_t(z * PaintGrid + x)] = sea ? 0 : (z > 90 && x > 90 && z < 120 && x < 120 ? 1300 : 100);
            if (sea) ground.cellWater[size_t(z * PaintGrid + x)] = content::Water::Sea;
        }
    for (int32_t z = 30; z < 34; ++z)
        for (int32_t x = 30; x < 34; ++x) ground.cellWater[size_t(z * PaintGrid + x)] = content::Water::Lake;
    return ground;
}

TEST(PaintCells, GroundGetsTexturesByWaterHeightAndRules) {
    const content::PaintGround ground = IslandGround();
    const content::PaintResult painted = content::PaintCells(ground, {}, content::PaintRules{});
    const auto slot = [&](int32_t z, int32_t x) { return painted.slot[size_t(z * PaintGrid + x)]; };
    EXPECT_EQ(slot(0, 0), content::WaterSlot);
    EXPECT_EQ(slot(31, 31), content::WaterSlot);
    EXPECT_EQ(slot(31, 29), content::Shore);                                         // lake side
    EXPECT_EQ(slot(100, 100), content::Summit);                                      // flat top above the summit height
    EXPECT_TRUE(slot(90, 100) == content::Rock || slot(90, 100) == content::Rock2);  // its cliff
    content::PaintRules lowSnow;
    lowSnow.summitHeight = 2000;
    lowSnow.snowHeight = 1000;
    const content::PaintResult snowy = content::PaintCells(ground, {}, lowSnow);
    int32_t snowCells = 0;
    for (int16_t s : snowy.slot) snowCells += s == content::Snow;
    EXPECT_GT(snowCells, 0);  // below the summit height the flat top is snow, in patches
}

using PaintLandscapeTest = WorldToolTest;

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
    content::PaintLandscape(*land, content::PaintRules{});
    EXPECT_EQ(land->textureIndex[61 * PaintGrid + 61], content::WaterSlot);
    EXPECT_EQ(land->textureIndex[61 * PaintGrid + 59], content::Shore);
    EXPECT_EQ(land->textureIndex[0], content::WaterSlot);
}

}  // namespace

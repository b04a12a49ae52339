#include "content/new_world.h"

#include <gtest/gtest.h>

#include "world_tool_fixture.h"

namespace {

constexpr int32_t WorldGrid = Landscape::GridSize;
using NewWorldTest = WorldToolTest;

TEST_F(NewWorldTest, FlatLandInsideASeaBorderWithTheDefaultSlots) {
    const std::string path = Scratch("new.wrp");
    std::string problem;
    ASSERT_TRUE(content::MakeNewWorld(path, {35}, problem)) << problem;
    auto land = Load(path);
    for (int32_t slot = 0; slot < content::DefaultTextureSlotCount; ++slot) {
        ASSERT_NE(land->textures[slot], nullptr);
        EXPECT_STREQ(land->textures[slot]->Name(), content::DefaultTextureSlots[slot]);
    }
    EXPECT_EQ(land->Height(64, 64), 35);
    EXPECT_EQ(land->Height(0, 64), 0);
    EXPECT_TRUE(land->IsWaterVertex(0, 64));
    EXPECT_EQ(land->textureIndex[64], 0);                   // a border cell: sea
    EXPECT_EQ(land->textureIndex[64 * WorldGrid + 64], 3);  // grass
    int32_t placed = 0;
    for (const PlacedList& cell : land->cells) placed += int32_t(cell.items.size());
    EXPECT_EQ(placed, 0);
    EXPECT_EQ(land->nets[0], nullptr);
}

TEST_F(NewWorldTest, NeverReplacesAFileAndRefusesHeightsOutsideTheWorld) {
    const std::string path = Scratch("kept.wrp");
    {
        std::ofstream out(path);
        out << "mine";
    }
    std::string problem;
    EXPECT_FALSE(content::MakeNewWorld(path, {20}, problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(Bytes(path), "mine");
    for (int32_t height : {-1, Landscape::MaxHeight + 1}) {
        EXPECT_FALSE(content::MakeNewWorld(Scratch("other.wrp"), {height}, problem));
        EXPECT_FALSE(std::filesystem::exists(Scratch("other.wrp")));
    }
}

}  // namespace

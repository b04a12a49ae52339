// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/new_world.h"

#include "content/terrain_paint_kinds.h"

#include <gtest/gtest.h>

#include "world_tool_fixture.h"

namespace {

// Cells and vertices are indexed z * WorldGrid + x.
constexpr int32_t WorldGrid = Landscape::GridSize;
using NewWorldTest = WorldToolTest;

// A new world at height 35 has inland vertices at 35 and a border at height 0 that counts as
// water. Every paint slot is loaded with its default file, and there are no placed shapes and no
// nets.
TEST_F(NewWorldTest, FlatLandInsideASeaBorderWithTheDefaultSlots) {
    const std::string path = Scratch("new.wrp");
    std::string problem;
    ASSERT_TRUE(content::MakeNewWorld(path, {35}, problem)) << problem;
    auto land = Load(path);
    for (int16_t slot = 0; slot < content::PaintSlotCount; ++slot) {
        ASSERT_NE(land->textures[slot], nullptr);
        EXPECT_EQ(land->textures[slot]->Name(), content::DefaultSlotFile(slot));
    }
    EXPECT_EQ(land->Height(64, 64), 35);
    EXPECT_EQ(land->Height(0, 64), 0);
    EXPECT_TRUE(land->IsWaterVertex(0, 64));
    // Index 64 lies in row z = 0, on the border.
    EXPECT_EQ(land->textureIndex[64], 0);  // a border cell: sea
    const content::SlotInfo inland = content::DescribeSlot(land->textureIndex[64 * WorldGrid + 64]);
    EXPECT_TRUE(inland.kind == content::Ground::Grass && inland.pair < 0);
    // The cell at x = 1 touches the sea border, so it must get a transition slot rather than a
    // plain base texture.
    const content::SlotInfo coast = content::DescribeSlot(land->textureIndex[64 * WorldGrid + 1]);
    EXPECT_GE(coast.pair, 0) << "the coast is a transition, not a hard edge";
    int32_t placed = 0;
    for (const PlacedList& cell : land->cells) placed += int32_t(cell.items.size());
    EXPECT_EQ(placed, 0);
    EXPECT_EQ(land->nets[0], nullptr);
}

// An existing file is never overwritten. Heights below 0 or above MaxHeight are refused before any
// file is created.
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

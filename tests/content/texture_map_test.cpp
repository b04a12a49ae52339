// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/texture_map.h"

#include <gtest/gtest.h>

#include <set>

#include "world_tool_fixture.h"

namespace {

constexpr int32_t MapGrid = Landscape::GridSize;
using TextureMapTest = WorldToolTest;

// Exports one palette index per cell, equal to the cell's slot, with cell row z at picture row
// MapGrid - 1 - z so north is at the top. Reading the picture back with its indices and importing
// it must leave the file byte-identical.
TEST_F(TextureMapTest, ExportThenImportLeavesTheWorldFileByteForByte) {
    const std::string world = DefaultWorldCopy(), picture = Scratch("textures.png");
    const std::string before = Bytes(world);
    auto land = Load(world);
    std::string problem;
    ASSERT_TRUE(content::ExportTextures(*land, picture, problem)) << problem;
    content::PngImage image;
    ASSERT_TRUE(content::ReadPng(picture, image, problem, true)) << problem;
    ASSERT_EQ(image.indices.size(), size_t(MapGrid * MapGrid));
    EXPECT_EQ(image.indices[size_t((MapGrid - 1 - 70) * MapGrid + 40)], land->textureIndex[70 * MapGrid + 40]);  // north up
    ASSERT_TRUE(content::ImportTextures(*land, image, problem)) << problem;
    ASSERT_TRUE(land->TrySaveWorld(world.c_str()));
    EXPECT_TRUE(Bytes(world) == before);
}

// 256 colours, all different, one for every possible index, so each colour in an edited picture
// maps back to exactly one slot.
TEST(SlotColours, EverySlotHasAColourOfItsOwn) {
    const std::vector<uint32_t>& colours = content::SlotColours();
    ASSERT_EQ(colours.size(), 256u);
    EXPECT_EQ(std::set<uint32_t>(colours.begin(), colours.end()).size(), 256u);
}

// A colour picture (as an image editor may save an edited map) in one slot's colour.
content::PngImage ColourMap(uint32_t colour) {
    content::PngImage image;
    image.width = image.height = MapGrid;
    image.channels = 3;
    image.bitDepth = 8;
    for (int32_t i = 0; i < MapGrid * MapGrid; ++i)
        image.samples.insert(image.samples.end(), {uint16_t(colour >> 16), uint16_t(colour >> 8 & 0xFF), uint16_t(colour & 0xFF)});
    return image;
}

// The picture is slot 40 everywhere except its first pixel. That pixel is in the top row, which is
// cell row MapGrid - 1, at x = 0. The names text loads a new texture file into slot 40.
TEST_F(TextureMapTest, ColourPicturesPaintBySlotColourAndMayRenameSlots) {
    auto land = Load("Worlds/test.wrp");
    std::string problem;
    content::PngImage image = ColourMap(content::SlotColours()[40]);
    image.samples[0] = uint16_t(content::SlotColours()[3] >> 16);  // the north-west pixel in slot 3
    image.samples[1] = uint16_t(content::SlotColours()[3] >> 8 & 0xFF);
    image.samples[2] = uint16_t(content::SlotColours()[3] & 0xFF);
    image.texts = {{content::SlotNamesKeyword, "40=data\\rock1.pac\n"}};
    ASSERT_TRUE(content::ImportTextures(*land, image, problem)) << problem;
    EXPECT_EQ(land->textureIndex[(MapGrid - 1) * MapGrid], 3);
    EXPECT_EQ(land->textureIndex[64 * MapGrid + 64], 40);
    ASSERT_NE(land->textures[40], nullptr);
    EXPECT_STREQ(land->textures[40]->Name(), "data\\rock1.pac");
}

// Four pictures that must be refused: a colour matching no slot, a slot (200) with no texture
// loaded, a width that disagrees with 128 x 128, and a slot-names text naming slot 300. After each
// one the slot indices must be unchanged.
TEST_F(TextureMapTest, PicturesThatNameNoUsableSlotLeaveTheWorldAsItWas) {
    content::PngImage foreign = ColourMap(0x123457), empty = ColourMap(content::SlotColours()[200]);
    content::PngImage small = ColourMap(content::SlotColours()[1]);
    small.width = 64;
    content::PngImage damaged = ColourMap(content::SlotColours()[1]);
    damaged.texts = {{content::SlotNamesKeyword, "300=data\\x.pac"}};
    const struct {
        const content::PngImage* image;
        const char* problemPart;
    } cases[] = {
        {&foreign, "no slot's"}, {&empty, "no texture"}, {&small, "128 x 128"}, {&damaged, "damaged"}};
    auto land = Load("Worlds/test.wrp");
    const std::vector<int16_t> before(land->textureIndex, land->textureIndex + MapGrid * MapGrid);
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_FALSE(content::ImportTextures(*land, *c.image, problem));
        EXPECT_NE(problem.find(c.problemPart), std::string::npos) << problem;
        EXPECT_TRUE(std::equal(before.begin(), before.end(), land->textureIndex));
    }
}

}  // namespace

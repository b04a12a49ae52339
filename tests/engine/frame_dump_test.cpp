// SPDX-License-Identifier: GPL-3.0-or-later
// A frame's triangles collected for a PRTL file from levels of a real texture bank.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/frame_dump.h"
#include "raster/poly_vertex.h"
#include "textures/pac_bytes.h"
#include "textures/texture_bank.h"

namespace {

uint32_t Rgb(const uint8_t (&entry)[3]) { return uint32_t(entry[0]) << 16 | uint32_t(entry[1]) << 8 | entry[2]; }

class FrameDumpTest : public testing::Test {
protected:
    void SetUp() override {
        EnterScratchDirectory();
        // Magenta at index 1 and cyan at index 3: the last one is the transparent colour.
        PacBytes bytes;
        bytes.Palette({0x102030, 0xFF00FF, 0x405060, 0x00FFFF})
            .LevelOf(4, 4, [](int t) { return t & 3; })
            .LevelOf(2, 2, [](int t) { return 3 - (t & 3); })
            .Terminator();
        bytes.WriteTo("data/dumped.pac");
        texture_ = bank_.Load("data/dumped.pac");
        ASSERT_NE(texture_, nullptr);
    }

    const PacLevel& Level(int32_t level) {
        EXPECT_EQ(texture_->LoadLevelNow(level), 0);
        return texture_->Level(level);
    }

    static void Add(FrameDump& dump, const PacLevel& level, int32_t bias, bool clockwise = false) {
        const PolyVertex a = ScreenVertex(10, 10, -0.5f, 0, 0, 1, 0), b = ScreenVertex(10, 50, -0.25f, 0, 1, 0.5f, 0.25f),
                         c = ScreenVertex(60, 30, -0.75f, 1, 1, 0, 1);
        if (clockwise)
            dump.OnTriangle(a, c, b, level, bias);
        else
            dump.OnTriangle(a, b, c, level, bias);
    }

    TextBankRamp bank_{nullptr, Rgb565(), 1 << 20};
    Texture* texture_ = nullptr;
};

TEST_F(FrameDumpTest, KeepsFrontTrianglesInOrderWithTheirBiasAndOneTexturePerLevel) {
    const float fog[3] = {0.5f, 0.8f, 0.9f};
    FrameDump dump(320, 240, fog);
    Add(dump, Level(0), 16);
    Add(dump, Level(0), 3, true);  // facing away: the rasterizer draws nothing
    Add(dump, Level(1), -300);
    Add(dump, Level(0), 300);
    PacLevel stray = Level(1);  // a copy the bank does not know
    stray.lruNode = nullptr;
    Add(dump, stray, 0);

    const PrtlScene& scene = dump.Scene();
    EXPECT_EQ(scene.width, 320);
    EXPECT_EQ(scene.fogColour[0], 0.5f);
    EXPECT_EQ(dump.LeftOutLevels(), 1);
    ASSERT_EQ(scene.triangles.size(), 3u);
    const int expectedTexture[] = {0, 1, 0}, expectedBias[] = {16, -128, 127};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scene.triangles[i].texture, expectedTexture[i]) << i;
        EXPECT_EQ(scene.triangles[i].depthBias, expectedBias[i]) << i;
        EXPECT_EQ(scene.triangles[i].level, 0) << i;
    }
    const PrtlVertex& b = scene.triangles[0].v[1];
    EXPECT_EQ(b, (PrtlVertex{10, 50, -0.25f, 0.25f, 0, 1, 0.5f, 0.25f}));

    ASSERT_EQ(scene.textures.size(), 2u);
    for (int level = 0; level < 2; ++level) {
        const PrtlTexture& t = scene.textures[level];
        const PacLevel& drawn = texture_->Level(level);
        ASSERT_EQ(t.width, drawn.width);
        ASSERT_EQ(t.height, drawn.height);
        EXPECT_EQ(std::memcmp(t.texels.data(), drawn.data, t.texels.size()), 0);
        // Every index gives back the colour of the table the rasterizer shades it with.
        const ShadeRamp& ramp = *texture_->Ramp();
        EXPECT_EQ(drawn.shadeRows, ramp.rows->data());
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(bank_.ShadeTables().TableFor(Colour15(Rgb(t.palette[i]))), ramp.tables[i]) << i;
    }
    // Only the transparent index keeps a transparent colour; unlisted indices take colour 0.
    const uint8_t(&palette)[256][3] = scene.textures[0].palette;
    EXPECT_EQ(Rgb(palette[1]), 0xFF00FEu);
    EXPECT_EQ(Rgb(palette[3]), 0x00FFFFu);
    EXPECT_EQ(Rgb(palette[200]), 0x102030u);
}

}  // namespace

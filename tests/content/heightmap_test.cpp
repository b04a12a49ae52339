// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/heightmap.h"

#include <gtest/gtest.h>

#include <cmath>

#include "world_tool_fixture.h"

namespace {

// Heights and vertex levels are laid out G by G, indexed z * G + x.
constexpr int32_t G = Landscape::GridSize;

// Builds an image in memory without a file. samples are row-major with channels interleaved, so
// width * height * channels values are expected. With the default bitDepth of 8, samples run from
// 0 to 255.
content::PngImage Picture(int32_t width, int32_t height, int32_t channels, std::vector<uint16_t> samples,
                          int32_t bitDepth = 8) {
    content::PngImage image;
    image.width = width;
    image.height = height;
    image.channels = channels;
    image.bitDepth = bitDepth;
    image.samples = std::move(samples);
    return image;
}

using HeightmapTest = WorldToolTest;

// Exports to a 16-bit single-channel PNG and imports with default options. Every height must come
// back as the same integer, so the saved world file is byte-identical.
TEST_F(HeightmapTest, ExportThenImportLeavesTheWorldFileByteForByte) {
    const std::string world = DefaultWorldCopy(), picture = Scratch("heights.png");
    const std::string before = Bytes(world);
    auto land = Load(world);
    std::string problem;
    ASSERT_TRUE(content::ExportHeights(*land, picture, problem)) << problem;
    content::PngImage image;
    ASSERT_TRUE(content::ReadPng(picture, image, problem)) << problem;
    EXPECT_EQ(image.width, G);
    EXPECT_EQ(image.bitDepth, 16);
    EXPECT_EQ(image.channels, 1);
    ASSERT_TRUE(content::ImportHeights(*land, image, {}, problem)) << problem;
    ASSERT_TRUE(land->TrySaveWorld(world.c_str()));
    // Compared with == inside EXPECT_TRUE, so a failure does not print two whole world files.
    EXPECT_TRUE(Bytes(world) == before);
}

// Records each named shape's height above the ground, flattens the land to 300, and checks that
// each shape keeps that lift. Shapes with an empty name are counted as road pieces, which must end
// up near the new ground.
TEST_F(HeightmapTest, NewGroundKeepsShapesAtTheirHeightAboveItAndRebuildsTheRoads) {
    auto land = Load("Worlds/test.wrp");
    std::vector<std::pair<ShapeDrawable*, float>> lifts;
    for (PlacedList& cell : land->cells)
        for (const auto& d : cell.items)
            if (d && d->shape->name[0]) {
                const Vector3 p = d->transform.Translation();
                lifts.push_back({d.get(), p.y - land->GroundHeightAt(p.x, p.z)});
            }
    ASSERT_FALSE(lifts.empty());
    // Fields are low, high and sea level. With low = high = 300, every sample maps to 300 whatever
    // the picture holds, and there is no sea.
    content::HeightImportOptions flat{300, 300, std::nullopt};
    std::string problem;
    ASSERT_TRUE(content::ImportHeights(*land, Picture(1, 1, 1, {0}), flat, problem)) << problem;
    for (const auto& [drawable, lift] : lifts)
        ASSERT_NEAR(drawable->transform.Translation().y, 300 + lift, 1e-3f) << drawable->shape->name;
    int32_t roadPieces = 0;
    for (PlacedList& cell : land->cells)
        for (const auto& d : cell.items)
            if (d && d->shape->name[0] == 0) {
                ++roadPieces;
                // The 20-unit tolerance allows for road pieces that are rebuilt on the new ground
                // rather than moved by a fixed amount.
                EXPECT_NEAR(d->transform.Translation().y, 300, 20);
            }
    EXPECT_GT(roadPieces, 0);
}

TEST(HeightmapLevels, PicturesAreResampledToOneLevelPerVertex) {
    // Shrinking averages the area: a fine checkerboard turns mid grey everywhere.
    std::vector<uint16_t> checker(256 * 256);
    // The value is 255 where x + z is odd, so half the pixels are white. The average is exactly
    // 0.5 at every vertex.
    for (size_t i = 0; i < checker.size(); ++i) checker[i] = ((i % 256) + (i / 256)) % 2 ? 255 : 0;
    for (double level : content::VertexLevels(Picture(256, 256, 1, checker))) ASSERT_NEAR(level, 0.5, 1e-9);
    // Enlarging interpolates smoothly: black to white across, rising steadily, the same on
    // every row, and a single bright pixel makes a round hill within the picture's range.
    const std::vector<double> ramp = content::VertexLevels(Picture(2, 1, 1, {0, 255}));
    // The edge vertices take the edge pixels exactly: the first vertex is black (0.0) and the last
    // is white (1.0).
    EXPECT_EQ(ramp[0], 0.0);
    EXPECT_EQ(ramp[G - 1], 1.0);
    for (int32_t x = 1; x < G; ++x) ASSERT_GE(ramp[size_t(x)], ramp[size_t(x - 1)]);
    // Column 37 stands for any column. Because the picture has a single row, every row of levels
    // must be equal.
    for (int32_t z = 1; z < G; ++z) ASSERT_EQ(ramp[size_t(z * G + 37)], ramp[37]);
    std::vector<uint16_t> peak(9, 0);
    peak[4] = 255;
    const std::vector<double> hill = content::VertexLevels(Picture(3, 3, 1, peak));
    // A 3 by 3 picture with only its centre bright. The maximum must fall on the centre vertex
    // (64, 64).
    EXPECT_EQ(*std::max_element(hill.begin(), hill.end()), hill[size_t(64 * G + 64)]);
    EXPECT_EQ(*std::min_element(hill.begin(), hill.end()), 0.0);  // the overshoot is cut
    // Along row 64 the level rises toward the centre: x = 60 is higher than x = 50.
    EXPECT_GT(hill[size_t(64 * G + 60)], hill[size_t(64 * G + 50)]);
    // Colour counts by its luminance, alpha not at all; 16-bit samples by their full range.
    EXPECT_NEAR(content::VertexLevels(Picture(1, 1, 4, {0, 255, 0, 0}))[0], 0.7152, 1e-9);
    // Grey plus alpha: 51 / 255 = 0.2, and the alpha of 255 is ignored.
    EXPECT_NEAR(content::VertexLevels(Picture(1, 1, 2, {51, 255}))[0], 0.2, 1e-9);
    // 16-bit samples are divided by 65535, not 255.
    EXPECT_NEAR(content::VertexLevels(Picture(1, 1, 1, {32768}, 16))[0], 32768 / 65535.0, 1e-9);
}

// For a white picture the height comes from, in order of precedence, explicit options, then the
// picture's scale text, then the defaults.
TEST_F(HeightmapTest, ScaleComesFromTheOptionsThePictureOrTheDefaults) {
    auto land = Load("Worlds/test.wrp");
    std::string problem;
    content::PngImage white = Picture(1, 1, 1, {255});
    ASSERT_TRUE(content::ImportHeights(*land, white, {}, problem));
    EXPECT_EQ(land->Height(5, 5), content::DefaultImportHigh);
    // With this scale text, white (level 1.0) maps to high = 700.
    white.texts = {{content::HeightScaleKeyword, "low=100 high=700"}};
    ASSERT_TRUE(content::ImportHeights(*land, white, {}, problem));
    EXPECT_EQ(land->Height(5, 5), 700);
    // The option's high of 650 overrides the text's 700.
    ASSERT_TRUE(content::ImportHeights(*land, white, {std::nullopt, 650, std::nullopt}, problem));
    EXPECT_EQ(land->Height(5, 5), 650);
}

TEST_F(HeightmapTest, UnusableScalesAndPicturesLeaveTheWorldAsItWas) {
    struct Case {
        const char* scaleText;
        content::HeightImportOptions options;
        content::PngImage image;
    };
    const content::PngImage grey = Picture(1, 1, 1, {128});
    // Each case must be refused before any height is written, so checking the heights after every
    // case proves nothing was applied.
    const Case cases[] = {
        {nullptr, {400, 300, std::nullopt}, grey},          // low above high
        {nullptr, {0, 1475, std::nullopt}, grey},           // beyond the world's range
        {nullptr, {std::nullopt, std::nullopt, -1}, grey},  // sea below the range
        {"low=5", {}, grey},                                // damaged scale
        {"low=9 high=3", {}, grey},
        {nullptr, {}, Picture(2, 2, 1, {1, 2, 3})},  // samples missing
        {nullptr, {}, Picture(0, 0, 1, {})},
    };
    auto land = Load("Worlds/test.wrp");
    const std::vector<int16_t> before(land->heights, land->heights + G * G);
    for (const Case& c : cases) {
        content::PngImage image = c.image;
        if (c.scaleText) image.texts = {{content::HeightScaleKeyword, c.scaleText}};
        std::string problem;
        EXPECT_FALSE(content::ImportHeights(*land, image, c.options, problem)) << (c.scaleText ? c.scaleText : "");
        EXPECT_FALSE(problem.empty());
        EXPECT_TRUE(std::equal(before.begin(), before.end(), land->heights));
    }
}

// With low 0, high 255 and a one-row picture G wide, a vertex's height equals its sample, x * 2.
// Sea level 40 lifts anything lower to 40. A cell is water only if its east vertex is also at or
// below 40: cell 19 (next vertex at 40) is water, cell 20 (next at 42) is not.
TEST_F(HeightmapTest, SeaLevelFloodsTheLowGroundFlat) {
    auto land = Load("Worlds/test.wrp");
    std::vector<uint16_t> ramp(G);  // west black to east white
    for (int32_t x = 0; x < G; ++x) ramp[size_t(x)] = uint16_t(x * 2);
    std::string problem;
    ASSERT_TRUE(content::ImportHeights(*land, Picture(G, 1, 1, ramp), {0, 255, 40}, problem)) << problem;
    for (int32_t x = 0; x < G; ++x) {
        EXPECT_EQ(land->Height(64, x), std::max(40, x * 2)) << x;
        const bool under = (x + 1) * 2 <= 40;
        EXPECT_EQ(land->textureIndex[64 * G + x] == 0, under) << x;
    }
}

}  // namespace

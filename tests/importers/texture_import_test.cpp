// SPDX-License-Identifier: GPL-3.0-or-later
#include "importers/texture_import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "content/texture_export.h"
#include "core/safe_file.h"

namespace {

using content::ImportedTexture;
using content::ImportTexture;
using content::RgbaPicture;
using content::TextureImportOptions;

// rgb is 0xRRGGBB; the same colour and alpha go to every texel.
void Fill(RgbaPicture& picture, uint32_t rgb, uint8_t alpha = 255) {
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = uint8_t(rgb >> 16);
        picture.rgba[i + 1] = uint8_t(rgb >> 8);
        picture.rgba[i + 2] = uint8_t(rgb);
        picture.rgba[i + 3] = alpha;
    }
}

void Set(RgbaPicture& picture, int x, int y, uint32_t rgb, uint8_t alpha = 255) {
    uint8_t* p = picture.At(x, y);
    p[0] = uint8_t(rgb >> 16);
    p[1] = uint8_t(rgb >> 8);
    p[2] = uint8_t(rgb);
    p[3] = alpha;
}

// Imports, writes the texture file and reads it back with the program's reader.
content::TextureFile ThroughFile(const RgbaPicture& picture, TextureImportOptions options = {}) {
    ImportedTexture texture;
    const std::string problem = ImportTexture(picture, options, texture);
    EXPECT_EQ(problem, "");
    const std::string path = testing::TempDir() + "texture-" + std::to_string(getpid()) + ".pac";
    std::string written;
    EXPECT_TRUE(WriteFileSafely(path, EncodePac(texture.palette, texture.levels), written)) << written;
    content::TextureFile file;
    EXPECT_EQ(content::ReadTextureFile(path, file), "");
    std::filesystem::remove(path);
    return file;
}

// Peak signal-to-noise over the colour channels only, alpha ignored; identical pictures give 1e9
// in place of an infinite result. For example, a mean squared error of 6.5 gives 10 * log10(65025
// / 6.5), about 40 dB.
double Psnr(const RgbaPicture& a, const RgbaPicture& b) {
    double squared = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (int k = 0; k < 3; ++k, ++n) {
            const double d = double(a.rgba[i + k]) - double(b.rgba[i + k]);
            squared += d * d;
        }
    return squared == 0 ? 1e9 : 10 * std::log10(255.0 * 255.0 / (squared / double(n)));
}

TEST(TextureImportTest, SidesMustBePowersOfTwoAndTheMessageNamesTheNearest) {
    struct Case {
        int side, nearest;
    } cases[] = {{1, 2}, {2, 2}, {3, 4}, {5, 4}, {6, 8}, {200, 256}, {300, 256}, {4096, 4096}, {9000, 4096}};
    for (const Case& c : cases) {
        EXPECT_EQ(content::NearestTextureSide(c.side), c.nearest) << c.side;
        // A side is accepted only when it is its own nearest power of two.
        EXPECT_EQ(content::IsTextureSide(c.side), c.side == c.nearest) << c.side;
    }
    RgbaPicture odd(300, 200);
    ImportedTexture texture;
    const std::string problem = ImportTexture(odd, {}, texture);
    EXPECT_NE(problem.find("300x200"), std::string::npos) << problem;
    // Each side is rounded separately: 300 and 200 both give 256.
    EXPECT_NE(problem.find("256x256 (the nearest)"), std::string::npos) << problem;
    EXPECT_TRUE(texture.levels.empty());

    TextureImportOptions resize;
    resize.resize = true;
    Fill(odd, 0x336699);
    ASSERT_EQ(ImportTexture(odd, resize, texture), "");
    EXPECT_EQ(texture.levels[0].width, 256);
    EXPECT_EQ(texture.levels[0].height, 256);
    EXPECT_EQ(texture.palette, std::vector<uint32_t>{0x336699});  // a flat picture stays flat
}

TEST(TextureImportTest, FewColoursComeBackExactlyThroughTheProgramsReader) {
    RgbaPicture picture(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) Set(picture, x, y, uint32_t(x / 8) * 0x201008 + uint32_t(y / 8) * 0x000020);
    const content::TextureFile file = ThroughFile(picture);
    // Levels halve until the smaller side reaches 2: 64x32, 32x16, 16x8, 8x4, 4x2.
    ASSERT_EQ(file.levels.size(), 5u);  // 64x32 down to 4x2: the smaller side stops at 2
    EXPECT_EQ(file.levels.back().width, 4);
    EXPECT_EQ(file.levels.back().height, 2);
    // With every texel opaque there is no transparent index, which reads as -1.
    EXPECT_EQ(file.transparentIndex, -1);
    EXPECT_EQ(content::LevelPicture(file, 0).rgba, picture.rgba);
}

TEST(TextureImportTest, PhotoLikePictureKeepsItsLookInTheSharedPalette) {
    RgbaPicture picture(128, 128);
    uint32_t noise = 12345;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // A linear congruential step; its top four bits give noise from -8 to 7 laid over
            // smooth gradients, far more colours than a palette holds.
            noise = noise * 1103515245u + 12345u;
            const int n = int(noise >> 28) - 8;
            Set(picture, x, y,
                uint32_t(std::clamp(x * 2 + n, 0, 255)) << 16 | uint32_t(std::clamp(y * 2 + n, 0, 255)) << 8 |
                    uint32_t(std::clamp(255 - x - y / 2 + n, 0, 255)));
        }
    const content::TextureFile file = ThroughFile(picture);
    EXPECT_LE(file.palette.size(), 256u);
    // 128 halves down to 2: 128, 64, 32, 16, 8, 4, 2.
    EXPECT_EQ(file.levels.size(), 7u);
    EXPECT_GT(Psnr(picture, content::LevelPicture(file, 0)), 30.0);
}

TEST(TextureImportTest, SmallerLevelsAreMeansInLinearLight) {
    RgbaPicture checker(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) Set(checker, x, y, (x + y) % 2 ? 0xFFFFFF : 0x000000);
    const content::TextureFile file = ThroughFile(checker);
    ASSERT_EQ(file.levels.size(), 2u);
    // Half black and half white is half the light: 188 in the sRGB encoding, not 128.
    const RgbaPicture level1 = content::LevelPicture(file, 1);
    // Black is 0 and white 1 in linear light; their mean of 0.5, encoded back to sRGB, is about
    // 0.735, which times 255 gives 188.
    for (size_t i = 0; i < level1.rgba.size(); i += 4) EXPECT_EQ(level1.rgba[i], 188);

    TextureImportOptions oneLevel;
    oneLevel.maxLevels = 1;
    // maxLevels 1 keeps only the full-size level.
    EXPECT_EQ(ThroughFile(checker, oneLevel).levels.size(), 1u);
}

TEST(TextureImportTest, SeeThroughTexelsBecomeTheTransparentColour) {
    // Left half see-through (alpha below half), a magenta texel on the right.
    RgbaPicture picture(8, 8);
    Fill(picture, 0x40A040);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) Set(picture, x, y, 0x123456, 127);
    Set(picture, 6, 6, 0xFF00FF);
    Set(picture, 7, 7, 0x00FFFF, 128);  // half alpha and above is opaque

    struct Case {
        bool key;
        bool magentaSeeThrough;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        TextureImportOptions options;
        options.keyColour = c.key;
        const content::TextureFile file = ThroughFile(picture, options);
        ASSERT_GE(file.transparentIndex, 0);
        // The transparent colour always takes the last palette entry.
        EXPECT_EQ(file.transparentIndex, int(file.palette.size()) - 1);
        const RgbaPicture level0 = content::LevelPicture(file, 0);
        EXPECT_EQ(level0.At(1, 1)[3], 0);
        EXPECT_EQ(level0.At(5, 1)[3], 255);
        EXPECT_EQ(level0.At(6, 6)[3], c.magentaSeeThrough ? 0 : 255) << c.key;
        EXPECT_EQ(level0.At(7, 7)[3], c.magentaSeeThrough ? 0 : 255) << c.key;
        // Level 1: a 2x2 block is see-through when at least half of it is.
        const RgbaPicture level1 = content::LevelPicture(file, 1);
        // Level-1 texel (1,1) covers source texels 2 to 3 in x and y, all in the see-through left
        // half.
        EXPECT_EQ(level1.At(1, 1)[3], 0);
        EXPECT_EQ(level1.At(3, 3)[3], 255);
    }
}

// The picture is never filled, and the only palette entry left is the transparent colour 0xFF00FF.
TEST(TextureImportTest, WhollySeeThroughPictureHasOnlyTheTransparentColour) {
    RgbaPicture picture(4, 4);
    ImportedTexture texture;
    ASSERT_EQ(ImportTexture(picture, {}, texture), "");
    EXPECT_EQ(texture.palette, std::vector<uint32_t>{0xFF00FF});
}

}  // namespace

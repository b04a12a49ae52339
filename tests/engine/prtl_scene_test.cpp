// SPDX-License-Identifier: GPL-3.0-or-later
// PRTL files written and read back: every field, the depth bias over the whole range the
// engine clamps it to, and the exact fog colour carried after the triangles.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/prtl_scene.h"

namespace {

// The process id keeps test runs in parallel processes from sharing a file; the name "round.prtl"
// becomes TempDir plus "prtl-<pid>-round.prtl".
std::string ScratchPath(const std::string& name) {
    return testing::TempDir() + "prtl-" + std::to_string(getpid()) + "-" + name;
}

// Palette entry i, channel k is i*(k+1)+seed cut to eight bits, and texel i is i*7+seed, so each
// seed gives different bytes; with seed 9, entry 1's third channel is 1*3+9 = 12.
PrtlTexture Texture(int width, int height, uint8_t seed) {
    PrtlTexture t;
    t.width = width;
    t.height = height;
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) t.palette[i][k] = uint8_t(i * (k + 1) + seed);
    for (int i = 0; i < width * height; ++i) t.texels.push_back(uint8_t(i * 7 + seed));
    return t;
}

// Each of the three vertices gets eight floats built from the seed and k, all multiples of an
// eighth, so the vertices differ from each other and from other triangles'.
PrtlTriangle Triangle(uint16_t texture, uint8_t level, int8_t bias, float seed) {
    PrtlTriangle tri{texture, level, bias, {}};
    for (int k = 0; k < 3; ++k)
        tri.v[k] = {seed + float(k), -seed * 2 - float(k), -0.25f * float(k + 1), 0.25f * float(k + 1),
                    1.5f + seed, -0.75f * float(k), 0.125f * float(k), 1.0f - 0.5f * float(k)};
    return tri;
}

PrtlScene Scene(const float fog[3]) {
    PrtlScene scene;
    scene.width = 320;
    scene.height = 240;
    for (int i = 0; i < 3; ++i) scene.fogColour[i] = fog[i];
    scene.textures = {Texture(1, 1, 3), Texture(4, 2, 9), Texture(256, 256, 1)};
    const struct {
        uint16_t texture;
        uint8_t level;
        int8_t bias;
    } cases[] = {{0, 0, -128}, {1, 0, -1}, {2, 255, 0}, {1, 3, 1}, {2, 0, 16}, {0, 0, 127}};
    float seed = 0.5f;
    // The seed is raised before each call, so the six triangles use 10.5, 20.5, up to 60.5.
    for (const auto& c : cases) scene.triangles.push_back(Triangle(c.texture, c.level, c.bias, seed += 10.0f));
    return scene;
}

TEST(PrtlScene, WrittenScenesReadBackFieldForField) {
    const float fogs[][3] = {{0.5f, 0.8f, 0.9f}, {0.0f, 1.0f, 0.25f}};
    // The fog as bytes is each channel times 255, rounded: 0.9 gives 229.5, read as 230, and 0.25
    // gives 63.75, read as 64.
    const uint8_t fogBytes[][3] = {{128, 204, 230}, {0, 255, 64}};
    for (int f = 0; f < 2; ++f) {
        const PrtlScene written = Scene(fogs[f]);
        const std::string path = ScratchPath("round.prtl");
        std::string error;
        ASSERT_TRUE(WritePrtl(path, written, error)) << error;
        PrtlScene read;
        ASSERT_TRUE(ReadPrtl(path, read, error)) << error;
        std::remove(path.c_str());

        EXPECT_EQ(read.width, 320);
        EXPECT_EQ(read.height, 240);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(read.fog[i], fogBytes[f][i]) << f << " " << i;
            // With the trailer present, the float colour must come back exactly, not rebuilt from
            // the bytes.
            EXPECT_EQ(read.fogColour[i], fogs[f][i]) << f << " " << i;
        }
        ASSERT_EQ(read.textures.size(), written.textures.size());
        for (size_t t = 0; t < read.textures.size(); ++t) {
            EXPECT_EQ(read.textures[t].width, written.textures[t].width);
            EXPECT_EQ(read.textures[t].height, written.textures[t].height);
            EXPECT_EQ(std::memcmp(read.textures[t].palette, written.textures[t].palette, 768), 0);
            EXPECT_EQ(read.textures[t].texels, written.textures[t].texels);
        }
        EXPECT_EQ(read.triangles, written.triangles);
    }
}

TEST(PrtlScene, LayoutIsTheBenchmarkFormatWithTheFogAfterTheTriangles) {
    const float fog[3] = {0.5f, 0.8f, 0.9f};
    const std::vector<uint8_t> bytes = EncodePrtl(Scene(fog));
    // Header, 3 textures (4 + 768 + texels each), 6 triangles of 100 bytes, 16-byte trailer.
    const size_t textures = 3 * (4 + 768) + 1 + 8 + 65536;
    // That is 28 + 67861 + 600 + 16 = 68505 bytes, where the texture part is 3*(4+768) = 2316 plus
    // 1 + 8 + 65536 texels.
    ASSERT_EQ(bytes.size(), 28 + textures + 6 * 100 + 16);
    EXPECT_EQ(std::memcmp(bytes.data(), "PRTL\1\0\0\0", 8), 0);
    EXPECT_EQ(bytes[24 + 3], 0);
    // The triangles start right after the textures, at byte 67889.
    const size_t first = 28 + textures;
    EXPECT_EQ(int8_t(bytes[first + 3]), -128);   // the bias byte of the first triangle
    EXPECT_EQ(int8_t(bytes[first + 503]), 127);  // and of the last
    // The trailer tag sits right after the sixth triangle, 6*100 bytes on.
    EXPECT_EQ(std::memcmp(&bytes[first + 600], "FOGC", 4), 0);
}

TEST(PrtlScene, AFileWithoutTheFogTrailerTakesTheFogBytes) {
    const float fog[3] = {0.5f, 0.8f, 0.9f};
    std::vector<uint8_t> bytes = EncodePrtl(Scene(fog));
    // Dropping the 16-byte trailer leaves the colour to be rebuilt from the bytes, 128/255 and
    // 230/255.
    bytes.resize(bytes.size() - 16);
    const std::string path = ScratchPath("plain.prtl");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    PrtlScene read;
    std::string error;
    ASSERT_TRUE(ReadPrtl(path, read, error)) << error;
    EXPECT_EQ(read.fogColour[0], 128 / 255.0f);
    EXPECT_EQ(read.fogColour[2], 230 / 255.0f);
    EXPECT_EQ(read.triangles.size(), 6u);

    // Cut inside the last triangle or inside the header; then a triangle naming a texture
    // the file lacks.
    const std::vector<std::pair<size_t, std::string>> damaged = {{bytes.size() - 1, "file ends early"},
                                                                 {20, "not a PRTL file"}};
    // The bytes no longer hold the trailer, so one byte short cuts into the last triangle, and 20
    // bytes is shorter than the 28-byte header.
    for (const auto& [size, message] : damaged) {
        // Truncating keeps a shorter write from leaving the old file's tail behind.
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(size));
        PrtlScene bad;
        EXPECT_FALSE(ReadPrtl(path, bad, error));
        EXPECT_EQ(error, message);
    }
    // With the trailer gone, the last triangle starts 100 bytes from the end; its texture number
    // becomes 3, one past the three textures.
    bytes[bytes.size() - 100] = 3;  // the last triangle's texture
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    PrtlScene bad;
    EXPECT_FALSE(ReadPrtl(path, bad, error));
    EXPECT_EQ(error, "triangle with a bad texture number");
    std::remove(path.c_str());
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Content of one's own in the game: a world made from a heightmap picture and painted, a
// house modelled in a text file, its roof repainted with a texture imported from a picture,
// placed once by the model tool and copied with the editor's input script; then a headless
// run shows the hill and the houses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/app_flags.h"
#include "core/png_writer.h"
#include "engine/engine_dd.h"
#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace {

constexpr int FrameWidth = 320, FrameHeight = 200;
// The viewer starts at (2525, 2925) looking along +z, down by 0.5 rad; the houses stand on
// the flat 250 and 300 units ahead, the hill (600 high) 575 ahead.
constexpr int HillGridX = 50, HillGridZ = 70, HillRadius = 5;
constexpr const char* MineWorld = "Worlds\\mine.wrp";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 128x128 heightmap, one pixel a grid vertex, north (+z) up as on a map: black, with a
// round white hill.
void WriteHeightmap(const fs::path& path) {
    std::vector<uint8_t> rgb(128 * 128 * 3, 0);
    for (int row = 0; row < 128; ++row)
        for (int x = 0; x < 128; ++x) {
            const double r = std::hypot(x - HillGridX, 127 - row - HillGridZ) / HillRadius;
            const uint8_t grey = r >= 1 ? 0 : uint8_t(lrint(255 * (std::cos(M_PI * r) + 1) / 2));
            for (int k = 0; k < 3; ++k) rgb[size_t((row * 128 + x) * 3 + k)] = grey;
        }
    ASSERT_TRUE(WritePngRgb(path.string(), 128, 128, rgb.data()));
}

// A 16x16 picture of two shades of one colour in stripes.
void WriteStripes(const fs::path& path, uint32_t light, uint32_t dark) {
    std::vector<uint8_t> rgb(16 * 16 * 3);
    for (int i = 0; i < 16 * 16; ++i) {
        const uint32_t c = (i / 16) % 4 < 2 ? light : dark;
        rgb[size_t(i * 3)] = uint8_t(c >> 16);
        rgb[size_t(i * 3 + 1)] = uint8_t(c >> 8);
        rgb[size_t(i * 3 + 2)] = uint8_t(c);
    }
    ASSERT_TRUE(WritePngRgb(path.string(), 16, 16, rgb.data()));
}

// A house 12 wide, 10 deep, walls 8 high under a gabled roof to 12 (imported twice as
// large), its front towards +z;
// faces anticlockwise seen from outside, as modellers write them.
void WriteHouseModel(const fs::path& folder) {
    std::ofstream(folder / "house.obj")
        << "mtllib house.mtl\n"
           "v -6 0 -5\nv 6 0 -5\nv 6 8 -5\nv -6 8 -5\nv -6 0 5\nv 6 0 5\nv 6 8 5\nv -6 8 5\n"
           "v 0 12 -5\nv 0 12 5\n"
           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 0.5 1\n"
           "usemtl walls\n"
           "f 5/1 6/2 7/3 8/4\nf 2/1 1/2 4/3 3/4\nf 1/1 5/2 8/3 4/4\nf 6/1 2/2 3/3 7/4\n"
           "f 8/1 7/2 10/5\nf 3/1 4/2 9/5\n"
           "usemtl roof\n"
           "f 4/1 8/2 10/3 9/4\nf 7/1 3/2 9/3 10/4\n";
    std::ofstream(folder / "house.mtl") << "newmtl walls\nmap_Kd walls.png\nnewmtl roof\nKd 0.5 0.5 0.5\n";
    WriteStripes(folder / "walls.png", 0xC83020, 0x901808);
}

// Reds and purples as the walls and the roof show them, lit or in shade.
bool IsWallRed(uint8_t r, uint8_t g, uint8_t b) { return r > 2 * g + 20 && r > 2 * b + 20; }
bool IsRoofPurple(uint8_t r, uint8_t g, uint8_t b) { return r > 2 * g + 20 && b > 2 * g + 20; }

class ContentRunTest : public testing::Test {
protected:
    void SetUp() override { dir_ = FreshTestDirectory("ostrel-content-", true); }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs a tool of the build in the data copy; its exit code.
    int Tool(const std::string& arguments) {
        const std::string command = "cd '" + dir_.string() + "' && '" OSTREL_BINARY_DIR "/ostrel-" + arguments +
                                    " > tool.out 2>&1";
        const int status = std::system(command.c_str());
        output_ = ReadAll(dir_ / "tool.out");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // How many of the house the world file places (the world tool's count).
    int HousesPlaced() {
        EXPECT_EQ(Tool(std::string("world' info ") + "Worlds/mine.wrp"), 0) << output_;
        std::smatch match;
        return std::regex_search(output_, match, std::regex(R"(data3d\\myhouse\.p3d +(\d+))")) ? std::stoi(match[1]) : 0;
    }

    void Run(std::vector<std::string> args, std::function<void(int, const platform::PresentedFrame&)> afterFrame = {}) {
        if (!afterFrame) RunProgramIn(dir_, std::move(args));
        // The presented frame is kept for the watch, which comes after the present.
        platform::Headless().keepLastFrame = true;
        RunProgramIn(dir_, std::move(args), [afterFrame = std::move(afterFrame)](const FrameSeen& seen) {
            afterFrame(seen.number, platform::Headless().lastFrame);
        });
    }

    // Frame `number` of a game run on the world (RGB565), with Page Up held or not: held,
    // the view rises from 0.5 rad down and looks level in frame 19.
    std::vector<uint16_t> GameFrame(int number, bool pageUp) {
        const fs::path shot = dir_ / "frame.raw";
        EXPECT_EXIT(
            {
                if (pageUp) platform::Headless().keys[KeyPageUp] = 0x80;
                Run({"-headless", MineWorld, "-frames=" + std::to_string(number + 1)},
                    [&](int n, const platform::PresentedFrame& f) {
                        if (n == number)
                            std::ofstream(shot, std::ios::binary)
                                .write(reinterpret_cast<const char*>(f.pixels.data()), std::streamsize(f.pixels.size() * 2));
                    });
            },
            testing::ExitedWithCode(0), "");
        const std::string bytes = ReadAll(shot);
        std::vector<uint16_t> pixels(bytes.size() / 2);
        memcpy(pixels.data(), bytes.data(), pixels.size() * 2);
        EXPECT_EQ(pixels.size(), size_t(FrameWidth) * FrameHeight);
        pixels.resize(size_t(FrameWidth) * FrameHeight);
        return pixels;
    }

    fs::path dir_;
    std::string output_;
};

TEST_F(ContentRunTest, AToolThatCannotFindTheWorldsFilesNamesTheDataFolder) {
    // A world moved away from its data set: its textures and shapes are nowhere to be found.
    fs::create_directories(dir_ / "away" / "Worlds");
    fs::copy_file(dir_ / "Worlds" / "test.wrp", dir_ / "away" / "Worlds" / "test.wrp");
    for (const std::string command : {"world' info away/Worlds/test.wrp", "map' away/Worlds/test.wrp -out=map.png"}) {
        EXPECT_EQ(Tool(command), 1) << command;
        EXPECT_NE(output_.find("looked in the data folder " + fs::canonical(dir_ / "away").string() + ";"), std::string::npos)
            << command << ": " << output_;
        EXPECT_NE(output_.find("-data=DIR"), std::string::npos) << output_;
    }
    // Given the right one, it works.
    EXPECT_EQ(Tool("world' info away/Worlds/test.wrp -data=."), 0) << output_;
}

TEST_F(ContentRunTest, AHeightmapWorldWithAnImportedHouseShowsBothInTheGame) {
    // The world: flat, then the hill from the picture, then painted by height and slope.
    WriteHeightmap(dir_ / "hill.png");
    ASSERT_EQ(Tool("world' new Worlds/mine.wrp"), 0) << output_;
    ASSERT_EQ(Tool("world' import-heights Worlds/mine.wrp hill.png -low=10 -high=600"), 0) << output_;
    ASSERT_EQ(Tool("world' paint Worlds/mine.wrp"), 0) << output_;

    // The house, and its roof repainted with a texture of one's own.
    WriteHouseModel(dir_);
    ASSERT_EQ(Tool("model' import house.obj data3d/myhouse.p3d -scale=2"), 0) << output_;
    ASSERT_TRUE(fs::exists(dir_ / "data3d" / "myhouse.pac"));
    WriteStripes(dir_ / "roof.png", 0xB020C0, 0x801890);
    ASSERT_EQ(Tool("texture' import roof.png data3d/myhouse-2.pac"), 0) << output_;

    // The house goes into the world once; in the editor the cursor glides 250 ahead (10 a
    // frame), next to it, and keypad 0 copies it there.
    ASSERT_EQ(Tool("model' place Worlds/mine.wrp data3d/myhouse.p3d 2525,3225 -angle=180"), 0) << output_;
    ASSERT_EQ(HousesPlaced(), 1);
    std::ofstream(dir_ / "place.txt") << "1-25 mouse=0,-60\n28-28 key=KP0\n";
    EXPECT_EXIT(Run({"-headless", "-editor", MineWorld, "-frames=32", "-input=place.txt"}), testing::ExitedWithCode(0), "");
    ASSERT_EQ(HousesPlaced(), 2);

    // The game: looking down at the start, both houses with the walls' and the roof's
    // textures.
    int red = 0, purple = 0;
    for (uint16_t p : GameFrame(1, false)) {
        const uint8_t r = uint8_t((p >> 11) << 3), g = uint8_t(((p >> 5) & 63) << 2), b = uint8_t((p & 31) << 3);
        red += IsWallRed(r, g, b);
        purple += IsRoofPurple(r, g, b);
    }
    EXPECT_GT(red, 200) << "the walls' texture";
    EXPECT_GT(purple, 100) << "the roof's imported texture";

    // Looking level: above the horizon (the middle row) the hill fills the middle, the sky
    // the sides.
    const std::vector<uint16_t> level = GameFrame(19, true);
    const uint16_t sky = EngineDD::ClearColour(PixelFormat::Rgb565());
    auto skyShare = [&](int x0, int x1, int y0, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) count += level[size_t(y * FrameWidth + x)] == sky;
        return double(count) / ((x1 - x0) * (y1 - y0));
    };
    EXPECT_LT(skyShare(140, 180, 40, 90), 0.05) << "the hill ahead";
    EXPECT_GT(skyShare(0, 20, 40, 90), 0.9) << "sky left of the hill";
    EXPECT_GT(skyShare(300, 320, 40, 90), 0.9) << "sky right of the hill";
}

}  // namespace

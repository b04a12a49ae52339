// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-map on a small world of our own: water, grass, a house and a track where they were
// put, and the program's message for a file it cannot read.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "mkdata/generator.h"
#include "mkdata/model_names.h"
#include "mkdata/texture_names.h"
#include "mkdata/wrp_writer.h"
#include "test_folder.h"

std::map<std::string, GeneratorFunction>& Generators();

namespace {

// Pixels per grid cell; the tests pass the same value as -scale=2, and ReadPng rejects any other
// picture size.
constexpr int32_t Scale = 2;
constexpr int32_t Pixels = wrp::GridSize * Scale;

struct PngPicture {
    std::vector<uint8_t> rgb;
    // Grid x maps to the column and grid z to the row counted up from the bottom row; for example,
    // (5.5, 60.5) gives px = 11 and py = Pixels - 1 - 121.
    uint32_t At(float gridX, float gridZ) const {  // north up
        const int32_t px = int32_t(gridX * Scale), py = Pixels - 1 - int32_t(gridZ * Scale);
        const uint8_t* p = &rgb[size_t(py * Pixels + px) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

int Red(uint32_t c) { return int(c >> 16); }
int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
int Blue(uint32_t c) { return int(c & 0xFF); }

// The format is set to RGB before the finishing read, so any stored format comes back as 3 bytes a
// pixel; a size other than Pixels by Pixels returns false, which catches a wrong scale.
bool ReadPng(const std::string& path, PngPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    if (image.width != uint32_t(Pixels) || image.height != uint32_t(Pixels)) return false;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

// Sea in the west ten columns, grass elsewhere, one house and one gravel track.
wrp::World Fixture() {
    // Columns 0 to 9 are never written here, so they keep the World's starting texture and height;
    // the sea sample is taken there.
    wrp::World w;
    w.textureNames[0] = TexWater;
    w.textureNames[1] = TexGrass1;
    for (int32_t z = 0; z < wrp::GridSize; ++z)
        for (int32_t x = 10; x < wrp::GridSize; ++x) {
            w.Texture(z, x) = 1;
            w.Height(z, x) = 20;
        }
    // The house stands at the grid centre, exactly where the first test looks for its mark.
    w.shapes.push_back({64.5f, 0, 64.5f, 0, models::Houses[0]});
    wrp::Net track;
    track.name = TexTrack;
    track.roadType = 2;
    wrp::NetNode node;
    node.width = 0.12f;
    // Four nodes along z = 30 from x = 20 to 24.5; the test samples x = 22 on the track and z = 33
    // beside it.
    for (float x : {20.0f, 21.5f, 23.0f, 24.5f}) {
        node.x = x;
        node.z = 30.0f;
        track.nodes.push_back(node);
    }
    w.nets.push_back(track);
    return w;
}

class MapTool : public ::testing::Test {
protected:
    // Runs once for all MapTool tests: textures, ground textures and models are generated into one
    // folder, then the fixture world is written under Worlds. A failed ASSERT here only leaves
    // this function; GoogleTest then reports the failure.
    static void SetUpTestSuite() {
        directory = std::make_unique<TestFolder>("ostrel-map");
        ASSERT_TRUE(directory->Made());
        ASSERT_TRUE(Generators().at("textures")(directory->Path()));
        ASSERT_TRUE(Generators().at("ground-textures")(directory->Path()));
        ASSERT_TRUE(Generators().at("models")(directory->Path()));
        ASSERT_TRUE(wrp::WriteWorld(MakeDataSubdir(directory->Path(), "Worlds") + "fixture.wrp", Fixture()));
    }
    static void TearDownTestSuite() { directory.reset(); }
    // The command changes into folder, sets the environment variable and sends stderr to
    // stderr.txt in the suite folder, which the refusal test reads afterwards; the exit code is
    // taken with WEXITSTATUS.
    static int Run(const std::string& arguments, const std::string& folder = ".") {
        const std::string command = "cd " + folder + " && OSTREL_NO_DIALOGS=1 " + OSTREL_BINARY_DIR +
                                    "/ostrel-map " + arguments + " 2>" + directory->File("stderr.txt");
        return WEXITSTATUS(system(command.c_str()));
    }
    static std::unique_ptr<TestFolder> directory;
};

// Static member storage; it is filled in SetUpTestSuite and released in TearDownTestSuite.
std::unique_ptr<TestFolder> MapTool::directory;

TEST_F(MapTool, DrawsWaterGroundShapesAndRoadsWhereTheyAre) {
    const std::string out = directory->File("map.png");
    ASSERT_EQ(Run(directory->File("Worlds/fixture.wrp") + " -scale=2 -out=" + out), 0);
    PngPicture map;
    ASSERT_TRUE(ReadPng(out, map));
    // The sea sample lies in column 5, inside the ten western columns; the grass sample lies far
    // from the house and the track.
    const uint32_t sea = map.At(5.5f, 60.5f), grass = map.At(90.5f, 90.5f);
    EXPECT_GT(Blue(sea), Red(sea)) << std::hex << sea;
    EXPECT_GT(Green(grass), Blue(grass)) << std::hex << grass;
    EXPECT_GT(Green(grass), Red(grass)) << std::hex << grass;
    // Flat ground everywhere else: one colour for all grass.
    EXPECT_EQ(map.At(100.5f, 20.5f), grass);
    EXPECT_NE(map.At(64.5f, 64.5f), grass);  // the house's mark
    EXPECT_NE(map.At(22.0f, 30.0f), grass);  // the track
    EXPECT_EQ(map.At(22.0f, 33.0f), grass);
}

// The tool enters the data folder to load the world; a relative -out still means the folder
// it was started in.
TEST_F(MapTool, RelativeOutputGoesToTheStartingFolder) {
    // The returned path ends in a separator, since a file name is appended to it directly.
    const std::string here = MakeDataSubdir(directory->Path(), "elsewhere");
    ASSERT_EQ(Run("-scale=2 -out=relative.png " + directory->File("Worlds/fixture.wrp"), here), 0);
    PngPicture map;
    EXPECT_TRUE(ReadPng(here + "relative.png", map));
    // Nothing may land in the data folder the tool enters to load the world.
    EXPECT_FALSE(std::filesystem::exists(directory->File("relative.png")));
}

TEST_F(MapTool, AFileTheProgramWouldRefuseEndsWithItsMessage) {
    const std::string broken = directory->File("Worlds/broken.wrp");
    FILE* f = fopen(broken.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The magic followed by a few characters is far too short to hold the grid.
    fputs("1XQK but nothing more", f);
    fclose(f);
    EXPECT_EQ(Run(broken + " -out=" + directory->File("broken.png")), 1);
    FILE* err = fopen(directory->File("stderr.txt").c_str(), "r");
    ASSERT_NE(err, nullptr);
    char line[256] = {};
    // Only the first line of stderr is read, so the message must come first.
    ASSERT_NE(fgets(line, sizeof line, err), nullptr);
    fclose(err);
    EXPECT_NE(std::string(line).find("Cannot load world"), std::string::npos) << line;
    // A failed load must write no picture at all.
    EXPECT_EQ(access(directory->File("broken.png").c_str(), F_OK), -1);
}

}  // namespace

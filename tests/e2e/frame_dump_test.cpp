// SPDX-License-Identifier: GPL-3.0-or-later
// -dump-frame: a frame of a headless run written as a PRTL file and drawn again by
// ostrel-replay at the size it was drawn gives the pixels of the frame's -screenshot.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/prtl_scene.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace {

// A PNG as 5-6-5 pixels: the screenshot widens channels by repeating bits, the replay by
// scaling, and both narrow back to the frame's own values.
std::vector<uint16_t> ReadPng565(const std::string& path, int& width, int& height) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return {};
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return {};
    width = int(png.width);
    height = int(png.height);
    std::vector<uint16_t> pixels;
    for (size_t i = 0; i < rgb.size(); i += 3)
        pixels.push_back(uint16_t((rgb[i] >> 3) << 11 | (rgb[i + 1] >> 2) << 5 | rgb[i + 2] >> 3));
    return pixels;
}

class FrameDumpRun : public testing::Test {
protected:
    // The editor saves the world when the run ends: runs use a copy of the data set.
    void SetUp() override { dir_ = FreshTestDirectory("ostrel-dump-", true); }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    int Replay(const std::string& prtl, const std::string& size, const std::string& png) const {
        const std::string command = std::string(OSTREL_BINARY_DIR) + "/ostrel-replay " + prtl + " " + size +
                                    " -seconds=0 -out=" + png + " >" + Path("replay.txt");
        return WEXITSTATUS(std::system(command.c_str()));
    }

    fs::path dir_;
};

TEST_F(FrameDumpRun, AReplayedFrameHasTheGamesPixels) {
    for (const std::string mode : {"play", "editor"}) {
        SCOPED_TRACE(mode);
        const std::string prtl = Path(mode + ".prtl"), shot = Path(mode + ".png"), replayed = Path(mode + "-replay.png");
        std::vector<std::string> args = {"-headless", "-x=320", "-y=240", "-frames=4", "-dump-frame=3:" + prtl,
                                         "-screenshot=3:" + shot, "-dump-frame=x.prtl"};
        if (mode == "editor") args.push_back("-editor");
        // The editor's status line lies over the scene, not in it: none for this run.
        std::ofstream(dir_ / "no-status.conf") << "Editor Status=0\n";
        setenv("OSTREL_SETTINGS", Path("no-status.conf").c_str(), 1);
        EXPECT_EXIT(RunProgramIn(dir_, args), testing::ExitedWithCode(0),
                    "Ignoring -dump-frame=x.prtl: expected -dump-frame=N:FILE.prtl\\.");
        unsetenv("OSTREL_SETTINGS");

        PrtlScene scene;
        std::string error;
        ASSERT_TRUE(ReadPrtl(prtl, scene, error)) << error;
        EXPECT_EQ(scene.width, 320);
        EXPECT_EQ(scene.height, 240);
        EXPECT_GT(scene.textures.size(), 10u);
        EXPECT_GT(scene.triangles.size(), 1000u);
        int biased = 0;
        for (const PrtlTriangle& t : scene.triangles) biased += t.depthBias != 0;
        EXPECT_GT(biased, 0) << "no triangle with a depth bias in view";

        ASSERT_EQ(Replay(prtl, "320x240", replayed), 0);
        int width = 0, height = 0, replayWidth = 0, replayHeight = 0;
        const std::vector<uint16_t> game = ReadPng565(shot, width, height);
        const std::vector<uint16_t> replay = ReadPng565(replayed, replayWidth, replayHeight);
        ASSERT_EQ(width, 320);
        ASSERT_EQ(height, 240);
        ASSERT_EQ(replayWidth, width);
        ASSERT_EQ(replayHeight, height);
        size_t differing = 0;
        for (size_t i = 0; i < game.size(); ++i) differing += game[i] != replay[i];
        EXPECT_EQ(differing, 0u);
    }
}

TEST_F(FrameDumpRun, AFileThatCannotBeWrittenIsToldAndTheRunGoesOn) {
    const std::string unwritable = Path("no-such-folder/frame.prtl");
    EXPECT_EXIT(RunProgramIn(dir_, {"-headless", "-frames=2", "-dump-frame=1:" + unwritable}), testing::ExitedWithCode(0),
                "Cannot write frame dump .*no-such-folder/frame.prtl: No such file or directory\\.");
}

}  // namespace

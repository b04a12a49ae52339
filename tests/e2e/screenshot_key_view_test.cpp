// SPDX-License-Identifier: GPL-3.0-or-later
// F9 pictures into the user's pictures folder and the outside view (V), in headless runs fed
// by -input scripts, in this process (in a forked child, since a run ends the process).
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "core/app_flags.h"
#include "objects/object.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "program_run.h"
#include "world/world.h"

namespace fs = std::filesystem;

namespace {

struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const Rgb&) const = default;
};

Rgb ReadRgbPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    Rgb image;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) return image;
    return {int(png.width), int(png.height), std::move(bytes)};
}

// A presented RGB565 frame in 8-bit RGB, worked out here independently of the program.
Rgb Decoded(const platform::PresentedFrame& frame) {
    Rgb image{frame.width, frame.height, {}};
    for (uint16_t p : frame.pixels) {
        const uint32_t r = p >> 11 & 31, g = p >> 5 & 63, b = p & 31;
        image.bytes.push_back(uint8_t(r << 3 | r >> 2));
        image.bytes.push_back(uint8_t(g << 2 | g >> 4));
        image.bytes.push_back(uint8_t(b << 3 | b >> 2));
    }
    return image;
}

// Whether the bottom rows, where the notice line goes, hold white text.
bool WhiteAtTheBottom(const Rgb& image) {
    constexpr int NoticeRows = 20;
    for (int y = image.height - NoticeRows; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const size_t i = (size_t(y) * size_t(image.width) + size_t(x)) * 3;
            if (image.bytes[i] == 255 && image.bytes[i + 1] == 255 && image.bytes[i + 2] == 255) return true;
        }
    return false;
}

class KeyRunTest : public testing::Test {
protected:
    void SetUp() override { dir_ = FreshTestDirectory("ostrel-keys-", false); }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Script(const std::string& text) const {
        std::ofstream(Path("script.txt")) << text;
        return Path("script.txt");
    }

    // Runs the program with the pictures folder at `pictures` (call inside EXPECT_EXIT). At the
    // end, stderr gets, for each picture in <pictures>/Ostrel in the order taken, the main-loop frame
    // it holds, and the frames whose bottom rows carry the notice line.
    static void RunWithPictures(const std::string& pictures, std::vector<std::string> args) {
        setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
        static std::vector<Rgb> presented;
        static std::string folder;
        folder = pictures + "/Ostrel";
        platform::Headless().onPresent = [](const platform::PresentedFrame& frame) {
            if (appFlags.running) presented.push_back(Decoded(frame));
        };
        atexit([] {
            std::vector<fs::path> files;
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(folder, ignored)) files.push_back(entry.path());
            // A suffixed name comes after the plain one of the same second.
            std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
                return std::pair(a.native().size(), a) < std::pair(b.native().size(), b);
            });
            for (const fs::path& file : files) {
                const Rgb picture = ReadRgbPng(file.string());
                int frame = -1;
                for (size_t i = 0; i < presented.size() && frame < 0; ++i)
                    if (presented[i] == picture) frame = int(i);
                fprintf(stderr, "picture %s: frame %d\n", file.filename().c_str(), frame);
            }
            std::string noticed;
            for (size_t i = 0; i < presented.size(); ++i)
                if (WhiteAtTheBottom(presented[i])) noticed.append(" ").append(std::to_string(i));
            fprintf(stderr, "notice in frames:%s\n", noticed.c_str());
        });
        RunProgramIn(OSTREL_DATA_DIR, std::move(args));
    }

    fs::path dir_;
};

// Two presses: two files (the second name with a suffix when both fall in the same second),
// each the frame after its press as presented, without the first picture's notice; the
// notice stays two seconds (125 frames of 16 ms) after each. The folder is made with parents.
TEST_F(KeyRunTest, F9WritesTheFrameShownIntoThePicturesFolder) {
    const std::string pictures = Path("nested/pictures");
    const std::string script = Script("5-5 key=F9\n8-8 key=F9\n");
    EXPECT_EXIT(RunWithPictures(pictures, {"-headless", "-frames=140", "-input=" + script}),
                testing::ExitedWithCode(0),
                "picture Ostrel-[0-9_-]+\\.png: frame 6\n"
                "picture Ostrel-[0-9_-]+\\.png: frame 9\n"
                "notice in frames: 7 8 10 11 12 .* 133 134\n");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(pictures + "/Ostrel")) names.push_back(entry.path().filename());
    ASSERT_EQ(names.size(), 2u);
}

TEST_F(KeyRunTest, F9IntoAFolderThatCannotBeMadeIsToldAndTheRunGoesOn) {
    std::ofstream(Path("a-file")) << "not a folder";
    const std::string script = Script("2-2 key=F9\n");
    EXPECT_EXIT(RunWithPictures(Path("a-file"), {"-headless", "-frames=6", "-input=" + script}),
                testing::ExitedWithCode(0),
                "Cannot write screenshot to .*a-file/Ostrel: Not a directory\\.\n(.|\n)*notice in frames: 4 5\n");
}

// A game controller flies as the keyboard and mouse do: the right trigger forward, the left
// stick to the right banks right (as the mouse moved right), and Start ends the run on the
// frame it goes down, as Escape does.
TEST_F(KeyRunTest, AGameControllerFliesAndItsStartEndsTheRun) {
    const std::string log = Path("run.csv");
    auto fly = [&log] {
        platform::ControllerState pad;
        pad.rightTrigger = platform::ControllerState::AxisMax;
        pad.leftX = platform::ControllerState::AxisMax;
        platform::Headless().controller = pad;
        static int frames = 0;
        platform::Headless().onPresent = [](const platform::PresentedFrame&) {
            if (appFlags.running) ++frames;
        };
        atexit([] { fprintf(stderr, "frames: %d\n", frames); });
        RunProgramIn(OSTREL_DATA_DIR, {"-headless", "-frames=100", "-log=" + log}, [](const FrameSeen& seen) {
            if (seen.number == 29) platform::Headless().controller->start = true;
        });
    };
    EXPECT_EXIT(fly(), testing::ExitedWithCode(0), "frames: 31\n");
    // The player's last row of the log.
    std::ifstream in(log);
    std::string line;
    int frame = -1;
    float z = 0, bank = 0;
    while (std::getline(in, line)) {
        int rowFrame = 0, object = -1;
        float time = 0, x = 0, y = 0, rowZ = 0, heading = 0, pitch = 0, rowBank = 0;
        if (sscanf(line.c_str(), "%d,%f,%d,%f,%f,%f,%f,%f,%f", &rowFrame, &time, &object, &x, &y, &rowZ, &heading,
                   &pitch, &rowBank) == 9 &&
            object == 0) {
            frame = rowFrame;
            z = rowZ;
            bank = rowBank;
        }
    }
    EXPECT_EQ(frame, 30);
    EXPECT_GT(z, 2925 + 1) << "no forward flight";
    EXPECT_LT(bank, -0.1f) << "no bank to the right";
}

// Flying forward and down into the ground with the outside view on: the player's helicopter
// is drawn in every frame once V is down, gets close to the ground, and the camera stays
// above the ground (or water) all the while.
TEST_F(KeyRunTest, TheOutsideViewDrawsThePlayerAndStaysAboveTheGround) {
    static int playerDrawn = 0;
    static float lowestCamera = 1e9f, lowestPlayer = 1e9f;
    const FrameWatch watch = [](const FrameSeen& seen) {
        const World* world = seen.world;
        if (!world || world->objectCount == 0) return;
        for (int32_t i = 0; i < world->drawCount; ++i)
            playerDrawn += world->drawList[size_t(i)].drawable == world->objects[0].get();
        const Vector3 eye = world->camera->transform.Translation();
        const Vector3 player = world->objects[0]->transform.Translation();
        lowestCamera = std::min(lowestCamera, eye.y - world->HeightAt(eye.x, eye.z));
        lowestPlayer = std::min(lowestPlayer, player.y - world->HeightAt(player.x, player.z));
    };
    auto report = [] {
        atexit([] {
            fprintf(stderr, "player drawn in %d frames\ncamera clear of the ground: %s\nplayer low: %s\n",
                    playerDrawn, lowestCamera >= OutsideView::GroundClearance - 0.01f ? "yes" : "no",
                    lowestPlayer < 2 ? "yes" : "no");
        });
    };
    const std::string script = Script("2-2 key=V\n10-600 key=Up key=Z\n300-450 mouse=4,0\n");
    EXPECT_EXIT((report(), RunProgramIn(OSTREL_DATA_DIR, {"-headless", "-frames=600", "-input=" + script}, watch)),
                testing::ExitedWithCode(0), "player drawn in 597 frames\ncamera clear of the ground: yes\nplayer low: yes\n");
    // The seat view never draws the helicopter the viewer sits in.
    EXPECT_EXIT((report(), RunProgramIn(OSTREL_DATA_DIR, {"-headless", "-frames=20"}, watch)), testing::ExitedWithCode(0),
                "player drawn in 0 frames\n");
}

}  // namespace

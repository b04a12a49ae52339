// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs of the program on the headless backend: in-process (in a forked child, since a
// run ends the process) and as the built executable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/app_flags.h"
#include "engine/engine_dd.h"
#include "engine/picture.h"
#include "platform/headless/headless.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace {

std::string presentLog;
float timeSeconds = 0;  // the run's time at its last frame

std::vector<uint16_t> ExpectedPicture(const char* name) {
    Picture picture(name);
    std::vector<uint16_t> pixels(640 * 480);
    FrameBuffer frame;
    frame.colour = pixels.data();
    frame.width = 640;
    frame.height = 480;
    frame.colourPitch = 640 * 2;
    ConvertPicture555(picture.Pixels(), picture.Width(), picture.Height(), frame, PixelFormat::Rgb565());
    return pixels;
}

// One word per present: the picture it showed, or F and the frame size for a frame of the
// world.
void LogPresents(const std::vector<std::string>& keys) {
    static std::vector<std::pair<std::string, std::vector<uint16_t>>> pictures;
    static const char* names[] = {"data2d/TitlScr1.pcc", "data2d/TitlScr2.pcc", "data2d/TitlScr3.pcc",
                                  "data2d/FinScr.pcc"};
    static const char* words[] = {"T1", "T2", "T3", "FIN"};
    for (int i = 0; i < 4; ++i) pictures.push_back({words[i], ExpectedPicture(names[i])});
    static std::vector<std::string> keyPlan;
    keyPlan = keys;
    platform::Headless().onPresent = [](const platform::PresentedFrame& frame) {
        std::string word;
        for (const auto& [name, pixels] : pictures)
            if (frame.pixels == pixels) word = name;
        const bool worldFrame = word.empty();
        if (worldFrame) {
            char size[32];
            snprintf(size, sizeof size, "F%dx%d", frame.width, frame.height);
            word = size;
        }
        presentLog += word + " ";
        // Keys to press after the n-th frame of the world, as window messages.
        static size_t worldFrames = 0;
        if (worldFrame && worldFrames < keyPlan.size()) {
            const std::string& key = keyPlan[worldFrames++];
            if (key == "F12") platform::Get().window->Post({platform::MessageKind::KeyDown, platform::VkF12});
            if (key == "F11") platform::Get().window->Post({platform::MessageKind::KeyDown, platform::VkF11});
            if (key == "MIN") platform::Get().window->Post({platform::MessageKind::SizeMinimized});
        }
    };
    // The program waits for a message only while paused: say so, with the cursor's state,
    // and restore the window.
    platform::Headless().onIdle = [] {
        presentLog += platform::Headless().cursorVisible ? "paused:cursor-shown " : "paused:cursor-hidden ";
        platform::Get().window->Post({platform::MessageKind::SizeRestored});
    };
    atexit([] {
        fprintf(stderr, "presents: %s\ncursor changes: %d\ntotal time: %g\n", presentLog.c_str(),
                platform::Headless().cursorChanges, double(timeSeconds));
    });
}

// Runs in the generated data, or in a copy of it for a run that writes (an editor run saves
// the world file).
void RunHeadless(std::vector<std::string> args, const std::vector<std::string>& keys, bool inCopy = false) {
    fs::path dir = OSTREL_DATA_DIR;
    if (inCopy) {
        dir = fs::temp_directory_path() / ("ostrel-e2e-editor-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::copy(OSTREL_DATA_DIR, dir, fs::copy_options::recursive);
        static fs::path copy;
        copy = dir;
        atexit([] { fs::remove_all(copy); });
    }
    // The expected pictures are read from the data set as the program reads them.
    if (chdir(dir.c_str()) != 0) _exit(3);
    LogPresents(keys);
    RunProgramIn(dir, std::move(args), [](const FrameSeen& seen) { timeSeconds = seen.timeSeconds; });
}

TEST(HeadlessRunTest, TitlesThenFramesOfTheWorldThenTheFinalPicture) {
    EXPECT_EXIT(RunHeadless({"-headless", "-frames=3"}, {}), testing::ExitedWithCode(0),
                "presents: T1 T2 T3 F320x200 F320x200 F320x200 FIN \n");
}

TEST(HeadlessRunTest, F12AndF11StepThroughTheModeList) {
    // 320x200 is the first listed mode: F12 selects the second (320x240), F11 goes back.
    EXPECT_EXIT(RunHeadless({"-headless", "-frames=4", "-x=320", "-y=200"}, {"F12", "F11", "F11"}),
                testing::ExitedWithCode(0),
                "presents: T1 T2 T3 F320x200 F320x240 F320x200 F320x200 FIN \n");
}

TEST(HeadlessRunTest, RequestedSizePicksTheClosestMode) {
    EXPECT_EXIT(RunHeadless({"-headless", "-frames=1", "-X=1000", "/y=700"}, {}), testing::ExitedWithCode(0),
                "presents: T1 T2 T3 F1024x768 FIN \n");
}

TEST(HeadlessRunTest, WideSizesAndTheDesktopFromTheEnvironment) {
    struct Case {
        const char* desktop;  // OSTREL_DESKTOP, or null for the default 1920x1080
        const char *x, *y;
        const char* frame;
    };
    const Case cases[] = {
        {nullptr, "-x=1280", "-y=720", "F1280x720"},
        {nullptr, "-x=1920", "-y=1200", "F1920x1080"},  // no larger than the desktop
        {"3840x2160", "-x=3840", "-y=2160", "F3840x2160"},
        {"3840x2160", "-x=2560", "-y=1440", "F2560x1440"},
        {"1024x768", "-x=1280", "-y=720", "F1024x768"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                if (c.desktop) setenv("OSTREL_DESKTOP", c.desktop, 1);
                RunHeadless({"-headless", "-frames=1", c.x, c.y}, {});
            },
            testing::ExitedWithCode(0), std::string("presents: T1 T2 T3 ") + c.frame + " FIN \n")
            << (c.desktop ? c.desktop : "default") << " " << c.x << " " << c.y;
    }
}

// The built program, run in a copy of the data set with one picture damaged or missing.
class DamagedDataTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = FreshTestDirectory("ostrel-e2e-", true);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the program; returns its exit code and fills `output` with stdout and stderr.
    int Run(const std::string& args, std::string& output, const std::string& environment = "") {
        const std::string command = "cd '" + dir_.string() + "' && OSTREL_NO_DIALOGS=1 " + environment + " '" +
                                    OSTREL_BINARY_DIR "/ostrel' " + args + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[512];
        while (pipe && fgets(buffer, sizeof buffer, pipe)) output += buffer;
        const int status = pipe ? pclose(pipe) : -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
};

TEST(HeadlessRunTest, EditorShowsOnlyTheLoadingPictureAndEndsWithoutTheFinalOne) {
    EXPECT_EXIT(RunHeadless({"-headless", "-editor", "-frames=2"}, {}, true), testing::ExitedWithCode(0),
                "presents: T3 F320x200 F320x200 \n");
}

TEST(HeadlessRunTest, MissingInputDevicesAreReportedWhenTheWindowCloses) {
    EXPECT_EXIT(
        {
            platform::Headless().withoutInputDevices = true;
            RunHeadless({"-headless", "-frames=1"}, {});
        },
        testing::ExitedWithCode(0),
        "Cannot initialize DirectInput\\. \\(DirectX 5 required\\.\\)\n(.|\n)*presents: T1 T2 T3 F320x200 FIN ");
}

TEST(HeadlessRunTest, MinimisedWindowPausesWithTheCursorShown) {
    // Hidden at start, shown while minimised, hidden again on restore, shown at exit.
    EXPECT_EXIT(RunHeadless({"-headless", "-frames=3"}, {"MIN"}), testing::ExitedWithCode(0),
                "presents: T1 T2 T3 F320x200 paused:cursor-shown F320x200 F320x200 FIN \n"
                "cursor changes: 4\n");
}

TEST(HeadlessRunTest, WindowBeforeTheFirstClickDrawsButDoesNotMove) {
    EXPECT_EXIT(RunHeadless({"-headless", "-window", "-frames=2"}, {}), testing::ExitedWithCode(0),
                "presents: T1 T2 T3 F640x480 F640x480 FIN \ncursor changes: 0\ntotal time: 0\n");
}

TEST_F(DamagedDataTest, MissingPictureIsFatal) {
    fs::remove(dir_ / "data2d" / "TitlScr1.pcc");
    std::string output;
    EXPECT_EQ(Run("-headless", output), 1);
    EXPECT_NE(output.find("Cannot load file data2d\\TitlScr1.pcc"), std::string::npos) << output;
}

TEST_F(DamagedDataTest, TruncatedPictureIsFatal) {
    const fs::path picture = dir_ / "data2d" / "TitlScr1.pcc";
    fs::resize_file(picture, fs::file_size(picture) / 2);
    std::string output;
    EXPECT_EQ(Run("-headless", output), 1);
    EXPECT_NE(output.find("File data2d\\TitlScr1.pcc not loaded."), std::string::npos) << output;
}

TEST_F(DamagedDataTest, WholeRunExitsWithZero) {
    std::string output;
    EXPECT_EQ(Run("-headless -frames=20", output), 0) << output;
}

TEST_F(DamagedDataTest, NoDisplayWithoutHeadlessIsAClearError) {
    std::string output;
    EXPECT_EQ(Run("-frames=1", output, "env -u DISPLAY -u WAYLAND_DISPLAY"), 1);
    EXPECT_NE(output.find("Cannot open a display"), std::string::npos) << output;
}

TEST_F(DamagedDataTest, DesktopSizeThatIsNotOneIsAClearError) {
    std::string output;
    EXPECT_EQ(Run("-headless -frames=1", output, "OSTREL_DESKTOP=4k"), 1);
    EXPECT_NE(output.find("OSTREL_DESKTOP=4k is not a desktop size"), std::string::npos) << output;
}

}  // namespace

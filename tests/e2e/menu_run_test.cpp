// SPDX-License-Identifier: GPL-3.0-or-later
// The menu, the bindings and the kept display mode in whole headless runs: keys held on the
// headless keyboard go through the bindings of the run's settings file, the object log shows
// where the helicopter went, and the frames presented show the size and the menu's text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace {

std::string ReadMenuFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class MenuRunTest : public testing::Test {
protected:
    void SetUp() override { dir_ = FreshTestDirectory("ostrel-menu-", false); }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // A headless run in the data set with its own settings file holding `settingsText`, with
    // `held` keys down on the keyboard from the start (call inside EXPECT_EXIT). Every
    // presented frame of the main loop goes to `onFrame`.
    void Run(const std::string& settingsText, std::vector<uint8_t> held, std::vector<std::string> args,
             std::function<void(int, const platform::PresentedFrame&)> onFrame = {}) {
        std::ofstream(dir_ / "Ostrel.conf") << settingsText;
        setenv("OSTREL_SETTINGS", (dir_ / "Ostrel.conf").c_str(), 1);
        for (uint8_t key : held) platform::Headless().keys[key] = KeyDownBit;
        args.insert(args.begin(), "-headless");
        if (!onFrame) RunProgramIn(OSTREL_DATA_DIR, std::move(args));
        // The presented frame is kept for the watch, which comes after the present.
        platform::Headless().keepLastFrame = true;
        RunProgramIn(OSTREL_DATA_DIR, std::move(args), [onFrame = std::move(onFrame)](const FrameSeen& seen) {
            onFrame(seen.number, platform::Headless().lastFrame);
        });
    }

    // How far the player's helicopter (object 0) went between the first and the last line of
    // a -log file, on the ground plane.
    double Travelled(const std::string& log) {
        std::istringstream lines(ReadMenuFile(log));
        std::string line;
        std::getline(lines, line);  // the header
        bool first = true;
        double x0 = 0, z0 = 0, x = 0, z = 0;
        while (std::getline(lines, line)) {
            int frame = 0, object = 0;
            double time = 0, px = 0, py = 0, pz = 0;
            if (sscanf(line.c_str(), "%d,%lf,%d,%lf,%lf,%lf", &frame, &time, &object, &px, &py, &pz) != 6 || object != 0)
                continue;
            if (first) x0 = px, z0 = pz, first = false;
            x = px, z = pz;
        }
        return std::hypot(x - x0, z - z0);
    }

    fs::path dir_;
};

TEST_F(MenuRunTest, ABoundKeyFliesAndTheOldOneNoLonger) {
    struct Case {
        const char* settings;
        uint8_t held;
        bool flies;
    } cases[] = {
        {"", KeyUp, true},
        {"", KeyW, false},
        {"Bind Forward=W\n", KeyW, true},
        {"Bind Forward=W\n", KeyUp, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + " key " + std::to_string(c.held));
        const std::string log = Path("flight.csv");
        EXPECT_EXIT(Run(c.settings, {c.held}, {"-frames=90", "-log=" + log}), testing::ExitedWithCode(0), "");
        const double travelled = Travelled(log);
        if (c.flies)
            EXPECT_GT(travelled, 5.0);
        else
            EXPECT_LT(travelled, 1.0);
    }
}

TEST_F(MenuRunTest, ARecordingMadeWithABindingPlaysBackTheSameWithoutIt) {
    const std::string recording = Path("bound.rec");
    EXPECT_EXIT(Run("Bind Forward=W\nBind Climb=Space\n", {KeyW, KeySpace}, {"-frames=60", "-record=" + recording}),
                testing::ExitedWithCode(0), "");
    std::string lines[2];
    const char* settings[2] = {"Bind Forward=W\nBind Climb=Space\n", ""};
    for (int i = 0; i < 2; ++i) {
        const std::string out = Path("playback" + std::to_string(i) + ".out");
        EXPECT_EXIT(
            {
                if (!freopen(out.c_str(), "w", stdout)) _exit(4);
                Run(settings[i], {}, {"-playback=" + recording, "-log=" + Path("played.csv")});
            },
            testing::ExitedWithCode(0), "");
        const std::string text = ReadMenuFile(out);
        lines[i] = text.substr(text.rfind("playback: frames="));
        EXPECT_GT(Travelled(Path("played.csv")), 5.0) << "the recorded flight went nowhere";
    }
    EXPECT_EQ(lines[0], lines[1]);
}

TEST_F(MenuRunTest, UnknownBindingLinesAreToldAndTheDefaultsStay) {
    const std::string log = Path("flight.csv");
    EXPECT_EXIT(Run("Bind Forwards=W\nBind Forward=Up,Nokey\n", {KeyUp}, {"-frames=60", "-log=" + log}),
                testing::ExitedWithCode(0),
                "Bind Forwards=W.* ignored: no action is called \"Forwards\"(.|\n)*unknown key or button \"Nokey\"");
    EXPECT_GT(Travelled(log), 5.0);  // Up still flies forward
}

TEST_F(MenuRunTest, FramesEndTheRunWithTheMenuOpen) {
    std::ofstream(dir_ / "keys.txt") << "2-2 key=F10\n";
    EXPECT_EXIT(Run("", {}, {"-frames=8", "-input=" + Path("keys.txt")}), testing::ExitedWithCode(0), "");
}

TEST_F(MenuRunTest, TheKeptDisplayModeIsUsedUnlessTheCommandLineGivesOne) {
    struct Case {
        const char* settings;
        std::vector<std::string> args;
        const char* size;
    } cases[] = {
        {"", {}, "320x200"},
        {"Display Mode=640x480\n", {}, "640x480"},
        {"Display Mode=640x480\n", {"-x=800", "-y=600"}, "800x600"},
        {"Display Mode=banana\n", {}, "320x200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const std::string sizeFile = Path("size.txt");
        std::vector<std::string> args = c.args;
        args.push_back("-frames=2");
        EXPECT_EXIT(Run(c.settings, {}, args,
                        [sizeFile](int, const platform::PresentedFrame& frame) {
                            std::ofstream(sizeFile) << frame.width << "x" << frame.height;
                        }),
                    testing::ExitedWithCode(0), "");
        EXPECT_EQ(ReadMenuFile(sizeFile), c.size);
    }
}

// The rows of the first block of white text from the top of a frame: the menu's title.
int TitleInkRows(const platform::PresentedFrame& frame) {
    int first = -1, rows = 0;
    for (int y = 0; y < frame.height; ++y) {
        bool white = false;
        for (int x = 0; x < frame.width && !white; ++x) white = frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)] == 0xFFFF;
        if (white && first < 0) first = y;
        if (!white && first >= 0) break;
        rows += white ? 1 : 0;
    }
    return rows;
}

TEST_F(MenuRunTest, TheMenusTextIsEnlargedByTheAutomaticFactor) {
    std::ofstream(dir_ / "keys.txt") << "1-1 key=F10\n";
    int rows[2] = {};
    const char* sizes[2][2] = {{"-x=640", "-y=480"}, {"-x=1920", "-y=1080"}};
    for (int i = 0; i < 2; ++i) {
        const std::string result = Path("rows.txt");
        EXPECT_EXIT(Run("", {}, {sizes[i][0], sizes[i][1], "-frames=4", "-input=" + Path("keys.txt")},
                        [result](int frame, const platform::PresentedFrame& f) {
                            if (frame == 3) std::ofstream(result) << TitleInkRows(f);
                        }),
                    testing::ExitedWithCode(0), "");
        rows[i] = std::atoi(ReadMenuFile(result).c_str());
    }
    ASSERT_GT(rows[0], 4) << "no title drawn at 640x480";
    EXPECT_EQ(rows[1], 3 * rows[0]);  // auto: 3 at 1920x1080, 1 at 640x480
}

}  // namespace

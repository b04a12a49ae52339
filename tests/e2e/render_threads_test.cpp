// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped demo drawn by one thread and by bands on two: every frame the same picture.
// Runs go in-process on the headless backend, in a forked child (a run ends the process);
// the child writes one checksum a presented frame to a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/app_flags.h"
#include "core/frame_checksum.h"
#include "platform/headless/headless.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace {

// Frames of the demo played (the start meadow, the climb and the village), at a small size.
constexpr int DemoFrames = 400;

class RenderThreadsTest : public testing::Test {
protected:
    void SetUp() override { dir_ = FreshTestDirectory("ostrel-threads-", false); }
    void TearDown() override { fs::remove_all(dir_); }

    // Plays the demo with the "Render Threads" setting at `threads`; one line a main-loop
    // frame, its checksum, in `checksums`, then the line the playback's last line must be
    // for those frames; the program's output in `output` (call inside EXPECT_EXIT).
    [[noreturn]] void Play(int threads, const std::string& checksums, const std::string& output) {
        const std::string settingsFile = (dir_ / ("threads" + std::to_string(threads) + ".conf")).string();
        std::ofstream(settingsFile) << "Render Threads=" << threads << "\n";
        setenv("OSTREL_SETTINGS", settingsFile.c_str(), 1);
        if (!freopen(output.c_str(), "w", stdout)) _exit(4);
        static FILE* out = nullptr;
        static int frames = 0;
        static uint64_t run = Fnv1a64Start;
        out = std::fopen(checksums.c_str(), "w");
        if (!out) _exit(4);
        platform::Headless().onPresent = [](const platform::PresentedFrame& frame) {
            if (!appFlags.running) return;  // a title or the final picture
            const uint16_t* pixels = frame.pixels.data();
            std::fprintf(out, "%016llx\n", static_cast<unsigned long long>(FrameChecksum(pixels, frame.width, frame.height, frame.width * 2)));
            run = FrameChecksum(pixels, frame.width, frame.height, frame.width * 2, run);
            ++frames;
        };
        atexit([] {
            std::fprintf(out, "playback: frames=%d checksum=%016llx\n", frames, static_cast<unsigned long long>(run));
            std::fclose(out);
        });
        RunProgramIn(OSTREL_DATA_DIR, {"-headless", "-playback=demo.rec", "-frames=" + std::to_string(DemoFrames),
                                       "-x=320", "-y=240"});
    }

    static std::vector<std::string> Lines(const fs::path& path) {
        std::ifstream file(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    fs::path dir_;
};

TEST_F(RenderThreadsTest, TheDemoIsTheSameFrameForFrameOnOneAndTwoThreads) {
    const fs::path one = dir_ / "one.txt", two = dir_ / "two.txt";
    EXPECT_EXIT(Play(1, one.string(), (dir_ / "one.out").string()), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(Play(2, two.string(), (dir_ / "two.out").string()), testing::ExitedWithCode(0), "");
    std::vector<std::string> single = Lines(one), banded = Lines(two);
    ASSERT_EQ(single.size(), size_t(DemoFrames) + 1);
    ASSERT_EQ(banded.size(), single.size());
    // The playback's own checksum of the run, whose rows the render threads hash.
    EXPECT_EQ(Lines(dir_ / "one.out").back(), single.back());
    EXPECT_EQ(Lines(dir_ / "two.out").back(), banded.back());
    single.pop_back();
    banded.pop_back();
    for (size_t i = 0; i < single.size(); ++i) ASSERT_EQ(banded[i], single[i]) << "frame " << i;
    // The frames are pictures, not one cleared frame over and over.
    EXPECT_NE(single.front(), single.back());
}

}  // namespace

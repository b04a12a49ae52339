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
    // frame, its checksum, in `checksums` (call inside EXPECT_EXIT).
    [[noreturn]] void Play(int threads, const std::string& checksums) {
        const std::string settingsFile = (dir_ / ("threads" + std::to_string(threads) + ".conf")).string();
        std::ofstream(settingsFile) << "Render Threads=" << threads << "\n";
        setenv("OSTREL_SETTINGS", settingsFile.c_str(), 1);
        static FILE* out = nullptr;
        out = std::fopen(checksums.c_str(), "w");
        if (!out) _exit(4);
        platform::Headless().onPresent = [](const platform::PresentedFrame& frame) {
            if (!appFlags.running) return;  // a title or the final picture
            std::fprintf(out, "%016llx\n", static_cast<unsigned long long>(FrameChecksum(frame.pixels.data(), frame.width, frame.height, frame.width * 2)));
        };
        atexit([] { std::fclose(out); });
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
    EXPECT_EXIT(Play(1, one.string()), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(Play(2, two.string()), testing::ExitedWithCode(0), "");
    const std::vector<std::string> single = Lines(one), banded = Lines(two);
    ASSERT_EQ(single.size(), size_t(DemoFrames));
    ASSERT_EQ(banded.size(), single.size());
    for (size_t i = 0; i < single.size(); ++i) ASSERT_EQ(banded[i], single[i]) << "frame " << i;
    // The frames are pictures, not one cleared frame over and over.
    EXPECT_NE(single.front(), single.back());
}

}  // namespace

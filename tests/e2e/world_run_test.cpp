// Whole runs with the World on the generated data, each in its own copy of the data set (an
// editor run writes the world file): what the first frame shows, the world file after an
// editor run, the object log, and what a fatal error leaves behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "core/report_error.h"
#include "engine/engine_dd.h"
#include "landscape/landscape.h"
#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "world/world.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WorldRunTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ostrel-world-" + std::to_string(getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::copy(OSTREL_DATA_DIR, dir_, fs::copy_options::recursive);
        world_ = dir_ / "Worlds" / "test.wrp";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the program in this process (call inside EXPECT_EXIT: a run ends the process) in
    // the copy; `afterFrame` is called after each frame of the world with its number (from 1).
    void Run(std::vector<std::string> args, std::function<void(int, const platform::PresentedFrame&)> afterFrame = {}) {
        if (chdir(dir_.c_str()) != 0) _exit(3);
        static std::function<void(int, const platform::PresentedFrame&)> hook;
        hook = std::move(afterFrame);
        platform::Headless().onPresent = [](const platform::PresentedFrame& frame) {
            static int frames = 0;
            // The title pictures are shown at 640 x 480; the world runs at 320 x 200.
            if (frame.width == 320 && hook) hook(++frames, frame);
        };
        std::vector<char*> argv;
        static std::string program = "ostrel";
        argv.push_back(program.data());
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        RunProgram(int(argv.size()) - 1, argv.data());
    }

    fs::path dir_;
    fs::path world_;
};

// Writes the frame as raw 16-bit pixels for the test to look at after the run.
void SaveFrame(const platform::PresentedFrame& frame, const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(frame.pixels.data()), std::streamsize(frame.pixels.size() * 2));
}

TEST_F(WorldRunTest, LevelViewShowsTerrainBelowTheHorizonAndSkyAbove) {
    // The run starts looking down by 0.5 rad, with the horizon above the frame: Page Up
    // raises the view, by 0.2 in the first step (0.2 s) and 0.016 in each 16 ms frame after
    // it, so the 20th frame looks level.
    const fs::path shot = dir_ / "frame.raw";
    EXPECT_EXIT(
        {
            platform::Headless().keys[KeyPageUp] = 0x80;
            Run({"-headless", "-frames=20"}, [&](int n, const platform::PresentedFrame& f) {
                if (n == 20) SaveFrame(f, shot);
            });
        },
        testing::ExitedWithCode(0), "");
    const std::string bytes = ReadAll(shot);
    ASSERT_EQ(bytes.size(), 320u * 200 * 2);
    const auto* pixels = reinterpret_cast<const uint16_t*>(bytes.data());
    const uint16_t sky = EngineDD::ClearColour(PixelFormat::Rgb565());
    // Share of sky-coloured pixels and number of distinct colours in a band of rows.
    auto band = [&](int y0, int y1, double& skyShare, size_t& colours) {
        std::set<uint16_t> seen;
        int skyCount = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint16_t p = pixels[y * 320 + x];
                skyCount += p == sky;
                seen.insert(p);
            }
        skyShare = double(skyCount) / ((y1 - y0) * 320);
        colours = seen.size();
    };
    double topSky = 0, bottomSky = 0;
    size_t topColours = 0, bottomColours = 0;
    band(0, 6, topSky, topColours);
    band(100, 200, bottomSky, bottomColours);
    EXPECT_GT(topSky, 0.9) << "the top rows are sky";
    EXPECT_LT(bottomSky, 0.01) << "the lower half is ground";
    EXPECT_GT(bottomColours, 30u) << "textured and lit, not flat";
}

TEST_F(WorldRunTest, EditorRunSavesTheWorldAndLogsTheCursor) {
    const std::string generated = ReadAll(world_);
    EXPECT_EXIT(Run({"-headless", "-editor", "-frames=3", "-log=run.csv"}), testing::ExitedWithCode(0), "");
    // Saved through a new file: the old world is kept beside it.
    ASSERT_TRUE(fs::exists(dir_ / "Worlds" / "test.wrp.bak"));
    EXPECT_TRUE(ReadAll(dir_ / "Worlds" / "test.wrp.bak") == generated);
    EXPECT_FALSE(fs::exists(dir_ / "Worlds" / "test.wrp.tmp"));
    ASSERT_FALSE(ReadAll(world_).empty());

    // The object log: the header, then the cursor once per simulated frame, at its start
    // point, yaw 0 and pitch 0.5, at rest.
    std::ifstream log(dir_ / "run.csv");
    std::string line;
    std::getline(log, line);
    EXPECT_EQ(line, "frame,time,object,x,y,z,heading,pitch,bank,vx,vy,vz");
    int lines = 0;
    while (std::getline(log, line)) {
        ++lines;
        int frame = 0, object = -1;
        float time, x, y, z, heading, pitch, bank, vx, vy, vz;
        ASSERT_EQ(sscanf(line.c_str(), "%d,%f,%d,%f,%f,%f,%f,%f,%f,%f,%f,%f", &frame, &time, &object, &x, &y, &z,
                         &heading, &pitch, &bank, &vx, &vy, &vz),
                  12)
            << line;
        EXPECT_EQ(frame, lines);
        EXPECT_EQ(object, 0);
        EXPECT_EQ(x, 2525);
        EXPECT_EQ(z, 2925);
        EXPECT_EQ(pitch, 0.5f);
        EXPECT_EQ(vx, 0);
    }
    EXPECT_EQ(lines, 3);
}

TEST_F(WorldRunTest, PlayRunNeverWritesTheWorldFile) {
    const auto before = fs::last_write_time(world_);
    EXPECT_EXIT(Run({"-headless", "-frames=2"}), testing::ExitedWithCode(0), "");
    EXPECT_EQ(fs::last_write_time(world_), before);
    EXPECT_FALSE(fs::exists(dir_ / "Worlds" / "test.wrp.bak"));
}

// A fatal error in an editor run after one height was raised: on the main thread the edit
// goes to the .recover file and the message names it; on another thread nothing is written.
// Either way the world file keeps its bytes.
TEST_F(WorldRunTest, FatalErrorKeepsTheWorldFileAndRecoversTheEditsOnTheMainThread) {
    const std::string generated = ReadAll(world_);
    constexpr int32_t X = 40, Z = 70;
    for (bool mainThread : {true, false}) {
        fs::remove(dir_ / "Worlds" / "test.wrp.recover");
        EXPECT_EXIT(Run({"-headless", "-editor"},
                        [&](int n, const platform::PresentedFrame&) {
                            if (n != 2) return;
                            currentWorld->landscape->Height(Z, X) += 100;
                            if (mainThread) ReportError("Test failure.");
                            std::thread([] { ReportError("Test failure."); }).join();
                        }),
                    testing::ExitedWithCode(1),
                    mainThread ? "Test failure\\.\nYour edits were saved to 'Worlds\\\\test\\.wrp\\.recover'\\."
                               : "Test failure\\.");
        EXPECT_TRUE(ReadAll(world_) == generated);
        EXPECT_FALSE(fs::exists(dir_ / "Worlds" / "test.wrp.bak"));
        EXPECT_EQ(fs::exists(dir_ / "Worlds" / "test.wrp.recover"), mainThread);
        if (!mainThread) continue;
        // The raised vertex in the grid block (a 12-byte header, then 128 x 128 int16 file
        // values; a height is the value times 0.045, cut to an integer).
        const std::string recovered = ReadAll(dir_ / "Worlds" / "test.wrp.recover");
        auto height = [&](const std::string& file) {
            int16_t value;
            memcpy(&value, file.data() + 12 + 2 * (Z * 128 + X), 2);
            return int(truncf(float(value) * 0.045f));
        };
        ASSERT_GT(recovered.size(), 12u + 2 * 128 * 128);
        EXPECT_EQ(height(recovered), height(generated) + 100);
    }
}

}  // namespace

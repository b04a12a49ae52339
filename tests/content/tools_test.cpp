// SPDX-License-Identifier: GPL-3.0-or-later
// The tools as a user runs them: exit 1 and nothing written on bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "platform/wav_writer.h"
#include "sound/sound_files.h"
#include "world_tool_fixture.h"

namespace {

// Runs the command through the shell with both output streams discarded and returns its exit code,
// so a test sees only the 0 or 1 a user would; a tool that ends by a signal or not at all gives -1
// instead.
int RunTool(const std::string& commandLine) {
    const int status = std::system((commandLine + " 2>/dev/null >/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tools are taken from the build folder named by OSTREL_BINARY_DIR, not from the search path,
// so the binaries just built are the ones tested.
std::string Tool(const char* name) { return std::string(OSTREL_BINARY_DIR) + "/" + name; }

using ToolsTest = WorldToolTest;

// Makes one good world, then runs four commands that must fail: `new` over an existing world, a
// height of 2000, importing a missing picture, and `-low` above `-high`. Each must exit 1, leave
// the world's bytes as they were, create nothing for the bad height, and leave no `.bak` behind.
TEST_F(ToolsTest, WorldToolWritesNothingOnFailure) {
    const std::string world = Scratch("island.wrp"), world2 = Scratch("bad.wrp");
    ASSERT_EQ(RunTool(Tool("ostrel-world") + " new " + world + " -height=40 -data=."), 0);
    const std::string made = Bytes(world);
    EXPECT_EQ(RunTool(Tool("ostrel-world") + " new " + world + " -data=."), 1);
    EXPECT_EQ(RunTool(Tool("ostrel-world") + " new " + world2 + " -height=2000 -data=."), 1);
    EXPECT_EQ(RunTool(Tool("ostrel-world") + " import-heights " + world + " " + Scratch("none.png") + " -data=."), 1);
    // A real exported picture, so the import at the next line fails only on its `-low=9 -high=3`
    // range.
    EXPECT_EQ(RunTool(Tool("ostrel-world") + " export-heights " + world + " " + Scratch("h.png") + " -data=."), 0);
    EXPECT_EQ(RunTool(Tool("ostrel-world") + " import-heights " + world + " " + Scratch("h.png") + " -low=9 -high=3 -data=."), 1);
    EXPECT_EQ(Bytes(world), made);
    EXPECT_FALSE(std::filesystem::exists(world2));
    EXPECT_FALSE(std::filesystem::exists(world + ".bak"));
}

// A piece taken from the default world and placed, turned, into a new world: the same shapes
// land there; a damaged piece or a bad option changes nothing.
TEST_F(ToolsTest, WorldToolMovesAPieceBetweenWorlds) {
    const std::string source = DefaultWorldCopy(), target = Scratch("second.wrp"), piece = Scratch("v.piece");
    const std::string world = Tool("ostrel-world");
    ASSERT_EQ(RunTool(world + " export-piece " + source + " " + piece + " -cells=30,40,61,71 -data=."), 0);
    ASSERT_EQ(RunTool(world + " new " + target + " -data=."), 0);
    const std::string made = Bytes(target);
    std::string damaged = Bytes(piece);
    // Flipping one bit of byte 100 assumes the exported piece is longer than 100 bytes.
    damaged[100] ^= 1;
    std::ofstream(Scratch("bad.piece"), std::ios::binary) << damaged;
    // Four refusals: the damaged piece, `-at` with one number, a 45-degree turn, and a piece that
    // does not exist.
    for (const std::string& bad : {" " + Scratch("bad.piece") + " -at=10,10", " " + piece + " -at=10", " " + piece + " -at=1,1 -turn=45",
                                   " " + Scratch("none.piece") + " -at=1,1"})
        EXPECT_EQ(RunTool(world + " import-piece " + target + bad + " -data=."), 1) << bad;
    EXPECT_EQ(Bytes(target), made);

    ASSERT_EQ(RunTool(world + " import-piece " + target + " " + piece + " -at=70,20 -turn=90 -data=."), 0);
    // Collects the shape names on cells in the half-open rectangle x0..x1, z0..z1, skipping
    // unnamed shapes. A multiset keeps repeats, so two copies of a shape must arrive as two.
    auto names = [&](const std::string& path, int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
        std::multiset<std::string> found;
        const std::unique_ptr<Landscape> land = Load(path);
        for (int32_t z = z0; z < z1; ++z)
            for (int32_t x = x0; x < x1; ++x)
                for (const auto& d : land->cells[z * Landscape::GridSize + x].items)
                    if (d->shape->name[0]) found.insert(d->shape->name);
        return found;
    };
    // The range 30..62 by 40..72 is read back as the cells `-cells=30,40,61,71` exported, so the
    // tool takes those bounds as inclusive.
    const std::multiset<std::string> taken = names(source, 30, 40, 62, 72);
    EXPECT_FALSE(taken.empty());
    // The whole target grid is searched because a 90-degree turn moves the cells. Equality also
    // shows the new world held no named shapes of its own.
    EXPECT_EQ(names(target, 0, 0, Landscape::GridSize, Landscape::GridSize), taken);
}

TEST_F(ToolsTest, SoundToolConvertsAWaveAndRefusesWhatItCannotUse) {
    std::vector<int16_t> tone(44100 * 2);
    // `i / 2` is integer division, so both channels of each stereo frame get the same value: one
    // second of a sine at amplitude 8000.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(8000 * std::sin(double(i / 2) * 0.05));
    const std::string in = Scratch("in.wav"), out = Scratch("out.wav");
    ASSERT_TRUE(platform::WriteWav16(in, tone.data(), tone.size() / 2, 2, 44100));
    // With `-mono` the 44100 Hz stereo input is expected back as one channel at 22050 Hz.
    ASSERT_EQ(RunTool(Tool("ostrel-sound") + " import " + in + " " + out + " -mono"), 0);
    const std::string wav = Bytes(out);
    SoundFileFault fault = SoundFileFault::None;
    Sample* sample = ParseWave(reinterpret_cast<const uint8_t*>(wav.data()), wav.size(), fault);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->format.channels, 1);
    EXPECT_EQ(sample->format.samplesPerSecond, 22050u);
    sample->Release();
    EXPECT_EQ(RunTool(Tool("ostrel-sound") + " import " + in + " " + Scratch("x.wav") + " -rate=5"), 1);
    EXPECT_EQ(RunTool(Tool("ostrel-sound") + " music " + in + " " + Scratch("m.raw") + " -loop-start=3"), 1);
    EXPECT_EQ(RunTool(Tool("ostrel-sound") + " import " + Scratch("absent.flac") + " " + Scratch("x.wav")), 1);
    // Only the two files made on purpose remain, so none of the three refused commands left a
    // partial output.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch_.Path()), {}), 2);  // in.wav, out.wav
    ASSERT_EQ(RunTool(Tool("ostrel-sound") + " music " + in + " " + Scratch("m.raw") + " -loop-start=0.5"), 0);
    // A loop start of 0.5 seconds at 22050 Hz is frame 11025. The end is frame 22050, the sound's
    // whole length.
    EXPECT_EQ(Bytes(Scratch("m.loop")), "Loop Start=11025\nLoop End=22050\n");
    // The raw file holds 22050 frames of 4 bytes each.
    EXPECT_EQ(Bytes(Scratch("m.raw")).size(), size_t(22050 * 4));
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's world-building tools in whole headless runs driven by input scripts: brushes,
// painting, a copied and turned paste, a piece saved and placed in a second world, the map;
// undo gives the world back byte for byte, and a recording of it all plays back to the same
// frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/app_flags.h"
#include "core/frame_checksum.h"
#include "landscape/piece_file.h"
#include "platform/headless/headless.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace world_tools_run {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The placed-shape records of a world file, by name.
std::vector<std::string> ShapeNames(const std::string& world) {
    constexpr size_t First = 65548 + 256 * 32, Record = 64;
    std::vector<std::string> names;
    for (size_t at = First; at + Record <= world.size() && world[at + 16] != 0; at += Record)
        names.push_back(world.c_str() + at + 16);
    return names;
}

// Every tool once: roughen, smooth and flatten strokes, a paint stroke, a selection copied and
// pasted turned, a piece saved, the map opened and clicked; `undos` U presses after them.
std::string ToolScript(int32_t undos, bool savePiece = true) {
    std::string s =
        "0-0 key=F3\n"
        "2-2 key=B\n4-4 key=B\n6-6 key=B\n"  // roughen
        "7-7 key=RBracket\n"
        "8-16 button=left mouse=3,0\n"
        "18-18 key=B\n20-20 key=B\n22-22 key=B\n"  // smooth
        "24-32 button=left mouse=-3,0\n"
        "34-34 key=B\n"  // flatten
        "36-44 button=right mouse=0,2\n"
        "46-46 key=F4\n48-48 key=Period\n"
        "50-56 button=left mouse=2,2\n"
        "58-58 key=S\n"
        "60-119 key=Up key=Right key=LShift\n"
        "121-121 key=S\n123-123 key=C\n" +
        std::string(savePiece ? "125-125 key=W\n" : "") +
        "127-160 key=Down key=LShift\n"
        "162-162 key=T\n164-164 key=P\n"
        "166-166 key=M\n168-172 mouse=20,0\n174-174 button=left\n176-176 key=M\n";
    for (int32_t k = 0; k < undos; ++k) s += std::to_string(180 + 2 * k) + "-" + std::to_string(180 + 2 * k) + " key=U\n";
    return s;
}

class WorldToolsRunTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = FreshTestDirectory("ostrel-tools-", true);
        world_ = dir_ / "Worlds" / "test.wrp";
        setenv("XDG_DATA_HOME", (dir_ / "user").c_str(), 1);
        setenv("OSTREL_SETTINGS", (dir_ / "ostrel.conf").c_str(), 1);
        std::ofstream(dir_ / "ostrel.conf") << "Autosave Seconds=0\n";
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("OSTREL_SETTINGS");
        fs::remove_all(dir_);
    }

    // A headless editor run of `frames` frames on the script; `presented` gets the frames'
    // checksum.
    void Run(std::vector<std::string> args, const std::string& script, const fs::path& presented) {
        std::ofstream(dir_ / "script.txt") << script;
        args.insert(args.end(), {"-headless", "-x=320", "-y=240", "-input=script.txt"});
        EXPECT_EXIT(RunCounting(args, presented), testing::ExitedWithCode(0), "");
    }
    void RunCounting(std::vector<std::string> args, const fs::path& presented) {
        static std::string presentedFile;
        static uint64_t checksum = Fnv1a64Start;
        presentedFile = presented.string();
        platform::Headless().onPresent = [](const platform::PresentedFrame& frame) {
            if (appFlags.running)
                checksum = FrameChecksum(frame.pixels.data(), frame.width, frame.height, frame.width * 2, checksum);
        };
        atexit([] { std::ofstream(presentedFile) << std::hex << checksum; });
        RunProgramIn(dir_, std::move(args));
    }

    fs::path dir_, world_;
};

TEST_F(WorldToolsRunTest, EveryToolEditsAndUndoGivesTheWorldBackByteForByte) {
    const std::string original = ReadBytes(world_);
    Run({"-editor", "-frames=200"}, ToolScript(0) + "190-190 key=Escape\n", dir_ / "edited.txt");
    const std::string edited = ReadBytes(world_);
    ASSERT_NE(edited, original);
    EXPECT_GT(ShapeNames(edited).size(), ShapeNames(original).size()) << "the paste adds the copied shapes";

    // The piece W saved, placed into a new world of its own.
    const fs::path piecePath = dir_ / "user" / "Ostrel" / "Pieces" / "piece001.piece";
    LandRegion piece;
    std::string problem;
    ASSERT_TRUE(LoadPieceFile(piecePath.string(), piece, problem)) << problem;
    ASSERT_FALSE(piece.shapes.empty()) << "the selection should hold shapes";
    Run({"-editor", "-new", "Worlds/second.wrp", "-frames=10"}, "0-0 key=L\n2-2 key=P\n6-6 key=Escape\n",
        dir_ / "second.txt");
    std::vector<std::string> placed = ShapeNames(ReadBytes(dir_ / "Worlds" / "second.wrp"));
    std::vector<std::string> expected;
    for (const RegionShape& s : piece.shapes) expected.push_back(s.name);
    std::sort(placed.begin(), placed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(placed, expected);

    // The same session undone step by step leaves the world file as it was.
    std::ofstream(world_, std::ios::binary) << original;
    Run({"-editor", "-frames=200"}, ToolScript(8) + "199-199 key=Escape\n", dir_ / "undone.txt");
    EXPECT_TRUE(ReadBytes(world_) == original);
}

TEST_F(WorldToolsRunTest, ARecordedSessionWithTheToolsPlaysBackToTheSameFrames) {
    // All undone at the end, so that the world the recording names is the world played on.
    // No piece is saved: the pieces on disk are read as they are when the recording plays,
    // and the next free piece name is not the one the recorded run took.
    const std::string recording = (dir_ / "tools.rec").string();
    Run({"-editor", "-frames=200", "-record=" + recording}, ToolScript(8, false), dir_ / "recorded.txt");
    ASSERT_TRUE(fs::exists(recording));
    EXPECT_EXIT(RunCounting({"-headless", "-editor", "-playback=" + recording}, dir_ / "played.txt"), testing::ExitedWithCode(0), "");
    const std::string recorded = ReadBytes(dir_ / "recorded.txt");
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(ReadBytes(dir_ / "played.txt"), recorded);
}

}  // namespace world_tools_run

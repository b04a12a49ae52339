// SPDX-License-Identifier: GPL-3.0-or-later
// A world given to someone else: made with an imported model, texture and sound, packed into
// a bundle, unpacked under another user's home, and run there with the model drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/program.h"
#include "core/app_flags.h"
#include "core/png_writer.h"
#include "platform/headless/headless.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A crate 16 units on each side standing on its origin, every face with a red striped
// picture (faces anticlockwise seen from outside, as modellers write them).
void WriteCrateModel(const fs::path& folder) {
    std::ofstream(folder / "crate.obj") << "mtllib crate.mtl\n"
                                           "v -8 0 -8\nv 8 0 -8\nv 8 16 -8\nv -8 16 -8\n"
                                           "v -8 0 8\nv 8 0 8\nv 8 16 8\nv -8 16 8\n"
                                           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                           "usemtl red\n"
                                           "f 5/1 6/2 7/3 8/4\nf 2/1 1/2 4/3 3/4\nf 1/1 5/2 8/3 4/4\n"
                                           "f 6/1 2/2 3/3 7/4\nf 8/1 7/2 3/3 4/4\n";
    std::ofstream(folder / "crate.mtl") << "newmtl red\nmap_Kd crate.png\n";
    std::vector<uint8_t> rgb(16 * 16 * 3);
    for (int i = 0; i < 16 * 16; ++i) {
        rgb[size_t(i * 3)] = (i / 16) % 4 < 2 ? 0xD0 : 0x98;
        rgb[size_t(i * 3 + 1)] = 0x20;
        rgb[size_t(i * 3 + 2)] = 0x18;
    }
    ASSERT_TRUE(WritePngRgb((folder / "crate.png").string(), 16, 16, rgb.data()));
}

// Half a second of a 220 Hz hum, 16-bit mono at 22050 frames a second.
void WriteHum(const fs::path& path) {
    constexpr uint32_t Rate = 22050, Frames = Rate / 2;
    std::string wav = "RIFF....WAVEfmt ";
    const auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) wav += char(v >> (8 * i)); };
    const auto u16 = [&](uint16_t v) { wav += char(v), wav += char(v >> 8); };
    u32(16), u16(1), u16(1), u32(Rate), u32(Rate * 2), u16(2), u16(16);
    wav += "data", u32(Frames * 2);
    for (uint32_t i = 0; i < Frames; ++i) u16(uint16_t(int16_t(lrint(8000 * std::sin(2 * M_PI * 220 * i / Rate)))));
    const uint32_t riff = uint32_t(wav.size() - 8);
    memcpy(&wav[4], &riff, 4);
    std::ofstream(path, std::ios::binary) << wav;
}

bool IsCrateRed(uint16_t pixel) {
    const int r = (pixel >> 11) << 3, g = ((pixel >> 5) & 63) << 2, b = (pixel & 31) << 3;
    return r > 2 * g + 20 && r > 2 * b + 20;
}

class BundleRunTest : public testing::Test {
protected:
    void SetUp() override {
        maker_ = FreshTestDirectory("ostrel-bundle-maker-", true);
        other_ = FreshTestDirectory("ostrel-bundle-other-", false);
    }
    void TearDown() override {
        fs::remove_all(maker_);
        fs::remove_all(other_);
    }

    // Runs a tool of the build in `dir` with HOME at `home`; its exit code.
    int Tool(const fs::path& dir, const fs::path& home, const std::string& arguments) {
        const std::string command = "cd '" + dir.string() + "' && HOME='" + home.string() + "' XDG_DATA_HOME= '" OSTREL_BINARY_DIR "/ostrel-" + arguments + " > tool.out 2>&1";
        const int status = std::system(command.c_str());
        output_ = ReadFile(dir / "tool.out");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path maker_, other_;
    std::string output_;
};

TEST_F(BundleRunTest, AWorldWithItsOwnModelTextureAndSoundRunsFromItsBundleElsewhere) {
    // The maker's world: a crate from a model file, its texture from a picture, the world's
    // own rotor sound in the world's folder.
    ASSERT_EQ(Tool(maker_, maker_, "world' new Worlds/mine.wrp"), 0) << output_;
    WriteCrateModel(maker_);
    ASSERT_EQ(Tool(maker_, maker_, "model' import crate.obj data3d/crate.p3d"), 0) << output_;
    ASSERT_EQ(Tool(maker_, maker_, "model' place Worlds/mine.wrp data3d/crate.p3d 2525,3225"), 0) << output_;
    WriteHum(maker_ / "hum.wav");
    fs::create_directories(maker_ / "Worlds/mine/sound");
    ASSERT_EQ(Tool(maker_, maker_, "sound' import hum.wav Worlds/mine/sound/vrtulnik.wav"), 0) << output_;

    ASSERT_EQ(Tool(maker_, maker_, "world' pack Worlds/mine.wrp mine.ostrel -author=maker"), 0) << output_;
    for (const char* packed : {"data3d/crate.p3d", "data3d/crate.pac", "sound/vrtulnik.wav"})
        EXPECT_NE(output_.find(packed), std::string::npos) << packed << " in " << output_;
    EXPECT_EQ(output_.find("default.pac"), std::string::npos) << "nothing of the default data set: " << output_;
    fs::copy_file(maker_ / "mine.ostrel", other_ / "mine.ostrel");

    // Another user unpacks it with the tool: once, then it is there already.
    const fs::path toolHome = other_ / "tool-home";
    ASSERT_EQ(Tool(other_, toolHome, "world' unpack mine.ostrel"), 0) << output_;
    const fs::path unpacked = toolHome / ".local/share/Ostrel/Worlds";
    EXPECT_EQ(ReadFile(unpacked / "mine.wrp"), ReadFile(maker_ / "Worlds/mine.wrp"));
    EXPECT_EQ(ReadFile(unpacked / "mine/sound/vrtulnik.wav"), ReadFile(maker_ / "Worlds/mine/sound/vrtulnik.wav"));
    ASSERT_EQ(Tool(other_, toolHome, "world' unpack mine.ostrel"), 0) << output_;
    EXPECT_NE(output_.find("already there"), std::string::npos) << output_;

    // A third user opens the bundle with the game itself, from the data set's folder: it is
    // unpacked into that user's folder, and the crate stands 300 ahead of the start.
    const fs::path gameHome = other_ / "game-home";
    const fs::path frame = other_ / "frame.raw";
    EXPECT_EXIT(
        {
            setenv("HOME", gameHome.c_str(), 1);
            unsetenv("XDG_DATA_HOME");
            platform::Headless().keepLastFrame = true;
            RunProgramIn(OSTREL_DATA_DIR, {"-headless", (other_ / "mine.ostrel").string(), "-frames=2"},
                         [frame](const FrameSeen& seen) {
                             if (seen.number != 1) return;
                             const platform::PresentedFrame& f = platform::Headless().lastFrame;
                             std::ofstream(frame, std::ios::binary)
                                 .write(reinterpret_cast<const char*>(f.pixels.data()), std::streamsize(f.pixels.size() * 2));
                         });
        },
        testing::ExitedWithCode(0), "The world bundle '.*mine.ostrel' was unpacked to '.*game-home/.local/share/Ostrel/Worlds/mine.wrp'");
    EXPECT_TRUE(fs::exists(gameHome / ".local/share/Ostrel/Worlds/mine/data3d/crate.pac"));
    const std::string pixels = ReadFile(frame);
    int red = 0;
    for (size_t i = 0; i + 1 < pixels.size(); i += 2) red += IsCrateRed(uint16_t(uint8_t(pixels[i]) | uint8_t(pixels[i + 1]) << 8));
    EXPECT_GT(red, 100) << "the crate with its own texture, drawn";
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// -audio-out: a headless run writes what it played, 16 ms of sound per presented frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "program_run.h"

namespace {

uint32_t Little(const std::vector<uint8_t>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + size_t(i)];
    return value;
}

TEST(AudioOut, HeadlessRunWritesItsSoundAsWav) {
    const std::filesystem::path dir = FreshTestDirectory("ostrel-audio-", true);
    EXPECT_EXIT(RunProgramIn(dir, {"-headless", "-frames=30", "-audio-out=run.wav"}),
                testing::ExitedWithCode(0), "");
    std::ifstream file(dir / "run.wav", std::ios::binary);
    ASSERT_TRUE(file);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(Little(bytes, 22, 2), 2u);
    EXPECT_EQ(Little(bytes, 24, 4), 22050u);
    EXPECT_EQ(Little(bytes, 34, 2), 16u);
    const uint32_t frames = Little(bytes, 40, 4) / 4;
    EXPECT_EQ(bytes.size(), 44u + frames * 4u);
    // The titles and 30 frames of the world, each present 352.8 frames of sound.
    const uint32_t presents = uint32_t(frames / 352.8 + 0.5);
    EXPECT_GE(presents, 30u);
    EXPECT_EQ(frames, uint32_t(uint64_t(presents) * 16 * 22050 / 1000));
    std::filesystem::remove_all(dir);
}

}  // namespace

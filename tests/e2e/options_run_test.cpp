// SPDX-License-Identifier: GPL-3.0-or-later
// The player's options in whole headless runs: the volumes heard in -audio-out, and the
// options screen driven by an input script, rewriting the settings file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
}

// The RMS of a 16-bit WAV's samples past its 44-byte header, 0..1.
double WavRms(const fs::path& path) {
    const std::string bytes = ReadText(path);
    double sum = 0;
    size_t count = 0;
    for (size_t at = 44; at + 1 < bytes.size(); at += 2, ++count) {
        const int16_t sample = int16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
        sum += double(sample) * sample;
    }
    return count ? std::sqrt(sum / double(count)) / 32768.0 : 0.0;
}

class OptionsRunTest : public testing::Test {
protected:
    void SetUp() override { dir_ = FreshTestDirectory("ostrel-options-", false); }
    void TearDown() override { fs::remove_all(dir_); }
    // A headless run in the data set with its own settings file.
    void Run(std::vector<std::string> args) {
        setenv("OSTREL_SETTINGS", (dir_ / "Ostrel.conf").c_str(), 1);
        args.insert(args.begin(), "-headless");
        RunProgramIn(OSTREL_DATA_DIR, std::move(args));
    }
    fs::path dir_;
};

TEST_F(OptionsRunTest, VolumesAreHeardLowerInTheAudioOutput) {
    const std::string full = (dir_ / "full.wav").string(), quarter = (dir_ / "quarter.wav").string();
    EXPECT_EXIT(Run({"-frames=90", "-audio-out=" + full}), testing::ExitedWithCode(0), "");
    WriteText(dir_ / "Ostrel.conf", "Sound Volume=25\nMusic Volume=25\n");
    EXPECT_EXIT(Run({"-frames=90", "-audio-out=" + quarter}), testing::ExitedWithCode(0), "");
    const double fullRms = WavRms(full), quarterRms = WavRms(quarter);
    ASSERT_GT(fullRms, 0.001);
    EXPECT_NEAR(quarterRms / fullRms, 0.25, 0.02);
}

TEST_F(OptionsRunTest, OptionsScreenChangesAreWrittenAndTheWorldWaits) {
    WriteText(dir_ / "Ostrel.conf", "# kept\r\nClouds=1\r\nSomething Else=yes\r\nMax FPS=0\r\n");
    // F10 opens the menu on frame 2, on its Display section; three presses of Down mark Max
    // FPS, Right twice gives 50, Escape closes the menu on frame 11. The world is not
    // simulated in frames 3 to 11.
    WriteText(dir_ / "keys.txt",
              "2-2 key=F10\n3-3 key=Down\n5-5 key=Down\n7-7 key=Down\n8-8 key=Right\n10-10 key=Right\n"
              "11-11 key=Escape\n");
    const std::string log = (dir_ / "run.csv").string();
    EXPECT_EXIT(Run({"-frames=15", "-input=" + (dir_ / "keys.txt").string(), "-log=" + log}),
                testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadText(dir_ / "Ostrel.conf"), "# kept\r\nClouds=1\r\nSomething Else=yes\r\nMax FPS=50\r\n");
    EXPECT_FALSE(fs::exists(dir_ / "Ostrel.conf.tmp"));
    std::set<int> simulated;
    std::istringstream lines(ReadText(log));
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) simulated.insert(std::atoi(line.c_str()));
    const std::set<int> expected = {0, 1, 2, 12, 13, 14};
    EXPECT_EQ(simulated, expected);
}

TEST_F(OptionsRunTest, SettingsFileThatCannotBeWrittenIsToldAndKept) {
    // A folder where the temporary file goes: the rewrite fails, the file stays as it was.
    WriteText(dir_ / "Ostrel.conf", "Clouds=1\n");
    fs::create_directory(dir_ / "Ostrel.conf.tmp");
    WriteText(dir_ / "keys.txt", "1-1 key=F10\n3-3 key=Down\n5-5 key=Down\n7-7 key=Right\n9-9 key=Escape\n");
    EXPECT_EXIT(Run({"-frames=12", "-input=" + (dir_ / "keys.txt").string()}), testing::ExitedWithCode(0),
                "Settings not saved: cannot create .*Ostrel.conf.tmp");
    EXPECT_EQ(ReadText(dir_ / "Ostrel.conf"), "Clouds=1\n");
}

}  // namespace

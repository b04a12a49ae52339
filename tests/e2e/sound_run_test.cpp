// SPDX-License-Identifier: GPL-3.0-or-later
// What a play run sounds like, from its -audio-out file: the rotor from the first frame after
// the first commit, the music from the world's first frame, and the follower heard on the
// side where the object log puts it as it circles the turning player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "program_run.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFramesPerPresent = 352.8;  // 16 ms of 22050 frames per second
constexpr int kTitlePresents = 3;            // the three title pictures come before the world
constexpr size_t kWavHeader = 44;

// Interleaved 16-bit stereo samples of a WAV the run wrote.
std::vector<int16_t> ReadSamples(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples;
    for (size_t i = kWavHeader; i + 1 < bytes.size(); i += 2)
        samples.push_back(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    return samples;
}

struct Loudness {
    double left = 0, right = 0;
    double Total() const { return left + right; }
    double Balance() const { return Total() > 0 ? (right - left) / Total() : 0; }
};

// RMS of each channel over the sound of one present.
Loudness PresentLoudness(const std::vector<int16_t>& samples, int present) {
    const size_t begin = size_t(present * kFramesPerPresent), end = size_t((present + 1) * kFramesPerPresent);
    double left = 0, right = 0;
    size_t n = 0;
    for (size_t f = begin; f < end && 2 * f + 1 < samples.size(); ++f, ++n) {
        left += double(samples[2 * f]) * samples[2 * f];
        right += double(samples[2 * f + 1]) * samples[2 * f + 1];
    }
    if (n == 0) return {};
    return {std::sqrt(left / double(n)), std::sqrt(right / double(n))};
}

struct Pose {
    double x = 0, y = 0, z = 0, heading = 0, bank = 0;
};
// Each object's pose per frame.
std::map<int, std::vector<Pose>> ReadPoses(const fs::path& path) {
    std::map<int, std::vector<Pose>> poses;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        int frame = 0, object = 0;
        float time = 0, x = 0, y = 0, z = 0, heading = 0, pitch = 0, bank = 0;
        if (sscanf(line.c_str(), "%d,%f,%d,%f,%f,%f,%f,%f,%f", &frame, &time, &object, &x, &y, &z, &heading, &pitch,
                   &bank) == 9)
            poses[object].push_back({x, y, z, heading, bank});
    }
    return poses;
}

class SoundRunTest : public testing::Test {
protected:
    void SetUp() override { dir_ = FreshTestDirectory("ostrel-sound-", false); }
    void TearDown() override { fs::remove_all(dir_); }

    // A headless play run with "InGameMusic" as given, flown by `script`; its sound.
    // The WAV is kept as `wavName` in the test's directory.
    std::vector<int16_t> Run(bool music, const std::string& script, int frames, const fs::path& log = {},
                             const std::string& wavName = "run.wav") {
        const fs::path settings = dir_ / "ostrel.conf", input = dir_ / "script.txt", wav = dir_ / wavName;
        { std::ofstream(settings) << "InGameMusic=" << (music ? 1 : 0) << "\n"; }
        { std::ofstream(input) << script; }
        fs::remove(wav);
        std::vector<std::string> args = {"-headless", "-frames=" + std::to_string(frames),
                                         "-input=" + input.string(), "-audio-out=" + wav.string()};
        if (!log.empty()) args.push_back("-log=" + log.string());
        EXPECT_EXIT(
            {
                setenv("OSTREL_SETTINGS", settings.c_str(), 1);
                RunProgramIn(OSTREL_DATA_DIR, args);
            },
            testing::ExitedWithCode(0), "");
        return ReadSamples(wav);
    }

    fs::path dir_;
};

// Up for a second, then a long left turn: the follower swings round the player from one
// side to the other.
constexpr char kTurningScript[] = "0-60 key=Up\n61-700 key=Left\n";
constexpr int kTurningFrames = 700;

TEST_F(SoundRunTest, RotorFromTheFirstFrameAfterTheCommitAndTheFollowerOnItsSide) {
    const fs::path log = dir_ / "run.csv";
    const std::vector<int16_t> sound = Run(false, kTurningScript, kTurningFrames, log);
    ASSERT_GE(sound.size(), size_t(2 * (kTitlePresents + kTurningFrames) * kFramesPerPresent));
    // Titles and the world's first frame are silent: its sounds are made before the first
    // commit. From the second frame on the rotors are heard without a gap.
    for (int p = 0; p <= kTitlePresents; ++p) EXPECT_EQ(PresentLoudness(sound, p).Total(), 0) << "present " << p;
    for (int f = 1; f < kTurningFrames; ++f)
        ASSERT_GT(PresentLoudness(sound, kTitlePresents + f).Total(), 200) << "frame " << f;

    const std::map<int, std::vector<Pose>> poses = ReadPoses(log);
    ASSERT_GE(poses.size(), 2u);
    const std::vector<Pose>&player = poses.at(0), &follower = poses.at(1);
    ASSERT_EQ(player.size(), size_t(kTurningFrames));
    double balance[2] = {0, 0};
    int count[2] = {0, 0};
    for (int f = 0; f < kTurningFrames; ++f) {
        const Pose &p = player[size_t(f)], &o = follower[size_t(f)];
        const double dx = o.x - p.x, dy = o.y - p.y, dz = o.z - p.z;
        const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The listener's right is the player's side axis.
        const double side = dx * std::cos(p.heading) * std::cos(p.bank) + dy * std::sin(p.bank) +
                            dz * std::sin(p.heading) * std::cos(p.bank);
        if (distance > 30 || std::fabs(side) < 0.4 * distance) continue;
        const int right = side > 0 ? 1 : 0;
        balance[right] += PresentLoudness(sound, kTitlePresents + f).Balance();
        ++count[right];
    }
    ASSERT_GE(count[0], 20) << "the follower never came close on the left";
    ASSERT_GE(count[1], 20) << "the follower never came close on the right";
    EXPECT_LT(balance[0] / count[0], -0.1);
    EXPECT_GT(balance[1] / count[1], 0.1);
}

// The correlation of the music alone (`with` less `without`) from output frame `start` with
// the file's frames from `fileFrame`, over `length` frames of the left channel.
double MusicCorrelation(const std::vector<int16_t>& with, const std::vector<int16_t>& without,
                        const std::vector<int16_t>& music, size_t start, size_t fileFrame, size_t length) {
    double cross = 0, a2 = 0, b2 = 0;
    for (size_t i = 0; i < length; ++i) {
        const size_t out = 2 * (start + fileFrame + i);
        const double a = double(with[out]) - without[out], b = music[2 * (fileFrame + i)];
        cross += a * b;
        a2 += a * a;
        b2 += b * b;
    }
    return cross / std::sqrt(a2 * b2 + 1e-9);
}

std::vector<char> FileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(SoundRunTest, MusicPlaysTheFileFromTheWorldsFirstFrameForTheWholeRunTheSameEveryTime) {
    // Well past the 4-second ring's first fill, so the ring is refilled over and over.
    constexpr int frames = 700;
    constexpr int seconds = int(frames * kFramesPerPresent / 22050);
    const std::vector<int16_t> with = Run(true, kTurningScript, frames, {}, "music1.wav");
    const std::vector<int16_t> again = Run(true, kTurningScript, frames, {}, "music2.wav");
    const std::vector<int16_t> without = Run(false, kTurningScript, frames);
    ASSERT_EQ(with.size(), without.size());
    ASSERT_GE(with.size(), size_t(2 * seconds * 22050));
    EXPECT_TRUE(FileBytes(dir_ / "music1.wav") == FileBytes(dir_ / "music2.wav")) << "two runs sound different";
    std::vector<int16_t> music(size_t(2 * (seconds + 1) * 22050));
    {
        std::ifstream raw(fs::path(OSTREL_DATA_DIR) / "sound" / "music.raw", std::ios::binary);
        raw.read(reinterpret_cast<char*>(music.data()), std::streamsize(music.size() * 2));
        ASSERT_TRUE(raw);
    }
    // The difference of the two runs is the music alone: find where the file's second second
    // lies in it, then check every later second of the run against the file from there.
    const size_t worldStart = size_t(kTitlePresents * kFramesPerPresent);
    const size_t second = 22050, length = 8820;
    double best = -1;
    size_t bestStart = 0;
    for (size_t start = worldStart - 400; start < worldStart + 400; ++start) {
        const double correlation = MusicCorrelation(with, without, music, start, second, length);
        if (correlation > best) {
            best = correlation;
            bestStart = start;
        }
    }
    EXPECT_GT(best, 0.99);
    EXPECT_NEAR(double(bestStart), double(worldStart), kFramesPerPresent) << "the music starts with the world";
    for (int s = 2; s < seconds; ++s)
        EXPECT_GT(MusicCorrelation(with, without, music, bestStart, size_t(s) * second, length), 0.99)
            << "second " << s;
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "mkdata/generator.h"
#include "mkdata/sound_data.h"
#include "mkdata/sound_wav_writer.h"
#include "sound/sound_files.h"
#include "test_folder.h"

std::map<std::string, GeneratorFunction>& Generators();

namespace {

using Samples = std::vector<int16_t>;
using Bytes = std::vector<uint8_t>;
constexpr int Rate = 22050;

uint32_t U32(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24; }
uint16_t U16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
std::string Tag(const Bytes& b, size_t at) { return std::string(b.begin() + long(at), b.begin() + long(at) + 4); }

Bytes ReadWav(const std::string& path) {
    Bytes bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return bytes;
    uint8_t buffer[65536];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + count);
    fclose(file);
    return bytes;
}

// One channel of interleaved samples, frames [first, last).
std::vector<float> Channel(const Samples& samples, int channels, int channel, size_t first, size_t last) {
    std::vector<float> out;
    for (size_t f = first; f < last; ++f) out.push_back(float(samples[f * size_t(channels) + size_t(channel)]) / 32768.0f);
    return out;
}

float RmsDb(const std::vector<float>& x) {
    double sum = 0;
    for (float v : x) sum += double(v) * v;
    return float(10.0 * log10(sum / double(x.size())));
}

// The `fraction` quantile of the sample-to-sample jumps inside a loop.
float JumpQuantile(const std::vector<float>& x, double fraction) {
    std::vector<float> jumps;
    for (size_t i = 1; i < x.size(); ++i) jumps.push_back(fabsf(x[i] - x[i - 1]));
    std::sort(jumps.begin(), jumps.end());
    return jumps[size_t(double(jumps.size() - 1) * fraction)];
}

// Heard as a listener would: no clipping, a level that neither whispers nor shouts, and a
// seam (last sample of the loop followed by its first) no rougher than the loop itself.
void ExpectSoundLoop(const std::vector<float>& loop, float seamJump, const char* what) {
    float peak = 0;
    for (float v : loop) peak = std::max(peak, fabsf(v));
    EXPECT_LT(peak, 0.95f) << what;
    EXPECT_GT(RmsDb(loop), -30.0f) << what;
    EXPECT_LT(RmsDb(loop), -8.0f) << what;
    EXPECT_LE(seamJump, JumpQuantile(loop, 0.99)) << what;
}

TEST(WavWriter, HeaderFieldsDescribeMono16BitPcm) {
    const Bytes wav = EncodeWavMono16({1, -2, 0x1234}, 22050);
    ASSERT_EQ(wav.size(), 44u + 6u);
    EXPECT_EQ(Tag(wav, 0), "RIFF");
    EXPECT_EQ(U32(wav, 4), wav.size() - 8);
    EXPECT_EQ(Tag(wav, 8), "WAVE");
    EXPECT_EQ(Tag(wav, 12), "fmt ");
    EXPECT_EQ(U32(wav, 16), 16u);
    EXPECT_EQ(U16(wav, 20), 1u);      // PCM
    EXPECT_EQ(U16(wav, 22), 1u);      // mono
    EXPECT_EQ(U32(wav, 24), 22050u);  // samples per second
    EXPECT_EQ(U32(wav, 28), 44100u);  // bytes per second
    EXPECT_EQ(U16(wav, 32), 2u);      // block align
    EXPECT_EQ(U16(wav, 34), 16u);     // bits
    EXPECT_EQ(Tag(wav, 36), "data");
    EXPECT_EQ(U32(wav, 40), 6u);
    EXPECT_EQ(Bytes(wav.begin() + 44, wav.end()), (Bytes{0x01, 0x00, 0xFE, 0xFF, 0x34, 0x12}));
}

TEST(VehicleSounds, AreSeamlessLoopsOfTwoToFourSecondsAtAGoodLevel) {
    const struct {
        const char* name;
        Samples samples;
    } cases[] = {{"rotor", SynthesizeRotor()}, {"engine", SynthesizeEngine()}};
    for (const auto& sound : cases) {
        const size_t frames = sound.samples.size();
        EXPECT_GE(frames, size_t(2 * Rate)) << sound.name;
        EXPECT_LE(frames, size_t(4 * Rate)) << sound.name;
        const std::vector<float> loop = Channel(sound.samples, 1, 0, 0, frames);
        ExpectSoundLoop(loop, fabsf(loop.front() - loop.back()), sound.name);
    }
}

// The rotor's blade slap: the level envelope repeats 12.5 times a second in the file, which
// the player's 0.9 pitch turns into the 11 a second of a two-blade main rotor.
TEST(VehicleSounds, RotorLevelPulsesAtTheBladeRate) {
    const Samples samples = SynthesizeRotor();
    const std::vector<float> rotor = Channel(samples, 1, 0, 0, samples.size());
    constexpr size_t Window = 147;  // 150 level readings a second
    std::vector<float> level;
    for (size_t i = 0; i + Window <= rotor.size(); i += Window) {
        float sum = 0;
        for (size_t k = 0; k < Window; ++k) sum += rotor[i + k] * rotor[i + k];
        level.push_back(sum);
    }
    auto strengthAt = [&](float hz) {
        float re = 0, im = 0;
        for (size_t i = 0; i < level.size(); ++i) {
            const float angle = 2.0f * 3.14159265f * hz * float(i) / 150.0f;
            re += level[i] * cosf(angle), im += level[i] * sinf(angle);
        }
        return std::hypot(re, im);
    };
    const float blade = strengthAt(12.5f);
    for (float other : {5.0f, 8.0f, 17.0f, 21.0f}) EXPECT_GT(blade, 4.0f * strengthAt(other)) << other << " Hz";
    // Folded over one blade period, the slap stands well above the air between slaps.
    constexpr size_t Period = 1764, Parts = 12;
    std::vector<float> folded(Parts, 0.0f);
    for (size_t i = 0; i < rotor.size(); ++i) folded[(i % Period) * Parts / Period] += rotor[i] * rotor[i];
    const auto [quietest, loudest] = std::minmax_element(folded.begin(), folded.end());
    EXPECT_GT(10 * log10(*loudest / *quietest), 8.0) << "slap depth in dB";
}

// The program's own loader takes the written file as a mono 16-bit sound at 22050 Hz.
void ExpectLoadsAsWritten(const std::string& path, const Samples& samples) {
    Sample* sample = LoadWave(path.c_str());
    ASSERT_NE(sample, nullptr) << path;
    EXPECT_EQ(sample->format.formatTag, 1u);
    EXPECT_EQ(sample->format.channels, 1u);
    EXPECT_EQ(sample->format.samplesPerSecond, uint32_t(Rate));
    EXPECT_EQ(sample->format.bytesPerSecond, uint32_t(Rate) * 2);
    EXPECT_EQ(sample->format.blockAlign, 2u);
    EXPECT_EQ(sample->format.bitsPerSample, 16u);
    ASSERT_EQ(size_t(sample->size), samples.size() * 2) << path;
    size_t differing = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        differing += int16_t(sample->data[2 * i] | sample->data[2 * i + 1] << 8) != samples[i];
    EXPECT_EQ(differing, 0u) << path;
    sample->Release();
}

class Music : public testing::Test {
protected:
    static void SetUpTestSuite() { music_ = new Samples(SynthesizeMusic()); }
    static void TearDownTestSuite() { delete music_; }
    static const Samples& MusicSamples() { return *music_; }

private:
    static Samples* music_;
};
Samples* Music::music_ = nullptr;

TEST_F(Music, CoversTheStreamedSectionAndLoopsWithoutAClick) {
    const Samples& music = MusicSamples();
    ASSERT_GE(music.size(), size_t(MusicLoopEndFrame) * 2);
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<float> loop = Channel(music, 2, channel, MusicLoopStartFrame, MusicLoopEndFrame);
        // Playback goes from frame MusicLoopEndFrame - 1 straight to MusicLoopStartFrame.
        ExpectSoundLoop(loop, fabsf(loop.front() - loop.back()), channel ? "right" : "left");
        // The first entry into the loop is as smooth as every later one.
        const float entry = Channel(music, 2, channel, MusicLoopStartFrame - 1, MusicLoopStartFrame)[0];
        EXPECT_LE(fabsf(loop.front() - entry), JumpQuantile(loop, 0.99));
    }
}

TEST_F(Music, OpensSoftlyAndIsNeverSilentForLong) {
    const Samples& music = MusicSamples();
    EXPECT_LT(std::abs(music[0]) + std::abs(music[1]), 64);
    constexpr size_t Second = Rate;
    for (size_t first = Second; first + Second <= size_t(MusicLoopEndFrame); first += Second)
        ASSERT_GT(RmsDb(Channel(music, 2, 0, first, first + Second)), -40.0f) << "second " << first / Second;
}

TEST_F(Music, ChannelsDifferButStayCorrelated) {
    const std::vector<float> left = Channel(MusicSamples(), 2, 0, MusicLoopStartFrame, MusicLoopEndFrame);
    const std::vector<float> right = Channel(MusicSamples(), 2, 1, MusicLoopStartFrame, MusicLoopEndFrame);
    double ll = 0, rr = 0, lr = 0;
    for (size_t i = 0; i < left.size(); ++i) ll += left[i] * left[i], rr += right[i] * right[i], lr += left[i] * right[i];
    const double correlation = lr / std::sqrt(ll * rr);
    EXPECT_GT(correlation, 0.3);
    EXPECT_LT(correlation, 0.97);
    EXPECT_NEAR(10 * log10(ll / rr), 0.0, 1.5) << "balance in dB";
}

// The generator writes what the synthesis makes, byte for byte, on every run, and the
// program reads the vehicle sounds back as they were made.
TEST_F(Music, GeneratorWritesTheSameSamplesEveryRun) {
    const TestFolder dir("ostrel-sounds");
    ASSERT_TRUE(Generators().at("sounds")(dir.Path()));
    const Bytes raw = ReadWav(dir.File("sound/music.raw"));
    ASSERT_EQ(raw.size(), size_t(MusicLoopEndFrame) * 4);
    const Samples& music = MusicSamples();
    size_t differing = 0;
    for (size_t i = 0; i < music.size(); ++i) differing += int16_t(U16(raw, 2 * i)) != music[i];
    EXPECT_EQ(differing, 0u);
    ExpectLoadsAsWritten(dir.File("sound/vrtulnik.wav"), SynthesizeRotor());
    ExpectLoadsAsWritten(dir.File("sound/apcOut.wav"), SynthesizeEngine());
}

}  // namespace

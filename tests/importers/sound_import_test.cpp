// SPDX-License-Identifier: GPL-3.0-or-later
#include "importers/sound_import.h"

#include <gtest/gtest.h>

#include <cmath>

#include "importers/music_import.h"
#include "sound/sound_files.h"

namespace {

// Frames are interleaved; the first channel has amplitude 0.5 and every other channel 0.25. The
// frame count is truncated, so seconds * rate below 1 gives an empty sound.
content::DecodedSound Sine(int32_t channels, int32_t rate, double seconds, double hz = 440) {
    content::DecodedSound sound;
    sound.channels = channels;
    sound.rate = rate;
    const size_t frames = size_t(seconds * rate);
    for (size_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < channels; ++c)
            sound.samples.push_back(float(0.5 * std::sin(2 * M_PI * hz * double(f) / rate)) * (c == 0 ? 1.0f : 0.5f));
    return sound;
}

// Default options keep one or two channels as they are and bring six down to two; {11025, true}
// asks for 11025 Hz and mono output.
TEST(SoundImport, WritesTheWaveFormTheProgramLoads) {
    const struct {
        int32_t channels, rate;
        content::SoundImportOptions options;
        int32_t wantChannels;
    } cases[] = {
        {2, 44100, {}, 2},
        {1, 48000, {}, 1},
        {6, 96000, {}, 2},
        {2, 8000, {11025, true}, 1},
        {1, 22050, {}, 1},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> wav;
        std::string problem;
        ASSERT_TRUE(content::ImportSound(Sine(c.channels, c.rate, 0.5), c.options, wav, problem)) << problem;
        SoundFileFault fault = SoundFileFault::None;
        Sample* sample = ParseWave(wav.data(), wav.size(), fault);
        ASSERT_NE(sample, nullptr) << c.channels << " channels at " << c.rate;
        EXPECT_EQ(sample->format.channels, c.wantChannels);
        // The output always uses the rate from the options, whatever the source rate was.
        EXPECT_EQ(sample->format.samplesPerSecond, uint32_t(c.options.rate));
        EXPECT_EQ(sample->format.bitsPerSample, 16);
        // With 16-bit samples a frame takes 2 bytes per channel; for example, 0.5 s at 11025 Hz is
        // about 5512 frames.
        const double frames = sample->size / double(2 * c.wantChannels);
        EXPECT_NEAR(frames, 0.5 * c.options.rate, 2);  // the same length at the new rate
        sample->Release();
    }
}

// The loudest sample and the sign changes of a converted tone: the resampler keeps its pitch
// and level, the clipping keeps overloud input in range.
TEST(SoundImport, ResamplingKeepsPitchAndLevelAndClipsOverloads) {
    std::vector<int16_t> out;
    std::string problem;
    ASSERT_TRUE(content::ConvertSound(Sine(1, 44100, 1.0, 441), 1, 22050, out, problem)) << problem;
    int32_t crossings = 0, loudest = 0;
    // The 1000 samples at each end are skipped, away from the resampler's edges; the loop compares
    // size - 2001 neighbouring pairs.
    for (size_t i = 1000; i + 1 < out.size() - 1000; ++i) {
        crossings += (out[i] < 0) != (out[i + 1] < 0);
        loudest = std::max(loudest, std::abs(int32_t(out[i])));
    }
    // Each cycle crosses zero twice, so 441 Hz over n pairs at 22050 Hz should give 2 * 441 * n /
    // 22050 sign changes.
    EXPECT_NEAR(crossings, 2 * 441 * (out.size() - 2001) / 22050.0, 3);
    // An amplitude of 0.5 is half of full scale: 16384 out of 32768.
    EXPECT_NEAR(loudest, 16384, 200);

    content::DecodedSound loud;
    loud.channels = 2;
    loud.rate = 22050;
    loud.samples = {3.0f, -3.0f, NAN, INFINITY};
    ASSERT_TRUE(content::ConvertSound(loud, 2, 22050, out, problem));
    // Overloads clip symmetrically to +/-32767, and NaN and infinity become silence.
    EXPECT_EQ(out, (std::vector<int16_t>{32767, -32767, 0, 0}));
}

TEST(SoundImport, UnusableSoundsAndRatesAreRefused) {
    content::DecodedSound empty = Sine(1, 22050, 0);
    content::DecodedSound slow = Sine(1, 50, 1);
    // A 100 Hz sound holding one sample more than MaxSoundSeconds allows.
    content::DecodedSound tooLong = Sine(1, 100, 0);
    tooLong.samples.assign(size_t(content::MaxSoundSeconds) * 100 + 1, 0.0f);
    const struct {
        const content::DecodedSound* sound;
        int32_t rate;
    } cases[] = {{&empty, 22050}, {&slow, 22050}, {&tooLong, 22050}};
    for (const auto& c : cases) {
        std::vector<uint8_t> wav;
        std::string problem;
        EXPECT_FALSE(content::ImportSound(*c.sound, {c.rate, false}, wav, problem));
        EXPECT_FALSE(problem.empty());
    }
    std::vector<int16_t> out;
    std::string problem;
    // 99 lies just below and 100001 just above the accepted rates.
    for (int32_t rate : {99, 100001}) EXPECT_FALSE(content::ConvertSound(Sine(1, 22050, 0.1), 1, rate, out, problem));
}

TEST(MusicImport, StereoAtTheStreamRateWithTheLoopInFrames) {
    std::vector<uint8_t> raw;
    MusicLoop loop;
    std::string problem;
    ASSERT_TRUE(content::ImportMusic(Sine(1, 44100, 2.0), {0.5, 1.5}, raw, loop, problem)) << problem;
    // The stream is stereo 16-bit at 22050 Hz, 4 bytes a frame: 2 s gives 2 * 22050 * 4 bytes,
    // after resampling from 44100 Hz.
    EXPECT_EQ(raw.size(), size_t(2 * 22050 * 4));
    // The loop points are counted in output frames: 0.5 s * 22050 = 11025 and 1.5 s * 22050 =
    // 33075.
    EXPECT_EQ(loop.startFrame, 11025);
    EXPECT_EQ(loop.endFrame, 33075);
    // Bytes 40000 and 40001 are the left sample of frame 10000, and 40002 and 40003 the right one.
    EXPECT_EQ(raw[40000], raw[40002]);  // a mono sound on both sides
    EXPECT_EQ(raw[40001], raw[40003]);
    ASSERT_TRUE(content::ImportMusic(Sine(2, 22050, 1.0), {0, std::nullopt}, raw, loop, problem));
    EXPECT_EQ(loop.endFrame, 22050);  // the whole music

    // Refused: a loop with no length, an end before its start, an end past the 1 s sound, a
    // negative start and a start that is not a number.
    const content::MusicImportOptions bad[] = {{1.0, 1.0}, {0.5, 0.25}, {0, 1.01}, {-1, std::nullopt}, {NAN, 0.5}};
    for (const auto& options : bad) {
        EXPECT_FALSE(content::ImportMusic(Sine(2, 22050, 1.0), options, raw, loop, problem)) << options.loopStartSeconds;
    }
}

}  // namespace

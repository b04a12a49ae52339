// SPDX-License-Identifier: GPL-3.0-or-later
// The music stream on the real mixer: what comes out is the file, then its loop section,
// whether a filling thread writes the ring while the mix reads it or the mixer feeds it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "platform/mixer.h"
#include "sound/sound_system.h"
#include "sound_bytes.h"

namespace {

constexpr int32_t kRate = 22050;

// A stereo signal no stretch of which looks like another: two detuned sweeps.
int16_t MusicSample(uint32_t frame, int channel) {
    const double t = double(frame) / kRate;
    return int16_t(8000 * std::sin(t * (300 + 40 * t + 90 * channel) + 0.3 * std::sin(7 * t)));
}

double Correlation(const std::vector<int16_t>& mix, size_t mixFrame, uint32_t fileFrame, size_t frames) {
    double cross = 0, a2 = 0, b2 = 0;
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c) {
            const double a = mix[2 * (mixFrame + i) + size_t(c)], b = MusicSample(fileFrame + uint32_t(i), c);
            cross += a * b;
            a2 += a * a;
            b2 += b * b;
        }
    return cross / std::sqrt(a2 * b2 + 1e-9);
}

// A raw music file of `frames` frames of MusicSample.
std::string WriteMusic(ScratchDir& dir, uint32_t frames) {
    SoundBytes file;
    for (uint32_t f = 0; f < frames; ++f) file.Le16(uint16_t(MusicSample(f, 0))).Le16(uint16_t(MusicSample(f, 1)));
    return dir.Write("music.raw", file.bytes);
}

TEST(MusicOnTheMixer, PlaysTheFileThenItsLoopWhileTheThreadFills) {
    constexpr uint32_t loopStart = 1 * kRate, loopEnd = 3 * kRate;
    ScratchDir dir;
    const std::string path = WriteMusic(dir, loopEnd);

    platform::Mixer mixer(false);
    SoundSystem system(mixer);
    std::unique_ptr<SoundStream> stream(system.CreateStream(path.c_str(), loopStart, loopEnd));
    stream->Play();
    // Half a second of mix at a time, a little slower than it would play, so the thread's
    // pace (which assumes real playback) keeps ahead.
    std::vector<int16_t> mix;
    for (int step = 0; step < 10; ++step) {
        const std::vector<int16_t> part = mixer.RenderOffline(kRate / 2);
        mix.insert(mix.end(), part.begin(), part.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    }
    stream.reset();  // ends the thread while the mixer still exists

    EXPECT_GT(Correlation(mix, kRate / 2, kRate / 2, 2 * kRate), 0.99) << "the file from its start";
    // Past the loop end (3 s) the loop section follows: mix second 3.2 is file second 1.2.
    const size_t later = size_t(3.2 * kRate);
    EXPECT_GT(Correlation(mix, later, uint32_t(later) - (loopEnd - loopStart), kRate), 0.99) << "the loop";
    EXPECT_LT(Correlation(mix, later, uint32_t(later) - loopEnd, kRate), 0.5) << "not the file's start";
}

// Mixed on demand, as fast as the machine goes: the mixer feeds the ring before each mix, so
// long after the first fill the music is still the file, the same samples every time.
TEST(MusicOnTheMixer, MixedOnDemandFollowsTheFileAtAnyPaceAndRepeatsExactly) {
    constexpr uint32_t loopStart = 2 * kRate, loopEnd = 7 * kRate;
    constexpr int32_t presentFrames = 353;  // about one 16 ms frame's sound
    constexpr int32_t presents = 12 * kRate / presentFrames;
    ScratchDir dir;
    const std::string path = WriteMusic(dir, loopEnd);
    auto mixAll = [&] {
        platform::Mixer mixer(true, platform::MixPacing::OnDemand);
        SoundSystem system(mixer);
        std::unique_ptr<SoundStream> stream(system.CreateStream(path.c_str(), loopStart, loopEnd));
        stream->Play();
        std::vector<int16_t> mix;
        for (int32_t p = 0; p < presents; ++p) {
            if (p == presents / 2) {  // a stop and a restart go on where the music was
                stream->Stop();
                stream->Play();
            }
            const std::vector<int16_t> part = mixer.RenderOffline(presentFrames);
            mix.insert(mix.end(), part.begin(), part.end());
        }
        return mix;
    };
    const std::vector<int16_t> mix = mixAll();
    // Each second, compared with the file: the file to its loop end, then the loop again and again.
    for (uint32_t second = 1; second + 1 < uint32_t(presents) * presentFrames / kRate; ++second) {
        const uint32_t at = second * kRate;
        const uint32_t fileAt = at < loopEnd ? at : loopStart + (at - loopEnd) % (loopEnd - loopStart);
        EXPECT_GT(Correlation(mix, at, fileAt, kRate / 4), 0.99) << "second " << second;
    }
    EXPECT_EQ(mixAll(), mix);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "mixer_test_util.h"
#include "platform/spatial.h"

using namespace mixer_test;
using platform::Buffer3DParameters;
using platform::ListenerParameters;
using platform::Mixer;

namespace {

// The RMS of a sine is its amplitude over √2, here in full-scale units, so about 0.3536.
constexpr double SineRms = 0.5 / 1.41421356;  // the 0.5-amplitude test sine
// Equal-power panning puts cos 45° on each side of a centred source, so each channel carries
// SineRms × 0.7071.
constexpr double CentreShare = 0.70710678;    // equal power: each channel of a centred source
constexpr int32_t SettleFrames = 4000;        // smoothing has long settled after this

// Renders past the smoothing, then the measured stretch.
std::vector<int16_t> Settled(Mixer& mixer, int32_t frames) {
    // The first render is thrown away so that volume, pitch and 3D ramps have ended before
    // anything is measured.
    mixer.RenderOffline(SettleFrames);
    return mixer.RenderOffline(frames);
}

// Only position and velocity are set; every other field keeps the default from Buffer3DParameters.
Buffer3DParameters At(Vector3 position, Vector3 velocity = {}) {
    Buffer3DParameters parameters;
    parameters.position = position;
    parameters.velocity = velocity;
    return parameters;
}

TEST(Mixer, VolumeInHundredthsOfADecibel) {
    struct Case {
        int32_t volume;
        double gain;
    };
    // Gain is 10^(volume / 2000). For −602 that is 10^−0.301 = 0.50003, and for −2000 it is 0.1.
    // At −10000 the rule would give 1e-5, but the expected result is full silence.
    for (const Case& c : {Case{0, 1.0}, Case{-602, 0.50003}, Case{-2000, 0.1}, Case{-10000, 0.0}}) {
        Mixer mixer;
        auto voice = MakeSine(mixer, false);
        ASSERT_TRUE(voice->SetVolume(c.volume));
        voice->Play(true);
        const auto out = Settled(mixer, Rate);
        // The tolerance is 0.2 % of the unscaled RMS, so the quietest case is checked against zero
        // in absolute terms.
        EXPECT_NEAR(Rms(out, 0), SineRms * c.gain, 0.002 * SineRms) << c.volume;
        EXPECT_NEAR(Rms(out, 1), SineRms * c.gain, 0.002 * SineRms) << c.volume;
        // At VolumeMin no output sample may differ from its neighbour, so the output must be exact
        // digital silence.
        if (c.volume == platform::VolumeMin) {
            EXPECT_EQ(MaxJump(out, 0), 0);
        }
    }
}

// The player's sound and music volumes scale only their own group, on top of each buffer's
// volume; at full volume the output is what it was before, sample for sample.
TEST(Mixer, GroupVolumesScaleTheirOwnBuffersOnly) {
    // Group percentages map linearly to gain, for example 50 % gives 0.5 and 25 % gives 0.25.
    struct Case {
        int32_t soundPercent, musicPercent;
        double soundGain, musicGain;
    };
    for (const Case& c : {Case{100, 100, 1.0, 1.0}, Case{50, 100, 0.5, 1.0}, Case{100, 25, 1.0, 0.25},
                          Case{0, 100, 0.0, 1.0}}) {
        Mixer mixer;
        auto sound = MakeSine(mixer, false);
        const auto sine = Sine16(Rate, 441, 0.5f);
        // A mono 16-bit music-group buffer without 3D. Its size in bytes is the size of the sine,
        // which has 441 cycles over Rate frames.
        platform::BufferDescription musicDescription{{1, Rate, 16}, uint32_t(sine.size()), false, platform::VolumeGroup::Music};
        auto music = mixer.CreateBuffer(musicDescription);
        ASSERT_NE(music, nullptr);
        void *part1 = nullptr, *part2 = nullptr;
        uint32_t bytes1 = 0, bytes2 = 0;
        // An offset and length of zero lock the whole buffer as one part, so part1 receives every
        // byte of the sine.
        ASSERT_TRUE(music->Lock(0, 0, &part1, &bytes1, &part2, &bytes2));
        memcpy(part1, sine.data(), bytes1);
        music->Unlock(part1, bytes1, part2, bytes2);
        // Each heard alone on one side.
        sound->SetVolume(platform::VolumeMax);
        mixer.SetGroupVolume(platform::VolumeGroup::Sound, c.soundPercent);
        mixer.SetGroupVolume(platform::VolumeGroup::Music, c.musicPercent);
        sound->Play(true);
        const auto soundOut = Settled(mixer, Rate);
        // The sound is stopped before the music starts, so each measured stretch holds one group
        // only.
        sound->Stop();
        music->Play(true);
        const auto musicOut = Settled(mixer, Rate);
        EXPECT_NEAR(Rms(soundOut, 0), SineRms * c.soundGain, 0.002 * SineRms) << c.soundPercent;
        EXPECT_NEAR(Rms(musicOut, 1), SineRms * c.musicGain, 0.002 * SineRms) << c.musicPercent;
    }
    // Full group volume changes nothing at all.
    Mixer plain, full;
    full.SetGroupVolume(platform::VolumeGroup::Sound, 100);
    auto a = MakeSine(plain, false, 0.3f), b = MakeSine(full, false, 0.3f);
    a->SetVolume(-700);
    b->SetVolume(-700);
    a->Play(true);
    b->Play(true);
    EXPECT_EQ(plain.RenderOffline(Rate / 4), full.RenderOffline(Rate / 4));
}

// A refused value returns false and leaves the stored one alone. Volume is refused above 0 or
// below −10000; frequency is refused below 100 or above 100000.
TEST(Mixer, RefusedSettingsKeepThePreviousOnes) {
    Mixer mixer;
    auto voice = MakeSine(mixer, false);
    ASSERT_TRUE(voice->SetVolume(-602));
    EXPECT_FALSE(voice->SetVolume(1));
    EXPECT_FALSE(voice->SetVolume(-10001));
    EXPECT_EQ(voice->Volume(), -602);
    ASSERT_TRUE(voice->SetFrequency(19845));
    EXPECT_FALSE(voice->SetFrequency(99));
    EXPECT_FALSE(voice->SetFrequency(100001));
    EXPECT_EQ(voice->Frequency(), 19845);
    EXPECT_TRUE(voice->SetFrequency(platform::FrequencyOriginal));
    // Set3D fails on a buffer created without the 3D flag.
    EXPECT_FALSE(voice->Set3D(At({0, 0, 10}), false)) << "a buffer made without 3D";
}

TEST(Mixer, InvalidDescriptionsMakeNoBuffer) {
    Mixer mixer;
    // The 602-byte stereo 16-bit buffer is refused because it does not hold a whole number of
    // 4-byte frames; the same layout with 600 bytes would pass.
    const platform::BufferDescription invalid[] = {
        // clang-format off
        {{3, Rate, 16}, 600, false}, {{1, Rate, 12}, 600, false}, {{1, Rate, 16}, 0, false},
        {{2, Rate, 16}, 602, false}, {{1, 50, 8}, 600, false},
        // clang-format on
    };
    for (const auto& description : invalid) EXPECT_EQ(mixer.CreateBuffer(description), nullptr);
    // A stereo 8-bit 3D buffer is accepted, so the 3D flag does not require mono here.
    EXPECT_NE(mixer.CreateBuffer({{2, 8000, 8}, 600, true}), nullptr);
}

TEST(Mixer, SampleFormatsReachTheOutputUnchanged) {
    Mixer mixer;
    // 8-bit unsigned mono 192 is +0.5 on both channels; 16-bit stereo keeps its sides apart.
    auto eightBit = MakeBuffer(mixer, std::vector<uint8_t>(100, 192), {1, Rate, 8}, false);
    eightBit->Play(true);
    auto out = mixer.RenderOffline(50);
    // The output is interleaved, so indices 40 and 41 are the left and right of frame 20. (192 −
    // 128) / 128 = 0.5, which gives 16384.
    EXPECT_EQ(out[40], 16384);
    EXPECT_EQ(out[41], 16384);
    eightBit.reset();
    const std::vector<uint8_t> stereo = {0xE8, 0x03, 0x30, 0xF8};  // 1000, -2000
    auto sixteenBit = MakeBuffer(mixer, stereo, {2, Rate, 16}, false);
    sixteenBit->Play(true);
    out = mixer.RenderOffline(10);
    // The stereo buffer holds a single frame and loops, so frame 5 (indices 10 and 11) still
    // repeats it.
    EXPECT_EQ(out[10], 1000);
    EXPECT_EQ(out[11], -2000);
}

TEST(Mixer, DistanceAttenuationFollowsTheInverseDistanceRule) {
    struct Case {
        float distance;
        double gain;
    };
    // Full volume up to the minimum distance (10), nothing quieter beyond the maximum (1000).
    const Case cases[] = {{5, 1.0}, {10, 1.0}, {100, 0.1}, {1000, 0.01}, {4000, 0.01}};
    for (const Case& c : cases) {
        Mixer mixer;
        auto voice = MakeSine(mixer, true);
        voice->Set3D(At({0, 0, c.distance}), true);
        mixer.CommitDeferred();
        voice->Play(true);
        const auto out = Settled(mixer, Rate);
        const double expected = SineRms * CentreShare * c.gain;
        EXPECT_NEAR(Rms(out, 0), expected, 0.01 * expected + 1e-5) << c.distance;
        EXPECT_NEAR(Rms(out, 1), expected, 0.01 * expected + 1e-5) << c.distance;
    }
}

TEST(Mixer, RolloffFactorScalesTheAttenuation) {
    // The gain is min / (min + rolloff × (d − min)). With rolloff 2 that is 10 / (10 + 2 × 90) =
    // 10/190. With rolloff 0 the denominator is just min, giving 1.
    EXPECT_FLOAT_EQ(platform::DistanceGain(100, 10, 1000, 2.0f), 10.0f / 190.0f);
    EXPECT_FLOAT_EQ(platform::DistanceGain(100, 10, 1000, 0.0f), 1.0f);
}

TEST(Mixer, DeferredSettingsWaitForTheCommit) {
    Mixer mixer;
    auto voice = MakeSine(mixer, true);
    // Set3D with false applies at once, which gives the nearby reference level; with true it waits
    // for CommitDeferred.
    voice->Set3D(At({0, 0, 10}), false);
    voice->Play(true);
    const double near = Rms(Settled(mixer, Rate), 0);
    voice->Set3D(At({0, 0, 1000}), true);
    ListenerParameters turned;
    turned.front = {1, 0, 0};
    mixer.SetListener(turned, true);
    // Before the commit neither the far position nor the turned listener may be heard; the level
    // must stay within 0.2 % of the near one.
    EXPECT_NEAR(Rms(Settled(mixer, Rate), 0), near, 0.002 * near);
    mixer.CommitDeferred();
    const auto out = Settled(mixer, Rate);
    // Both changes at once: a hundredth of the volume, and the source now on the left.
    EXPECT_NEAR(Rms(out, 0), SineRms * 0.01, 0.02 * SineRms * 0.01);
    // Fully on one side, the left channel carries the whole distance gain without the 0.7071
    // centre share, and the right channel is near silent.
    EXPECT_LT(Rms(out, 1), 1e-4);
}

TEST(Mixer, PanningFollowsTheListenersOrientation) {
    enum Side {
        Left,
        Centre,
        Right
    };
    struct Case {
        Vector3 front;
        Vector3 source;
        Side louder;
    };
    const Case cases[] = {
        {{0, 0, 1}, {50, 0, 0}, Right},  // on the listener's right
        {{0, 0, 1}, {-50, 0, 0}, Left},
        {{1, 0, 0}, {50, 0, 0}, Centre},  // turned towards it: ahead
        {{0, 0, -1}, {50, 0, 0}, Left},   // turned around: now on the left
        {{-1, 0, 0}, {0, 0, 50}, Right},
        {{0, 0, 1}, {30, 0, 40}, Right},  // ahead and to the right
    };
    for (const Case& c : cases) {
        Mixer mixer;
        ListenerParameters listener;
        listener.front = c.front;
        mixer.SetListener(listener, false);
        auto voice = MakeSine(mixer, true);
        voice->Set3D(At(c.source), false);
        voice->Play(true);
        const auto out = Settled(mixer, Rate / 2);
        const double left = Rms(out, 0), right = Rms(out, 1);
        // Equal power: the two sides together always carry the source's power.
        const double power = SineRms * SineRms * 0.04;  // 50 units away: a fifth of the amplitude
        // Every source here is 50 away, including (30, 0, 40), whose 3-4-5 distance is 50. The
        // gain is 10/50 = 0.2, so power is 0.04 × SineRms² however the source is panned.
        EXPECT_NEAR(left * left + right * right, power, 0.01 * power);
        if (c.louder == Centre) {
            EXPECT_NEAR(left, right, 0.01 * right);
        } else if (c.louder == Right) {
            // The louder side must exceed the other by half again, which tells a clear pan from a
            // near-centre one.
            EXPECT_GT(right, 1.5 * left);
        } else {
            EXPECT_GT(left, 1.5 * right);
        }
    }
}

TEST(Mixer, DopplerShiftsThePitchAlongTheLineOfSight) {
    struct Case {
        Vector3 source, sourceVelocity, listenerVelocity;
        double ratio;
    };
    // The ratio is (343 + listener speed toward the source) / (343 − source speed toward the
    // listener). An approach at 50 gives 343/293 ≈ 1.17, so 441 Hz becomes about 516 Hz. Velocity
    // across the line of sight adds nothing.
    const Case cases[] = {
        {{0, 0, 200}, {0, 0, -50}, {}, 343.0 / 293.0},   // approaching
        {{0, 0, -200}, {0, 0, -50}, {}, 343.0 / 393.0},  // the same source after it passed
        {{0, 0, 200}, {}, {0, 0, 50}, 393.0 / 343.0},    // the listener moving towards it
        {{0, 0, 200}, {50, 0, 0}, {}, 1.0},              // crossing: no shift
    };
    for (const Case& c : cases) {
        Mixer mixer;
        ListenerParameters listener;
        listener.velocity = c.listenerVelocity;
        mixer.SetListener(listener, true);
        auto voice = MakeSine(mixer, true);
        voice->Set3D(At(c.source, c.sourceVelocity), true);
        mixer.CommitDeferred();
        voice->Play(true);
        // CrossingsPerSecond measures the heard frequency on the left channel, within 2 Hz.
        EXPECT_NEAR(CrossingsPerSecond(Settled(mixer, Rate), 0), 441.0 * c.ratio, 2.0)
            << c.source.z << " " << c.sourceVelocity.z;
    }
}

TEST(Mixer, LoopingIsSeamless) {
    // At the data's own rate the loop is the data, sample for sample, across the wrap.
    Mixer mixer;
    const auto data = Sine16(1000, 7, 0.5f);
    auto voice = MakeBuffer(mixer, data, {1, Rate, 16}, false);
    voice->Play(true);
    const auto out = mixer.RenderOffline(2500);
    // The 2500 frames pass the 1000-frame wrap twice. Each expected sample is rebuilt
    // little-endian from the two bytes of frame i mod 1000.
    for (int32_t i = 0; i < 2500; ++i) {
        const int16_t expected = int16_t(data[2 * (i % 1000)] | (data[2 * (i % 1000) + 1] << 8));
        ASSERT_EQ(out[2 * i], expected) << i;
    }
    // Resampled, the interpolation reads across the wrap: no jump beyond the sine's own slope.
    voice->SetFrequency(30000);
    const auto resampled = Settled(mixer, 3 * Rate);
    // The steepest step of the sine per output frame is amplitude × 2π × cycles per data frame ×
    // data frames per output frame. Here that is 16384 × 2π × 7/1000 × 30000/Rate, and 2 % is
    // allowed above it.
    const double slope = 0.5 * 32768 * TwoPi * 7.0 / 1000.0 * 30000.0 / Rate;
    EXPECT_LE(MaxJump(resampled, 0), slope * 1.02);
}

TEST(Mixer, PlayToTheEndStopsAndStopKeepsThePosition) {
    Mixer mixer;
    auto voice = MakeBuffer(mixer, Sine16(1000, 10, 0.5f), {1, Rate, 16}, false);
    voice->Play(true);
    mixer.RenderOffline(300);
    voice->Stop();
    uint32_t play = 0;
    voice->GetCurrentPosition(&play, nullptr);
    // After 300 frames at the data's own rate, the position is 600 bytes, two per mono 16-bit
    // frame.
    EXPECT_EQ(play, 600u);
    EXPECT_EQ(MaxJump(mixer.RenderOffline(100), 0), 0) << "stopped voices are silent";
    // Playback resumes at frame 300, so the 1000-frame buffer ends 700 frames into this render.
    // Frame 690 still sounds, and frames 700 to 799 must be zero.
    voice->Play(false);  // resumes at frame 300 and ends at 1000
    const auto out = mixer.RenderOffline(800);
    EXPECT_NE(out[2 * 690], 0);
    for (int32_t i = 700; i < 800; ++i) ASSERT_EQ(out[2 * i], 0) << i;
    EXPECT_FALSE(voice->IsPlaying());
    voice->GetCurrentPosition(&play, nullptr);
    // A voice that played to the end reports position 0 and is no longer playing.
    EXPECT_EQ(play, 0u);
}

TEST(Mixer, PitchChangesGlideInsteadOfStepping) {
    Mixer mixer;
    auto voice = MakeSine(mixer, false);
    voice->Play(true);
    mixer.RenderOffline(1000);
    voice->SetFrequency(Rate * 3 / 2);  // period 50 frames becomes 33.3
    const auto out = mixer.RenderOffline(2000);
    std::vector<int32_t> crossings;
    for (int32_t i = 1; i < 2000; ++i)
        if (out[2 * (i - 1)] < 0 && out[2 * i] >= 0) crossings.push_back(i);
    ASSERT_GT(crossings.size(), 20u);
    // The first period after the change must stay near the old 50 frames, at least 40. The last
    // must be the new 33.
    const int32_t firstPeriod = crossings[1] - crossings[0];
    const int32_t lastPeriod = crossings.back() - crossings[crossings.size() - 2];
    EXPECT_GE(firstPeriod, 40) << "the new pitch did not arrive at once";
    EXPECT_NEAR(lastPeriod, 33, 1);
    // Neighbouring periods may differ by at most 4 frames, so the pitch has to move in small steps
    // across many cycles.
    for (size_t i = 2; i < crossings.size(); ++i)
        EXPECT_LE(std::abs((crossings[i] - crossings[i - 1]) - (crossings[i - 1] - crossings[i - 2])), 4);
}

TEST(Mixer, VolumeChangedEveryFrameMakesNoZipperNoise) {
    // A slow 50 Hz sine with its volume toggled every 16 ms frame between full and a quarter:
    // unsmoothed steps would jump by thousands; smoothed ones stay near the sine's own slope.
    Mixer mixer;
    auto voice = MakeBuffer(mixer, Sine16(Rate, 50, 0.5f), {1, Rate, 16}, false);
    voice->Play(true);
    std::vector<int16_t> out;
    for (int frame = 0; frame < 60; ++frame) {
        // 353 frames is about one 16 ms frame, and −1204 gives 10^−0.602 ≈ 0.25, a quarter of the
        // amplitude.
        voice->SetVolume(frame % 2 ? -1204 : 0);
        const auto part = mixer.RenderOffline(353);
        out.insert(out.end(), part.begin(), part.end());
    }
    // A 50 Hz sine of amplitude 16384 changes by at most 16384 × 2π × 50 / Rate per frame.
    // Smoothed volume steps may at most double that.
    const double slope = 0.5 * 32768 * TwoPi * 50.0 / Rate;
    EXPECT_LT(MaxJump(out, 0), 2.0 * slope);
}

TEST(Mixer, LockGivesOneOrTwoParts) {
    Mixer mixer;
    auto ring = mixer.CreateBuffer({{2, Rate, 16}, 1000, false});
    struct Case {
        uint32_t offset, bytes;
        bool ok;
        uint32_t first, second;
    };
    // clang-format off
    const Case cases[] = {{0, 0, true, 1000, 0}, {100, 400, true, 400, 0}, {900, 200, true, 100, 100},
                          {1000, 4, false, 0, 0}, {0, 1001, false, 0, 0}};
    // clang-format on
    for (const Case& c : cases) {
        void* part1 = nullptr;
        void* part2 = nullptr;
        uint32_t bytes1 = 0, bytes2 = 0;
        ASSERT_EQ(ring->Lock(c.offset, c.bytes, &part1, &bytes1, &part2, &bytes2), c.ok) << c.offset;
        if (!c.ok) continue;
        EXPECT_EQ(bytes1, c.first);
        EXPECT_EQ(bytes2, c.second);
        // The second part is given only when the lock wraps.
        EXPECT_EQ(part2 != nullptr, c.second > 0);
        EXPECT_TRUE(ring->Unlock(part1, bytes1, part2, bytes2));
    }
}

TEST(Mixer, RingPlayPositionWrapsAroundTheBuffer) {
    Mixer mixer;
    auto ring = mixer.CreateBuffer({{2, Rate, 16}, 4000, false});  // 1000 frames
    ring->Play(true);
    // Both outputs start at 1, so reading 0 proves that GetCurrentPosition wrote play.
    uint32_t play = 1, write = 1;
    ring->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);
    mixer.RenderOffline(700);
    ring->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 2800u);
    mixer.RenderOffline(700);
    ring->GetCurrentPosition(&play, nullptr);
    // Two renders of 700 frames reach frame 1400, which wraps to frame 400 of the 1000-frame ring,
    // that is 1600 bytes.
    EXPECT_EQ(play, 1600u);
}

TEST(Mixer, CaptureWritesWhatWasPlayedAsWav) {
    const std::string path = ::testing::TempDir() + "mixer_capture.wav";
    std::vector<int16_t> played;
    {
        Mixer mixer;
        auto voice = MakeSine(mixer, false);
        voice->Play(true);
        mixer.RenderOffline(100);  // before the capture: not written
        mixer.CaptureTo(path);
        // Only the 500 frames rendered after CaptureTo are captured. As stereo 16-bit that is 2000
        // data bytes after the 44-byte header.
        played = mixer.RenderOffline(500);
    }  // the capture is written when the audio goes
    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> bytes(10000);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), file));
    fclose(file);
    ASSERT_EQ(bytes.size(), 44u + 2000u);
    // Both lambdas read little-endian fields, as the WAV header stores them.
    auto u32 = [&](size_t at) { return uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24); };
    auto u16 = [&](size_t at) { return uint32_t(bytes[at] | bytes[at + 1] << 8); };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size counts everything after its own field: 36 header bytes plus the data.
    EXPECT_EQ(u32(4), 36u + 2000u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1u);  // PCM
    EXPECT_EQ(u16(22), 2u);  // stereo
    EXPECT_EQ(u32(24), 22050u);
    // The byte rate is 22050 × 4 = 88200, and the block align is 4 bytes per stereo 16-bit frame.
    EXPECT_EQ(u32(28), 88200u);
    EXPECT_EQ(u16(32), 4u);
    EXPECT_EQ(u16(34), 16u);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(u32(40), 2000u);
    // The data must match the rendered interleaved samples one for one, 1000 of them.
    for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(int16_t(u16(44 + 2 * i)), played[i]) << i;
    remove(path.c_str());
}

TEST(Mixer, UnwritableCaptureIsReportedNotFatal) {
    Mixer mixer;
    // Capturing into a directory that does not exist does not stop rendering; FinishCapture then
    // reports the failure by returning false.
    mixer.CaptureTo("/nonexistent-directory/out.wav");
    mixer.RenderOffline(10);
    EXPECT_FALSE(mixer.FinishCapture());
}

}  // namespace

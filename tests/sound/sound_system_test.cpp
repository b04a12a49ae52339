// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "fake_audio.h"
#include "sound/sound_system.h"
#include "sound_bytes.h"

namespace {

// The values are hundredths of a decibel, 100 × 20·log10(linear), clamped to -10000..0. 0.5 gives
// -602, and 0.24 gives -1239.58, which becomes -1239, so the value is cut toward zero and not
// rounded. NaN is silent.
TEST(SoundScale, DecibelsAreHeldBetweenSilenceAndFull) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float linear;
        int32_t decibels;
    } cases[] = {
        // clang-format off
        {1.0f, 0}, {0.5f, -602}, {0.1f, -2000}, {0.24f, -1239}, {0.0f, -10000}, {-1.0f, -10000},
        // clang-format on
        {1e-6f, -10000},  // -12000 would be below silence
        {2.0f, 0},        // never amplifies
        {inf, 0},
        {nan, -10000},
    };
    for (const Case& c : cases) EXPECT_EQ(LinearToDecibels(c.linear), c.decibels) << c.linear;
}

// A pitch of exactly 1 gives 0, meaning the data's own rate. Other pitches give rate × pitch, for
// example 22050 × 0.9 = 19845.
TEST(SoundScale, PitchOfExactlyOnePlaysAtTheDatasOwnRate) {
    EXPECT_EQ(PitchToFrequency(22050, 1.0f), 0);
    EXPECT_EQ(PitchToFrequency(22050, 0.5f), 11025);
    EXPECT_EQ(PitchToFrequency(22050, 0.9f), 19845);
    EXPECT_EQ(PitchToFrequency(11025, 2.0f), 22050);
    // Far out of range stays out of range (the device refuses it) without overflowing.
    EXPECT_GT(PitchToFrequency(44100, 1e30f), platform::FrequencyMax);
    EXPECT_LT(PitchToFrequency(44100, -1e30f), platform::FrequencyMin);
}

class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        WaveFormatFields mono;
        mono.rate = 11025;
        wave_ = dir_.Write("rotor.wav", SimpleWave(mono, Ramp(64)));
    }
    // The fake device keeps the buffer it created last in audio_.last, so buffer_ is the one
    // behind the new sound.
    std::unique_ptr<Sound> Make(const std::string& path) {
        std::unique_ptr<Sound> sound(system_.CreateSound(path.c_str()));
        buffer_ = audio_.last;
        return sound;
    }

    ScratchDir dir_;
    std::string wave_;
    FakeAudio audio_;
    // Declared after audio_, so system_ is built with a device that already exists and is
    // destroyed before it.
    SoundSystem system_{audio_};
    FakeBuffer* buffer_ = nullptr;
};

// A new sound starts silent at -10000, at its own rate and stopped. Destroying it frees its
// buffer.
TEST_F(SoundSystemTest, SoundHoldsTheWholeSampleIn3D) {
    std::unique_ptr<Sound> sound = Make(wave_);
    ASSERT_TRUE(buffer_);
    EXPECT_EQ(buffer_->data, Ramp(64));
    EXPECT_TRUE(buffer_->description.with3D);
    EXPECT_EQ(buffer_->description.format.channels, 1);
    EXPECT_EQ(buffer_->description.format.framesPerSecond, 11025);
    EXPECT_EQ(buffer_->volume, -10000);
    EXPECT_EQ(buffer_->frequency, 0);
    EXPECT_FALSE(buffer_->playing);
    sound.reset();
    EXPECT_EQ(audio_.aliveBuffers, 0);

    // ".SSS" goes to the .sss loader, which swaps the 16-bit samples.
    const std::string sss = dir_.Write("ENGINE.SSS", SssFile({}, {1, 2, 3, 4, 5, 6, 7, 8}));
    sound = Make(sss);
    EXPECT_EQ(buffer_->data, (std::vector<uint8_t>{2, 1, 4, 3, 6, 5, 8, 7}));
}

// Before the first CommitSettings the sound stays silent. Its volume is already -10000, so no
// volume call is made, and only the deferred 3D position, velocity and the distances 10 and 1000
// are sent. After the commit, volume and frequency follow each update, and repeating the same
// values makes no further calls.
TEST_F(SoundSystemTest, SilentUntilTheFirstCommitThenSendsOnlyChanges) {
    std::unique_ptr<Sound> sound = Make(wave_);
    sound->Play();
    const int volumeCallsAtStart = buffer_->volumeCalls;
    const Vector3 at{1, 2, 3}, moving{0, 0, 5};
    EXPECT_TRUE(sound->Update3D(at, moving, 0.6f, 1.0f));
    EXPECT_EQ(buffer_->volume, -10000);
    EXPECT_EQ(buffer_->volumeCalls, volumeCallsAtStart);  // already silent: nothing sent
    EXPECT_TRUE(buffer_->last3DDeferred);
    EXPECT_EQ(buffer_->last3D.position.x, 1.0f);
    EXPECT_EQ(buffer_->last3D.velocity.z, 5.0f);
    EXPECT_EQ(buffer_->last3D.minDistance, 10.0f);
    EXPECT_EQ(buffer_->last3D.maxDistance, 1000.0f);

    system_.CommitSettings();
    sound->Update3D(at, moving, 0.6f, 0.9f);
    EXPECT_EQ(buffer_->volume, LinearToDecibels(0.6f));
    EXPECT_EQ(buffer_->frequency, PitchToFrequency(11025, 0.9f));
    const int volumeCalls = buffer_->volumeCalls, frequencyCalls = buffer_->frequencyCalls;
    sound->Update3D(at, moving, 0.6f, 0.9f);
    EXPECT_EQ(buffer_->volumeCalls, volumeCalls);
    EXPECT_EQ(buffer_->frequencyCalls, frequencyCalls);
    sound->Update3D(at, moving, 3.0f, 1.0f);  // louder than full is full, not refused
    EXPECT_EQ(buffer_->volume, 0);
    EXPECT_EQ(buffer_->frequency, 0);

    // The fake now refuses 3D settings, and Update3D reports that with false.
    buffer_->fail3D = true;
    EXPECT_FALSE(sound->Update3D(at, moving, 1.0f, 1.0f));
}

// Play on a playing sound makes no second call and leaves it looping. PlayToEnd keeps a playing
// sound going but stops the looping, and does nothing on a stopped sound.
TEST_F(SoundSystemTest, PlayStopAndPlayToEndActOnlyWhenTheyChangeSomething) {
    std::unique_ptr<Sound> sound = Make(wave_);
    sound->PlayToEnd();  // not playing: nothing
    sound->Stop();
    EXPECT_EQ(buffer_->playCalls, 0);
    sound->Play();
    sound->Play();
    EXPECT_EQ(buffer_->playCalls, 1);
    EXPECT_TRUE(buffer_->looping);
    sound->Stop();
    EXPECT_FALSE(buffer_->playing);
    sound->Play();
    sound->PlayToEnd();
    EXPECT_TRUE(buffer_->playing);
    EXPECT_FALSE(buffer_->looping);
    sound->Play();  // playing again loops again
    EXPECT_TRUE(buffer_->looping);
}

// The listener goes to the device as deferred with all three factors at 1. Nothing is committed,
// and active stays false, until CommitSettings.
TEST_F(SoundSystemTest, ListenerIsDeferredUntilCommit) {
    EXPECT_EQ(system_.SetListener({1, 2, 3}, {4, 5, 6}, {0, 0, 1}, {0, 1, 0}), 0);
    EXPECT_TRUE(audio_.listenerDeferred);
    EXPECT_EQ(audio_.listener.position.y, 2.0f);
    EXPECT_EQ(audio_.listener.velocity.z, 6.0f);
    EXPECT_EQ(audio_.listener.front.z, 1.0f);
    EXPECT_EQ(audio_.listener.top.y, 1.0f);
    EXPECT_EQ(audio_.listener.distanceFactor, 1.0f);
    EXPECT_EQ(audio_.listener.rolloffFactor, 1.0f);
    EXPECT_EQ(audio_.listener.dopplerFactor, 1.0f);
    EXPECT_EQ(audio_.commits, 0);
    EXPECT_FALSE(system_.active);
    EXPECT_EQ(system_.CommitSettings(), 0);
    EXPECT_EQ(audio_.commits, 1);
    EXPECT_TRUE(system_.active);
}

// A refused buffer exits the process with code 1 instead of returning null.
TEST_F(SoundSystemTest, ABufferTheDeviceRefusesIsFatal) {
    audio_.failCreate = true;
    EXPECT_EXIT(Make(wave_), ::testing::ExitedWithCode(1), "Cannot create sound buffer");
}

}  // namespace

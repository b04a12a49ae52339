// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "mixer_test_util.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

using namespace mixer_test;

namespace {

// The headless backend mixes audio only when a frame is presented, 16 ms each, and the play
// position is in bytes, two per mono 16-bit frame. Ten presents give 3528 frames (7056 bytes);
// five more give 5292, so the fractional 352.8 frames per present must be carried over rather than
// rounded each time.
TEST(HeadlessAudio, MixesSixteenMillisecondsOfSoundPerPresentedFrame) {
    platform::Start(true);
    platform::Backend& backend = platform::Get();
    ASSERT_NE(backend.audio, nullptr);
    EXPECT_TRUE(backend.audio->HasDevice());
    ASSERT_TRUE(backend.display->SetMode(64, 48, false));
    auto voice = MakeSine(*backend.audio, false);
    voice->Play(true);
    for (int frame = 0; frame < 10; ++frame) backend.display->Present();
    uint32_t play = 0;
    voice->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 2u * 3528u);  // 160 ms at 22050 frames per second, mono 16-bit
    for (int frame = 0; frame < 5; ++frame) backend.display->Present();
    voice->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 2u * 5292u);  // 240 ms: the 352.8 frames of each present add up exactly
    voice.reset();
    platform::Stop();
}

TEST(NullAudio, WithoutADeviceTheSoundIsSilentAndTheProgramGoesOn) {
    // A driver name SDL does not know leaves the open with no device. The variable is removed at
    // once so later tests see the usual environment.
    setenv("SDL_AUDIODRIVER", "nowhere", 1);
    auto audio = platform::OpenSdlAudio();
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(audio->HasDevice());
    auto voice = MakeSine(*audio, true);
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->Play(true));
    platform::Buffer3DParameters source;
    source.position = {0, 0, 20};
    voice->Set3D(source, true);
    audio->CommitDeferred();
    // The null device plays on the steady clock: the position moves, nothing is heard.
    uint32_t play = 0;
    // Polls at most 200 times 10 ms, about two seconds, and stops as soon as the null device's
    // clock has moved the position off zero.
    for (int wait = 0; wait < 200 && play == 0; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        voice->GetCurrentPosition(&play, nullptr);
    }
    EXPECT_GT(play, 0u);
    voice.reset();
    audio.reset();
}

}  // namespace

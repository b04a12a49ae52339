// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "mixer_test_util.h"

using namespace mixer_test;

namespace {

// A device callback mixing on its own thread while the main thread makes, changes and deletes
// voices, and a writer refills a ring behind its play position: nothing may be freed or torn
// under the mix (run under ThreadSanitizer too).
TEST(MixerThreads, VoicesChangeAndGoWhileTheCallbackMixes) {
    platform::Mixer mixer;
    std::atomic<bool> stop{false};
    // Paced like a device (about real time), so that "half a ring ahead" stays ahead of the
    // mix while the writer fills it; an unpaced loop would play through the ring at once.
    constexpr int32_t CallbackFrames = 64;
    const auto callbackPeriod = std::chrono::microseconds(1000000 * CallbackFrames / Rate);
    std::thread callback([&] {
        std::vector<int16_t> out(CallbackFrames * 2);
        while (!stop.load()) {
            mixer.Render(out.data(), CallbackFrames);
            std::this_thread::sleep_for(callbackPeriod);
        }
    });
    constexpr uint32_t RingBytes = 4 * Rate;  // one second of 16-bit stereo
    auto ring = mixer.CreateBuffer({{2, Rate, 16}, RingBytes, false});
    ring->Play(true);
    for (int i = 0; i < 200; ++i) {
        auto voice = MakeSine(mixer, true);
        voice->Set3D({{0, 0, float(10 + i)}, {0, 0, -5}}, true);
        voice->SetVolume(-100 * (i % 10));
        voice->SetFrequency(20000 + 100 * i);
        voice->Play(i % 2 == 0);
        mixer.CommitDeferred();
        uint32_t play = 0;
        ring->GetCurrentPosition(&play, nullptr);
        // Write a quarter of the ring half a ring ahead of the play position.
        void *part1, *part2;
        uint32_t bytes1, bytes2;
        if (ring->Lock((play + RingBytes / 2) % RingBytes, RingBytes / 4, &part1, &bytes1, &part2, &bytes2)) {
            memset(part1, i, bytes1);
            if (part2) memset(part2, i, bytes2);
            ring->Unlock(part1, bytes1, part2, bytes2);
        }
        if (i % 3 == 0) std::this_thread::yield();
    }
    stop = true;
    callback.join();
    uint32_t play = RingBytes;
    ring->GetCurrentPosition(&play, nullptr);
    EXPECT_LT(play, RingBytes);
    EXPECT_EQ(play % 4, 0u);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pac_bytes.h"
#include "textures/texture_bank.h"

namespace {

using Order = std::vector<std::pair<const Texture*, int32_t>>;

// Four one-level textures of 4096 bytes fill the pool, used in order (t[0] least recently);
// a fifth waits outside. t[0]'s level is pinned, as a recorded triangle that is not drawn
// yet pins it, and the fence stands for the drawing threads: it checks that the level is
// still in place, unchanged, when it is called.
class Pins : public ::testing::Test {
protected:
    void SetUp() override {
        EnterScratchDirectory();
        for (int i = 0; i < 5; ++i) t.push_back(bank.Load(WriteSquareTexture("pin" + std::to_string(i), {64}).c_str()));
        for (int i = 0; i < 4; ++i) Use(i);
        pinned = t[0]->Level(0).data;
        first = std::vector<uint8_t>(pinned, pinned + 4096);
        bank.SetDrawingFence([this] {
            ++fences;
            EXPECT_EQ(t[0]->Level(0).data, pinned);
            if (t[0]->Level(0).data) {
                EXPECT_EQ(std::vector<uint8_t>(pinned, pinned + 4096), first);
            }
        });
        PacLevel* level = bank.GetLevel(t[0], 0, 0);
        bank.PinLevel(*level);
        bank.Unlock();
        Use(1), Use(2), Use(3);  // t[0] is the least recently used again
    }
    void Use(int i) {
        ASSERT_NE(bank.GetLevel(t[size_t(i)], 0, 0), nullptr);
        bank.Unlock();
    }

    std::vector<Texture*> t;
    const uint8_t* pinned = nullptr;
    std::vector<uint8_t> first;
    int fences = 0;
    TextBankRamp bank{nullptr, Rgb565(), 4 * 4096};  // last: it goes first
};

// The drawing thread evicts the same level as without pins, but only after the fence.
TEST_F(Pins, AnEvictionOnTheDrawingThreadWaitsForTheFence) {
    EXPECT_TRUE(bank.IsPinned(t[0]->Level(0)));
    Use(4);
    EXPECT_EQ(fences, 1);
    EXPECT_EQ(t[0]->Level(0).data, nullptr);
    EXPECT_FALSE(bank.IsPinned(t[0]->Level(0)));
    EXPECT_EQ(bank.LruOrder(), (Order{{t[1], 0}, {t[2], 0}, {t[3], 0}, {t[4], 0}}));
    // Nothing is pinned any more: the next eviction needs no fence.
    Use(0);
    EXPECT_EQ(fences, 1);
}

// Pinning a level twice changes nothing; pinned again after the drawing is done, it is
// pinned again, and its eviction waits for the fence once more.
TEST_F(Pins, ALevelPinnedAgainAfterUnpinningIsPinned) {
    bank.PinLevel(t[0]->Level(0));
    EXPECT_TRUE(bank.IsPinned(t[0]->Level(0)));
    bank.UnpinLevels();
    EXPECT_FALSE(bank.IsPinned(t[0]->Level(0)));
    bank.PinLevel(t[0]->Level(0));
    EXPECT_TRUE(bank.IsPinned(t[0]->Level(0)));
    Use(4);
    EXPECT_EQ(fences, 1);
}

// The loader thread cannot wait for the drawing: it passes the pinned level by.
TEST_F(Pins, TheLoaderThreadLeavesAPinnedLevelAlone) {
    t[4]->RequestLevel(0);
    bank.Loader().WaitUntilIdle();
    EXPECT_EQ(fences, 0);
    EXPECT_EQ(t[0]->Level(0).data, pinned);
    EXPECT_EQ(t[1]->Level(0).data, nullptr);
    EXPECT_NE(t[4]->Level(0).data, nullptr);
    EXPECT_TRUE(bank.IsPinned(t[0]->Level(0)));
}

// Deleting a texture with a pinned level and rebuilding the shading tables wait for the fence;
// once the drawing is done (UnpinLevels) neither does.
TEST_F(Pins, DeletingOrChangingTheFogWaitsForTheFence) {
    const float fog[4] = {0.2f, 0.3f, 0.4f, 0};
    bank.Release(t[1]->Slot());  // not pinned
    EXPECT_EQ(fences, 0);
    bank.SetFogColor(fog);
    EXPECT_EQ(fences, 1);

    bank.PinLevel(t[0]->Level(0));
    bank.Release(t[0]->Slot());
    EXPECT_EQ(fences, 2);

    bank.PinLevel(t[2]->Level(0));
    bank.UnpinLevels();
    bank.SetFogColor(fog);
    bank.Release(t[2]->Slot());
    EXPECT_EQ(fences, 2);
}

}  // namespace

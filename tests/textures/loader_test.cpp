// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "pac_bytes.h"
#include "textures/texture_bank.h"

namespace {

class Loader : public ::testing::Test {
protected:
    void SetUp() override { EnterScratchDirectory(); }
    // Writes a texture with the given level sides and returns the name to load it by.
    static std::string Make(const std::string& name, const std::vector<int>& sides) {
        return WriteSquareTexture(name, sides);
    }
};

// Five textures of eight levels each give 40 possible requests, but the loop stops at 33. Textures
// 0 to 3 fill all 32 places, so texture 4's level 0 is the one dropped.
TEST_F(Loader, TheThirtyThirdRequestIsDroppedAndTheRestAreLoaded) {
    TextBankRamp bank(nullptr, Rgb565(), 4 << 20);
    std::vector<Texture*> textures;
    for (int i = 0; i < 5; ++i)
        textures.push_back(bank.Load(Make("ring" + std::to_string(i), {256, 128, 64, 32, 16, 8, 4, 2}).c_str()));

    bank.Loader().Lock();  // the worker cannot take anything meanwhile
    int asked = 0;
    for (Texture* t : textures)
        for (int level = 0; level < 8 && asked < 33; ++level, ++asked) t->RequestLevel(level);
    // The queue holds 32 entries, and a request made when it is full is not queued.
    EXPECT_EQ(bank.Loader().Queued(), 32);
    for (int level = 0; level < 8; ++level) {
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(textures[size_t(i)]->IsRequested(level));
    }
    EXPECT_FALSE(textures[4]->IsRequested(0));  // the 33rd
    // The same level is not queued twice.
    textures[0]->RequestLevel(0);
    EXPECT_EQ(bank.Loader().Queued(), 32);
    bank.Loader().Unlock();

    bank.Loader().WaitUntilIdle();
    EXPECT_EQ(bank.Loader().Taken(), 32);
    EXPECT_EQ(bank.BackgroundLoads(), 32);
    for (int i = 0; i < 4; ++i) {
        for (int level = 0; level < 8; ++level) {
            const PacLevel& l = textures[size_t(i)]->Level(level);
            ASSERT_NE(l.data, nullptr);
            // Each level is checked by its last texel, which must equal (level + index) & 3, the
            // pattern the texture was written with.
            EXPECT_EQ(l.data[l.width * l.height - 1], (level + l.width * l.height - 1) & 3);
            EXPECT_FALSE(textures[size_t(i)]->IsRequested(level));
        }
    }
    EXPECT_EQ(textures[4]->Level(0).data, nullptr);
    // Each background load adds one entry to the LRU order: 4 textures x 8 levels = 32.
    EXPECT_EQ(bank.LruOrder().size(), 32u);
    // The ring wraps: another round of requests works.
    textures[4]->RequestLevel(0);
    bank.Loader().WaitUntilIdle();
    EXPECT_NE(textures[4]->Level(0).data, nullptr);
}

// A cancelled entry stays in the queue and is still taken, so Taken is 2. It loads nothing, so
// BackgroundLoads counts only level 2's load.
TEST_F(Loader, ACancelledRequestWakesTheWorkerOnceAndLoadsNothing) {
    TextBankRamp bank(nullptr, Rgb565(), 1 << 20);
    Texture* t = bank.Load(Make("cancel", {64, 32, 16}).c_str());
    bank.Loader().Lock();
    t->RequestLevel(1);
    t->RequestLevel(2);
    EXPECT_TRUE(t->IsRequested(1));
    t->CancelRequest(1);
    EXPECT_FALSE(t->IsRequested(1));
    EXPECT_TRUE(t->IsRequested(2));
    EXPECT_EQ(bank.Loader().Queued(), 2);  // the cancelled entry still counts until taken
    bank.Loader().Unlock();
    bank.Loader().WaitUntilIdle();
    EXPECT_EQ(bank.Loader().Taken(), 2);
    EXPECT_EQ(bank.BackgroundLoads(), 1);
    EXPECT_EQ(t->Level(1).data, nullptr);
    EXPECT_NE(t->Level(2).data, nullptr);
    EXPECT_FALSE(t->IsRequested(2));
}

// GetLevel loads level 0 at once while the worker is locked out and withdraws the queued request.
// When the worker runs, it does no load, and the LRU order holds just that one level.
TEST_F(Loader, ASynchronousLoadCancelsTheQueuedRequest) {
    TextBankRamp bank(nullptr, Rgb565(), 1 << 20);
    Texture* t = bank.Load(Make("sync", {64, 32}).c_str());
    bank.Loader().Lock();
    t->RequestLevel(0);
    PacLevel* l = bank.GetLevel(t, 0, 0);  // nothing loaded: loads now, withdraws the request
    EXPECT_EQ(l, &t->Level(0));
    EXPECT_FALSE(t->IsRequested(0));
    bank.Unlock();
    bank.Loader().Unlock();
    bank.Loader().WaitUntilIdle();
    // The bank lock from GetLevel is released before the loader is unlocked.
    EXPECT_EQ(bank.BackgroundLoads(), 0);
    EXPECT_EQ(bank.LruOrder().size(), 1u);
}

// The 20 rounds alternate between two cases. Even rounds release texture a after the worker has
// taken at least one entry. Odd rounds destroy the bank with requests still queued.
TEST_F(Loader, DeletingTexturesAndTheBankWhileLoadsRunLeavesNothingBehind) {
    const std::string big = Make("bigload", {1024, 512, 256, 128, 64, 32, 16, 8});
    for (int round = 0; round < 20; ++round) {
        TextBankRamp bank(nullptr, Rgb565(), 4 << 20);
        Texture* a = bank.Load(big.c_str());
        Texture* b = bank.Load(Make("small" + std::to_string(round % 3), {16, 8}).c_str());
        for (int level = 0; level < 8; ++level) a->RequestLevel(level);
        b->RequestLevel(0);
        b->RequestLevel(1);
        if (round % 2 == 0) {
            // The texture goes while its levels are queued or loading.
            while (bank.Loader().Taken() == 0) std::this_thread::yield();
            // After the wait, only b's two levels remain in the LRU order. Releasing b must then
            // give the whole heap back as a single free block.
            bank.Release(a->Slot());
            bank.Loader().WaitUntilIdle();
            EXPECT_EQ(bank.LruOrder().size(), 2u);
            bank.Release(b->Slot());
            EXPECT_EQ(bank.Heap().TotalFree(), bank.Heap().TotalSize());
            EXPECT_EQ(bank.Heap().FreeBlockCount(), 1);
        }
        // Odd rounds: the bank is deleted with requests queued and one loading.
    }
}

// The request for the released texture is still queued when a new texture takes the same slot. It
// must not load into the new texture: level 0 stays empty and BackgroundLoads stays 0.
TEST_F(Loader, ReplacingATextureAtTheSameSlotDropsTheOldRequest) {
    TextBankRamp bank(nullptr, Rgb565(), 1 << 20);
    const std::string one = Make("first", {32, 16});
    const std::string two = Make("second", {32, 16});
    bank.Loader().Lock();
    Texture* a = bank.Load(one.c_str());
    const int32_t slot = a->Slot();
    a->RequestLevel(0);
    bank.Release(slot);
    Texture* b = bank.Load(two.c_str());
    EXPECT_EQ(b->Slot(), slot);
    bank.Loader().Unlock();
    bank.Loader().WaitUntilIdle();
    EXPECT_EQ(b->Level(0).data, nullptr);
    EXPECT_EQ(bank.BackgroundLoads(), 0);
}

}  // namespace

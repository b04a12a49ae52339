// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/settings.h"
#include "pac_bytes.h"
#include "raster/poly_vertex.h"
#include "textures/texture_bank.h"

namespace {

class Bank : public ::testing::Test {
protected:
    void SetUp() override { EnterScratchDirectory(); }
    static std::string Make(const std::string& name, const std::vector<int>& sides) {
        return WriteSquareTexture(name, sides);
    }
};

TEST_F(Bank, SharesTexturesByExactNameAndCountsReferences) {
    const std::string name = Make("shared", {8, 4, 2});
    TextBankRamp bank(nullptr, Rgb565(), 1 << 20);
    Texture* a = bank.Load(name.c_str());
    Texture* b = bank.Load(name.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(bank.RefCount(a->Slot()), 2);
    EXPECT_STREQ(a->Name(), name.c_str());
    EXPECT_EQ(a->LevelCount(), 3);
    EXPECT_EQ(a->Width(1), 4);
    EXPECT_EQ(a->Height(2), 2);
    EXPECT_EQ(a->Width(5), 0);
    EXPECT_FALSE(a->IsTranslucent());

    // Letter case matters, and a ".paa" name never matches a stored ".pac" one.
    Make("SHARED", {8, 4, 2});
    Texture* upper = bank.Load("data/SHARED.pac");
    EXPECT_NE(upper, a);
    Texture* paa1 = bank.Load("data/shared.paa");
    Texture* paa2 = bank.Load("data/shared.paa");
    EXPECT_NE(paa1, a);
    EXPECT_NE(paa1, paa2);
    EXPECT_STREQ(paa1->Name(), "data/shared.pac");

    const int32_t slot = a->Slot();
    EXPECT_EQ(bank.AddRef(slot), slot);
    bank.Release(slot);
    bank.Release(slot);
    EXPECT_EQ(bank.SlotTexture(slot), a);
    bank.Release(slot);
    EXPECT_EQ(bank.SlotTexture(slot), nullptr);
    // The ".paa" loads stored the ".pac" name, so they now answer for it.
    EXPECT_EQ(bank.Load(name.c_str()), paa1);
    // The freed slot is the lowest free one and is used again.
    Texture* again = bank.Load(Make("another", {2}).c_str());
    EXPECT_EQ(again->Slot(), slot);
    bank.Release(-1);
    bank.Release(TextBankRamp::SlotCount);
}

TEST_F(Bank, ReturnsNullWhenAllSlotsAreTaken) {
    TextBankRamp bank(nullptr, Rgb565(), 1 << 16);
    const std::string name = Make("one", {2});
    for (int i = 0; i < TextBankRamp::SlotCount; ++i)
        ASSERT_NE(bank.Load("data/one.paa"), nullptr) << i;  // a new texture each time
    EXPECT_EQ(bank.Load("data/one.paa"), nullptr);
    EXPECT_NE(bank.Load(name.c_str()), nullptr);  // an existing name is still shared
}

TEST_F(Bank, RampsAreSharedByEqualPalettesAndCoverAllIndices) {
    PacBytes small, large, other;
    small.Palette({0x102030, 0x405060}).LevelOf(2, 2, [](int) { return 0; }).Terminator();
    large.Palette({0x102030, 0x405060, 0xFFFFFF}).LevelOf(2, 2, [](int) { return 0; }).Terminator();
    other.Palette({0x405060, 0x102030}).LevelOf(2, 2, [](int) { return 0; }).Terminator();
    large.WriteTo("data/large.pac");
    small.WriteTo("data/small.pac");
    other.WriteTo("data/other.pac");

    TextBankRamp bank(nullptr, Rgb565(), 1 << 16);
    Texture* l = bank.Load("data/large.pac");
    Texture* s = bank.Load("data/small.pac");
    Texture* o = bank.Load("data/other.pac");
    EXPECT_EQ(s->Ramp(), l->Ramp());  // its colours are the first ones of the larger palette
    EXPECT_NE(o->Ramp(), l->Ramp());
    EXPECT_EQ(l->Ramp()->refCount, 2);

    const ShadeRamp* ramp = o->Ramp();
    EXPECT_EQ(ramp->count, 2);
    EXPECT_EQ(ramp->tables[0], bank.ShadeTables().TableFor(Colour15(0x405060)));
    EXPECT_EQ(ramp->tables[1], bank.ShadeTables().TableFor(Colour15(0x102030)));
    // The tables are shared by colour: the same colour at another index, same table.
    EXPECT_EQ(ramp->tables[1], l->Ramp()->tables[0]);
    for (int i = 2; i < 256; ++i) ASSERT_EQ(ramp->tables[i], ramp->tables[0]) << i;
    EXPECT_EQ(o->Level(0).shadeRows, ramp->rows->data());

    // The ramp outlives the texture that made it while another one uses it.
    bank.Release(l->Slot());
    EXPECT_EQ(s->Ramp()->refCount, 1);
    EXPECT_EQ(s->Ramp()->tables[0], bank.ShadeTables().TableFor(Colour15(0x102030)));
}

TEST_F(Bank, GetLevelPrefersFinerLoadedLevelsAndSubstitutesWithoutWaiting) {
    const std::string name = Make("chain", {16, 8, 4, 2});
    TextBankRamp bank(nullptr, Rgb565(), 1 << 20);
    Texture* t = bank.Load(name.c_str());

    // Nothing loaded: level 2 is loaded at once.
    PacLevel* two = bank.GetLevel(t, 2, 2);
    ASSERT_EQ(two, &t->Level(2));
    EXPECT_NE(two->data, nullptr);
    EXPECT_EQ(two->data[0], 2);  // (level + texel) & 3
    EXPECT_EQ(two->data[5], 3);
    EXPECT_EQ(bank.Loader().Queued(), 0);
    EXPECT_EQ(bank.BytesThisFrame(), 16);
    bank.Unlock();

    // Level 2 loaded, level 1 wanted: the coarser level 2 is drawn and level 1 requested.
    PacLevel* sub = bank.GetLevel(t, 1, 1);
    EXPECT_EQ(sub, &t->Level(2));
    EXPECT_TRUE(t->IsRequested(1));
    EXPECT_EQ(bank.Loader().Queued(), 1);
    EXPECT_EQ(bank.BytesThisFrame(), 16 + 64);
    // Asking again while queued does not queue twice but still counts the bytes.
    bank.GetLevel(t, 1, 1);
    EXPECT_EQ(bank.Loader().Queued(), 1);
    EXPECT_EQ(bank.BytesThisFrame(), 16 + 64 + 64);
    bank.Unlock();
    bank.Unlock();
    bank.Loader().WaitUntilIdle();
    EXPECT_FALSE(t->IsRequested(1));
    ASSERT_NE(t->Level(1).data, nullptr);
    EXPECT_EQ(t->Level(1).data[0], 1);

    // GetLevel(t, 3, 0) with finer levels present: the finest one in range wins, no request.
    PacLevel* fine = bank.GetLevel(t, 3, 0);
    EXPECT_EQ(fine, &t->Level(1));
    EXPECT_FALSE(t->IsRequested(3));
    bank.Unlock();
    // Out of range, and a null texture.
    EXPECT_EQ(bank.GetLevel(t, 4, 0), nullptr);
    EXPECT_EQ(bank.GetLevel(nullptr, 0, 0), nullptr);
    EXPECT_EQ(bank.Loader().Queued(), 0);
}

TEST_F(Bank, FinerSubstituteWhenNoCoarserLevelIsLoaded) {
    const std::string name = Make("finer", {16, 8, 4, 2});
    TextBankRamp bank(nullptr, Rgb565(), 1 << 20);
    Texture* t = bank.Load(name.c_str());
    ASSERT_NE(bank.GetLevel(t, 0, 0), nullptr);
    bank.Unlock();
    // minLevel 2 excludes level 0 from the "finer wins" rule, but it is still the substitute.
    EXPECT_EQ(bank.GetLevel(t, 2, 2), &t->Level(0));
    EXPECT_TRUE(t->IsRequested(2));
    bank.Unlock();
}

TEST_F(Bank, SubstitutesAreTheNearestCoarserLevelFirstThenTheNearestFiner) {
    struct Case {
        const char* what;
        std::vector<int> loaded;
        int level, minLevel;
        int expected;  // level returned
        bool requested;
    } cases[] = {
        {"nearest coarser", {0, 3, 4}, 2, 2, 3, true},
        {"coarser before finer", {0, 1, 4}, 2, 2, 4, true},
        {"nearest finer below minLevel", {0, 1}, 3, 2, 1, true},
        {"finest level in range wins", {1, 2}, 3, 1, 1, false},
        {"wanted level present", {2, 3}, 3, 3, 3, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        TextBankRamp bank(nullptr, Rgb565(), 1 << 20);
        Texture* t = bank.Load(Make("near" + std::to_string(n++), {32, 16, 8, 4, 2}).c_str());
        for (int l : c.loaded) ASSERT_EQ(t->LoadLevelNow(l), 0) << c.what;
        bank.Loader().Lock();  // keeps the worker from taking the request
        EXPECT_EQ(bank.GetLevel(t, c.level, c.minLevel), &t->Level(c.expected)) << c.what;
        bank.Unlock();
        EXPECT_EQ(t->IsRequested(c.level), c.requested) << c.what;
        bank.Loader().Unlock();
    }
}

TEST_F(Bank, LoadingAPresentLevelAgainKeepsOneNodeForIt) {
    TextBankRamp bank(nullptr, Rgb565(), 2 * 256);
    Texture* t = bank.Load(Make("twice", {16, 8}).c_str());
    ASSERT_EQ(t->LoadLevelNow(0), 0);
    const uint8_t* pixels = t->Level(0).data;
    ASSERT_EQ(t->LoadLevelNow(0), 0);
    EXPECT_EQ(t->Level(0).data, pixels);
    using Order = std::vector<std::pair<const Texture*, int32_t>>;
    EXPECT_EQ(bank.LruOrder(), (Order{{t, 0}}));
    // Once the texture is gone no node may still name it.
    bank.Release(t->Slot());
    EXPECT_EQ(bank.LruOrder().size(), 0u);
    EXPECT_EQ(bank.Heap().TotalFree(), bank.Heap().TotalSize());
}

TEST_F(Bank, FrameBudgetAllowsTheFirstRequestWhateverItsSize) {
    const std::string a = Make("budgetA", {256, 128, 64, 32});
    const std::string b = Make("budgetB", {256, 128, 64, 32});
    TextBankRamp bank(nullptr, Rgb565(), 1 << 20);
    Texture* ta = bank.Load(a.c_str());
    Texture* tb = bank.Load(b.c_str());
    bank.Loader().Lock();  // keeps the worker from taking requests while we look
    ASSERT_NE(bank.GetLevel(ta, 3, 3), nullptr);
    bank.Unlock();
    ASSERT_NE(bank.GetLevel(tb, 3, 3), nullptr);
    bank.Unlock();

    bank.BytesThisFrame() = 0;
    EXPECT_EQ(bank.GetLevel(ta, 0, 0), &ta->Level(3));  // 65536 bytes, first of the frame
    EXPECT_TRUE(ta->IsRequested(0));
    EXPECT_EQ(bank.BytesThisFrame(), 65536);
    bank.Unlock();
    EXPECT_EQ(bank.GetLevel(tb, 2, 2), &tb->Level(3));  // over the budget now
    EXPECT_FALSE(tb->IsRequested(2));
    EXPECT_EQ(bank.BytesThisFrame(), 65536);
    bank.Unlock();

    bank.BytesThisFrame() = 16384 - 4096;  // exactly fits
    bank.GetLevel(tb, 2, 2);
    EXPECT_TRUE(tb->IsRequested(2));
    EXPECT_EQ(bank.BytesThisFrame(), 16384);
    bank.Unlock();
    bank.GetLevel(tb, 1, 1);  // 16384 more: refused
    EXPECT_FALSE(tb->IsRequested(1));
    bank.Unlock();
    bank.Loader().Unlock();
}

TEST_F(Bank, PreloadLoadsOnlyLevelsUpTo64Texels) {
    const std::string name = Make("preload", {256, 128, 64, 32});
    const std::string flat = Make("flat", {128, 64});
    TextBankRamp bank(nullptr, Rgb565(), 1 << 20);
    Texture* t = bank.Load(name.c_str());
    Texture* f = bank.Load(flat.c_str());
    bank.PreloadSmallLevels();
    EXPECT_EQ(t->Level(0).data, nullptr);
    EXPECT_EQ(t->Level(1).data, nullptr);
    ASSERT_NE(t->Level(2).data, nullptr);
    ASSERT_NE(t->Level(3).data, nullptr);
    EXPECT_EQ(t->Level(3).data[1], (3 + 1) & 3);
    EXPECT_EQ(f->Level(0).data, nullptr);
    EXPECT_NE(f->Level(1).data, nullptr);
    EXPECT_EQ(bank.LruOrder().size(), 3u);
}

TEST_F(Bank, EvictsLeastRecentlyUsedLevelsAndTheCurrentFramesLast) {
    // Five one-level textures of 4096 bytes; the pool holds four.
    std::vector<Texture*> t;
    TextBankRamp bank(nullptr, Rgb565(), 4 * 4096);
    for (int i = 0; i < 5; ++i) {
        t.push_back(bank.Load(Make("lru" + std::to_string(i), {64}).c_str()));
        ASSERT_EQ(t.back()->LevelCount(), 1);
    }
    auto use = [&](int i) {
        PacLevel* l = bank.GetLevel(t[size_t(i)], 0, 0);
        ASSERT_NE(l, nullptr) << i;
        bank.Unlock();
    };
    for (int i = 0; i < 4; ++i) use(i);
    use(1);
    use(0);  // used in the current frame
    using Order = std::vector<std::pair<const Texture*, int32_t>>;
    EXPECT_EQ(bank.LruOrder(), (Order{{t[2], 0}, {t[3], 0}, {t[1], 0}, {t[0], 0}}));

    use(4);
    EXPECT_EQ(t[2]->Level(0).data, nullptr);
    EXPECT_EQ(bank.LruOrder(), (Order{{t[3], 0}, {t[1], 0}, {t[0], 0}, {t[4], 0}}));
    use(2);
    EXPECT_EQ(t[3]->Level(0).data, nullptr);
    use(3);
    EXPECT_EQ(t[1]->Level(0).data, nullptr);
    EXPECT_NE(t[0]->Level(0).data, nullptr);
    EXPECT_EQ(bank.LruOrder(), (Order{{t[0], 0}, {t[4], 0}, {t[2], 0}, {t[3], 0}}));

    // Deleting a texture gives its levels back at once.
    bank.Release(t[4]->Slot());
    EXPECT_EQ(bank.Heap().LargestFree(), 4096);
    EXPECT_EQ(bank.LruOrder().size(), 3u);
}

TEST_F(Bank, ALevelThatDoesNotFitLeavesNothingDrawnAndNothingEvictedForNothing) {
    TextBankRamp bank(nullptr, Rgb565(), 4096);
    Texture* small = bank.Load(Make("fits", {32}).c_str());
    Texture* big = bank.Load(Make("toobig", {128}).c_str());
    ASSERT_NE(bank.GetLevel(small, 0, 0), nullptr);
    bank.Unlock();
    EXPECT_EQ(bank.GetLevel(big, 0, 0), nullptr);  // evicts all, still does not fit
    EXPECT_EQ(bank.LruOrder().size(), 0u);
    EXPECT_EQ(bank.Heap().LargestFree(), 4096);
    // The lock was released with the null result.
    std::thread other([&] {
        EXPECT_NE(bank.GetLevel(small, 0, 0), nullptr);
        bank.Unlock();
    });
    other.join();

    TextBankRamp none(nullptr, Rgb565(), 0);
    Texture* n = none.Load(Make("nomem", {4, 2}).c_str());
    EXPECT_EQ(none.GetLevel(n, 0, 0), nullptr);
}

TEST_F(Bank, SetFogColorRebuildsTheSharedTables) {
    PacBytes p;
    p.Palette({0x000000}).LevelOf(2, 2, [](int) { return 0; }).Terminator().WriteTo("data/black.pac");
    TextBankRamp bank(nullptr, Rgb565(), 1 << 16);
    Texture* t = bank.Load("data/black.pac");
    const uint16_t* table = t->Ramp()->tables[0];
    const float white[4] = {1, 1, 1, 1};
    bank.SetFogColor(white);
    EXPECT_EQ(t->Ramp()->tables[0], table);
    EXPECT_EQ(table[32 + 31], 0xFFFF);  // black fogged all the way reaches the fog colour
    EXPECT_EQ(table[5], 0);
    // The rows the rasterizer reads follow, for every palette index.
    const uint16_t* rows = t->Level(0).shadeRows;
    for (int texel = 0; texel < ShadeRowLength; ++texel) {
        ASSERT_EQ(rows[(32 + 31) * ShadeRowLength + texel], 0xFFFF) << texel;
        ASSERT_EQ(rows[5 * ShadeRowLength + texel], 0) << texel;
    }
}

// ---- level choice ---------------------------------------------------------------------------

// A screen square of `side` pixels mapped to the whole texture, corners clockwise.
std::vector<PolyVertex> Square(float side) {
    std::vector<PolyVertex> v(4);
    const float xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        v[size_t(i)].sx = 100 + side * xy[i][0];
        v[size_t(i)].sy = 50 + side * xy[i][1];
        v[size_t(i)].u = xy[i][0];
        v[size_t(i)].v = xy[i][1];
        v[size_t(i)].projected = 1;
    }
    return v;
}

class LevelChoice : public Bank {
protected:
    void SetUp() override {
        Bank::SetUp();
        saved = settings;
    }
    void TearDown() override { settings = saved; }
    Settings saved;
};

TEST_F(LevelChoice, OneTexelPerPixelPicksLevelZero) {
    TextBankRamp bank(nullptr, Rgb565(), 1 << 20);
    Texture* t = bank.Load(Make("choice64", {64, 32, 16, 8, 4, 2}).c_str());
    // clang-format off
    struct Case {
        float side;
        int level;
    } cases[] = {{64, 0},    {128, 0},      {63, 1},     {32, 1}, {31.9f, 2},
                 {16, 2},    {2, 5},        {0.5f, 5},
                 // 16383.7 and 16383.4 units: rounded to the nearest, not cut
                 {63.9995f, 0},
                 {63.999f, 1}};
    // clang-format on
    for (const Case& c : cases) {
        const auto v = Square(c.side);
        const TextureLevelChoice got = ChooseTextureLevel(*t, -1, -1, 0, v.data(), 4, 256, 0);
        EXPECT_EQ(got.level, c.level) << c.side;
        EXPECT_EQ(got.minLevel, c.level) << c.side;
    }
    // The areas are summed per triangle as the polygon is drawn, (0, 3, 1) then (1, 3, 2),
    // each taken positive: with corner 2 pulled inside the texture square the texture area
    // is 1.5 (ratio 8533: level 1). Another diagonal, or one signed sum, would give 0.5.
    auto dart = Square(40);
    dart[2].u = dart[2].v = 0.25f;
    EXPECT_EQ(ChooseTextureLevel(*t, -1, -1, 0, dart.data(), 4, 256, 0).level, 1);

    // Degenerate texture coordinates or fewer than three corners: the coarsest level.
    auto flat = Square(64);
    for (auto& p : flat) p.u = 0.5f;
    EXPECT_EQ(ChooseTextureLevel(*t, -1, -1, 0, flat.data(), 4, 256, 0).level, 5);
    EXPECT_EQ(ChooseTextureLevel(*t, -1, -1, 0, flat.data(), 2, 256, 0).level, 5);
}

TEST_F(LevelChoice, SizeCapDropAndShadowFaces) {
    TextBankRamp bank(nullptr, Rgb565(), 1 << 20);
    Texture* big = bank.Load(Make("choice512", {512, 256, 128, 64, 32, 16, 8, 4}).c_str());
    const auto v = Square(1024);
    TextureLevelChoice c = ChooseTextureLevel(*big, -1, -1, 0, v.data(), 4, 256, 0);
    EXPECT_EQ(c.level, 1);  // level 0 is never used with a cap of 256
    EXPECT_EQ(c.minLevel, 1);
    c = ChooseTextureLevel(*big, -1, -1, 0, v.data(), 4, 512, 0);
    EXPECT_EQ(c.level, 0);
    c = ChooseTextureLevel(*big, -1, -1, 0, v.data(), 4, 1, 0);
    EXPECT_EQ(c.minLevel, 7);
    // The cap counts from the chosen level's size: level 1 (256) under a cap of 128.
    c = ChooseTextureLevel(*big, -1, -1, 0, Square(256).data(), 4, 128, 0);
    EXPECT_EQ(c.minLevel, 2);
    EXPECT_EQ(c.level, 2);

    // Drop: dropDownShift 2 scaled by the drop factor, rounded to nearest (halves to even).
    settings.dropDownShift = 2;
    // clang-format off
    const float drops[][2] = {{0.0f, 0}, {0.2f, 0}, {0.25f, 0}, {0.3f, 1},
                              {0.5f, 1}, {0.75f, 2}, {1.0f, 2}};
    // clang-format on
    for (const auto& d : drops) {
        c = ChooseTextureLevel(*big, -1, -1, 0, v.data(), 4, 512, d[0]);
        EXPECT_EQ(c.level, int(d[1])) << d[0];
        EXPECT_EQ(c.minLevel, 0);
    }
    // The drop never goes below the size cap's level nor past the coarsest level.
    EXPECT_EQ(ChooseTextureLevel(*big, -1, -1, 0, v.data(), 4, 256, 0.5f).level, 1);
    settings.dropDownShift = 9;
    EXPECT_EQ(ChooseTextureLevel(*big, -1, -1, 0, v.data(), 4, 256, 1.0f).level, 7);

    // Shadow faces without a transparent colour keep the coarsest level.
    c = ChooseTextureLevel(*big, -1, -1, FaceFlagShadowLevel, v.data(), 4, 256, 0);
    EXPECT_EQ(c.level, 7);
    EXPECT_EQ(c.minLevel, 7);
    PacBytes p;
    p.Palette({0x808080, 0xFF00FF}).LevelOf(64, 64, [](int) { return 0; });
    p.LevelOf(32, 32, [](int) { return 1; }).Terminator().WriteTo("data/blob.pac");
    Texture* blob = bank.Load("data/blob.pac");
    EXPECT_EQ(ChooseTextureLevel(*blob, -1, -1, FaceFlagShadowLevel, Square(64).data(), 4, 256, 0).level, 0);

    // Given levels are only clamped.
    const TextureLevelChoice given[][2] = {
        {{10, 0}, {7, 0}}, {{2, -3}, {2, 0}}, {{1, 4}, {4, 4}}, {{-0, 0}, {0, 0}},
        // the level is capped at the coarsest one before minLevel raises it
        {{10, 9}, {9, 9}}};
    for (const auto& g : given) {
        c = ChooseTextureLevel(*big, g[0].level, g[0].minLevel, 0, v.data(), 4, 256, 0);
        EXPECT_EQ(c.level, g[1].level) << g[0].level << "," << g[0].minLevel;
        EXPECT_EQ(c.minLevel, g[1].minLevel) << g[0].level << "," << g[0].minLevel;
    }
}

TEST_F(LevelChoice, LockTextureLevelLocksTheChosenLevel) {
    TextBankRamp bank(nullptr, Rgb565(), 1 << 20);
    Texture* t = bank.Load(Make("lock64", {64, 32, 16}).c_str());
    const auto v = Square(32);
    PacLevel* l = LockTextureLevel(bank, t, -1, -1, 0, v.data(), 4, 256, 0);
    EXPECT_EQ(l, &t->Level(1));
    bank.Unlock();
    EXPECT_EQ(LockTextureLevel(bank, nullptr, -1, -1, 0, v.data(), 4, 256, 0), nullptr);
}

}  // namespace

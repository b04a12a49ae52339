// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>

#include "core/file_buffer.h"
#include "pac_bytes.h"
#include "textures/pac_level.h"
#include "textures/texture_bank.h"
#include "textures/texture_palette.h"

namespace {

// A FileBuffer over bytes held by the test.
struct Buffer : FileBuffer {
    // Copies the bytes into a block from malloc, asking for one byte when the vector is empty
    // rather than zero. Reading starts at position 0 with the failure flag clear.
    explicit Buffer(const std::vector<uint8_t>& bytes) {
        size = int32_t(bytes.size());
        data = static_cast<uint8_t*>(malloc(bytes.empty() ? 1 : bytes.size()));
        if (!bytes.empty()) memcpy(data, bytes.data(), bytes.size());
        position = 0;
        failed = false;
    }
};

class TextureFiles : public ::testing::Test {
protected:
    // Each test first calls EnterScratchDirectory. The tests below write their .pac files under
    // the relative path data/.
    void SetUp() override { EnterScratchDirectory(); }
};

// A palette entry counts as transparent when it is exactly 0xFF00FF or 0x00FFFF, and the last such
// entry sets transparentIndex. 0xFF00FE is one bit off, so the "none" case keeps -1.
TEST(Palette, ReadsColoursKeysAndTheLastTransparentEntry) {
    struct Case {
        const char* what;
        std::vector<uint32_t> colours;
        int transparent;
    } cases[] = {
        {"none", {0x000000, 0xFFFFFF, 0xFF00FE}, -1},
        {"magenta", {0x123456, 0xFF00FF, 0x000000}, 1},
        {"cyan", {0x00FFFF, 0x010203}, 0},
        {"both: the later wins", {0x00FFFF, 0xFF00FF, 0x111111}, 1},
        {"both, cyan later", {0xFF00FF, 0x222222, 0x00FFFF}, 2},
    };
    for (const Case& c : cases) {
        Buffer file(PacBytes().Palette(c.colours).Terminator().bytes);
        TexturePalette palette;
        ASSERT_EQ(ReadPalette(file, palette), 0) << c.what;
        ASSERT_EQ(palette.count, int(c.colours.size())) << c.what;
        for (size_t i = 0; i < c.colours.size(); ++i) {
            EXPECT_EQ(palette.colours[i], c.colours[i]) << c.what;
            EXPECT_EQ(palette.colour15[i], Colour15(c.colours[i])) << c.what;
        }
        EXPECT_EQ(palette.transparentIndex, c.transparent) << c.what;
        // The reader takes two count bytes and then three bytes per colour, and stops before the
        // terminator. Three colours leave the position at 2 + 9 = 11.
        EXPECT_EQ(file.position, 2 + 3 * int(c.colours.size()));
    }
    // Colour15 keeps the top five bits of each channel, with red highest. 0x08F010 gives red
    // 0x08>>3 = 1, green 0xF0>>3 = 30 and blue 0x10>>3 = 2. 0xF8F8F8 gives 31 in all three, which
    // is 0x7FFF.
    EXPECT_EQ(Colour15(0xF8F8F8), 0x7FFF);
    EXPECT_EQ(Colour15(0x08F010), (1 << 10) | (30 << 5) | 2);
}

// Each entry is read blue, green, red. The bytes 255,255,0 have red 0, so they become 0x00FFFF.
// Both entries are transparent colours, and the later one, index 1, wins.
TEST(Palette, FileOrderIsBlueGreenRed) {
    // Stored as (255, 0, 255) and (255, 255, 0): magenta and cyan.
    Buffer file(PacBytes().Le16(2).U8(255).U8(0).U8(255).U8(255).U8(255).U8(0).Terminator().bytes);
    TexturePalette palette;
    ASSERT_EQ(ReadPalette(file, palette), 0);
    EXPECT_EQ(palette.colours[0], 0xFF00FFu);
    EXPECT_EQ(palette.colours[1], 0x00FFFFu);
    EXPECT_EQ(palette.transparentIndex, 1);
}

// A count above 256 returns 1. A read that runs out of bytes returns -1, and so does a whole
// palette with nothing after its entries. Counts of 0 and 256 are both within range.
TEST(Palette, BadCountsAndShortFiles) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int result;
    } cases[] = {
        {"count 256 accepted", PacBytes().Palette(std::vector<uint32_t>(256, 7)).Terminator().bytes, 0},
        {"count 257", PacBytes().Le16(257).Append(std::vector<uint8_t>(800, 0)).bytes, 1},
        {"count 0xFFFF", PacBytes().Le16(0xFFFF).Terminator().bytes, 1},
        {"entries cut short", PacBytes().Le16(3).U8(1).U8(2).U8(3).U8(4).bytes, -1},
        {"nothing follows", PacBytes().Palette({1, 2}).bytes, -1},
        {"one count byte", PacBytes().U8(0).bytes, -1},
        {"count 0, nothing follows", PacBytes().Le16(0).bytes, -1},
    };
    for (const Case& c : cases) {
        Buffer a(c.bytes);
        TexturePalette palette;
        // On any nonzero result, ReadPalette must leave palette.count at 0.
        EXPECT_EQ(ReadPalette(a, palette), c.result) << c.what;
        if (c.result != 0) {
            EXPECT_EQ(palette.count, 0) << c.what;
        }
        Buffer b(c.bytes);
        // SkipPalette is run on a fresh copy of the bytes. It must give the same result as
        // ReadPalette and, on success, stop at the same position.
        EXPECT_EQ(SkipPalette(b), c.result) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(b.position, a.position) << c.what;
        }
    }
}

TEST(PacName, OnlyAPaaExtensionFromTheFirstDotIsReplaced) {
    const std::pair<const char*, const char*> cases[] = {
        {"tree.paa", "tree.pac"},
        {"tree.PAA", "tree.pac"},
        {"data\\tree.PaA", "data\\tree.pac"},
        {"data.old\\tree.paa", "data.old\\tree.paa"},
        {"tree.pac", "tree.pac"},
        {"tree.paa.bak", "tree.paa.bak"},
        {"tree", "tree"},
        {"tree.paax", "tree.paax"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(PacFileName(in), out) << in;
}

// Decodes one level record into a buffer with guard bytes on both sides.
struct Decoded {
    // This is DecodePacLevel's return value: 0 for a decoded level, 1 at the terminator record and
    // -1 on a bad or short record.
    int result;
    std::vector<uint8_t> texels;
    // This is false if any of the 32 guard bytes on either side of the level stopped being 0xEE.
    bool guardsIntact;
};
// The output holds width*height texels with 32 bytes of 0xEE before and after them, and the
// decoder writes from offset 32. For a 16 x 9 level that is 144 texels in a 208-byte vector, and
// the texels are copied out before the guards are checked.
Decoded Decode(const std::vector<uint8_t>& record, int width, int height) {
    Buffer file(record);
    const int n = width * height;
    std::vector<uint8_t> out(size_t(n) + 64, 0xEE);
    Decoded d;
    d.result = DecodePacLevel(file, out.data() + 32, width, height);
    d.texels.assign(out.begin() + 32, out.begin() + 32 + n);
    d.guardsIntact = true;
    for (int i = 0; i < 32; ++i)
        if (out[size_t(i)] != 0xEE || out[size_t(32 + n + i)] != 0xEE) d.guardsIntact = false;
    return d;
}

// A byte with the high bit set starts a run of (b & 0x7F) + 1 copies of the next byte, so 0x82
// gives three and 0x89 gives ten. A byte below 0x80 starts b + 1 literal bytes. Together they make
// 128 + 1 + 3 + 2 + 10 = 144 texels, exactly 16 x 9.
TEST(Decode, RunsAndLiteralsAcrossRows) {
    // 0xFF 0x07: 128 texels of 7; 0x00: one literal; a run of 3 crossing the row boundary.
    PacBytes level;
    level.Level(16, 9, {0xFF, 0x07, 0x00, 0x09, 0x82, 0x05, 0x01, 0x0A, 0x0B, 0x89, 0x03});
    level.Terminator();
    const Decoded d = Decode(level.bytes, 16, 9);
    ASSERT_EQ(d.result, 0);
    std::vector<uint8_t> expected(128, 7);
    expected.push_back(9);
    expected.insert(expected.end(), {5, 5, 5, 10, 11});
    expected.insert(expected.end(), 10, 3);
    EXPECT_EQ(d.texels, expected);
    EXPECT_TRUE(d.guardsIntact);
}

// A run or literal that overflows the level is cut at the last texel and still returns 0. Every
// failing case must return -1 without touching the guards. These include a record with no bytes
// after it, a width of 1 or 4097, and a record whose sides exceed the size it is decoded with.
TEST(Decode, DamagedRecordsNeverWritePastTheLevel) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int width, height;  // the size the level was scanned with
        int result;
    } cases[] = {
        {"run longer than the level is cut",
         PacBytes().Level(4, 2, {0x82, 1, 0xFF, 2}).Terminator().bytes, 4, 2, 0},
        {"literal longer than the level is cut",
         PacBytes().Level(2, 2, {0x7F}).Append(std::vector<uint8_t>(128, 4)).Terminator().bytes,
         2, 2, 0},
        {"ends at the last byte of the file", PacBytes().Level(2, 2, {0x83, 6}).bytes, 2, 2, -1},
        {"run value missing", PacBytes().Level(2, 2, {0x83}).bytes, 2, 2, -1},
        {"literal cut short", PacBytes().Level(4, 4, {0x0F, 1, 2, 3}).bytes, 4, 4, -1},
        {"texels missing", PacBytes().Level(4, 4, {0x80, 1}).bytes, 4, 4, -1},
        {"width 1", PacBytes().Level(1, 4, {0x83, 1}).Terminator().bytes, 1, 4, -1},
        {"width 4097", PacBytes().Level(4097, 2, {0x80, 1}).Terminator().bytes, 4097, 2, -1},
        {"record larger than the scanned level",
         PacBytes().Level(8, 8, {0xBF, 1}).Terminator().bytes, 4, 4, -1},
        {"terminator", PacBytes().Terminator().Terminator().bytes, 2, 2, 1},
        {"header cut short", PacBytes().Le16(2).U8(2).bytes, 2, 2, -1},
    };
    for (const Case& c : cases) {
        const Decoded d = Decode(c.bytes, c.width, c.height);
        EXPECT_EQ(d.result, c.result) << c.what;
        EXPECT_TRUE(d.guardsIntact) << c.what;
    }
    // In the first case, 0x82 1 writes three 1s and 0xFF 2 asks for 128 2s, which are cut to the
    // five texels that remain. In the second, the 128-byte literal is cut to 2 x 2 = 4 texels.
    EXPECT_EQ(Decode(cases[0].bytes, 4, 2).texels, (std::vector<uint8_t>{1, 1, 1, 2, 2, 2, 2, 2}));
    EXPECT_EQ(Decode(cases[1].bytes, 2, 2).texels, (std::vector<uint8_t>{4, 4, 4, 4}));
}

// 0x85 3 gives six 3s, 0x02 gives the three literals 4, 5, 6, and 0xFF 9 fills the remaining 55
// texels, so 6 + 3 + 55 = 64. Every cut that drops four or more trailing bytes must return -1
// without writing outside the level.
TEST(Decode, EveryTruncationOfAGoodFileFailsInsideTheBuffer) {
    PacBytes file;
    file.Level(8, 8, {0x85, 3, 0x02, 4, 5, 6, 0xFF, 9}).Terminator();
    const std::vector<uint8_t> whole = file.bytes;
    ASSERT_EQ(Decode(whole, 8, 8).result, 0);
    for (size_t cut = 0; cut < whole.size() - 4; ++cut) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
        const Decoded d = Decode(part, 8, 8);
        EXPECT_EQ(d.result, -1) << "cut at " << cut;
        EXPECT_TRUE(d.guardsIntact);
    }
}

TEST(ScanHeader, LevelsTerminatorAndBadWidths) {
    Buffer good(PacBytes().Level(4, 2, {0x87, 1}).Terminator().bytes);
    PacLevel level;
    EXPECT_EQ(level.ScanHeader(good, 0), 0);
    EXPECT_EQ(level.width, 4);
    EXPECT_EQ(level.height, 2);
    // ScanHeader reads two 16-bit sides and a 24-bit packed size, the layout the "past" buffer
    // below builds by hand. It then moves past the packed bytes: 7 header bytes + 2 = 9.
    EXPECT_EQ(good.position, 9);
    PacLevel end;
    EXPECT_EQ(end.ScanHeader(good, 0), 1);

    // Widths of 0, 1, 4097 and 0xFFFF are all refused.
    for (int width : {0, 1, 4097, 0xFFFF}) {
        Buffer bad(PacBytes().Level(width, 4, {0x80, 1}).Terminator().bytes);
        PacLevel l;
        // data is set to a non-null value first, so the test can see that a failed scan clears it
        // along with both sides.
        l.data = reinterpret_cast<uint8_t*>(&l);
        EXPECT_EQ(l.ScanHeader(bad, 0), -1) << width;
        EXPECT_EQ(l.width, 0);
        EXPECT_EQ(l.height, 0);
        EXPECT_EQ(l.data, nullptr);
    }

    // A packed size past the end fails the buffer: the next record cannot be read.
    Buffer past(PacBytes().Le16(4).Le16(4).Le24(1000).U8(0x8F).U8(1).Terminator().bytes);
    // The first scan's result is not checked. Only the failed buffer it leaves behind matters,
    // because every later scan on that buffer returns -1.
    PacLevel first, second;
    first.ScanHeader(past, 0);
    EXPECT_TRUE(past.failed);
    EXPECT_EQ(second.ScanHeader(past, 0), -1);

    Buffer skip(PacBytes().Level(4, 2, {0x87, 1}).Terminator().bytes);
    // SkipLevel returns 0 after passing a level, 1 at the terminator and -1 once the bytes are
    // used up.
    EXPECT_EQ(PacLevel{}.SkipLevel(skip), 0);
    EXPECT_EQ(PacLevel{}.SkipLevel(skip), 1);
    EXPECT_EQ(PacLevel{}.SkipLevel(skip), -1);
}

// Level counting as the bank does it when a texture is first loaded.
TEST_F(TextureFiles, LevelCountingStopsAtASideOfOneAndAfterEightRecords) {
    // A level with a side of 1 is not counted, and counting stops there even if larger levels
    // follow. A width of 5 still counts. Without a terminator, the ninth record is not read.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> sizes;
        bool terminated;
        int count;
    } cases[] = {
        {"no levels", {}, true, 0},
        {"full chain", {{16, 16}, {8, 8}, {4, 4}, {2, 2}}, true, 4},
        {"4 x 1 ends the list", {{8, 4}, {4, 2}, {4, 1}, {2, 2}}, true, 2},
        {"2 x 1 ends it too", {{8, 8}, {4, 4}, {2, 1}, {2, 2}}, true, 2},
        {"nine records: eight read", {{512, 2}, {256, 2}, {128, 2}, {64, 2}, {32, 2}, {16, 2}, {8, 2}, {4, 2}, {2, 2}}, false, 8},
        {"width 5", {{5, 4}}, true, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        PacBytes p;
        p.Palette({0x00FF00, 0x0000FF});
        // Each texel's value is its index & 1, an index into the two-entry palette.
        for (auto [w, h] : c.sizes) p.LevelOf(w, h, [](int t) { return t & 1; });
        if (c.terminated) p.Terminator();
        // Each case writes a file of its own.
        const std::string name = "data/count" + std::to_string(n++) + ".pac";
        p.WriteTo(name);
        TextBankRamp bank(nullptr, Rgb565(), 1 << 20);
        Texture* t = bank.Load(name.c_str());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->LevelCount(), c.count) << c.what;
        // Every level slot past the counted levels has width 0.
        for (int i = c.count; i < Texture::MaxLevels; ++i) EXPECT_EQ(t->Width(i), 0) << c.what;
    }
}

// For width 8, log2Width is 3 and uMask is 7, and vMask is (height - 1) << 3 = 24 for height 4.
// Width 5 is not a power of two, so both masks and log2Width are 0. 0xFF00FF sits at palette index
// 2, so that index is transparent.
TEST_F(TextureFiles, MasksOnlyForPowerOfTwoWidths) {
    PacBytes p;
    p.Palette({0x112233, 0x445566, 0xFF00FF});
    p.LevelOf(8, 4, [](int t) { return t % 3; });
    p.Terminator();
    p.WriteTo("data/pow2.pac");
    PacBytes q;
    q.Palette({0x112233, 0x445566});
    q.LevelOf(5, 4, [](int t) { return t == 0 ? 1 : 0; });
    q.Terminator();
    q.WriteTo("data/five.pac");

    TextBankRamp bank(nullptr, Rgb565(), 1 << 20);
    Texture* pow2 = bank.Load("data/pow2.pac");
    const PacLevel& a = pow2->Level(0);
    EXPECT_EQ(a.log2Width, 3);
    EXPECT_EQ(a.uMask, 7);
    EXPECT_EQ(a.vMask, 3 << 3);
    EXPECT_EQ(a.transparentIndex, 2);
    EXPECT_TRUE(pow2->HasTransparentColor());

    Texture* five = bank.Load("data/five.pac");
    const PacLevel& b = five->Level(0);
    EXPECT_EQ(b.uMask, 0);
    EXPECT_EQ(b.vMask, 0);
    EXPECT_EQ(b.log2Width, 0);
    EXPECT_EQ(b.transparentIndex, -1);
    EXPECT_FALSE(five->HasTransparentColor());
    // It loads; sampling through zero masks reads only its first texel.
    PacLevel* loaded = bank.GetLevel(five, 0, 0);
    // The level is loaded by GetLevel, and only texel 0 was written as 1.
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->data[0], 1);
    // With both masks 0, the index (7 & 0) + (12 & 0) is 0 whatever the coordinates are, so every
    // sample reads the first texel.
    EXPECT_EQ(loaded->data[(7 & loaded->uMask) + (3 << 2 & loaded->vMask)], 1);
    // Each GetLevel in these tests is followed by bank.Unlock().
    bank.Unlock();
}

using TextureFilesDeathTest = TextureFiles;

// Load ends the process with exit code 1 and a message naming the .pac path as passed, backslashes
// included. This happens for a missing file, a palette count of 300, a cut header, a width of 1, a
// palette with nothing after it, and an empty file. A .PAA name is reported as .pac.
TEST_F(TextureFilesDeathTest, UnreadableTexturesEndTheProgram) {
    PacBytes().Le16(300).Append(std::vector<uint8_t>(900, 1)).Terminator().WriteTo("data/big.pac");
    PacBytes().Palette({1, 2}).Le16(4).WriteTo("data/cut.pac");
    PacBytes().Palette({1, 2}).Level(1, 4, {0x83, 1}).Terminator().WriteTo("data/narrow.pac");
    PacBytes().Palette({1}).WriteTo("data/palonly.pac");
    PacBytes().WriteTo("data/empty.pac");
    PacBytes().Palette({1, 2}).LevelOf(4, 4, [](int) { return 0; }).Terminator().WriteTo("data/ok.pac");

    const std::pair<const char*, const char*> cases[] = {
        {"data\\missing.pac", "Cannot load texture data\\\\missing\\.pac\\."},
        {"data\\missing.PAA", "Cannot load texture data\\\\missing\\.pac\\."},
        {"data\\big.pac", "Cannot load texture data\\\\big\\.pac\\."},
        {"data\\cut.pac", "Cannot load texture data\\\\cut\\.pac\\."},
        {"data\\narrow.pac", "Cannot load texture data\\\\narrow\\.pac\\."},
        {"data\\palonly.pac", "Cannot load texture data\\\\palonly\\.pac\\."},
        {"data\\empty.pac", "Cannot load texture data\\\\empty\\.pac\\."},
    };
    for (const auto& [name, message] : cases) {
        // EXPECT_EXIT runs each block in a child process and matches the regex against its stderr.
        // Here "\\\\" stands for one literal backslash.
        EXPECT_EXIT(
            {
                TextBankRamp bank(nullptr, Rgb565(), 1 << 16);
                bank.Load(name);
            },
            ::testing::ExitedWithCode(1), message)
            << name;
    }
    // The file vanishing after the first load ends the program when a level is read.
    EXPECT_EXIT(
        {
            TextBankRamp bank(nullptr, Rgb565(), 1 << 16);
            Texture* t = bank.Load("data\\ok.pac");
            unlink("data/ok.pac");
            bank.GetLevel(t, 0, 0);
        },
        ::testing::ExitedWithCode(1), "Cannot load texture data\\\\ok\\.pac\\.");
    // Vanishing before a queued level is loaded: the loading thread leaves the report to the
    // main thread, which goes on until it asks at its next frame.
    PacBytes().Palette({1, 2}).LevelOf(8, 8, [](int) { return 0; }).LevelOf(4, 4, [](int) { return 1; }).Terminator().WriteTo("data/gone.pac");
    // The regex needs "still running" before the message, so a failure on the loading thread must
    // not end the process until ReportLoadFailure is called.
    EXPECT_EXIT(
        {
            TextBankRamp bank(nullptr, Rgb565(), 1 << 16);
            Texture* t = bank.Load("data\\gone.pac");
            unlink("data/gone.pac");
            t->RequestLevel(0);
            bank.Loader().WaitUntilIdle();
            fprintf(stderr, "still running\n");
            bank.ReportLoadFailure();
        },
        ::testing::ExitedWithCode(1), "still running\n(.|\n)*Cannot load texture data\\\\gone\\.pac\\.");
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/font.h"
#include "test_folder.h"
#include "textures/texture_heap.h"

namespace {

// Writes a font file into a scratch directory and returns its path.
std::string WriteFont(const std::string& name, const std::vector<uint8_t>& bytes) {
    static const TestFolder dir("ostrel-font");
    const std::string path = dir.File(name);
    FILE* f = fopen(path.c_str(), "wb");
    if (f) {
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    return path;
}

// A font file: space width, height, widths, and glyph k's pixel (x, row) = ink(k, x, row).
template <class Ink>
std::vector<uint8_t> FontBytes(int space, int height, const std::vector<int>& widths, Ink ink) {
    std::vector<uint8_t> b{uint8_t(space), uint8_t(height), uint8_t(widths.size())};
    for (int w : widths) b.push_back(uint8_t(w));
    for (int row = 0; row < height; ++row)
        for (size_t k = 0; k < widths.size(); ++k)
            for (int x = 0; x < widths[k]; ++x) b.push_back(uint8_t(ink(int(k), x, row)));
    return b;
}

// A frame with a pitch wider than the picture and guard rows, to see stray writes.
struct Frame {
    int width, height, pitchPixels;
    std::vector<uint16_t> pixels;
    Frame(int w, int h) : width(w), height(h), pitchPixels(w + 8), pixels(size_t((w + 8) * (h + 4)), 0x1234) {}
    uint16_t At(int x, int y) const { return pixels[size_t(y * pitchPixels + x)]; }
    void Draw(const Font& font, const char* text, int x, int y, int space) {
        font.DrawText(text, pixels.data(), pitchPixels * 2, x, y, space, width, height);
    }
    int Inked() const {
        int n = 0;
        for (uint16_t p : pixels) n += p == 0xFFFF;
        return n;
    }
};

TEST(Font, AtlasLayoutFromTheFile) {
    // Widths 3, 5, 4; height 12; each glyph's pixel byte is 10*k + x + 1 on its row 0.
    const auto bytes = FontBytes(4, 12, {3, 5, 4}, [](int k, int x, int row) {
        return row == 0 || row == 11 ? 10 * k + x + 1 : 0;
    });
    TextureHeap heap(4096);
    Font font;
    ASSERT_TRUE(LoadFont(font, WriteFont("three.pft", bytes).c_str(), heap));
    EXPECT_EQ(font.AtlasWidth(), 16);
    EXPECT_EQ(font.AtlasHeight(), 16);
    EXPECT_EQ(font.GlyphCount(), 3);
    EXPECT_EQ(font.SpaceWidth(), 4);
    EXPECT_EQ(font.XOffsets(), (std::vector<int32_t>{0, 3, 8}));
    EXPECT_EQ(font.Widths(), (std::vector<int32_t>{3, 5, 4}));
    const uint8_t* atlas = font.Atlas();
    for (int k = 0; k < 3; ++k)
        for (int x = 0; x < font.Widths()[size_t(k)]; ++x) {
            EXPECT_EQ(atlas[font.XOffsets()[size_t(k)] + x], 10 * k + x + 1);
            EXPECT_EQ(atlas[11 * 16 + font.XOffsets()[size_t(k)] + x], 10 * k + x + 1);
        }
    for (int x = 12; x < 16; ++x) EXPECT_EQ(atlas[x], 0);            // right of the glyphs
    for (int i = 12 * 16; i < 16 * 16; ++i) EXPECT_EQ(atlas[i], 0);  // below them
    EXPECT_EQ(heap.LargestFree(), 4096 - 256);

    Font tiny;
    ASSERT_TRUE(LoadFont(tiny, WriteFont("tiny.pft", FontBytes(1, 1, {1}, [](int, int, int) { return 1; })).c_str(), heap));
    EXPECT_EQ(tiny.AtlasWidth(), 1);
    EXPECT_EQ(tiny.AtlasHeight(), 1);
}

TEST(Font, DrawsWhiteInkAdvancesByWidthsAndSkipsUnknownGlyphs) {
    // Glyph k (code 32 + k) is a solid block k + 1 wide except one empty column at its right;
    // glyph 1 ('!') uses ink byte 7, glyph 2 ('"') ink 255.
    const auto bytes = FontBytes(2, 3, {1, 2, 3, 4}, [](int k, int x, int) {
        return x == k ? 0 : (k == 1 ? 7 : 255);
    });
    TextureHeap heap(1024);
    Font font;
    ASSERT_TRUE(LoadFont(font, WriteFont("blocks.pft", bytes).c_str(), heap));

    Frame frame(40, 8);
    // '!' (1 ink column), space (space width 2), '"' (2), code 35 (3), code 36 is past the
    // glyphs: nothing, no advance; code -23 (0xE9) advances like a space.
    frame.Draw(font, "! \"#$\xE9#", 1, 2, -1);
    std::string row;
    for (int x = 0; x < 20; ++x) row += frame.At(x, 2) == 0xFFFF ? '#' : '.';
    // x=1: '!' (#.) ; x=3: space 2 ; x=5: '"' (##.) ; x=8: '#' (###.) ; x=12: 0xE9 space 2 ;
    // x=14: '#' (###.)
    EXPECT_EQ(row, ".#...##.###...###...");
    for (int y = 2; y < 5; ++y) EXPECT_EQ(frame.At(1, y), 0xFFFF);
    EXPECT_EQ(frame.At(1, 5), 0x1234);  // only the atlas rows are drawn; the rest are empty
    EXPECT_EQ(frame.At(0, 2), 0x1234);  // empty atlas bytes leave the frame alone

    // An explicit space advance replaces the font's space width.
    Frame second(40, 8);
    second.Draw(font, " !", 0, 0, 5);
    EXPECT_EQ(second.At(5, 0), 0xFFFF);
    EXPECT_EQ(second.At(4, 0), 0x1234);
}

TEST(Font, TextIsClippedAtEveryEdgeOfTheFrame) {
    const auto bytes = FontBytes(2, 4, {1, 4}, [](int, int, int) { return 1; });
    TextureHeap heap(1024);
    Font font;
    ASSERT_TRUE(LoadFont(font, WriteFont("clip.pft", bytes).c_str(), heap));
    for (auto [x, y] : {std::pair{6, 0}, {-2, 0}, {0, 6}, {0, -2}, {100, 100}, {-100, -100}}) {
        Frame frame(8, 8);
        frame.Draw(font, "!!!!", x, y, -1);
        for (int py = 0; py < frame.height + 4; ++py) {
            for (int px = 0; px < frame.pitchPixels; ++px) {
                if (px >= frame.width || py >= frame.height) {
                    ASSERT_EQ(frame.At(px, py), 0x1234) << x << "," << y;
                }
            }
        }
        int expected = 0;
        for (int gx = x; gx < x + 16; ++gx)
            for (int gy = y; gy < y + 4; ++gy) expected += gx >= 0 && gx < 8 && gy >= 0 && gy < 8;
        EXPECT_EQ(frame.Inked(), expected) << x << "," << y;
    }
}

TEST(Font, TheAtlasGoesBackToTheHeapAndOutlivingTheHeapIsSafe) {
    const auto bytes = FontBytes(2, 5, {3, 3}, [](int, int, int) { return 1; });
    const std::string path = WriteFont("life.pft", bytes);
    TextureHeap heap(1024);
    {
        Font font;
        ASSERT_TRUE(LoadFont(font, path.c_str(), heap));
        EXPECT_EQ(heap.LargestFree(), 1024 - 8 * 8);
        ASSERT_TRUE(LoadFont(font, path.c_str(), heap));  // loading again replaces the atlas
        EXPECT_EQ(heap.LargestFree(), 1024 - 8 * 8);
    }
    EXPECT_EQ(heap.LargestFree(), 1024);
    EXPECT_EQ(heap.FreeBlockCount(), 1);

    auto late = std::make_unique<Font>();
    {
        TextureHeap shortLived(1024);
        ASSERT_TRUE(LoadFont(*late, path.c_str(), shortLived));
    }
    late.reset();  // the heap is gone: nothing to give back, nothing touched
}

TEST(FontDeathTest, BadFilesAndAFullHeapEndTheProgram) {
    const auto good = FontBytes(2, 5, {3, 3}, [](int, int, int) { return 1; });
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int heapBytes;
    } cases[] = {
        {"empty.pft", {}, 1024},
        {"header.pft", {2, 5}, 1024},
        {"widths.pft", {2, 5, 3, 1}, 1024},
        {"pixels.pft", std::vector<uint8_t>(good.begin(), good.end() - 1), 1024},
        {"noheight.pft", FontBytes(2, 0, {3, 3}, [](int, int, int) { return 1; }), 1024},
        {"nowidth.pft", FontBytes(2, 5, {0, 0}, [](int, int, int) { return 1; }), 1024},
        {"noglyphs.pft", {2, 5, 0}, 1024},
        {"fullheap.pft", good, 32},
    };
    for (const Case& c : cases) {
        const std::string path = WriteFont(c.name, c.bytes);
        EXPECT_EXIT(
            {
                TextureHeap heap(size_t(c.heapBytes));
                Font font;
                LoadFont(font, path.c_str(), heap);
            },
            ::testing::ExitedWithCode(1), "Cannot load file '.*" + std::string(c.name) + "'")
            << c.name;
    }
    EXPECT_EXIT(
        {
            TextureHeap heap(1024);
            Font font;
            LoadFont(font, "fonts\\does-not-exist.pft", heap);
        },
        ::testing::ExitedWithCode(1), "Cannot load file 'fonts\\\\does-not-exist\\.pft'");
}

}  // namespace

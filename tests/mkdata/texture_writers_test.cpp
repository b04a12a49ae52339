// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "content/pac_writer.h"
#include "core/file_buffer.h"
#include "core/png_writer.h"
#include "data_dir.h"
#include "engine/font.h"
#include "mkdata/generator.h"
#include "mkdata/pft_writer.h"
#include "mkdata/texture_image.h"
#include "mkdata/texture_names.h"
#include "test_folder.h"
#include "textures/pac_level.h"
#include "textures/texture_bank.h"
#include "textures/texture_palette.h"

std::map<std::string, GeneratorFunction>& Generators();

namespace {

// Decodes packed texels the way the program does (a terminator follows so that the level
// counts as complete).
std::vector<uint8_t> Unpack(const std::vector<uint8_t>& packed, int width, int height) {
    // The header holds width and height as 16-bit little-endian values, then the packed size as a
    // 24-bit little-endian value, followed by the packed bytes.
    std::vector<uint8_t> record{uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                                uint8_t(height >> 8), uint8_t(packed.size()),
                                uint8_t(packed.size() >> 8), uint8_t(packed.size() >> 16)};
    record.insert(record.end(), packed.begin(), packed.end());
    // Four zero bytes form the terminator that the comment above calls for.
    record.insert(record.end(), 4, 0);
    FileBuffer file;
    file.data = static_cast<uint8_t*>(malloc(record.size()));
    memcpy(file.data, record.data(), record.size());
    file.size = int32_t(record.size());
    file.position = 0;
    file.failed = false;
    // The output holds exactly width * height texels, so the decoder must fill the picture without
    // writing past it.
    std::vector<uint8_t> out(size_t(width * height));
    // The test expects 0 back from the decoder for a complete level.
    EXPECT_EQ(DecodePacLevel(file, out.data(), width, height), 0);
    return out;
}

// Each input targets one packet shape: 256 equal texels split into exactly two full runs, 130
// leaves a run of 2 after a full run, a 300-step ramp forces literal packets longer than 128, the
// random mix alternates runs and literals, and the short list has pairs and a run of seven.
TEST(PacWriter, PackedTexelsDecodeToTheSameTexels) {
    // A fixed seed makes the mixed input, and so the test, the same on every run.
    std::mt19937 random(7);
    std::vector<std::vector<uint8_t>> inputs;
    inputs.push_back(std::vector<uint8_t>(256, 9));  // runs of 128 exactly
    inputs.push_back(std::vector<uint8_t>(130, 1));  // 128 + 2
    std::vector<uint8_t> ramp(300);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(i);  // literals past 128
    inputs.push_back(ramp);
    std::vector<uint8_t> mixed(4096);
    // About one texel in three is random and the rest are 5, so runs and literals interleave.
    for (auto& t : mixed) t = uint8_t(random() % 3 == 0 ? random() % 256 : 5);
    inputs.push_back(mixed);
    std::vector<uint8_t> pairs{1, 1, 2, 3, 3, 4, 5, 5, 5, 6, 7, 8, 8, 9, 9, 9, 9, 9, 9, 9};
    inputs.push_back(pairs);
    for (const auto& texels : inputs) {
        const std::vector<uint8_t> packed = PackTexels(texels.data(), int(texels.size()));
        // Every packet stays within 1..128 texels and never runs past the end.
        size_t at = 0, produced = 0;
        // The packet header is walked the way the decoder reads it: the low seven bits plus one
        // give the texel count; a header of 0x80 or more is a run followed by one value byte (2
        // bytes in all), otherwise g + 1 literal bytes follow (g + 2 in all). For example, a
        // header of 0x85 with one value byte is a run of 6 texels.
        while (at < packed.size()) {
            const int g = packed[at];
            produced += size_t((g & 0x7F) + 1);
            at += g >= 0x80 ? 2 : size_t(g + 2);
        }
        // Landing exactly on the end shows that no packet claims bytes past the buffer.
        EXPECT_EQ(at, packed.size());
        EXPECT_EQ(produced, texels.size());
        // The texels are decoded as a picture two texels wide. All inputs here have even lengths,
        // so the whole input is compared.
        EXPECT_EQ(Unpack(packed, 2, int(texels.size() / 2)),
                  std::vector<uint8_t>(texels.begin(), texels.begin() + long(texels.size() / 2 * 2)));
    }
    // Long runs are short to store.
    EXPECT_EQ(PackTexels(inputs[0].data(), 256).size(), 4u);
}

TEST(PacWriter, FilesReadBackThroughTheBank) {
    const TestFolder dir("ostrel-pac-round-trip");
    std::vector<PacImage> levels;
    // The sides are 16, 8, 4 and 2, which gives the four levels checked below.
    for (int side = 16; side >= 2; side /= 2) {
        PacImage level{side, side / 2 > 0 ? side : 2, {}};
        // Every index is (i * 7 + side) % 5, so it stays in 0..4 and always names one of the five
        // palette entries.
        for (int i = 0; i < level.width * level.height; ++i) level.indices.push_back(uint8_t((i * 7 + side) % 5));
        levels.push_back(level);
    }
    // Entry 2 is 0xFF00FF, and this is the entry the bank is expected to report as transparent.
    const std::vector<uint32_t> palette{0x112233, 0x445566, 0xFF00FF, 0x778899, 0xAABBCC};
    ASSERT_TRUE(WritePac(dir.File("round.pac"), palette, levels));

    // Texture names are short: load relative to the scratch directory.
    WorkingDirectory inDir(dir.Path().c_str());
    // Texture names are resolved relative to the current directory, so a failed chdir would make
    // every load below miss.
    ASSERT_TRUE(inDir.Entered());
    TextBankRamp bank(nullptr, PixelFormat{}, 1 << 20);
    Texture* t = bank.Load("round.pac");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->LevelCount(), 4);
    ASSERT_EQ(t->Palette().count, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(t->Palette().colours[i], palette[size_t(i)]);
    EXPECT_EQ(t->Palette().transparentIndex, 2);
    for (int l = 0; l < 4; ++l) {
        // Each level is decoded on demand and must return 0 before its texels are compared with
        // what was written.
        ASSERT_EQ(t->LoadLevelNow(l), 0);
        const PacLevel& level = t->Level(l);
        ASSERT_NE(level.data, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(level.data, level.data + levels[size_t(l)].indices.size()),
                  levels[size_t(l)].indices);
    }
}

// The gradient gives far more colours than fit in a palette, so the quantizer has to choose.
// Running it twice on the same chain checks that it is deterministic.
TEST(Quantizer, PalettesAreSmallDeterministicAndKeepTheTransparentColourApart) {
    RgbaImage picture(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // A smooth gradient with many colours, pure magenta and cyan among them, and a
            // transparent corner.
            picture.At(x, y) = Rgb{float(x) / 63.0f, float(y) / 63.0f, float((x * y) % 64) / 63.0f};
            // Pure magenta and cyan pixels are planted in the picture, and the palette must still
            // not hold them as ordinary entries.
            if (x == 5 && y == 5) picture.At(x, y) = Hex(0xFF00FF);
            if (x == 6 && y == 5) picture.At(x, y) = Hex(0x00FFFF);
            // The transparent corner covers the cells with x + y < 6, which is 21 pixels.
            picture.opaque[size_t(y * 64 + x)] = !(x < 8 && y < 8 && x + y < 6);
        }
    // A 64 x 64 picture halves down to 2: 64, 32, 16, 8, 4, 2, which is six levels.
    const auto chain = MipChain(picture);
    ASSERT_EQ(chain.size(), 6u);
    EXPECT_EQ(chain.back().width, 2);
    const IndexedTexture a = Quantize(chain);
    const IndexedTexture b = Quantize(chain);
    EXPECT_EQ(a.palette, b.palette);
    ASSERT_EQ(a.palette.size(), 256u);
    // The last entry, index 255, is reserved for the transparent colour.
    EXPECT_EQ(a.palette.back(), 0xFF00FFu);
    for (size_t i = 0; i + 1 < a.palette.size(); ++i) {
        EXPECT_NE(a.palette[i], 0xFF00FFu);
        EXPECT_NE(a.palette[i], 0x00FFFFu);
    }
    for (size_t l = 0; l < chain.size(); ++l) {
        EXPECT_EQ(a.levels[l].indices, b.levels[l].indices);
        // Index 255 must appear exactly where the texel is transparent, at every level of the
        // chain.
        for (size_t i = 0; i < chain[l].opaque.size(); ++i)
            ASSERT_EQ(a.levels[l].indices[i] == 255, !chain[l].opaque[i]) << l << " " << i;
    }
    // The palette fits the picture better than an even 6 x 6 x 7 grid of colours would.
    double error = 0, gridError = 0;
    // This gives the distance from v to the nearest of `levels` evenly spaced values. For example,
    // with 6 levels the step is 0.2, so v = 0.33 rounds to 0.4 and the error is 0.07.
    auto gridChannel = [](float v, int levels) {
        const float step = 1.0f / float(levels - 1);
        return std::fabs(double(std::round(v / step) * step - v));
    };
    for (size_t i = 0; i < picture.colour.size(); ++i) {
        if (!picture.opaque[i]) continue;
        // Only level 0 is compared, and transparent pixels are skipped because they map to index
        // 255.
        const uint32_t c = a.palette[a.levels[0].indices[i]];
        error += std::fabs(double((c >> 16) & 255) / 255.0 - picture.colour[i].r) +
                 std::fabs(double((c >> 8) & 255) / 255.0 - picture.colour[i].g) +
                 std::fabs(double(c & 255) / 255.0 - picture.colour[i].b);
        gridError += gridChannel(picture.colour[i].r, 6) + gridChannel(picture.colour[i].g, 6) +
                     gridChannel(picture.colour[i].b, 7);
    }
    // The quantizer's error must be at least 15% below that of the 252-colour grid.
    EXPECT_LT(error, gridError * 0.85);

    // An opaque picture gets no transparent entry and few colours stay few.
    RgbaImage two(4, 4);
    // The two colours alternate in 2 x 2 blocks: (i % 4) / 2 picks the block column and i / 8
    // picks the block row.
    for (int i = 0; i < 16; ++i)
        two.colour[size_t(i)] = ((i % 4) / 2 + i / 8) % 2 ? Hex(0x204060) : Hex(0xC08040);
    // A 4 x 4 picture gives a chain of two levels, 4 and 2. With no transparent pixel, the palette
    // holds only the two colours used.
    const IndexedTexture small = Quantize(MipChain(two));
    EXPECT_EQ(small.palette.size(), 2u);
    EXPECT_EQ(small.levels.size(), 2u);
}

TEST(GeneratedTextures, EveryTextureLoadsWithAFullChain) {
    const TestFolder dir("ostrel-texture-set");
    ASSERT_TRUE(Generators().at("textures")(dir.Path()));
    TextBankRamp bank(nullptr, PixelFormat{}, 16 << 20);
    // Exactly these four names must carry a transparent colour, and every other texture must have
    // none.
    const std::set<std::string> transparent = {TexShadow, TexFoliage, TexConifer, TexCloud};
    WorkingDirectory inDir(dir.Path().c_str());
    ASSERT_TRUE(inDir.Entered());
    for (const char* name : AllTextureNames) {
        Texture* t = bank.Load(name);
        ASSERT_NE(t, nullptr) << name;
        const int n = t->LevelCount();
        EXPECT_GE(n, 6) << name;
        // The chain stops once the shorter side reaches 2.
        EXPECT_EQ(std::min(t->Width(n - 1), t->Height(n - 1)), 2) << name;
        EXPECT_EQ(t->HasTransparentColor(), transparent.count(name) == 1) << name;
        EXPECT_LE(t->Palette().count, 256) << name;
        for (int l = 0; l < n; ++l) EXPECT_EQ(t->LoadLevelNow(l), 0) << name << " level " << l;
    }
}

TEST(GeneratedTextures, TheSameBytesEveryRun) {
    const TestFolder a("ostrel-texture-run-a"), b("ostrel-texture-run-b");
    ASSERT_TRUE(Generators().at("textures")(a.Path()));
    ASSERT_TRUE(Generators().at("textures")(b.Path()));
    for (const char* name : {TexRoad, TexFoliage, TexShadow}) {
        std::string rel = name;
        // Texture names use backslashes, so they are turned into '/' to find the file on the host.
        std::replace(rel.begin(), rel.end(), '\\', '/');
        // This returns an empty vector when the file cannot be opened, and the check below catches
        // that.
        auto read = [](const std::string& p) {
            std::vector<char> bytes;
            FILE* f = fopen(p.c_str(), "rb");
            if (!f) return bytes;
            for (int c; (c = fgetc(f)) != EOF;) bytes.push_back(char(c));
            fclose(f);
            return bytes;
        };
        const auto x = read(a.File(rel));
        EXPECT_FALSE(x.empty());
        EXPECT_EQ(x, read(b.File(rel))) << name;
    }
}

TEST(FontWriter, TheDesignReadsBackAndDrawsReadableText) {
    const FontDesign design = Arial12Design();
    // 95 glyphs cover character codes 32 to 126. Index 0 is the space, so the loop starts at 1
    // because a space has no ink.
    ASSERT_EQ(design.glyphs.size(), 95u);
    EXPECT_EQ(design.height, 12);
    std::set<std::string> shapes;
    for (size_t k = 1; k < design.glyphs.size(); ++k) {
        const GlyphBitmap& g = design.glyphs[k];
        EXPECT_GE(g.width, 2) << char(32 + k);
        EXPECT_EQ(g.pixels.size(), size_t(g.width * 12));
        // The last column is the spacing; every visible glyph has ink.
        int ink = 0;
        for (int row = 0; row < 12; ++row) {
            EXPECT_EQ(g.pixels[size_t(row * g.width + g.width - 1)], 0) << char(32 + k);
            for (int x = 0; x < g.width; ++x) ink += g.pixels[size_t(row * g.width + x)] != 0;
        }
        EXPECT_GT(ink, 0) << char(32 + k);
        // The pixels plus the width form a key, so two glyphs with identical bitmaps and widths
        // show up as a failed insert.
        std::string key(g.pixels.begin(), g.pixels.end());
        key += char(g.width);
        EXPECT_TRUE(shapes.insert(key).second) << "glyph " << char(32 + k) << " repeats another";
    }

    const TestFolder dir("ostrel-font");
    const std::string path = dir.File("arial12.pft");
    ASSERT_TRUE(WritePft(path, design.spaceWidth, design.height, design.glyphs));
    TextureHeap heap(1 << 16);
    Font font;
    ASSERT_TRUE(LoadFont(font, path.c_str(), heap));
    ASSERT_EQ(font.GlyphCount(), 95);
    EXPECT_EQ(font.SpaceWidth(), design.spaceWidth);
    for (size_t k = 0; k < 95; ++k) {
        // In the atlas, glyph k starts at column XOffsets()[k] of each 12-row line, and the line
        // stride is AtlasWidth().
        ASSERT_EQ(font.Widths()[k], design.glyphs[k].width);
        for (int row = 0; row < 12; ++row)
            for (int x = 0; x < design.glyphs[k].width; ++x)
                ASSERT_EQ(font.Atlas()[row * font.AtlasWidth() + font.XOffsets()[k] + x],
                          design.glyphs[k].pixels[size_t(row * design.glyphs[k].width + x)]);
    }

    // A sample picture of every character, for looking at.
    const int w = 420, h = 64;
    std::vector<uint16_t> frame(size_t(w * h), 0x2104);
    const char* lines[] = {" 9.75 37.50 123.45 fps  !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789",
                           "abcdefghijklmnopqrstuvwxyz The quick brown fox jumps"};
    // The row pitch is passed in bytes, two per 16-bit pixel. The lines are placed 19 pixels
    // apart, starting at (4, 4).
    for (int i = 0; i < 3; ++i) font.DrawText(lines[i], frame.data(), w * 2, 4, 4 + 19 * i, -1, w, h);
    // The picture is written to the build directory for inspection, and only the success of the
    // write is checked.
    EXPECT_TRUE(WritePng16(std::string(OSTREL_BINARY_DIR) + "/font_sample.png", w, h, frame.data(),
                           w * 2, 11, 5, 0, 5, 6, 5));
}

}  // namespace

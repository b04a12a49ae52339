// SPDX-License-Identifier: GPL-3.0-or-later
#include "mkdata/pcc_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/png_writer.h"
#include "engine/picture.h"
#include "mkdata/generator.h"
#include "test_folder.h"

std::map<std::string, GeneratorFunction>& Generators();

namespace {

using Bytes = std::vector<uint8_t>;

// Reads one byte at a time; a missing file gives an empty vector, which callers assert against.
Bytes ReadAll(const std::string& path) {
    Bytes bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return bytes;
    int c;
    while ((c = fgetc(file)) != EOF) bytes.push_back(uint8_t(c));
    fclose(file);
    return bytes;
}

// 640 * 480 = 307200 pixels, and a full repeat run covers 128 of them, so 2400 runs of 3 bytes
// (control, low byte, high byte). The 4-byte header is width then height, each 16-bit
// little-endian: 0x0280 = 640 and 0x01E0 = 480.
TEST(PccWriter, OneColourScreenIs2400FullRepeatRuns) {
    std::vector<uint16_t> pixels(640 * 480, 0x4321);
    Bytes bytes = EncodePcc(pixels.data(), 640, 480);
    ASSERT_EQ(bytes.size(), 4u + 2400u * 3u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x80, 0x02, 0xE0, 0x01}));
    for (size_t i = 4; i < bytes.size(); i += 3) {
        ASSERT_EQ(bytes[i], 0xFF) << "run at " << i;
        ASSERT_EQ(bytes[i + 1], 0x21);
        ASSERT_EQ(bytes[i + 2], 0x43);
    }
}

// As the cases show, the control byte's high bit marks a repeat and its low seven bits hold the
// count minus one. {5, 5} is 0x81, a repeat of 2; 0x03 is a literal of 4; a 300-pixel run splits
// as 128 + 128 + 44, and 44 gives 0x80 | 43 = 0xAB.
TEST(PccWriter, ChoosesRunsByLength) {
    struct Case {
        const char* name;
        std::vector<uint16_t> pixels;
        Bytes runs;  // after the header
    };
    std::vector<uint16_t> alternating(200);
    for (size_t i = 0; i < alternating.size(); ++i) alternating[i] = uint16_t(i & 1);
    // 200 alternating pixels: a literal of 128 (0x7F), then one of 72 (71).
    Bytes alternatingRuns{0x7F};
    for (int i = 0; i < 128; ++i) alternatingRuns.insert(alternatingRuns.end(), {uint8_t(i & 1), 0});
    alternatingRuns.push_back(71);
    for (int i = 128; i < 200; ++i) alternatingRuns.insert(alternatingRuns.end(), {uint8_t(i & 1), 0});

    std::vector<uint16_t> long300(300, 9);
    const std::vector<Case> cases = {
        {"single pixel", {5}, {0x00, 5, 0}},
        {"pair repeats", {5, 5}, {0x81, 5, 0}},
        {"triple breaks a literal", {1, 2, 2, 2, 3}, {0x00, 1, 0, 0x82, 2, 0, 0x00, 3, 0}},
        {"pair inside a literal stays literal", {1, 2, 2, 3}, {0x03, 1, 0, 2, 0, 2, 0, 3, 0}},
        {"literal of 128 then the rest", alternating, alternatingRuns},
        {"repeat of 300 is 128 + 128 + 44", long300, {0xFF, 9, 0, 0xFF, 9, 0, 0xAB, 9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Height 1 makes the width equal the pixel count.
        Bytes bytes = EncodePcc(c.pixels.data(), int(c.pixels.size()), 1);
        EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.end()), c.runs);
    }
}

// Whatever the encoder writes, the program's decoder reads back unchanged.
TEST(PccWriter, RoundTripThroughTheDecoder) {
    const TestFolder dir("ostrel-pcc-round-trip");
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1, 1}, {7, 3}, {129, 2}, {640, 480}};
    for (Size s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // Stretches of noise, short and long runs, some longer than a row and than 128.
        std::vector<uint16_t> pixels(size_t(s.w) * s.h);
        // A fixed-seed linear congruential generator gives the same pixels on every run. One time
        // in five a stretch is 1 to 300 pixels long, otherwise 1 to 3; bit 0x10 chooses between a
        // repeated value and a ramp value + k, which cannot form runs.
        uint32_t state = 12345;
        size_t i = 0;
        while (i < pixels.size()) {
            state = state * 1664525u + 1013904223u;
            size_t length = (state >> 8) % 5 == 0 ? 1 + (state >> 12) % 300 : 1 + (state >> 12) % 3;
            uint16_t value = uint16_t(state >> 16);
            for (size_t k = 0; k < length && i < pixels.size(); ++k, ++i)
                pixels[i] = (state & 0x10) ? value : uint16_t(value + k);
        }
        std::string path = dir.File("p.pcc");
        // The file is written by the encoder and read back by the program's own Picture decoder,
        // so the two must agree on the format.
        ASSERT_TRUE(WritePcc(path, pixels.data(), s.w, s.h));
        Picture picture(path);
        ASSERT_EQ(picture.Status(), PictureStatus::Loaded);
        ASSERT_EQ(picture.Width(), s.w);
        ASSERT_EQ(picture.Height(), s.h);
        EXPECT_EQ(std::vector<uint16_t>(picture.Pixels(), picture.Pixels() + pixels.size()), pixels);
    }
}

// The four pictures the program shows: complete 640 x 480 pictures with real content, the
// same bytes on every run. They are also written as PNG into the build directory to look at.
TEST(Pictures, GeneratedPicturesLoadAndAreStable) {
    auto generator = Generators().find("pictures");
    ASSERT_NE(generator, Generators().end());
    const TestFolder first("ostrel-pictures-a"), second("ostrel-pictures-b");
    ASSERT_TRUE(generator->second(first.Path()));
    ASSERT_TRUE(generator->second(second.Path()));
    // PNG copies for viewing go under the build directory, beside the test's temporary folders.
    std::string pngDir = std::string(OSTREL_BINARY_DIR) + "/pictures";
    std::filesystem::create_directories(pngDir);
    for (const char* name : {"TitlScr1", "TitlScr2", "TitlScr3", "FinScr"}) {
        SCOPED_TRACE(name);
        std::string path = first.Path() + "/data2d/" + name + ".pcc";
        Bytes bytes = ReadAll(path);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, ReadAll(second.Path() + "/data2d/" + name + ".pcc"));
        Picture picture(path);
        ASSERT_EQ(picture.Status(), PictureStatus::Loaded);
        ASSERT_EQ(picture.Width(), 640);
        ASSERT_EQ(picture.Height(), 480);
        // More than 500 distinct colours shows that the picture has real content rather than a
        // fill.
        std::set<uint16_t> colours(picture.Pixels(), picture.Pixels() + 640 * 480);
        EXPECT_GT(colours.size(), 500u);
        // Runs pay off: well under the 2 bytes a pixel of plain storage plus control bytes.
        EXPECT_LT(bytes.size(), 640u * 480u * 2u);
        WritePng16(pngDir + "/" + name + ".png", 640, 480, picture.Pixels(), 640 * 2, 10, 5, 0, 5,
                   5, 5);
    }
}

}  // namespace

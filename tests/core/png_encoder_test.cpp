// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <vector>

#include "core/png_encoder.h"
#include "test_folder.h"

namespace {

// A picture whose every byte differs from its neighbours, so a misplaced byte shows.
std::vector<uint8_t> Pattern(int width, int height, int channels) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * size_t(channels));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 + i / 251);
    return pixels;
}

// The browser build's encoder, read back by libpng: small pictures, rows of odd length, and
// pictures larger than one stored block (65535 bytes).
TEST(StoredPngTest, LibpngReadsBackEveryPixel) {
    const struct {
        int width, height, channels;
    } cases[] = {{1, 1, 3}, {3, 5, 4}, {640, 480, 3}, {301, 217, 4}};
    TestFolder folder("ostrel-png");
    ASSERT_TRUE(folder.Made());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.channels);
        const std::vector<uint8_t> pixels = Pattern(c.width, c.height, c.channels);
        const std::string file = folder.File("picture.png");
        ASSERT_TRUE(EncodeStoredPng(file, c.width, c.height, pixels.data(), c.channels));

        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << image.message;
        EXPECT_EQ(int(image.width), c.width);
        EXPECT_EQ(int(image.height), c.height);
        image.format = c.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
        std::vector<uint8_t> read(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr)) << image.message;
        EXPECT_EQ(read, pixels);
    }
}

TEST(StoredPngTest, RefusesWhatItCannotWrite) {
    const uint8_t pixel[4] = {};
    EXPECT_FALSE(EncodeStoredPng("/nonexistent-folder/picture.png", 1, 1, pixel, 3));
    EXPECT_FALSE(EncodeStoredPng("/tmp/unused.png", 0, 1, pixel, 3));
    EXPECT_FALSE(EncodeStoredPng("/tmp/unused.png", 1, 1, pixel, 2));
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include <png.h>

#include <cstdio>

#include "core/png_encoder.h"
#include "core/safe_file.h"

namespace {

// libpng reports a failure by a long jump back here.
bool EncodeInto(FILE* file, int width, int height, const uint8_t* pixels, int channels) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp returns nonzero when libpng jumps back after an error, so one cleanup serves both
    // that case and a failed create.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // The bit depth is 8, and any channel count other than 4 is written as RGB.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed with no padding, so row y starts y * width * channels bytes in.
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * size_t(width) * size_t(channels)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool EncodePng(const std::string& path, int width, int height, const uint8_t* pixels, int channels) {
    std::string problem;
    // The message WriteFileSafely fills in is dropped, and the caller sees only success or
    // failure.
    return WriteFileSafely(path, problem, [&](FILE* file) { return EncodeInto(file, width, height, pixels, channels); });
}

#include "core/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "core/safe_file.h"

namespace {

// libpng reports a failure by a long jump back here.
bool EncodePng8(FILE* file, int width, int height, const uint8_t* pixels, int colourType, size_t bytesPerPixel) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * size_t(width) * bytesPerPixel));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool WritePng8(const std::string& path, int width, int height, const uint8_t* pixels, int colourType,
               size_t bytesPerPixel) {
    std::string problem;
    return WriteFileSafely(path, problem, [&](FILE* file) {
        return EncodePng8(file, width, height, pixels, colourType, bytesPerPixel);
    });
}

}  // namespace

bool WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb) {
    return WritePng8(path, width, height, rgb, PNG_COLOR_TYPE_RGB, 3);
}

bool WritePngRgba(const std::string& path, int width, int height, const uint8_t* rgba) {
    return WritePng8(path, width, height, rgba, PNG_COLOR_TYPE_RGB_ALPHA, 4);
}

bool WritePng16(const std::string& path, int width, int height, const uint16_t* pixels,
                int pitchBytes, int redShift, int greenShift, int blueShift, int redBits,
                int greenBits, int blueBits) {
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    auto expand = [](int value, int bits) { return uint8_t(value * 255 / ((1 << bits) - 1)); };
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                      size_t(y) * size_t(pitchBytes));
        for (int x = 0; x < width; ++x) {
            int p = row[x];
            uint8_t* out = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            out[0] = expand((p >> redShift) & ((1 << redBits) - 1), redBits);
            out[1] = expand((p >> greenShift) & ((1 << greenBits) - 1), greenBits);
            out[2] = expand((p >> blueShift) & ((1 << blueBits) - 1), blueBits);
        }
    }
    return WritePngRgb(path, width, height, rgb.data());
}

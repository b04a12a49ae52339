// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/picture_file.h"

#include <png.h>

#include "content/png_image.h"

namespace content {

std::string ReadPngRgba(const std::string& path, RgbaPicture& picture) {
    PngImage image;
    std::string problem;
    if (!ReadPng(path, image, problem)) return problem;
    RgbaPicture result(image.width, image.height);
    // Any channel count becomes 8-bit RGBA. Grey pictures repeat channel 0 in red, green and blue.
    // Alpha comes from the last channel when there is one and is otherwise opaque.
    const bool grey = image.channels < 3, alpha = image.channels == 2 || image.channels == 4;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t* p = result.At(x, y);
            for (int k = 0; k < 4; ++k) {
                const int channel = k == 3 ? (alpha ? image.channels - 1 : -1) : (grey ? 0 : k);
                const uint32_t sample = channel < 0 ? image.MaxSample() : image.Sample(x, y, channel);
                // Scales to 0..255 with rounding. With 8-bit samples this gives the value back
                // unchanged. With 16-bit samples, 32768 becomes (32768*255 + 32767) / 65535 = 128.
                p[k] = uint8_t((sample * 255 + image.MaxSample() / 2) / image.MaxSample());
            }
        }
    picture = std::move(result);
    return "";
}

std::string ReadPngRgba(const uint8_t* bytes, size_t size, const std::string& name, RgbaPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // libpng's simplified API reads from memory; the size limit is checked before the pixel buffer
    // is allocated.
    if (!png_image_begin_read_from_memory(&image, bytes, size))
        return name + " is not a readable PNG picture (" + image.message + ")";
    if (image.width > png_uint_32(MaxPngSide) || image.height > png_uint_32(MaxPngSide)) {
        // finish_read is not reached on this path, so the header state is freed here.
        png_image_free(&image);
        return name + " is larger than " + std::to_string(MaxPngSide) + " pixels a side";
    }
    // Asking for PNG_FORMAT_RGBA makes libpng convert any PNG to 8-bit RGBA. A row stride of 0
    // lets libpng work the stride out from the width.
    image.format = PNG_FORMAT_RGBA;
    RgbaPicture result(int(image.width), int(image.height));
    if (!png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr))
        return name + " is a damaged PNG picture (" + image.message + ")";
    picture = std::move(result);
    return "";
}

std::string WritePngRgba(const std::string& path, const RgbaPicture& picture) {
    std::string problem;
    // Turns the bool-and-problem form into the string form used here, where "" means success.
    return WritePngRgba8(path, picture.width, picture.height, picture.rgba, problem) ? "" : problem;
}

}  // namespace content

// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/png_writer.h"

#include <vector>

#include "core/png_encoder.h"

bool WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb) {
    return EncodePng(path, width, height, rgb, 3);
}

bool WritePngRgba(const std::string& path, int width, int height, const uint8_t* rgba) {
    return EncodePng(path, width, height, rgba, 4);
}

bool WritePng16(const std::string& path, int width, int height, const uint16_t* pixels,
                int pitchBytes, int redShift, int greenShift, int blueShift, int redBits,
                int greenBits, int blueBits) {
    // A packed RGB copy of the whole frame is built first, because the encoders take packed 8-bit
    // rows.
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    // This scales a bits-wide value to 0..255, truncating. For 5 bits, 31 gives 255 and 16 gives
    // 131.
    auto expand = [](int value, int bits) { return uint8_t(value * 255 / ((1 << bits) - 1)); };
    for (int y = 0; y < height; ++y) {
        // Rows are located by the byte pitch, which may exceed width * 2, while the RGB copy stays
        // packed.
        auto* row = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                      size_t(y) * size_t(pitchBytes));
        for (int x = 0; x < width; ++x) {
            int p = row[x];
            uint8_t* out = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            // Each channel is shifted down and masked to its width. For example, red with shift 11
            // and 5 bits takes bits 11 to 15.
            out[0] = expand((p >> redShift) & ((1 << redBits) - 1), redBits);
            out[1] = expand((p >> greenShift) & ((1 << greenBits) - 1), greenBits);
            out[2] = expand((p >> blueShift) & ((1 << blueBits) - 1), blueBits);
        }
    }
    return WritePngRgb(path, width, height, rgb.data());
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/png_writer.h"
#include "platform/platform.h"

namespace {
// Counts the bits up to the highest set one, so a channel maximum of 31 gives 5 and 63 gives 6; a
// maximum of 0 gives 0.
int32_t BitCount(int32_t channelMax) {
    int32_t bits = 0;
    for (; channelMax > 0; channelMax >>= 1) ++bits;
    return bits;
}
}  // namespace

uint8_t ExpandChannel(uint32_t value, int32_t bits) {
    constexpr int32_t OutputBits = 8;
    // Zero bits would make the loop below add nothing to repeatedBits and never end.
    if (bits <= 0) return 0;
    // 5 bits give v << 3 | v >> 2, 6 bits v << 2 | v >> 4.
    uint32_t repeated = 0;
    int32_t repeatedBits = 0;
    // Worked example for 5 bits and value 31: after two turns, repeated is 1023 and repeatedBits
    // is 10. Shifting right by 2 gives 255, and a value of 0 gives 0.
    for (; repeatedBits < OutputBits; repeatedBits += bits) repeated = repeated << bits | value;
    return uint8_t(repeated >> (repeatedBits - OutputBits));
}

std::vector<uint8_t> DecodeFrameRgb(const uint16_t* pixels, int32_t width, int32_t height,
                                    int32_t pitchBytes, const PixelFormat& format) {
    const int32_t redBits = BitCount(format.redMax);
    const int32_t greenBits = BitCount(format.greenMax);
    const int32_t blueBits = BitCount(format.blueMax);
    // The size is computed in size_t, so large frames do not overflow int32_t.
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    uint8_t* out = rgb.data();
    for (int32_t y = 0; y < height; ++y) {
        // Rows are stepped by pitchBytes through a byte pointer, because the pitch may be larger
        // than width times two.
        const auto* row = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                            size_t(y) * size_t(pitchBytes));
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            *out++ = ExpandChannel(p >> format.redShift & uint32_t(format.redMax), redBits);
            *out++ = ExpandChannel(p >> format.greenShift & uint32_t(format.greenMax), greenBits);
            *out++ = ExpandChannel(p >> format.blueShift & uint32_t(format.blueMax), blueBits);
        }
    }
    return rgb;
}

bool WriteScreenshot(const std::string& fileName) {
    platform::Display* display = platform::Get().display.get();
    const uint16_t* colour = display ? display->Colour() : nullptr;
    // Covers two cases, no display backend and a display with no presented frame; both are
    // reported the same way.
    if (!colour) {
        fprintf(stderr, "Cannot write screenshot %s: no frame is on screen.\n", fileName.c_str());
        return false;
    }
    const platform::Size size = display->FrameSize();
    const PixelFormat format =
        PixelFormat::FromMasks(display->RedMask(), display->GreenMask(), display->BlueMask());
    const std::vector<uint8_t> rgb = DecodeFrameRgb(colour, size.width, size.height, display->ColourPitch(), format);
    // Cleared so that a failure which leaves errno untouched prints no stale reason.
    errno = 0;
    if (!WritePngRgb(fileName, size.width, size.height, rgb.data())) {
        const int error = errno;
        fprintf(stderr, "Cannot write screenshot %s%s%s.\n", fileName.c_str(), error ? ": " : "",
                error ? strerror(error) : "");
        return false;
    }
    return true;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures (.pcc): the decoder, then the picture centred into a smaller and a larger frame.
#include <vector>

#include "engine/picture.h"
#include "fuzz_support.h"

namespace {
void ConvertInto(const Picture& picture, int32_t width, int32_t height) {
    std::vector<uint16_t> pixels(size_t(width) * size_t(height));
    FrameBuffer frame;
    frame.colour = pixels.data();
    frame.colourPitch = width * int32_t(sizeof(uint16_t));
    frame.width = width;
    frame.height = height;
    ConvertPicture555(picture.Pixels(), picture.Width(), picture.Height(), frame,
                      PixelFormat::Rgb565());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Picture picture(WriteScratchFile("input.pcc", data, size));
    if (picture.Status() == PictureStatus::Loaded) {
        ConvertInto(picture, 8, 6);
        ConvertInto(picture, 320, 200);
    }
    return 0;
}

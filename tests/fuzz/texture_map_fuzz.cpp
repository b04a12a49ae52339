// SPDX-License-Identifier: GPL-3.0-or-later
// Texture map import after libpng has read the picture: indexed (with its palette) or
// colour pixels, and the slot list text, checked against a world's slot names.
//
// Input: a mode byte (indexed, grey, colour, colour with alpha), width and height bytes near
// 128, the slot list up to a zero byte, then a palette count and colours (indexed only), then
// pixel bytes repeated over the picture.
#include <string>
#include <vector>

#include "content/texture_map.h"
#include "content_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    content::PngImage image;
    const uint8_t mode = in.Byte() % 4;
    image.width = 126 + in.Byte() % 4;
    image.height = 126 + in.Byte() % 4;
    image.bitDepth = 8;
    const std::string slots = in.Text();
    if (!slots.empty()) image.texts = {{content::SlotNamesKeyword, slots}};
    const size_t pixels = size_t(image.width) * size_t(image.height);
    if (mode == 0) {
        const size_t colours = in.Byte();
        for (size_t i = 0; i < colours; ++i) image.palette.push_back(in.Uint32() & 0xFFFFFF);
    }
    image.channels = mode == 0 ? 1 : mode == 1 ? 1
                                 : mode == 2   ? 3
                                               : 4;
    std::vector<uint8_t> bytes(mode == 0 ? pixels : pixels * size_t(image.channels));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = in.Left() ? in.Rest()[i % in.Left()] : 0;
    if (mode == 0)
        image.indices = bytes;
    else
        image.samples.assign(bytes.begin(), bytes.end());
    std::vector<std::string> worldNames(256);
    for (int32_t slot = 0; slot < 19; ++slot) worldNames[size_t(slot)] = "data\\slot" + std::to_string(slot) + ".pac";
    std::vector<int16_t> cellSlots;
    std::vector<std::string> names;
    std::string problem;
    content::TextureMapSlots(image, worldNames, cellSlots, names, problem);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Heightmap import after libpng has read the picture: any size, channels, bit depth, scale
// text and options, resampled onto a world's grid with its shapes and nets kept on the ground.
//
// Input: channels, 16-bit flag, width and height (16 bits each, up to 300), low/high/sea
// option bytes, the scale text up to a zero byte, then sample bytes repeated over the picture.
#include <memory>
#include <vector>

#include "content/heightmap.h"
#include "content_fuzz_input.h"
#include "engine/null_engine.h"
#include "fuzz_support.h"
#include "landscape/landscape.h"

namespace {
constexpr int32_t MaxSide = 300;

std::optional<int32_t> Option(uint16_t value) {
    if (!(value & 0x8000)) return std::nullopt;
    return int32_t(value & 0x7FFF) - 100;  // reaches below 0 and above the highest height
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    content::PngImage image;
    image.channels = 1 + in.Byte() % 4;
    image.bitDepth = in.Byte() & 1 ? 16 : 8;
    image.width = 1 + in.Uint16() % MaxSide;
    image.height = 1 + in.Uint16() % MaxSide;
    content::HeightImportOptions options{Option(in.Uint16()), Option(in.Uint16()), Option(in.Uint16())};
    const std::string scale = in.Text();
    if (!scale.empty()) image.texts = {{content::HeightScaleKeyword, scale}};
    image.samples.resize(size_t(image.width) * size_t(image.height) * size_t(image.channels));
    for (size_t i = 0; i < image.samples.size(); ++i) {
        const size_t left = in.Left();
        const uint16_t byte = left ? in.Rest()[i % left] : 0;
        image.samples[i] = image.bitDepth == 16 ? uint16_t(byte * 257) : byte;
    }
    static NullEngine engine;
    auto land = std::make_unique<Landscape>(&engine);
    std::string problem;
    SurviveFatalReport([&] { content::ImportHeights(*land, image, options, problem); });
    return 0;
}

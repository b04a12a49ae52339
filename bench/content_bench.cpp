// SPDX-License-Identifier: GPL-3.0-or-later
// Texture import cost: one 256x256 picture to a texture (eight levels filtered in linear
// light, quantised to one palette, each level mapped to it), photo-like and flat-coloured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "importers/texture_import.h"

namespace {

// Red ramps with x, green with y and blue stays near 128, each bent by a wave of up to ±60 and
// jittered by noise, then clamped to 0..255. At x = 0, y = 0 the wave is 0, so red and green equal
// the noise and blue is 128 plus it.
content::RgbaPicture PhotoLike() {
    content::RgbaPicture picture(256, 256);
    uint32_t noise = 1;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            noise = noise * 1103515245u + 12345u;
            // The top five bits give 0..31, so n lies in -16..15.
            const int n = int(noise >> 27) - 16;
            const float wave = 60.0f * std::sin(float(x) * 0.05f) * std::cos(float(y) * 0.07f);
            uint8_t* p = picture.At(x, y);
            p[0] = uint8_t(std::clamp(int(x + wave) + n, 0, 255));
            p[1] = uint8_t(std::clamp(int(y - wave) + n, 0, 255));
            p[2] = uint8_t(std::clamp(int(128 + wave) + n, 0, 255));
            p[3] = 255;
        }
    return picture;
}

// Only two colours appear, because every pixel is either inside the rectangle or outside it.
content::RgbaPicture Flat() {
    content::RgbaPicture picture(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = picture.At(x, y);
            // The comparisons are strict, so the rectangle covers x 41..149 and y 41..199.
            const bool inside = x > 40 && x < 150 && y > 40 && y < 200;
            p[0] = inside ? 0xE9 : 0x3A;
            p[1] = inside ? 0x4E : 0x7B;
            p[2] = inside ? 0x1B : 0xD5;
            p[3] = 255;
        }
    return picture;
}

void Import(benchmark::State& state, const content::RgbaPicture& picture) {
    for (auto _ : state) {
        content::ImportedTexture texture;
        // A non-empty result from ImportTexture is taken as failure.
        if (!content::ImportTexture(picture, {}, texture).empty()) state.SkipWithError("import failed");
        benchmark::DoNotOptimize(texture.levels.data());
    }
    // One item per iteration makes the reported rate textures per second.
    state.SetItemsProcessed(state.iterations());
}

// The picture is built before Import runs, so its cost stays outside the timing.
void BM_ImportTexture256PhotoLike(benchmark::State& state) { Import(state, PhotoLike()); }
void BM_ImportTexture256Flat(benchmark::State& state) { Import(state, Flat()); }

BENCHMARK(BM_ImportTexture256PhotoLike)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportTexture256Flat)->Unit(benchmark::kMillisecond);

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "raster/shade_tables.h"
#include "raster/triangle.h"
#include "raster_fixture.h"

namespace {

struct RandomCase {
    const char* name;
    int texWidth, texHeight, key;
    int tables;  // 0 random contents, 1 RGB565 shade tables, 2 RGB555 shade tables
    uint32_t seed;
    int padding = 5;  // columns past the frame's right edge in each row
};

class TriangleMatchesReference : public ::testing::TestWithParam<RandomCase> {};

// Random triangles of every size and shape, many of them reaching past the frame borders,
// drawn in sequence over each other (so the depth test both passes and fails) by the real
// rasterizer and by the reference; colour and depth must agree after every triangle.
TEST_P(TriangleMatchesReference, PixelForPixelAndDepthForDepth) {
    const RandomCase& rc = GetParam();
    TestLevel tex(rc.texWidth, rc.texHeight, rc.key, rc.seed);
    TestLevel other(rc.texWidth, rc.texHeight, rc.key, rc.seed + 100);  // for exact repeats
    std::unique_ptr<ShadeTableCache> cache;
    if (rc.tables != 0) {
        cache = std::make_unique<ShadeTableCache>(rc.tables == 1 ? PixelFormat{11, 5, 0, 31, 63, 31}
                                                                 : PixelFormat{10, 5, 0, 31, 31, 31});
        const float fog[4] = {0.7f, 0.75f, 0.8f, 0};
        cache->SetFogColor(fog);
        for (int i = 0; i < 256; ++i) tex.tables[i] = cache->TableFor(uint16_t(i * 131 + 7));
        tex.TablesChanged();
    }

    const int W = 97, H = 61;
    GuardedFrame real(W, H, rc.padding), ref(W, H, rc.padding);
    std::mt19937 rng(rc.seed);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };

    int drawn = 0, pixels = 0;
    PolyVertex v[3];
    for (int tri = 0; tri < 2500; ++tri) {
        // Now and then the previous triangle again with other texels: equal depth draws.
        if (tri > 0 && pick(6) == 0) {
            const int bias = pick(2) ? 0 : -1;
            const int a = DrawTriangle(real.Buffer(), bias, v[0], v[1], v[2], other.level);
            const int b = RefDrawTriangle(ref.Ref(), bias, v[0], v[1], v[2], other.ref);
            ASSERT_EQ(a, b) << "repeat of triangle " << tri;
            ASSERT_TRUE(real.SameAs(ref)) << "repeat of triangle " << tri;
            drawn += a > 0;
            continue;
        }
        if (tri % 40 == 0) {
            real.Clear();
            ref.Clear();
        }
        const int sizeKind = pick(4);
        const float extent = sizeKind == 0 ? 6.0f : sizeKind == 1 ? 25.0f
                                                : sizeKind == 2   ? 80.0f
                                                                  : 250.0f;
        const float cx = uni(-20.0f, W + 20.0f), cy = uni(-20.0f, H + 20.0f);
        const bool foggy = pick(2) == 0;
        const bool snap = pick(4) == 0;  // vertices on pixel centres or half-way
        for (auto& p : v) {
            float x = cx + uni(-extent, extent), y = cy + uni(-extent, extent);
            if (snap) {
                x = std::round(x * 2) / 2;
                y = std::round(y * 2) / 2;
            }
            p = Vertex(x, y, uni(-1.0f, -0.02f), uni(-2.5f, 2.5f), uni(-2.5f, 2.5f), uni(-0.1f, 1.1f),
                       foggy ? uni(-0.1f, 1.1f) : 0.0f);
        }
        if (pick(8) == 0) v[1].sy = v[0].sy;                                    // flat tops and bottoms
        if (pick(5) != 0 && Turn(v[0], v[1], v[2]) < 0) std::swap(v[1], v[2]);  // mostly front faces
        const int bias = pick(3) == 0 ? (pick(2) ? 40 : -25) : 0;

        const int a = DrawTriangle(real.Buffer(), bias, v[0], v[1], v[2], tex.level);
        const int b = RefDrawTriangle(ref.Ref(), bias, v[0], v[1], v[2], tex.ref);
        ASSERT_EQ(a, b) << "triangle " << tri;
        ASSERT_TRUE(real.SameAs(ref)) << "triangle " << tri << " (" << v[0].sx << "," << v[0].sy << ") ("
                                      << v[1].sx << "," << v[1].sy << ") (" << v[2].sx << "," << v[2].sy << ")";
        drawn += a > 0;
        pixels += a;
    }
    EXPECT_TRUE(real.GuardsIntact());
    // The run must actually have drawn a good share of the triangles.
    EXPECT_GT(drawn, 900);
    EXPECT_GT(pixels, 150000);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, TriangleMatchesReference,
    ::testing::Values(RandomCase{"Opaque16x8", 16, 8, -1, 0, 1}, RandomCase{"Keyed16x8", 16, 8, 5, 0, 2},
                      RandomCase{"Opaque64x64Rgb565", 64, 64, -1, 1, 3},
                      RandomCase{"Keyed32x4Rgb555", 32, 4, 3, 2, 4},
                      RandomCase{"NonPowerOfTwoWidth", 5, 4, -1, 0, 5},
                      // Rows so far apart that the buffers take the path for frames larger than
                      // the caches (rows fetched ahead).
                      RandomCase{"Opaque64x64WideRows", 64, 64, -1, 1, 6, 12000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Fill rate and triangle rate of the software rasterizer: screen-filling textured, lit,
// fogged, depth-tested triangles (opaque and keyed, depth test passing and failing), rows
// of fixed span lengths, and small triangles.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "raster/shade_tables.h"
#include "raster/span.h"
#include "raster/triangle.h"

namespace {

// frame holds raw pointers into colour and depth. A copy of a Scene would still draw into the
// original's buffers.
struct Scene {
    int width, height;
    std::vector<uint16_t> colour;
    std::vector<int32_t> depth;
    FrameBuffer frame;
    std::vector<uint8_t> texels;
    std::unique_ptr<ShadeTableCache> cache;
    std::vector<const uint16_t*> tables;
    std::unique_ptr<ShadeRows> rows = std::make_unique<ShadeRows>();
    TexelLevel opaque, keyed;

    Scene(int w, int h) : width(w), height(h), colour(size_t(w) * h), depth(size_t(w) * h, DepthFar) {
        frame.colour = colour.data();
        frame.depth = depth.data();
        frame.width = w;
        frame.height = h;
        // Pitches are in bytes: 2 per uint16_t colour pixel and 4 per int32_t depth value.
        frame.colourPitch = w * 2;
        frame.depthPitch = w * 4;
        std::mt19937 rng(7);
        texels.resize(256 * 256);
        for (auto& t : texels) t = uint8_t(rng() % 200);
        // The other texels stay below 200, so only every seventh texel carries the index that
        // keyed skips.
        for (size_t i = 0; i < texels.size(); i += 7) texels[i] = 255;  // the transparent index of `keyed`
        cache = std::make_unique<ShadeTableCache>(PixelFormat{11, 5, 0, 31, 63, 31});
        const float fog[4] = {0.6f, 0.7f, 0.8f, 0};
        cache->SetFogColor(fog);
        // The seed is fixed at 7, so every run builds the same 256 tables from the same random
        // 15-bit colours.
        for (int i = 0; i < 256; ++i) tables.push_back(cache->TableFor(uint16_t(rng() & 0x7FFF)));
        opaque.data = texels.data();
        opaque.SetSize(256, 256);
        BuildShadeRows(tables.data(), rows->data());
        opaque.shadeRows = rows->data();
        // keyed shares texels and shade rows with opaque. Only transparentIndex differs.
        keyed = opaque;
        keyed.transparentIndex = 255;
    }
    void FillDepth(int32_t value) { std::fill(depth.begin(), depth.end(), value); }
};

PolyVertex V(float x, float y, float q, float u, float v, float light, float fog) {
    return ScreenVertex(x, y, q, u, v, light, fog);
}

// Two triangles covering the whole frame, receding in depth from bottom to top, with
// light and fog changing across them.
void ScreenFill(benchmark::State& state) {
    // range(0) chooses the keyed texture; range(1) chooses the depth that hides everything.
    const bool keyed = state.range(0) != 0, hidden = state.range(1) != 0;
    Scene s(1024, 768);
    const float w = float(s.width), h = float(s.height);
    // q goes from -0.1 at the top to -0.9 at the bottom. u spans 8 repeats along the top edge but
    // 2 along the bottom, so texture density changes across the frame.
    const PolyVertex tl = V(0, 0, -0.1f, 0, 0, 0.9f, 0.6f), tr = V(w, 0, -0.1f, 8, 0, 0.3f, 0.6f),
                     bl = V(0, h, -0.9f, 0, 2, 0.8f, 0.0f), br = V(w, h, -0.9f, 2, 2, 0.2f, 0.05f);
    const TexelLevel& level = keyed ? s.keyed : s.opaque;
    // Equal depth passes, so redrawing the same triangles passes every time; a nearer depth
    // everywhere hides them.
    s.FillDepth(hidden ? INT32_MIN : DepthFar);
    // Counts the pixels DrawTriangle reports as written, as opposed to the covered area.
    int64_t pixels = 0;
    for (auto _ : state) {
        pixels += DrawTriangle(s.frame, 0, tl, bl, br, level);
        pixels += DrawTriangle(s.frame, 0, tl, br, tr, level);
        benchmark::DoNotOptimize(s.colour.data());
    }
    // area counts every screen pixel per iteration (1024 × 768 = 786432), so Mpix/s is a coverage
    // rate. written is the fraction actually drawn.
    const double area = double(state.iterations()) * s.width * s.height;
    state.counters["Mpix/s"] = benchmark::Counter(area / 1e6, benchmark::Counter::kIsRate);
    state.counters["written"] = double(pixels) / area;
}
BENCHMARK(ScreenFill)
    ->ArgNames({"keyed", "hidden"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

// Rows of spans of exactly N pixels in perspective, through the span routines as the
// triangle walk calls them (perspective pieces when the span is longer than a piece).
void Spans(benchmark::State& state) {
    const int n = int(state.range(0));
    // 1280 is a multiple of each span argument (8, 16, 32, 64, 640), so every row is filled with
    // no leftover pixels.
    Scene s(1280, 768);
    SpanTexture tx;
    tx.texels = s.texels.data();
    tx.width = tx.height = 256;
    tx.widthPowerOfTwo = tx.heightPowerOfTwo = true;
    tx.uMask = 255;
    tx.vMask = 255 << 8;
    tx.log2Width = 8;
    tx.shadeRows = s.rows->data();
    tx.SetLaneFactors();
    EdgeValues grad;
    grad.q = -0.4f / 640;
    grad.lq = -0.0004f;
    grad.fog = 30;
    grad.uq = -0.0009f;
    grad.vq = -0.0003f;
    int64_t pixels = 0;
    for (auto _ : state) {
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x + n <= s.width; x += n) {
                EdgeValues start;
                // Start values change with x and y, so each span begins from different depth,
                // light, fog and texture coordinates.
                start.q = -0.2f - 0.0003f * float(x) - 0.0001f * float(y);
                start.lq = 0.7f * start.q;
                start.fog = 16000 + 10 * y;
                start.uq = 0.3f * start.q + 0.001f * float(y);
                start.vq = 0.002f * float(y) * start.q;
                // end is start plus n steps of grad, so the affine path gets the same endpoints
                // the perspective stepping would reach.
                EdgeValues end = start;
                end.q += grad.q * float(n);
                end.lq += grad.lq * float(n);
                end.fog += grad.fog * n;
                end.uq += grad.uq * float(n);
                end.vq += grad.vq * float(n);
                // 1 << shift is the piece length. For example, with shift 4 a 64-pixel span goes
                // through DrawSpanPerspective in 16-pixel pieces, while an 8-pixel span goes
                // through DrawSpanAffine.
                const int shift = SubSpanShift(start, end, grad.q);
                uint16_t* frame = &s.colour[size_t(y) * s.width + x];
                int32_t* depth = &s.depth[size_t(y) * s.width + x];
                pixels += (1 << shift) < n ? DrawSpanPerspective(frame, start, grad, depth, n, tx, shift)
                                           : DrawSpanAffine(frame, start, end, grad, depth, n, tx);
            }
        }
    }
    // This rate uses the returned pixel counts rather than the span area.
    state.counters["Mpix/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(Spans)->ArgName("span")->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Arg(640)->Unit(benchmark::kMicrosecond);

// Small triangles of about `area` pixels each, scattered over the frame.
void SmallTriangles(benchmark::State& state) {
    const float area = float(state.range(0));
    Scene s(1024, 768);
    std::mt19937 rng(3);
    // The ranges keep x + side ≤ 1014 and y + side ≤ 755 for the 100-pixel case, so every triangle
    // lies inside the 1024 × 768 frame.
    std::uniform_real_distribution<float> px(0, 1000), py(0, 740), unit(0, 1);
    // The vertices (0,0), (0.3s,s) and (s,0.2s) enclose 0.47·s². With s = √(2·area) that is
    // 0.94·area; for area 20, s ≈ 6.32 and the triangle covers about 18.8 pixels.
    const float side = std::sqrt(2 * area);
    std::vector<PolyVertex> tris;
    for (int i = 0; i < 4096; ++i) {
        const float x = px(rng), y = py(rng), q = -0.1f - 0.8f * unit(rng);
        tris.push_back(V(x, y, q, 0, 0, unit(rng), unit(rng) * 0.5f));
        tris.push_back(V(x + 0.3f * side, y + side, q - 0.01f, 0.1f, 0.2f, unit(rng), unit(rng) * 0.5f));
        tris.push_back(V(x + side, y + 0.2f * side, q + 0.01f, 0.2f, 0.1f, unit(rng), unit(rng) * 0.5f));
    }
    int64_t pixels = 0;
    for (auto _ : state) {
        // Depth is reset each iteration, inside the timing, so triangles are not hidden by those
        // drawn in the previous pass.
        s.FillDepth(DepthFar);
        for (size_t i = 0; i < tris.size(); i += 3) pixels += DrawTriangle(s.frame, 0, tris[i], tris[i + 1], tris[i + 2], s.opaque);
    }
    // tris.size() / 3 is 4096 triangles per iteration.
    const double triangles = double(state.iterations()) * (tris.size() / 3);
    state.counters["Mtri/s"] = benchmark::Counter(triangles / 1e6, benchmark::Counter::kIsRate);
    state.counters["pix/tri"] = double(pixels) / triangles;
}
BENCHMARK(SmallTriangles)->ArgName("pixels")->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

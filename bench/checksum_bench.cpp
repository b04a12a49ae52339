// SPDX-License-Identifier: GPL-3.0-or-later
// The per-frame checksum that playback and the timedemo take of every frame, against a
// byte-by-byte FNV-1a chain over the same pixels (what the checksum was before), at 640x480,
// 1920x1080 and 3840x2160.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/frame_checksum.h"

namespace {

std::vector<uint16_t> Frame(int64_t pixels) {
    std::vector<uint16_t> frame(static_cast<size_t>(pixels));
    uint32_t state = 1;
    for (uint16_t& pixel : frame) pixel = uint16_t((state = state * 1664525u + 1013904223u) >> 16);
    return frame;
}

void BM_FrameChecksum(benchmark::State& state) {
    const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
    const std::vector<uint16_t> frame = Frame(int64_t(width) * height);
    for (auto _ : state) benchmark::DoNotOptimize(FrameChecksum(frame.data(), width, height, width * 2));
    state.SetBytesProcessed(state.iterations() * int64_t(frame.size() * 2));
}

void BM_ByteChainFnv1a(benchmark::State& state) {
    const std::vector<uint16_t> frame = Frame(state.range(0) * state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(Fnv1a64(frame.data(), frame.size() * 2));
    state.SetBytesProcessed(state.iterations() * int64_t(frame.size() * 2));
}

}  // namespace

BENCHMARK(BM_FrameChecksum)->Args({640, 480})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByteChainFnv1a)->Args({640, 480})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's world-building tools on the generated default world: one frame of a smooth
// stroke at the largest radius (with the road refresh the editor does after it; target under
// 1 ms), the map drawn into a 1920x1080 frame (target under 2 ms) and the picture redrawn
// after an edit, and the paste of a 32x32-cell region holding 200 shapes (target under 20 ms).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "engine/null_engine.h"
#include "landscape/land_region.h"
#include "landscape/landscape.h"
#include "landscape/terrain_brush.h"
#include "landscape/world_map.h"
#include "textures/texture_bank.h"
#include "world/map_overlay.h"

namespace {

constexpr int32_t G = Landscape::GridSize;

bool EnterDataDir() {
    static const bool entered = chdir(OSTREL_DATA_DIR) == 0;
    return entered;
}

struct BenchWorld {
    BenchWorld() : bank(nullptr, PixelFormat::Rgb565(), size_t(32) << 20), engine(&bank, 640, 480) {
        land = std::make_unique<Landscape>(&engine, "Worlds\\test.wrp", true);
    }
    GroundGrid Grid() { return {land->heights, land->textureIndex, G, Landscape::MaxHeight, 0}; }
    TextBankRamp bank;
    NullEngine engine;
    std::unique_ptr<Landscape> land;
};

void BM_SmoothStrokeFrameLargestRadius(benchmark::State& state) {
    if (!EnterDataDir()) return state.SkipWithError("no data directory");
    BenchWorld world;
    const BrushSettings brush{BrushKind::Smooth, BrushSettings::MaxRadius, BrushSettings::MaxStrength, false};
    int32_t frame = 0;
    for (auto _ : state) {
        // Along a line across the island, so that every frame has rough ground to work on.
        const int32_t gz = 64, gx = 20 + (frame++ % 88);
        ApplyBrush(brush, {}, world.Grid(), gz, gx, 0, 1.0f / 60);
        world.land->RefreshArea(float(gx * 50), float(gz * 50), float(brush.radius * 50 + 100));
    }
}
BENCHMARK(BM_SmoothStrokeFrameLargestRadius)->Unit(benchmark::kMicrosecond);

struct BenchFrame {
    BenchFrame(int32_t w, int32_t h) : colour(size_t(w * h)), depth(size_t(w * h)) {
        frame = {colour.data(), depth.data(), w, h, w * 2, w * 4};
    }
    std::vector<uint16_t> colour;
    std::vector<int32_t> depth;
    FrameBuffer frame;
};

void BM_MapDrawIntoFrame1920x1080(benchmark::State& state) {
    if (!EnterDataDir()) return state.SkipWithError("no data directory");
    BenchWorld world;
    const MapWorld map = MapWorldOf(*world.land);
    BenchFrame target(1920, 1080);
    const MapOverlay::Placement at = MapOverlay::Fit(1920, 1080);
    MapOverlay overlay;
    overlay.Redraw(map, at.scale, PixelFormat::Rgb565());
    MapMarks marks{64, 64, 60, 58, 0.6f, 0.8f, 70, 70, true, 40, 40, 72, 72};
    for (auto _ : state) {
        overlay.Draw(target.frame, PixelFormat::Rgb565(), at, marks);
        benchmark::DoNotOptimize(target.colour.data());
    }
}
BENCHMARK(BM_MapDrawIntoFrame1920x1080)->Unit(benchmark::kMicrosecond);

// Once after each edit step, not every frame.
void BM_MapPictureAfterAnEdit1920x1080(benchmark::State& state) {
    if (!EnterDataDir()) return state.SkipWithError("no data directory");
    BenchWorld world;
    const MapOverlay::Placement at = MapOverlay::Fit(1920, 1080);
    MapOverlay overlay;
    for (auto _ : state) overlay.Redraw(MapWorldOf(*world.land), at.scale, PixelFormat::Rgb565());
}
BENCHMARK(BM_MapPictureAfterAnEdit1920x1080)->Unit(benchmark::kMillisecond);

void BM_Paste32x32With200Shapes(benchmark::State& state) {
    if (!EnterDataDir()) return state.SkipWithError("no data directory");
    BenchWorld world;
    LandRegion region = CaptureRegion(*world.land, {40, 72, 40, 72});
    // Exactly 200 shapes, of the names the world uses, spread over the region.
    std::vector<std::string> names;
    for (const Ref<Shape>& s : world.land->shapeCache)
        if (s && s->name[0]) names.push_back(s->name);
    if (names.empty()) return state.SkipWithError("the world has no shapes");
    region.shapes.clear();
    for (int32_t i = 0; i < 200; ++i)
        region.shapes.push_back({names[size_t(i) % names.size()], float(i % 20) * 1.6f, float(i / 20) * 3.1f, 0, float(i * 37 % 360)});
    const LandRegion turned = TurnRegion(region, 1);
    int32_t k = 0;
    for (auto _ : state) {
        PastePlan plan;
        std::string problem;
        if (!PlanPaste(*world.land, turned, plan, problem)) return state.SkipWithError(problem.c_str());
        PasteRegion(*world.land, turned, plan, 20 + (k++ % 4) * 20, 50, PasteHeights::Relative);
    }
}
BENCHMARK(BM_Paste32x32With200Shapes)->Unit(benchmark::kMillisecond);

}  // namespace

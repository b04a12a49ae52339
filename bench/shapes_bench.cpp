// SPDX-License-Identifier: GPL-3.0-or-later
// Shape drawing speed: vertex transformation (vertices per second) and whole helicopter
// draws at several frame sizes (models per second), on the generated data.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>

#include "engine/soft_engine.h"
#include "platform/platform.h"
#include "shapes/camera.h"
#include "shapes/shape.h"
#include "shapes/shape_draw.h"
#include "world/model_view.h"
#include "world/world.h"

namespace {

// The static is initialised once, so chdir runs only on the first call. Later calls return that
// first result.
bool EnterDataDir() {
    static const bool entered = chdir(OSTREL_DATA_DIR) == 0;
    return entered;
}

// The full-screen software engine on the headless display picks the mode of this size.
std::unique_ptr<SoftEngineFull> MakeEngine(int32_t width, int32_t height) {
    platform::Start(true);
    return std::make_unique<SoftEngineFull>(width, height);
}

void BM_TransformVertices(benchmark::State& state) {
    if (!EnterDataDir()) {
        state.SkipWithError("no data directory");
        return;
    }
    auto enginePointer = MakeEngine(640, 480);
    Engine& engine = *enginePointer;
    // The shape is created with new and released through Release at the end of the benchmark.
    auto* heli = new Shape;
    heli->Load(&engine, "data3d\\cobra 01.p3d");
    World world(&engine);
    engine.BeginFrame();
    // One draw of the model happens before the loop, and the loop then reads world.worldToView and
    // world.camera.
    DrawModelView(engine, world, *heli, StandardViewAngles()[0]);
    Matrix4 place, modelToView;
    place.SetIdentity();
    // place is the identity, so modelToView equals world.worldToView.
    modelToView.SetMultiply(world.worldToView, place);
    // Sized by the model's vertex and normal counts, and reused by every iteration.
    TransformedShape t(heli->nVertices, heli->nNormals);
    for (auto _ : state) {
        t.TransformVertices(*heli, modelToView, place, &world);
        t.TransformNormals(*heli, place);
        t.ComputeClipFlags(*world.camera, 0x3F);
        t.ProjectVertices(*world.camera);
        benchmark::DoNotOptimize(t.screen.data());
    }
    // Both the item count and vertices/s count heli->nVertices for each iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * heli->nVertices);
    state.counters["vertices/s"] =
        benchmark::Counter(double(state.iterations()) * heli->nVertices, benchmark::Counter::kIsRate);
    heli->Release();
}
BENCHMARK(BM_TransformVertices);

void BM_DrawHelicopter(benchmark::State& state) {
    if (!EnterDataDir()) {
        state.SkipWithError("no data directory");
        return;
    }
    const int32_t width = int32_t(state.range(0)), height = int32_t(state.range(1));
    auto enginePointer = MakeEngine(width, height);
    Engine& engine = *enginePointer;
    const float fog[4] = {0.5f, 0.8f, 0.9f, 1.0f};
    engine.SetFogColor(fog);
    auto* heli = new Shape;
    heli->Load(&engine, "data3d\\cobra 01.p3d");
    World world(&engine);
    // Warm the texture levels the view needs, as a running program has them.
    for (int i = 0; i < 3; ++i) {
        engine.BeginFrame();
        DrawModelView(engine, world, *heli, StandardViewAngles()[0]);
    }
    size_t angle = 0;
    for (auto _ : state) {
        // BeginFrame is excluded, so only DrawModelView is timed.
        state.PauseTiming();
        engine.BeginFrame();
        state.ResumeTiming();
        DrawModelView(engine, world, *heli, StandardViewAngles()[angle]);
        // Wraps by modulo, so successive iterations cycle through every standard angle.
        angle = (angle + 1) % StandardViewAngles().size();
    }
    state.counters["models/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    heli->Release();
}
BENCHMARK(BM_DrawHelicopter)->Args({320, 240})->Args({640, 480})->Args({1024, 768})->Args({1920, 1080});

}  // namespace

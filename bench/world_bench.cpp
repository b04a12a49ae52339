// The frames of a run on the generated default world, in frames per second of wall-clock
// time (the loader thread's work and its lock count as the program feels them).
// BM_RunFrame: what the main loop does each frame (the World's simulation, clear, drawing
// and present) at the classic sizes up to 1920 x 1080. BM_ObjectsOfAFrame: the World's own
// share of a frame at 640 x 480, without the terrain: the draw list sorted and cut to its
// budget, the shadows and the placed shapes. The viewer turns on the spot (Ctrl and Left
// held), so the frames sweep every direction from the start point.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>

#include "engine/soft_engine.h"
#include "objects/input_state.h"
#include "platform/platform.h"
#include "world/world.h"

namespace {

constexpr float FrameStep = 1.0f / 60.0f;
// A little more than one whole turn at the cursor's key turning rate of one radian a second.
constexpr int32_t WarmFrames = 400;
constexpr useconds_t WarmPauseUs = 2000;  // lets the loader thread bring in the levels seen

bool EnterDataDir() {
    static const bool entered = chdir(OSTREL_DATA_DIR) == 0;
    return entered;
}

struct RunScene {
    RunScene(int32_t width, int32_t height) {
        platform::Start(true);
        engine = std::make_unique<SoftEngineFull>(width, height);
        world = std::make_unique<World>(engine.get(), "Worlds\\test.wrp", false);
        inputState = InputState{};
        inputState.ctrlKey = true;
        inputState.leftKey = true;
    }
    ~RunScene() {
        inputState = InputState{};
        world.reset();
        engine.reset();
    }
    void Frame() {
        world->Simulate(FrameStep);
        engine->BeginFrame();
        world->Draw();
        engine->EndFrame();
    }
    // One whole turn, slowly enough for the texture levels of every view to be loaded.
    void Warm() {
        for (int32_t i = 0; i < WarmFrames; ++i) {
            Frame();
            usleep(WarmPauseUs);
        }
    }

    std::unique_ptr<SoftEngineFull> engine;
    std::unique_ptr<World> world;
};

void BM_RunFrame(benchmark::State& state) {
    if (!EnterDataDir()) {
        state.SkipWithError("no data directory");
        return;
    }
    RunScene scene(int32_t(state.range(0)), int32_t(state.range(1)));
    scene.Warm();
    for (auto _ : state) scene.Frame();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunFrame)
    ->Args({320, 200})
    ->Args({640, 480})
    ->Args({1024, 768})
    ->Args({1920, 1080})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_ObjectsOfAFrame(benchmark::State& state) {
    if (!EnterDataDir()) {
        state.SkipWithError("no data directory");
        return;
    }
    RunScene scene(640, 480);
    scene.Warm();
    int64_t listed = 0;
    for (auto _ : state) {
        // The frame as the program draws it fills the list; the same list is drawn again
        // (at equal depth, so with the same pixel work) and timed.
        state.PauseTiming();
        scene.world->Simulate(FrameStep);
        scene.engine->BeginFrame();
        scene.world->Draw();
        listed += scene.world->drawCount;
        state.ResumeTiming();
        scene.world->DrawObjects();
        state.PauseTiming();
        scene.engine->EndFrame();
        state.ResumeTiming();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["listed/frame"] = double(listed) / double(state.iterations() > 0 ? state.iterations() : 1);
}
BENCHMARK(BM_ObjectsOfAFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

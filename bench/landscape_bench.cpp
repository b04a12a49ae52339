// Landscape drawing speed on the generated default world at 640 x 480: the terrain alone
// (clouds, cells and the listing of placed shapes) and the whole frame of the World (the
// placed shapes, their shadows, clear and present included), in frames per second. The
// camera stands at the start point and looks in four directions, slightly down.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/settings.h"
#include "engine/soft_engine.h"
#include "landscape/landscape.h"
#include "platform/platform.h"
#include "shapes/camera.h"
#include "shapes/polygon.h"
#include "textures/texture_bank.h"
#include "world/world.h"

namespace {

bool EnterDataDir() {
    static const bool entered = chdir(OSTREL_DATA_DIR) == 0;
    return entered;
}

struct DefaultWorld {
    DefaultWorld(int32_t width, int32_t height) {
        platform::Start(true);
        engine = std::make_unique<SoftEngineFull>(width, height);
        const float fog[4] = {0.5f, 0.8f, 0.9f, 1.0f};
        engine->SetFogColor(fog);
        world = std::make_unique<World>(engine.get());
        world->Init(engine.get(), new Landscape(engine.get(), "Worlds\\test.wrp", false));
        world->MakeSun();
        Camera camera;
        camera.SetProjection(0.1f, 600.0f, 0.7f, 0.525f);
        world->SetCamera(camera);
        engine->GetTextureBank()->PreloadSmallLevels();
    }
    ~DefaultWorld() {
        world.reset();
        engine.reset();
    }
    // The start point, turned by `yaw` about y and tilted 0.3 radians down.
    void Look(float yaw) {
        Matrix4 turn, tilt;
        turn.SetRotationY(yaw);
        tilt.SetRotationX(0.3f);
        world->camera->transform.SetMultiply(turn, tilt);
        world->camera->transform.SetTranslationPart({2525, 100, 2925});
        world->camera->inverseDirty = true;
    }
    // Draws a few frames so that the texture levels of the view are loaded.
    void Warm() {
        for (int i = 0; i < 8; ++i) {
            for (int k = 0; k < 4; ++k) {
                Look(float(k) * 1.5707964f);
                engine->BeginFrame();
                world->Draw();
                engine->EndFrame();
                usleep(20000);
            }
        }
    }

    std::unique_ptr<SoftEngineFull> engine;
    std::unique_ptr<World> world;
};

void BM_LandscapeOnly(benchmark::State& state) {
    if (!EnterDataDir()) {
        state.SkipWithError("no data directory");
        return;
    }
    const Settings saved = settings;
    settings.clouds = state.range(0) != 0;
    DefaultWorld scene(640, 480);
    scene.Warm();
    int32_t view = 0;
    int64_t faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Look(float(view++ & 3) * 1.5707964f);
        scene.engine->BeginFrame();
        scene.world->drawCount = 0;
        scene.world->BeginView();
        const int32_t before = scene.engine->polygonCounter;
        state.ResumeTiming();
        scene.world->landscape->Draw(*scene.engine, *scene.world, ClipAll);
        faces += scene.engine->polygonCounter - before;
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["faces/frame"] = double(faces) / double(std::max<int64_t>(state.iterations(), 1));
    settings = saved;
}
// Argument: the "Clouds" setting.
BENCHMARK(BM_LandscapeOnly)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_WholeFrame(benchmark::State& state) {
    if (!EnterDataDir()) {
        state.SkipWithError("no data directory");
        return;
    }
    DefaultWorld scene(640, 480);
    scene.Warm();
    int32_t view = 0;
    for (auto _ : state) {
        scene.Look(float(view++ & 3) * 1.5707964f);
        scene.engine->BeginFrame();
        scene.world->Draw();
        scene.engine->EndFrame();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The generated default world drawn from fixed camera positions at 640 x 480, 1024 x 768
// and 1920 x 1080, in frames per second of wall-clock time on one core, with the frame split
// into its three parts: the clouds, the terrain and the placed shapes (listing, budget,
// shadows and drawing). A frame is what World::Draw does for a camera set directly (clear
// and present included), drawn part by part in the same order, so the pixels are the same.
// BM_LoadWorld: constructing the World of a run on a fresh engine.
//
// Texture cache state: before timing, each position is drawn until the loader thread has
// brought in every level its view asks for (no background load for a run of frames), as
// after the viewer has stood still for a moment. The pool ("Texture Heap") holds one view's
// levels, so the timed frames find them all loaded; `loads` counts the levels still loaded
// while timing (0 means the frames were timed warm). With OSTREL_BENCH_SHOTS set to a
// directory, the warm frame of each case is written there as a PNG picture.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/screenshot.h"
#include "engine/soft_engine.h"
#include "landscape/landscape.h"
#include "platform/platform.h"
#include "shapes/polygon.h"
#include "world/world.h"

namespace {

using Clock = std::chrono::steady_clock;

struct CameraPosition {
    const char* name;
    float x, z;
    float altitude;  // above the ground below the camera
    float heading;   // radians from +z (north on the map) towards +x (east)
    float pitch;     // radians down
};
// Chosen on the map of the default world ("ostrel-map"), within the 600 units of the default
// "Landscape Visibility" of what they look at.
constexpr CameraPosition Positions[] = {
    {"village", 3980.0f, 2280.0f, 25.0f, 0.85f, 0.15f},   // low over the eastern village
    {"forest", 3000.0f, 3450.0f, 35.0f, 0.7f, 0.2f},      // over the northern forest
    {"mountains", 3250.0f, 3450.0f, 60.0f, 0.1f, 0.02f},  // across the forest to the range
};

struct ScreenSize {
    int32_t width, height;
};
constexpr ScreenSize Sizes[] = {{640, 480}, {1024, 768}, {1920, 1080}};

constexpr const char* WorldFile = "Worlds\\test.wrp";
constexpr int32_t WarmMaxFrames = 600;
constexpr int32_t WarmQuietFrames = 30;   // frames without a background load count as warm
constexpr useconds_t WarmPauseUs = 3000;  // lets the loader thread work between frames

bool EnterDataDir() {
    static const bool entered = chdir(OSTREL_DATA_DIR) == 0;
    return entered;
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

struct PartTimes {
    double clouds = 0, terrain = 0, shapes = 0, frame = 0;
};

// The World of a run at one screen size, with its camera placed by the benchmark.
struct BenchWorld {
    BenchWorld(int32_t width, int32_t height) {
        platform::Start(true);
        engine = std::make_unique<SoftEngineFull>(width, height);
        world = std::make_unique<World>(engine.get(), WorldFile, false);
    }
    ~BenchWorld() {
        world.reset();
        engine.reset();
    }

    void Place(const CameraPosition& at) {
        const float ground = world->landscape->HeightAt(at.x, at.z);
        Matrix4 turn, tilt;
        turn.SetRotationY(-at.heading);
        tilt.SetRotationX(at.pitch);
        world->camera->transform.SetMultiply(turn, tilt);
        world->camera->SetPosition({at.x, ground + at.altitude, at.z});
    }

    PartTimes Frame() {
        Landscape& land = *world->landscape;
        const Clock::time_point start = Clock::now();
        engine->BeginFrame();
        world->drawCount = 0;
        world->BeginView();
        const Clock::time_point t0 = Clock::now();
        land.DrawClouds(*engine, *world, ClipAll);
        const Clock::time_point t1 = Clock::now();
        land.DrawVisibleTerrain(*engine, *world, ClipAll);
        const Clock::time_point t2 = Clock::now();
        land.ListVisibleShapes(*world);
        world->DrawObjects();
        const Clock::time_point t3 = Clock::now();
        engine->EndFrame();
        const Clock::time_point end = Clock::now();
        return {Seconds(t0, t1), Seconds(t1, t2), Seconds(t2, t3), Seconds(start, end)};
    }

    void Warm() {
        TextBankRamp& bank = *engine->GetTextureBank();
        int64_t loads = bank.BackgroundLoads();
        int32_t quiet = 0;
        for (int32_t i = 0; i < WarmMaxFrames && quiet < WarmQuietFrames; ++i) {
            Frame();
            usleep(WarmPauseUs);
            const int64_t now = bank.BackgroundLoads();
            quiet = now == loads ? quiet + 1 : 0;
            loads = now;
        }
    }

    std::unique_ptr<SoftEngineFull> engine;
    std::unique_ptr<World> world;
};

void BM_Frame(benchmark::State& state, CameraPosition at, ScreenSize size) {
    if (!EnterDataDir()) {
        state.SkipWithError("no data directory");
        return;
    }
    BenchWorld scene(size.width, size.height);
    scene.Place(at);
    scene.Warm();
    if (const char* shots = std::getenv("OSTREL_BENCH_SHOTS"))
        WriteScreenshot(std::string(shots) + "/" + at.name + "-" + std::to_string(size.width) + ".png");
    TextBankRamp& bank = *scene.engine->GetTextureBank();
    const int64_t loadsBefore = bank.BackgroundLoads();
    PartTimes sum;
    int64_t faces = 0, shapes = 0;
    for (auto _ : state) {
        const int32_t facesBefore = scene.engine->polygonCounter;
        const PartTimes t = scene.Frame();
        state.SetIterationTime(t.frame);
        sum.clouds += t.clouds;
        sum.terrain += t.terrain;
        sum.shapes += t.shapes;
        sum.frame += t.frame;
        faces += scene.engine->polygonCounter - facesBefore;
        shapes += std::min(scene.world->drawCount, scene.world->maxObjects);
    }
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    using benchmark::Counter;
    state.counters["fps"] = Counter(n / std::max(sum.frame, 1e-9));
    state.counters["clouds_us"] = Counter(sum.clouds * 1e6 / n);
    state.counters["terrain_us"] = Counter(sum.terrain * 1e6 / n);
    state.counters["shapes_us"] = Counter(sum.shapes * 1e6 / n);
    state.counters["faces"] = Counter(double(faces) / n);
    state.counters["drawn"] = Counter(double(shapes) / n);
    state.counters["loads"] = Counter(double(bank.BackgroundLoads() - loadsBefore));
}

void BM_LoadWorld(benchmark::State& state) {
    if (!EnterDataDir()) {
        state.SkipWithError("no data directory");
        return;
    }
    platform::Start(true);
    for (auto _ : state) {
        // A fresh engine and texture bank each time; the files are in the system's cache.
        auto engine = std::make_unique<SoftEngineFull>(640, 480);
        const Clock::time_point start = Clock::now();
        auto world = std::make_unique<World>(engine.get(), WorldFile, false);
        state.SetIterationTime(Seconds(start, Clock::now()));
        world.reset();
        engine.reset();
    }
}
BENCHMARK(BM_LoadWorld)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

bool RegisterFrames() {
    for (const ScreenSize& size : Sizes) {
        for (const CameraPosition& at : Positions) {
            char name[64];
            std::snprintf(name, sizeof name, "BM_Frame/%s/%dx%d", at.name, size.width, size.height);
            benchmark::RegisterBenchmark(name, BM_Frame, at, size)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return true;
}
const bool framesRegistered = RegisterFrames();

}  // namespace

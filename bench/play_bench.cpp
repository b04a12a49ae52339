// SPDX-License-Identifier: GPL-3.0-or-later
// The whole play-mode frame over the generated default world: the three vehicles' simulation
// and the drawing of what the player's helicopter sees, along one fixed scripted flight, at
// 640 x 480, 1024 x 768 and 1920 x 1080. Reports frames per second of wall-clock time on one
// core and the simulation's share of a frame.
//
// The flight: 600 frames of 16 ms with Up held, banking left for frames 150 to 299 and right
// for frames 400 to 499, from the start point over the meadow, the village side and the
// hills. Each case first flies the whole path once untimed on the same engine, so the texture
// levels along it are in the bank as after a first pass; `loads` counts levels the loader
// thread still brought in while timing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/soft_engine.h"
#include "objects/input_state.h"
#include "platform/platform.h"
#include "textures/texture_bank.h"
#include "world/world.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* WorldFile = "Worlds\\test.wrp";
constexpr int32_t FlightFrames = 600;
constexpr float FrameStep = 0.016f;
constexpr int32_t BankLeftFrom = 150, BankLeftTo = 299;
constexpr int32_t BankRightFrom = 400, BankRightTo = 499;

struct ScreenSize {
    int32_t width, height;
};
constexpr ScreenSize Sizes[] = {{640, 480}, {1024, 768}, {1920, 1080}};

bool EnterDataDir() {
    static const bool entered = chdir(OSTREL_DATA_DIR) == 0;
    return entered;
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The controls of one frame of the flight, as the keyboard read would set them.
ObjectInput FlightInput(int32_t frame) {
    ObjectInput input;
    input.state.upKey = true;
    input.state.leftKey = frame >= BankLeftFrom && frame <= BankLeftTo;
    input.state.rightKey = frame >= BankRightFrom && frame <= BankRightTo;
    return input;
}

struct FrameTimes {
    double simulation = 0, frame = 0;
};

// One frame as the main loop runs it: input, simulation, then the drawn frame.
FrameTimes PlayFrame(Engine& engine, World& world, int32_t frame, FrameValues& values) {
    const ObjectInput input = FlightInput(frame);
    const Clock::time_point start = Clock::now();
    values.timeSeconds += FrameStep;
    values = world.Simulate(values, FrameStep, input);
    const Clock::time_point simulated = Clock::now();
    engine.BeginFrame();
    world.Draw(values);
    engine.EndFrame();
    return {Seconds(start, simulated), Seconds(start, Clock::now())};
}

void FlyUntimed(Engine& engine) {
    World world(&engine, WorldFile, false);
    FrameValues values;
    for (int32_t frame = 0; frame < FlightFrames; ++frame) PlayFrame(engine, world, frame, values);
}

void BM_PlayFrame(benchmark::State& state, ScreenSize size) {
    if (!EnterDataDir()) {
        state.SkipWithError("no data directory");
        return;
    }
    platform::Start(true);
    auto engine = std::make_unique<SoftEngineFull>(size.width, size.height);
    FlyUntimed(*engine);
    auto world = std::make_unique<World>(engine.get(), WorldFile, false);
    TextBankRamp& bank = *engine->GetTextureBank();
    const int64_t loadsBefore = bank.BackgroundLoads();
    FrameTimes sum;
    int32_t frame = 0;
    FrameValues values;
    for (auto _ : state) {
        const FrameTimes t = PlayFrame(*engine, *world, frame++, values);
        state.SetIterationTime(t.frame);
        sum.simulation += t.simulation;
        sum.frame += t.frame;
    }
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    using benchmark::Counter;
    state.counters["fps"] = Counter(n / std::max(sum.frame, 1e-9));
    state.counters["sim_us"] = Counter(sum.simulation * 1e6 / n);
    state.counters["sim_pct"] = Counter(100 * sum.simulation / std::max(sum.frame, 1e-9));
    state.counters["loads"] = Counter(double(bank.BackgroundLoads() - loadsBefore));
    world.reset();
    engine.reset();
}

bool RegisterPlayFrames() {
    for (const ScreenSize& size : Sizes) {
        char name[64];
        std::snprintf(name, sizeof name, "BM_PlayFrame/%dx%d", size.width, size.height);
        // A fixed count: every repetition flies the same path.
        benchmark::RegisterBenchmark(name, BM_PlayFrame, size)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(FlightFrames);
    }
    return true;
}
const bool playFramesRegistered = RegisterPlayFrames();

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The frame cap's evenness: frames held to 60 a second by FramePacer, with a stand-in for a
// frame's work of 4 ms (spinning, as drawing would). Reports the spread of the intervals
// between frames: mean, standard deviation, the 1st and 99th percentile, in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "app/frame_pacer.h"

namespace {

void BM_FramePacer60(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto work = std::chrono::milliseconds(state.range(0));
    std::vector<double> intervalsMs;
    for (auto _ : state) {
        FramePacer pacer;
        intervalsMs.clear();
        Clock::time_point last = Clock::now();
        for (int frame = 0; frame < 120; ++frame) {
            const Clock::time_point workEnd = Clock::now() + work;
            while (Clock::now() < workEnd) {
            }
            pacer.Wait(60);
            const Clock::time_point now = Clock::now();
            intervalsMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        }
    }
    intervalsMs.erase(intervalsMs.begin());  // the first frame starts the count
    std::sort(intervalsMs.begin(), intervalsMs.end());
    double sum = 0, squares = 0;
    for (double ms : intervalsMs) sum += ms;
    const double mean = sum / double(intervalsMs.size());
    for (double ms : intervalsMs) squares += (ms - mean) * (ms - mean);
    state.counters["mean_ms"] = mean;
    state.counters["stdev_ms"] = std::sqrt(squares / double(intervalsMs.size()));
    state.counters["p1_ms"] = intervalsMs[intervalsMs.size() / 100];
    state.counters["p99_ms"] = intervalsMs[intervalsMs.size() * 99 / 100];
}
BENCHMARK(BM_FramePacer60)->Arg(0)->Arg(4)->Arg(12)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

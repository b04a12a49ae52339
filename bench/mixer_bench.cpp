// SPDX-License-Identifier: GPL-3.0-or-later
// Mixer cost: seconds of output per second of one core for the game's load, three vehicle
// voices moving in 3D with their pitch and volume changed every frame plus the music ring,
// mixed one 16 ms frame at a time. The share of a core is the inverse of the rate.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/mixer.h"

namespace {

constexpr int32_t Rate = platform::OutputFramesPerSecond;
constexpr int32_t FramesPerVideoFrame = Rate * 16 / 1000;
constexpr int32_t VehicleVoices = 3;

std::unique_ptr<platform::SoundBuffer> Filled(platform::Mixer& mixer, platform::PcmFormat format,
                                              uint32_t bytes, bool with3D) {
    auto buffer = mixer.CreateBuffer({format, bytes, with3D});
    void *part1, *part2;
    uint32_t bytes1, bytes2;
    buffer->Lock(0, 0, &part1, &bytes1, &part2, &bytes2);
    auto* samples = static_cast<int16_t*>(part1);
    for (uint32_t i = 0; i < bytes1 / 2; ++i) samples[i] = int16_t(8000.0f * std::sin(float(i) * 0.05f));
    buffer->Unlock(part1, bytes1, part2, bytes2);
    return buffer;
}

void BM_MixerGameLoad(benchmark::State& state) {
    platform::Mixer mixer;
    std::vector<std::unique_ptr<platform::SoundBuffer>> vehicles;
    for (int v = 0; v < VehicleVoices; ++v) {
        vehicles.push_back(Filled(mixer, {1, Rate, 16}, 2 * Rate, true));
        vehicles.back()->Play(true);
    }
    auto music = Filled(mixer, {2, Rate, 16}, 4 * 4 * Rate, false);  // the 4-second ring
    music->SetVolume(-1200);
    music->Play(true);
    int64_t frame = 0;
    for (auto _ : state) {
        const float t = float(frame++) * 0.016f;
        for (int v = 0; v < VehicleVoices; ++v) {
            platform::Buffer3DParameters source;
            source.position = {30.0f * v + 50.0f * std::sin(t), 0, 40.0f + 20.0f * std::cos(t)};
            source.velocity = {50.0f * std::cos(t), 0, -20.0f * std::sin(t)};
            vehicles[v]->Set3D(source, true);
            vehicles[v]->SetVolume(-100 * v - int32_t(200 * std::sin(t)));
            vehicles[v]->SetFrequency(int32_t(Rate * (1.0f + 0.2f * std::sin(t + v))));
        }
        mixer.CommitDeferred();
        benchmark::DoNotOptimize(mixer.RenderOffline(FramesPerVideoFrame));
    }
    state.counters["output_s_per_cpu_s"] =
        benchmark::Counter(double(state.iterations()) * FramesPerVideoFrame / Rate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixerGameLoad);

}  // namespace

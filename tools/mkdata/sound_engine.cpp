// SPDX-License-Identifier: GPL-3.0-or-later
// The tank's engine loop: a large diesel at a steady cruise and the clatter of its two tracks.
// The tank plays it at 0.9 of its rate, so the 70 firings a second are heard as 63.
#include <cmath>

#include "content/lattice_hash.h"
#include "mkdata/sound_data.h"
#include "mkdata/sound_synth.h"

namespace {

using namespace synth;

constexpr int FiringPeriodFrames = 315;  // 70 firings a second
constexpr int FiringsPerLoop = 210;      // 3 seconds
constexpr int LoopFrames = FiringPeriodFrames * FiringsPerLoop;
constexpr int CylinderCount = 6;  // the pattern of uneven firings repeats every 6
constexpr float FiringDecaySeconds = 0.0045f;
constexpr int TrackLinksPerLoop[] = {48, 51};  // the two tracks run slightly out of step
constexpr float LinkJitterSeconds = 0.004f;
constexpr float ClackDecaySeconds = 0.0035f;
constexpr float ClackSeconds = 0.035f;
constexpr float OutputPeak = 0.85f;

enum Seed : uint32_t {
    FiringSeed = 21,
    ClackSeed = 22,
    RumbleSeed = 23,
    LinkSeed = 24
};

// Cylinders never fire quite alike: a fixed pattern gives the engine its lope.
constexpr float CylinderStrength[CylinderCount] = {1.0f, 0.82f, 0.93f, 0.76f, 0.97f, 0.85f};

// The pressure pulses of the firings: each a short noisy kick decaying within its period.
std::vector<float> FiringPulses() {
    std::vector<float> pulses(LoopFrames, 0.0f);
    const float decay = FiringDecaySeconds * SampleRate;
    for (int firing = 0; firing < FiringsPerLoop; ++firing) {
        const float strength = CylinderStrength[firing % CylinderCount];
        for (int k = 0; k < FiringPeriodFrames; ++k) {
            const int64_t frame = int64_t(firing) * FiringPeriodFrames + k;
            const float noise = NoiseAt(uint32_t(frame), FiringSeed);
            const float shape = expf(-float(k) / decay);
            AddWrapped(pulses, frame, strength * shape * (1.0f + 0.6f * noise));
        }
    }
    return pulses;
}

// The pulses ring the engine block and the exhaust, both low resonances.
std::vector<float> EngineBody() {
    const std::vector<float> pulses = FiringPulses();
    std::vector<float> block = pulses, exhaust = pulses, hiss = pulses;
    Filter blockFilter(95.0f, 2.5f), exhaustFilter(380.0f, 2.0f), hissFilter(1800.0f, 0.7f);
    FilterLoop(block, [&](float x) { return blockFilter.Band(x); });
    FilterLoop(exhaust, [&](float x) { return exhaustFilter.Band(x); });
    FilterLoop(hiss, [&](float x) { return hissFilter.Low(x); });
    std::vector<float> body(LoopFrames);
    for (size_t i = 0; i < body.size(); ++i) body[i] = 1.6f * block[i] + 0.8f * exhaust[i] + 0.12f * hiss[i];
    return body;
}

// One track: a metallic clack for each link over the sprocket, placed a little unevenly.
void AddTrackClacks(std::vector<float>& clacks, int links, uint32_t track) {
    const int clackFrames = int(ClackSeconds * SampleRate);
    const float decay = ClackDecaySeconds * SampleRate;
    for (int link = 0; link < links; ++link) {
        const uint32_t hash = lattice::Hash(uint32_t(link), track, LinkSeed);
        const float jitter = (lattice::Unit(hash) - 0.5f) * 2.0f * LinkJitterSeconds * SampleRate;
        const float strength = 0.55f + 0.45f * lattice::Unit(hash >> 8);
        const int64_t start = int64_t(lrintf(float(link) * float(LoopFrames) / float(links) + jitter));
        for (int k = 0; k < clackFrames; ++k) {
            const float noise = NoiseAt(uint32_t(link * clackFrames + k), ClackSeed + track);
            AddWrapped(clacks, start + k, strength * expf(-float(k) / decay) * noise);
        }
    }
}

// The tracks' clatter rings the steel at a few pitches; a low rumble of wheels under it.
std::vector<float> TrackSound() {
    std::vector<float> clacks(LoopFrames, 0.0f);
    for (uint32_t track = 0; track < 2; ++track) AddTrackClacks(clacks, TrackLinksPerLoop[track], track);
    Filter ring1(2300.0f, 5.0f), ring2(3600.0f, 6.0f), knock(850.0f, 2.0f);
    FilterLoop(clacks, [&](float x) { return ring1.Band(x) + 0.7f * ring2.Band(x) + 0.9f * knock.Band(x); });
    std::vector<float> rumble(LoopFrames);
    for (int i = 0; i < LoopFrames; ++i) rumble[size_t(i)] = NoiseAt(uint32_t(i), RumbleSeed);
    Filter rumbleFilter(160.0f, 0.8f);
    FilterLoop(rumble, [&](float x) { return rumbleFilter.Low(x); });
    for (size_t i = 0; i < clacks.size(); ++i) clacks[i] += 1.2f * rumble[i];
    return clacks;
}

}  // namespace

std::vector<int16_t> SynthesizeEngine() {
    std::vector<float> loop = EngineBody();
    const std::vector<float> tracks = TrackSound();
    for (size_t i = 0; i < loop.size(); ++i) loop[i] += 0.7f * tracks[i];
    return NormalizeToPcm16(loop, OutputPeak);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The helicopter rotor loop: the slap of two blades, the wash of air they push, the buzz of
// the tail rotor and the turbine's whine under it. The player's helicopter plays it at 0.9 of
// its rate, so the file's slap rate of 12.5 a second is heard as about 11: a two-blade main
// rotor turning at some 340 revolutions a minute.
#include <cmath>

#include "content/lattice_hash.h"
#include "mkdata/sound_data.h"
#include "mkdata/sound_synth.h"

namespace {

using namespace synth;

constexpr int SlapPeriodFrames = 1764;  // 12.5 slaps a second in the file
constexpr int SlapsPerLoop = 40;        // 3.2 seconds, an even count for the two blades
constexpr int LoopFrames = SlapPeriodFrames * SlapsPerLoop;
constexpr int TailRotorPulsesPerSlap = 9;  // the tail rotor's blades pass 4.5 times as often
constexpr float SlapDecaySeconds = 0.022f;
constexpr float SlapAttackSeconds = 0.0015f;
constexpr float ThumpHz = 78.0f;
constexpr float WhineHz = 1650.0f;
constexpr float OutputPeak = 0.85f;

enum Seed : uint32_t {
    WashSeed = 11,
    SlapSeed = 12,
    TailSeed = 13,
    RumbleSeed = 14,
    BladeSeed = 15
};

std::vector<float> FilteredNoise(uint32_t seed, float cutoff, float resonance, bool bandPass) {
    std::vector<float> noise(LoopFrames);
    for (int i = 0; i < LoopFrames; ++i) noise[size_t(i)] = NoiseAt(uint32_t(i), seed);
    Filter filter(cutoff, resonance);
    FilterLoop(noise, [&](float x) { return bandPass ? filter.Band(x) : filter.Low(x); });
    return noise;
}

// Blades differ a little, and no two passes are quite the same.
float SlapStrength(int slap) {
    const float blade = (slap % 2 == 0) ? 1.0f : 0.86f;
    return blade * (0.9f + 0.2f * lattice::Unit(lattice::Hash(uint32_t(slap), 0, BladeSeed)));
}

// Each slap: a burst of the band-passed "whop" noise and a low thump, decaying into the next.
void AddSlaps(std::vector<float>& out) {
    const std::vector<float> whop = FilteredNoise(SlapSeed, 420.0f, 1.3f, true);
    const float decay = SlapDecaySeconds * SampleRate;
    const float attack = SlapAttackSeconds * SampleRate;
    for (int slap = 0; slap < SlapsPerLoop; ++slap) {
        const float strength = SlapStrength(slap);
        Oscillator thump(ThumpHz);
        for (int k = 0; k < 2 * SlapPeriodFrames; ++k) {
            const float rise = fminf(1.0f, float(k) / attack);
            const float level = strength * rise * expf(-float(k) / decay);
            const int64_t frame = int64_t(slap) * SlapPeriodFrames + k;
            const float noise = whop[size_t(frame % LoopFrames)];
            const float body = thump.Sine() * expf(-float(k) / (1.6f * decay));
            AddWrapped(out, frame, level * 3.4f * noise + strength * rise * 0.55f * body);
        }
    }
}

// Wash, tail rotor and low rumble, each shaped by the blade passes.
void AddAirflow(std::vector<float>& out) {
    const std::vector<float> wash = FilteredNoise(WashSeed, 1100.0f, 0.7f, false);
    const std::vector<float> tail = FilteredNoise(TailSeed, 1900.0f, 2.0f, true);
    const std::vector<float> rumble = FilteredNoise(RumbleSeed, 110.0f, 0.8f, false);
    constexpr float TailPulseHz = float(SampleRate) / SlapPeriodFrames * TailRotorPulsesPerSlap / 2;
    for (int i = 0; i < LoopFrames; ++i) {
        const float slapPhase = float(i % SlapPeriodFrames) / SlapPeriodFrames;
        const float swell = 0.55f + 0.45f * SineCycles(slapPhase + 0.25f);
        const float tailPulse = 0.5f + 0.5f * SineCycles(float(i) * TailPulseHz / SampleRate);
        const float tailLevel = 0.35f + 0.65f * tailPulse * tailPulse * tailPulse;
        out[size_t(i)] += 0.14f * wash[size_t(i)] * swell + 0.5f * tail[size_t(i)] * tailLevel +
                          1.4f * rumble[size_t(i)] * swell;
    }
}

// The turbine: a steady whine with its octave, wavering slightly.
void AddWhine(std::vector<float>& out) {
    Oscillator whine(LoopFrequency(WhineHz, LoopFrames));
    Oscillator octave(LoopFrequency(2.0f * WhineHz, LoopFrames));
    Oscillator waver(LoopFrequency(2.5f, LoopFrames));
    for (int i = 0; i < LoopFrames; ++i) {
        const float level = 0.035f + 0.008f * waver.Sine();
        out[size_t(i)] += level * whine.Sine() + 0.012f * octave.Sine();
    }
}

}  // namespace

std::vector<int16_t> SynthesizeRotor() {
    std::vector<float> loop(LoopFrames, 0.0f);
    AddSlaps(loop);
    AddAirflow(loop);
    AddWhine(loop);
    return NormalizeToPcm16(loop, OutputPeak);
}

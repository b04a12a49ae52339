// SPDX-License-Identifier: GPL-3.0-or-later
#include "mkdata/sound_synth.h"

#include <array>
#include <cmath>

#include "content/lattice_hash.h"

namespace synth {

namespace {

// The table holds 4096 samples of one sine cycle, so a phase fraction times this size gives the
// table position directly.
constexpr int SineTableBits = 12;
constexpr int SineTableSize = 1 << SineTableBits;
constexpr float TwoPi = 6.28318530717958647692f;
// Level at which a release counts as finished: 60 dB down.
constexpr float SilenceRatio = 0.001f;

// The table has one extra entry (sin of a full cycle) so that interpolation at the last index can
// read index + 1 without wrapping.
struct SineTable {
    std::array<float, SineTableSize + 1> values;
    SineTable() {
        for (int i = 0; i <= SineTableSize; ++i) values[size_t(i)] = sinf(TwoPi * float(i) / SineTableSize);
    }
};

// A function-local static is built on the first call and then reused, so the sines are computed
// once per run.
const SineTable& Table() {
    static const SineTable table;
    return table;
}

// Rounds to the nearest frame, e.g. 0.1 s gives 2205 frames at 22050 Hz.
int SecondsToFrames(float seconds) { return int(lrintf(seconds * SampleRate)); }

// Per-sample factor that shrinks a distance to `SilenceRatio` over `frames`.
float DecayCoefficient(int frames) {
    // Solves c^frames = 0.001, e.g. 2205 frames gives exp(-6.908 / 2205) ≈ 0.99687. A zero or
    // negative length gives 0, so the level drops to nothing after one sample.
    return frames > 0 ? expf(logf(SilenceRatio) / float(frames)) : 0.0f;
}

}  // namespace

// Only the fraction of the phase is used; it is scaled to a table position and interpolated
// linearly between neighbours, e.g. phase 1.25 gives position 1024 and sin of a quarter cycle, 1.
float SineCycles(float phase) {
    const float position = (phase - floorf(phase)) * SineTableSize;
    const int index = int(position);
    const float fraction = position - float(index);
    const auto& values = Table().values;
    return values[size_t(index)] + (values[size_t(index) + 1] - values[size_t(index)]) * fraction;
}

// Inside one step of the edge, t runs over [0, 1) after it and (-1, 0] before it. Both corrections
// bring the sample at the edge to 0: just after it the saw is -1 and 1 is added, just before it
// the saw is 1 and 1 is taken away.
float SawCycles(float phase, float phaseStep) {
    float saw = 2.0f * phase - 1.0f;
    // Polynomial correction around the edge at phase 0 (= 1).
    if (phase < phaseStep) {
        const float t = phase / phaseStep;
        saw -= t + t - t * t - 1.0f;
    } else if (phase > 1.0f - phaseStep) {
        const float t = (phase - 1.0f) / phaseStep;
        saw -= t * t + t + t + 1.0f;
    }
    return saw;
}

// Twelve notes per octave, e.g. note 81 gives 880 Hz.
float NoteFrequency(float note) { return 440.0f * exp2f((note - 69.0f) / 12.0f); }

float LoopFrequency(float frequency, int frames) {
    const float cycles = rintf(frequency * float(frames) / SampleRate);
    return (cycles < 1 ? 1 : cycles) * SampleRate / float(frames);
}

// The hash of the index and seed, mapped by Unit, is doubled and shifted down by 1 to centre it on
// zero.
float NoiseAt(uint32_t index, uint32_t seed) {
    return lattice::Unit(lattice::Hash(index, 0x5EED, seed)) * 2.0f - 1.0f;
}

// The angle runs from 0 (left) to a quarter cycle (right); the left gain is the cosine and the
// right gain is the sine. At position 0 both are about 0.707, so their squares still sum to 1.
PanGains Pan(float position) {
    const float angle = (position + 1.0f) * 0.125f;  // quarter cycle across the field
    return {SineCycles(angle + 0.25f), SineCycles(angle)};
}

// Clamps symmetrically to ±32767, so -32768 is never produced.
int16_t ToPcm16(float sample) {
    const long value = lrintf(sample * 32767.0f);
    return int16_t(value > 32767 ? 32767 : (value < -32767 ? -32767 : value));
}

// Returns the phase before the step. Wrapping with floorf keeps the phase in [0, 1) even when a
// step is 1 or more.
float Oscillator::Advance() {
    const float phase = phase_;
    phase_ += step_;
    if (phase_ >= 1.0f) phase_ -= floorf(phase_);
    return phase;
}

Envelope::Envelope(const EnvelopeShape& shape, int heldFrames)
    : attackFrames_(SecondsToFrames(shape.attack)),
      heldFrames_(heldFrames),
      releaseFrames_(SecondsToFrames(shape.release)),
      decayCoefficient_(DecayCoefficient(SecondsToFrames(shape.decay))),
      releaseCoefficient_(DecayCoefficient(SecondsToFrames(shape.release))),
      sustain_(shape.sustain) {}

// The release branch is tested first, so a note let go during its attack decays from whatever
// level it had reached. The attack reaches 1 on its last frame, e.g. with 4 attack frames the
// levels are 0.25, 0.5, 0.75, 1. With no attack frames the level rises from 0 towards the sustain
// level.
float Envelope::Next() {
    if (frame_ >= heldFrames_) {
        level_ *= releaseCoefficient_;
    } else if (frame_ < attackFrames_) {
        level_ = float(frame_ + 1) / float(attackFrames_);
    } else {
        level_ = sustain_ + (level_ - sustain_) * decayCoefficient_;
    }
    ++frame_;
    return level_;
}

// g is the prewarped tan(π·fc/fs), e.g. a cutoff of 2205 Hz gives tan(0.1π) ≈ 0.325; damping is
// the reciprocal of the resonance.
Filter::Filter(float cutoff, float resonance) {
    const float g = tanf(3.14159265f * cutoff / SampleRate);
    damping_ = 1.0f / resonance;
    a1_ = 1.0f / (1.0f + g * (g + damping_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

// Each integrator state is advanced as twice its new value minus the old one. The high output is
// the input less the damped band and the low.
Filter::Outputs Filter::Process(float input) {
    const float v3 = input - state2_;
    const float v1 = a1_ * state1_ + a2_ * v3;
    const float v2 = state2_ + a2_ * state1_ + a3_ * v3;
    state1_ = 2.0f * v1 - state1_;
    state2_ = 2.0f * v2 - state2_;
    return {v2, v1, input - damping_ * v1 - v2};
}

// An empty buffer gives 0.
float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float sample : samples) peak = fmaxf(peak, fabsf(sample));
    return peak;
}

// A silent buffer gets gain 0 and comes out as zeros; a peak of 1 maps the loudest sample to
// 32767.
std::vector<int16_t> NormalizeToPcm16(const std::vector<float>& samples, float peak) {
    const float found = Peak(samples);
    const float gain = found > 0 ? peak / found : 0.0f;
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) pcm[i] = ToPcm16(samples[i] * gain);
    return pcm;
}

}  // namespace synth

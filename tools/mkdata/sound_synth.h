// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small synthesiser for the default sounds: table oscillators, envelopes, filters and a
// counter-based noise, all exact so that every run writes the same samples. Loops are built
// in buffers that wrap, so whatever sounds past the end of a loop continues at its start.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

constexpr int SampleRate = 22050;

// Sine of a phase counted in cycles (any value; only the fraction matters).
float SineCycles(float phase);
// Sawtooth in [-1, 1] at `phase` (0..1) with the step edge smoothed over one sample of
// `phaseStep`, which keeps the upper harmonics from folding back at this low rate.
float SawCycles(float phase, float phaseStep);
// Frequency of a note number (69 = A at 440 Hz).
float NoteFrequency(float note);
// The frequency nearest `frequency` that fits a whole number of cycles into `frames`.
float LoopFrequency(float frequency, int frames);
// White noise in [-1, 1): sample `index` of stream `seed`, the same on every call.
float NoiseAt(uint32_t index, uint32_t seed);
// Equal-power pan gains for a position from -1 (left) to 1 (right).
struct PanGains {
    float left, right;
};
PanGains Pan(float position);
// A sample scaled to 16 bits, rounded to nearest and kept within range.
int16_t ToPcm16(float sample);

// A phase that advances by a fixed step per sample.
class Oscillator {
public:
    explicit Oscillator(float frequency, float startPhase = 0)
        : phase_(startPhase), step_(frequency / SampleRate) {}
    float Sine() { return SineCycles(Advance()); }
    float Saw() { return SawCycles(Advance(), step_); }
    float Step() const { return step_; }
    // The phase of this sample; the next call returns the following one.
    float Advance();

private:
    float phase_;
    float step_;
};

// Attack, decay to a sustain level, and release after the note is let go; times in seconds.
struct EnvelopeShape {
    float attack, decay, sustain, release;
};

// The level of one note, sample by sample: a linear attack, then exponential approaches to
// the sustain level and, after `heldFrames`, to silence (the release ends 60 dB down).
class Envelope {
public:
    Envelope(const EnvelopeShape& shape, int heldFrames);
    float Next();
    // The whole note, release included.
    int Frames() const { return heldFrames_ + releaseFrames_; }

private:
    int attackFrames_, heldFrames_, releaseFrames_;
    float decayCoefficient_, releaseCoefficient_, sustain_;
    int frame_ = 0;
    float level_ = 0;
};

// State variable filter (trapezoidal integration), stable at any cutoff below Nyquist.
class Filter {
public:
    struct Outputs {
        float low, band, high;
    };
    Filter(float cutoff, float resonance);
    Outputs Process(float input);
    float Low(float input) { return Process(input).low; }
    float Band(float input) { return Process(input).band; }
    float High(float input) { return Process(input).high; }

private:
    float damping_, a1_, a2_, a3_;
    float state1_ = 0, state2_ = 0;
};

// Runs `process` over a loop twice and keeps the second pass, so that the filter's state at
// the start already carries the end of the loop and the seam stays smooth.
template <class Process>
void FilterLoop(std::vector<float>& samples, Process process) {
    for (float sample : samples) process(sample);
    for (float& sample : samples) sample = process(sample);
}

// Mono loop: additions past the end wrap to the start.
inline void AddWrapped(std::vector<float>& loop, int64_t frame, float value) {
    const int64_t size = int64_t(loop.size());
    loop[size_t(((frame % size) + size) % size)] += value;
}

// Largest absolute sample of the buffer.
float Peak(const std::vector<float>& samples);
// Scales the buffer so that its peak becomes `peak` and converts it to 16 bits.
std::vector<int16_t> NormalizeToPcm16(const std::vector<float>& samples, float peak);

}  // namespace synth

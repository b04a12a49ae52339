// SPDX-License-Identifier: GPL-3.0-or-later
#include "mkdata/sound_instruments.h"

#include <cmath>

namespace music {

namespace {

using namespace synth;

// Each pad voice is shifted by this ratio in opposite directions, down for one saw and up for the
// other, so the two saws end up about 12 cents apart.
constexpr float DetuneRatio = 1.0035f;  // about 6 cents
constexpr float VibratoHz = 5.2f;
constexpr float VibratoDepth = 0.004f;
// The time over which the lead's vibrato depth grows from zero to VibratoDepth; the lead turns it
// into a frame count with Seconds.
constexpr float VibratoOnsetSeconds = 0.35f;

// Rounds a duration to the nearest whole frame, e.g. the kick's 0.4 s at 22050 a second is 8820
// frames.
int Seconds(float seconds) { return int(lrintf(seconds * SampleRate)); }

// A distinct noise stream for every note.
uint32_t NoteSeed(const NoteEvent& note, uint32_t instrument) {
    // The start frame, cut to 32 bits, times 31 plus the caller's instrument number (4 lead, 6
    // rim, 7 hat), so these three get different streams for the same start frame.
    return uint32_t(note.startFrame) * 31u + instrument;
}

}  // namespace

void AddPad(StereoLoop& loop, const NoteEvent& note) {
    Envelope envelope({0.6f, 1.5f, 0.8f, 1.2f}, note.heldFrames);
    const float frequency = NoteFrequency(note.note);
    Oscillator low(frequency / DetuneRatio, 0.0f), high(frequency * DetuneRatio, 0.37f);
    // One filter per saw, so the two voices' streams never pass through the same filter object.
    Filter lowTone(1500.0f, 0.7f), highTone(1500.0f, 0.7f);
    const float level = 0.055f * note.velocity;
    // The two saws sit apart in the field: the detuning then widens the pad.
    loop.AddNote(note.startFrame, envelope.Frames(), Pan(note.pan - 0.4f),
                 [&] { return level * envelope.Next() * lowTone.Low(low.Saw()); });
    // A second envelope with the same settings, because the first one has already been stepped
    // through by the first pass.
    Envelope second({0.6f, 1.5f, 0.8f, 1.2f}, note.heldFrames);
    loop.AddNote(note.startFrame, second.Frames(), Pan(note.pan + 0.4f),
                 [&] { return level * second.Next() * highTone.Low(high.Saw()); });
}

void AddBass(StereoLoop& loop, const NoteEvent& note) {
    Envelope envelope({0.012f, 0.6f, 0.55f, 0.15f}, note.heldFrames);
    Oscillator fundamental(NoteFrequency(note.note));
    const float level = 0.24f * note.velocity;
    loop.AddNote(note.startFrame, envelope.Frames(), Pan(note.pan), [&] {
        const float phase = fundamental.Advance();
        // Three partials at weights 1, 0.3 and 0.1 are read from one shared phase, so the
        // harmonics stay locked to the fundamental. Their sum can reach 1.4 before level is
        // applied.
        const float tone = SineCycles(phase) + 0.3f * SineCycles(2.0f * phase) + 0.1f * SineCycles(3.0f * phase);
        return level * envelope.Next() * tone;
    });
}

void AddBell(StereoLoop& loop, const NoteEvent& note) {
    Envelope envelope({0.004f, 1.1f, 0.0f, 0.4f}, note.heldFrames);
    Oscillator carrier(NoteFrequency(note.note));
    const float level = 0.085f * note.velocity;
    loop.AddNote(note.startFrame, envelope.Frames(), Pan(note.pan), [&] {
        const float amplitude = envelope.Next();
        const float phase = carrier.Advance();
        // The modulation depth follows the envelope, so the attack is bright and the tail fades to
        // a plain sine. At amplitude 1 the phase swings by up to 0.35 cycle at twice the carrier
        // rate.
        const float modulation = 0.35f * amplitude * SineCycles(2.0f * phase);
        return level * amplitude * SineCycles(phase + modulation);
    });
}

void AddLead(StereoLoop& loop, const NoteEvent& note) {
    Envelope envelope({0.07f, 0.4f, 0.8f, 0.3f}, note.heldFrames);
    const float step = NoteFrequency(note.note) / SampleRate;
    Oscillator vibrato(VibratoHz);
    Filter breath(2400.0f, 1.2f);
    const float onset = float(Seconds(VibratoOnsetSeconds));
    const uint32_t seed = NoteSeed(note, 4);
    const float level = 0.15f * note.velocity;
    float phase = 0;
    int frame = 0;
    loop.AddNote(note.startFrame, envelope.Frames(), Pan(note.pan), [&] {
        // Depth reads frame before the noise step below increments it. It grows from 0 on the
        // first sample to the full 0.004 (about 7 cents) once the onset has passed, and is 0.002
        // halfway through.
        const float depth = VibratoDepth * fminf(1.0f, float(frame) / onset);
        const float noise = breath.Band(NoiseAt(uint32_t(frame++), seed));
        phase += step * (1.0f + depth * vibrato.Sine());
        // Keeps phase within [0, 1) so float precision does not drop as a long note accumulates
        // cycles.
        phase -= floorf(phase);
        const float tone = SineCycles(phase) + 0.22f * SineCycles(2.0f * phase) + 0.08f * SineCycles(3.0f * phase);
        return level * envelope.Next() * (tone + 0.06f * noise);
    });
}

void AddKick(StereoLoop& loop, const NoteEvent& note) {
    // A fixed length of 0.4 s, whatever heldFrames and the note number are.
    const int frames = Seconds(0.4f);
    const float level = 0.42f * note.velocity;
    float phase = 0;
    int frame = 0;
    loop.AddNote(note.startFrame, frames, Pan(note.pan), [&] {
        const float t = float(frame++) / SampleRate;
        // The pitch glides from 118 Hz at t = 0 towards 48 Hz with a 30 ms time constant; after
        // 0.1 s it is about 50.5 Hz.
        const float frequency = 48.0f + 70.0f * expf(-t / 0.03f);
        phase += frequency / SampleRate;
        phase -= floorf(phase);
        // A 2 ms ramp (44 frames) so the sine does not start as a step.
        const float fadeIn = fminf(1.0f, t / 0.002f);
        return level * fadeIn * expf(-t / 0.11f) * SineCycles(phase);
    });
}

void AddRim(StereoLoop& loop, const NoteEvent& note) {
    const int frames = Seconds(0.25f);
    const float level = 0.16f * note.velocity;
    Filter body(1700.0f, 1.6f);
    Oscillator ping(330.0f);
    const uint32_t seed = NoteSeed(note, 6);
    int frame = 0;
    loop.AddNote(note.startFrame, frames, Pan(note.pan), [&] {
        // t is read before the next line increments frame, so the first sample has t = 0 and
        // sounds at full level.
        const float t = float(frame) / SampleRate;
        const float noise = body.Band(NoiseAt(uint32_t(frame++), seed));
        // Band noise decaying over 45 ms, plus a 330 Hz sine that dies faster, over 20 ms, to give
        // the knock its pitch.
        return level * (expf(-t / 0.045f) * noise + 0.35f * expf(-t / 0.02f) * ping.Sine());
    });
}

void AddHat(StereoLoop& loop, const NoteEvent& note) {
    // 0.12 s is about 5.5 decay times of 22 ms, so the noise has fallen to roughly 0.4 % of its
    // start when the note is cut.
    const int frames = Seconds(0.12f);
    const float level = 0.07f * note.velocity;
    Filter air(6500.0f, 0.9f);
    const uint32_t seed = NoteSeed(note, 7);
    int frame = 0;
    loop.AddNote(note.startFrame, frames, Pan(note.pan), [&] {
        const float t = float(frame) / SampleRate;
        return level * expf(-t / 0.022f) * air.High(NoiseAt(uint32_t(frame++), seed));
    });
}

}  // namespace music

// SPDX-License-Identifier: GPL-3.0-or-later
// The in-game music: a calm flying theme in D major at about 75 beats a minute. Melody over
// pad chords, bass, a ping-pong bell arpeggio and light percussion. The looped section is
// exactly 40 bars of 4 beats, rendered into a buffer that wraps, so the notes that ring past
// its end are heard at its start and the beat carries straight through the seam. The part
// before the loop is the loop's own last twelve bars, the band coming in by layers.
#include <cmath>

#include "mkdata/sound_data.h"
#include "mkdata/sound_instruments.h"
#include "mkdata/sound_score.h"
#include "mkdata/sound_synth.h"

namespace {

using music::StereoLoop;

constexpr int LoopFrames = MusicLoopEndFrame - MusicLoopStartFrame;
constexpr double FramesPerBeat = double(LoopFrames) / music::LoopBeats;
constexpr float OutputPeak = 0.89f;  // 1 dB below full scale
constexpr float OpeningFadeSeconds = 3.0f;
constexpr int DrumsFadeBeats = 16;

// Band layers, faded in separately during the opening.
struct Layers {
    StereoLoop bed{LoopFrames};   // pad, bass, bell
    StereoLoop lead{LoopFrames};  // melody and percussion
};

Layers RenderLayers() {
    Layers layers;
    for (const music::ScoreNote& note : music::Score()) {
        const music::NoteEvent event{int64_t(llrint(note.beat * FramesPerBeat)),
                                     int(lrint(note.beats * FramesPerBeat)), note.note,
                                     note.velocity, note.pan};
        const bool onBed = note.instrument == music::Instrument::Pad ||
                           note.instrument == music::Instrument::Bass ||
                           note.instrument == music::Instrument::Bell;
        StereoLoop& layer = onBed ? layers.bed : layers.lead;
        switch (note.instrument) {
        case music::Instrument::Pad: music::AddPad(layer, event); break;
        case music::Instrument::Bass: music::AddBass(layer, event); break;
        case music::Instrument::Bell: music::AddBell(layer, event); break;
        case music::Instrument::Lead: music::AddLead(layer, event); break;
        case music::Instrument::Kick: music::AddKick(layer, event); break;
        case music::Instrument::Rim: music::AddRim(layer, event); break;
        case music::Instrument::Hat: music::AddHat(layer, event); break;
        }
    }
    return layers;
}

float SmoothStep(float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3 - 2 * t);
}

// Gains of the two layers at an output frame: the bed swells in from the file's start, the
// melody and drums join as the loop's closing section comes round; the loop itself is at 1.
struct LayerGains {
    float bed, lead;
};
LayerGains GainsAt(int32_t frame) {
    if (frame >= MusicLoopStartFrame) return {1.0f, 1.0f};
    const double closingStart = MusicLoopStartFrame - (music::LoopBeats - music::ClosingSectionBeat) * FramesPerBeat;
    const float bed = SmoothStep(float(frame) / (OpeningFadeSeconds * synth::SampleRate));
    const float lead = SmoothStep(float((frame - closingStart) / (DrumsFadeBeats * FramesPerBeat)));
    return {bed, lead};
}

std::vector<float> MixOutput(const Layers& layers) {
    std::vector<float> mixed(size_t(MusicLoopEndFrame) * MusicChannels);
    for (int32_t frame = 0; frame < MusicLoopEndFrame; ++frame) {
        const int32_t offset = frame - MusicLoopStartFrame;
        const size_t source = size_t(offset >= 0 ? offset : offset + LoopFrames);
        const LayerGains gains = GainsAt(frame);
        mixed[size_t(frame) * 2] = gains.bed * layers.bed.Left()[source] + gains.lead * layers.lead.Left()[source];
        mixed[size_t(frame) * 2 + 1] = gains.bed * layers.bed.Right()[source] + gains.lead * layers.lead.Right()[source];
    }
    return mixed;
}

}  // namespace

std::vector<int16_t> SynthesizeMusic() {
    static_assert(LoopFrames > MusicLoopStartFrame, "the opening is taken from within the loop");
    return synth::NormalizeToPcm16(MixOutput(RenderLayers()), OutputPeak);
}

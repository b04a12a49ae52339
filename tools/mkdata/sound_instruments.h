// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The instruments of the in-game music, each adding one note to a stereo loop.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mkdata/sound_synth.h"

namespace music {

// Two channels of a loop; a note that sounds past the end continues at the start.
class StereoLoop {
public:
    explicit StereoLoop(int frames) : left_(size_t(frames), 0.0f), right_(size_t(frames), 0.0f) {}
    int Frames() const { return int(left_.size()); }
    const std::vector<float>& Left() const { return left_; }
    const std::vector<float>& Right() const { return right_; }

    // Adds `count` samples of `next()` from frame `start` on, placed in the field by `pan`.
    template <class Next>
    void AddNote(int64_t start, int count, synth::PanGains pan, Next next) {
        const int64_t frames = Frames();
        size_t position = size_t(((start % frames) + frames) % frames);
        for (int k = 0; k < count; ++k) {
            const float sample = next();
            left_[position] += sample * pan.left;
            right_[position] += sample * pan.right;
            if (++position == left_.size()) position = 0;
        }
    }

private:
    std::vector<float> left_, right_;
};

// One note: when it starts, how long it is held, its pitch (a note number), loudness (0..1)
// and place in the field (-1 left .. 1 right).
struct NoteEvent {
    int64_t startFrame;
    int heldFrames;
    float note;
    float velocity;
    float pan;
};

// Warm string pad: two detuned saws, low-passed, with a slow swell.
void AddPad(StereoLoop& loop, const NoteEvent& note);
// Round bass: a sine with a touch of its second and third harmonics.
void AddBass(StereoLoop& loop, const NoteEvent& note);
// Soft bell for the arpeggios: a sine lit by a fading frequency modulation.
void AddBell(StereoLoop& loop, const NoteEvent& note);
// Flute-like lead: a breathy sine voice with a vibrato that grows in.
void AddLead(StereoLoop& loop, const NoteEvent& note);
// Percussion: a soft kick, a rim knock and a closed hat (the note number is not used).
void AddKick(StereoLoop& loop, const NoteEvent& note);
void AddRim(StereoLoop& loop, const NoteEvent& note);
void AddHat(StereoLoop& loop, const NoteEvent& note);

}  // namespace music

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The notes of the in-game music, in beats from the start of its loop.
#include <vector>

namespace music {

constexpr int BeatsPerBar = 4;
constexpr int LoopBars = 40;
constexpr int LoopBeats = LoopBars * BeatsPerBar;
// The quiet closing section (no melody) that leads back to the theme.
constexpr int ClosingSectionBeat = 32 * BeatsPerBar;

enum class Instrument {
    Pad,
    Bass,
    Bell,
    Lead,
    Kick,
    Rim,
    Hat
};

struct ScoreNote {
    Instrument instrument;
    double beat;   // start, from the loop start
    double beats;  // held for
    float note;    // note number, 69 = A 440 Hz
    float velocity;
    float pan;
};

// Every note of one pass of the loop.
std::vector<ScoreNote> Score();

}  // namespace music

// SPDX-License-Identifier: GPL-3.0-or-later
#include "mkdata/sound_score.h"

#include <iterator>

namespace music {

namespace {

// A chord: the bass note and the pad's voicing, four notes from low to high.
struct Chord {
    // The bass note number; AddBar also plays chord.bass + 7 as the fifth.
    float bass;
    // Indexed 0..3 by both VoicePans and ArpeggioSteps.
    float voicing[4];
};

constexpr Chord DMaj9{38, {54, 57, 61, 64}};
constexpr Chord BMin11{35, {54, 57, 62, 64}};
constexpr Chord GMaj9{43, {54, 57, 59, 62}};
constexpr Chord ASus4{45, {52, 57, 62, 64}};
constexpr Chord AMaj{45, {52, 57, 61, 64}};
constexpr Chord EMin9{40, {55, 59, 62, 66}};
constexpr Chord FsMin7{42, {52, 57, 61, 66}};

struct MelodyNote {
    // beat is the offset from the section's start and beats is the held length, both counted in
    // beats.
    double beat, beats;
    float note;
};

// Eight bars of chords and the melody over them (none in the closing section).
struct Section {
    Chord chords[8];
    // Points at melodyCount notes; nullptr with a count of 0 makes AddMelody add nothing.
    const MelodyNote* melody;
    int melodyCount;
    // Also picks the arpeggio pattern: 0 when set, 1 when not.
    bool fullDrums;
    bool doubledMelody;  // the theme's return, with the melody an octave lower beside it
};

// Each melody ends with a note at beat 28 held for 4 beats, so it fills exactly 32 beats; the echo
// of that note, 0.75 beat later, rings on into the next section.
constexpr MelodyNote Theme[] = {
    // clang-format off
    {0, 2, 78},    {2, 1, 76},    {3, 1, 74},    {4, 1.5, 76},  {5.5, 0.5, 78}, {6, 2, 71},
    {8, 2, 74},    {10, 1, 76},   {11, 1, 78},   {12, 3, 76},   {15, 1, 69},    {16, 2, 78},
    {18, 1, 81},   {19, 1, 78},   {20, 1.5, 76}, {21.5, 0.5, 74}, {22, 2, 71},  {24, 1, 71},
    {25, 1, 74},   {26, 2, 76},   {28, 4, 73},
    // clang-format on
};
constexpr MelodyNote Answer[] = {
    // clang-format off
    {0, 1.5, 83},  {1.5, 0.5, 81}, {2, 2, 78},  {4, 1, 76},   {5, 1, 78},    {6, 2, 81},
    {8, 3, 81},    {11, 1, 78},   {12, 2, 74},  {14, 2, 78},  {16, 1.5, 83}, {17.5, 0.5, 81},
    {18, 2, 78},   {20, 1, 76},   {21, 1, 73},  {22, 2, 76},  {24, 2, 79},   {26, 1, 78},
    {27, 1, 76},   {28, 4, 76},
    // clang-format on
};
constexpr MelodyNote Bridge[] = {
    // clang-format off
    {0, 3, 79},  {3, 1, 78},  {4, 3, 76},  {7, 1, 73},  {8, 3, 74},  {11, 1, 76}, {12, 4, 73},
    {16, 3, 79}, {19, 1, 81}, {20, 3, 81}, {23, 1, 78}, {24, 2, 83}, {26, 2, 81}, {28, 4, 76},
    // clang-format on
};

// Five sections of eight bars, 40 bars in all. The last one is the closing section, with reduced
// drums, the second arpeggio pattern and no melody.
const Section Sections[] = {
    {{DMaj9, BMin11, GMaj9, ASus4, DMaj9, BMin11, EMin9, AMaj}, Theme, int(std::size(Theme)), true, false},
    {{GMaj9, AMaj, FsMin7, BMin11, GMaj9, AMaj, EMin9, ASus4}, Answer, int(std::size(Answer)), true, false},
    {{EMin9, FsMin7, GMaj9, AMaj, EMin9, FsMin7, GMaj9, ASus4}, Bridge, int(std::size(Bridge)), true, false},
    {{DMaj9, BMin11, GMaj9, ASus4, DMaj9, BMin11, EMin9, AMaj}, Theme, int(std::size(Theme)), true, true},
    {{GMaj9, DMaj9, GMaj9, DMaj9, EMin9, FsMin7, GMaj9, ASus4}, nullptr, 0, false, false},
};

// The length of each section; Score moves start on by this amount after every section.
constexpr double SectionBeats = 8 * BeatsPerBar;
constexpr double EighthBeats = 0.5;
constexpr float VoicePans[4] = {-0.55f, 0.55f, -0.2f, 0.2f};
// The bell walks the chord an octave above the pad, two patterns for variety.
constexpr int ArpeggioSteps[2][8] = {{0, 1, 2, 3, 1, 2, 3, 2}, {3, 2, 1, 2, 0, 1, 2, 1}};
// Each bell and lead note is echoed a dotted eighth later at 0.35 of its velocity.
constexpr double EchoBeats = 0.75;
constexpr float EchoVelocity = 0.35f;

// Each bar gets four pad notes, four bass notes and sixteen bell notes (eight plus their echoes).
// The last echo starts 4.25 beats into the bar, so it spills into the next bar.
void AddBar(std::vector<ScoreNote>& score, const Chord& chord, double bar, int pattern) {
    for (int voice = 0; voice < 4; ++voice)
        score.push_back({Instrument::Pad, bar, BeatsPerBar, chord.voicing[voice], 1.0f, VoicePans[voice]});
    // Root, a pickup, the fifth, the root again.
    score.push_back({Instrument::Bass, bar, 1.5, chord.bass, 1.0f, 0.0f});
    // The four bass notes run back to back, starting at offsets 0, 1.5, 2 and 3 and ending at 4.
    score.push_back({Instrument::Bass, bar + 1.5, 0.5, chord.bass, 0.7f, 0.0f});
    score.push_back({Instrument::Bass, bar + 2, 1, chord.bass + 7, 0.85f, 0.0f});
    score.push_back({Instrument::Bass, bar + 3, 1, chord.bass, 0.8f, 0.0f});
    for (int step = 0; step < 8; ++step) {
        // The voicing note chosen by the pattern, raised an octave; e.g. pattern 0 over DMaj9
        // gives 66, 69, 73, 76, 69, 73, 76, 73.
        const float note = chord.voicing[ArpeggioSteps[pattern][step]] + 12;
        // Steps alternate hard left and right, and each echo takes the opposite side, which gives
        // the ping-pong.
        const float pan = step % 2 == 0 ? -0.7f : 0.7f;
        const double beat = bar + step * EighthBeats;
        const float velocity = step % 2 == 0 ? 1.0f : 0.75f;
        score.push_back({Instrument::Bell, beat, EighthBeats, note, velocity, pan});
        score.push_back({Instrument::Bell, beat + EchoBeats, EighthBeats, note, velocity * EchoVelocity, -pan});
    }
}

// Every bar gets a kick on its first beat and eight hats; full bars add a kick at 2.5 and rims on
// beats 1 and 3. Note number 0 is passed because the percussion ignores it.
void AddDrums(std::vector<ScoreNote>& score, double bar, bool full) {
    score.push_back({Instrument::Kick, bar, 1, 0, 1.0f, 0.0f});
    if (full) {
        score.push_back({Instrument::Kick, bar + 2.5, 1, 0, 0.7f, 0.0f});
        score.push_back({Instrument::Rim, bar + 1, 1, 0, 1.0f, -0.25f});
        score.push_back({Instrument::Rim, bar + 3, 1, 0, 0.9f, -0.25f});
    }
    for (int step = 0; step < 8; ++step) {
        // On-beat hats are softer (0.55) than the offbeat ones (1.0).
        const float velocity = step % 2 == 0 ? 0.55f : 1.0f;
        score.push_back({Instrument::Hat, bar + step * EighthBeats, EighthBeats, 0, velocity, 0.35f});
    }
}

// Each melody note gives a lead at full velocity and an echo at pan -0.6. In the doubled section
// it also gives a copy an octave lower at velocity 0.45, starting at the same time.
void AddMelody(std::vector<ScoreNote>& score, const Section& section, double start) {
    for (int i = 0; i < section.melodyCount; ++i) {
        const MelodyNote& note = section.melody[i];
        score.push_back({Instrument::Lead, start + note.beat, note.beats, note.note, 1.0f, 0.15f});
        score.push_back({Instrument::Lead, start + note.beat + EchoBeats, note.beats, note.note,
                         EchoVelocity, -0.6f});
        if (section.doubledMelody)
            score.push_back({Instrument::Lead, start + note.beat, note.beats, note.note - 12, 0.45f, -0.25f});
    }
}

}  // namespace

// Notes come out grouped by section and bar, not sorted by time. With these tables the result
// holds 1589 notes.
std::vector<ScoreNote> Score() {
    std::vector<ScoreNote> score;
    double start = 0;
    for (const Section& section : Sections) {
        for (int bar = 0; bar < 8; ++bar) {
            const double barBeat = start + bar * BeatsPerBar;
            AddBar(score, section.chords[bar], barBeat, section.fullDrums ? 0 : 1);
            AddDrums(score, barBeat, section.fullDrums);
        }
        AddMelody(score, section, start);
        start += SectionBeats;
    }
    return score;
}

}  // namespace music

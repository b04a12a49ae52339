// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The default sounds: the vehicles' engine and rotor loops and the in-game music.
#include <cstdint>
#include <vector>

// The section of the music that the player helicopter streams in a loop, in sample frames:
// playback runs from the start to the loop end and then repeats from the loop start.
constexpr int32_t MusicLoopStartFrame = 858879;
constexpr int32_t MusicLoopEndFrame = 3687167;
constexpr int MusicChannels = 2;

// Mono, 22050 samples a second, seamless loops.
std::vector<int16_t> SynthesizeRotor();
std::vector<int16_t> SynthesizeEngine();
// Stereo (left first), 22050 frames a second, MusicLoopEndFrame frames.
std::vector<int16_t> SynthesizeMusic();

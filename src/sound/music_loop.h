// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The loop section of a music file, kept in a small text file beside it ("music.raw" ->
// "music.loop") with two lines, "Loop Start=<frame>" and "Loop End=<frame>". Music made with
// `ostrel-sound music` brings its own; without the file the program's values stand.
#include <cstdint>
#include <string>

struct MusicLoop {
    int32_t startFrame = 0;
    int32_t endFrame = 0;  // playback repeats from startFrame on reaching it
};

// "sound\music.raw" -> "sound\music.loop".
std::string MusicLoopFileName(const std::string& musicFileName);
std::string FormatMusicLoop(const MusicLoop& loop);
// False when the text is not the two lines with 0 <= start < end.
bool ParseMusicLoop(const std::string& text, MusicLoop& loop);
// The loop of a music file from the file beside it; `defaults` when there is none or it
// cannot be read (a trace line says which).
MusicLoop ReadMusicLoop(const std::string& musicFileName, const MusicLoop& defaults);

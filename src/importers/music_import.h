// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Music for the program's stream: headerless 16-bit little-endian stereo at 22050 frames a
// second, with its loop section (frames) for the loop file beside it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "importers/sound_import.h"
#include "sound/music_loop.h"

namespace content {

constexpr int32_t MusicRate = 22050;

struct MusicImportOptions {
    double loopStartSeconds = 0;
    std::optional<double> loopEndSeconds;  // the end of the music when not given
};

// False with a problem when the loop section is empty, not inside the music, or the music is
// longer than the stream can address.
bool ImportMusic(const DecodedSound& sound, const MusicImportOptions& options, std::vector<uint8_t>& raw,
                 MusicLoop& loop, std::string& problem);

}  // namespace content

// SPDX-License-Identifier: GPL-3.0-or-later
// Sound and music import after libsndfile has read the file: any channel count, rate and
// float samples (not-a-number and infinities included), the options and loop points, and the
// loop file the program reads beside the music.
//
// Input: channels, rate (32 bits), an options byte, two loop points (floats), the loop file
// text up to a zero byte, then the samples as floats.
#include <string>
#include <vector>

#include "content_fuzz_input.h"
#include "importers/music_import.h"
#include "importers/sound_import.h"
#include "sound/music_loop.h"

namespace {
constexpr int32_t Rates[] = {100, 8000, 22050, 44100, 100000, 99, 100001};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    content::DecodedSound sound;
    sound.channels = int32_t(in.Byte() % 10);
    sound.rate = int32_t(in.Uint32() % 200000);
    const uint8_t options = in.Byte();
    const float loopStart = in.Float(), loopEnd = in.Float();
    MusicLoop loop;
    ParseMusicLoop(in.Text(), loop);
    while (in.Left() >= 4) sound.samples.push_back(in.Float());
    std::string problem;
    std::vector<uint8_t> bytes;
    content::SoundImportOptions import{Rates[options % 7], (options & 8) != 0};
    content::ImportSound(sound, import, bytes, problem);
    content::MusicImportOptions music{loopStart, std::nullopt};
    if (options & 16) music.loopEndSeconds = loopEnd;
    content::ImportMusic(sound, music, bytes, loop, problem);
    return 0;
}

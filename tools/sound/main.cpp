// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-sound import IN OUT.wav [-rate=22050] [-mono]
// ostrel-sound music IN OUT.raw -loop-start=SECONDS [-loop-end=SECONDS]
//
// Sound files of other programs (WAV, FLAC, Ogg Vorbis, AIFF, ...: what libsndfile reads) into
// the program's forms: 16-bit PCM WAV for sound effects, and for the music stream headerless
// 16-bit stereo at 22050 frames a second with its loop section in "OUT.loop" beside it. On
// any error nothing is written and the exit code is 1.
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/tool_args.h"
#include "core/safe_file.h"
#include "importers/music_import.h"
#include "importers/sound_import.h"
#include "sound/music_loop.h"

using tools::Fail;

namespace {

const char* const Usage =
    "usage: ostrel-sound import IN OUT.wav [-rate=22050] [-mono]\n"
    "       ostrel-sound music IN OUT.raw -loop-start=SECONDS [-loop-end=SECONDS]\n"
    "IN is any file libsndfile reads: WAV, FLAC, Ogg Vorbis, AIFF and more.\n"
    "import: a 16-bit WAV at the rate given (100 to 100000), mono with -mono (otherwise\n"
    "        mono stays mono and other sounds become stereo).\n"
    "music:  16-bit stereo at 22050 frames a second; playback runs to the loop end and\n"
    "        repeats from the loop start (seconds; the end defaults to the end of the music).\n"
    "        The loop, in frames, is printed and written to OUT.loop beside the music.\n";

content::DecodedSound Decode(const std::string& path) {
    content::DecodedSound sound;
    std::string problem;
    if (!content::DecodeSoundFile(path, sound, problem)) Fail(problem);
    return sound;
}

int Import(const std::string& in, const std::string& out, const tools::ToolArgs& args) {
    args.Allow({"mono", "rate"}, "import");
    content::SoundImportOptions import;
    import.mono = args.Switch("mono");
    import.rate = int32_t(args.Whole("rate", content::MinSoundRate, content::MaxSoundRate, "a rate in Hz")
                              .value_or(import.rate));
    std::vector<uint8_t> wav;
    std::string problem;
    if (!content::ImportSound(Decode(in), import, wav, problem)) Fail(in + ": " + problem);
    if (!WriteFileSafely(out, wav, problem)) Fail(problem);
    return 0;
}

int Music(const std::string& in, const std::string& out, const tools::ToolArgs& args) {
    args.Allow({"loop-start", "loop-end"}, "music");
    content::MusicImportOptions music;
    const std::optional<double> loopStart = args.Number("loop-start", -HUGE_VAL, HUGE_VAL, "a time in seconds");
    if (!loopStart) Fail("music needs -loop-start=SECONDS (0 loops the whole music)");
    music.loopStartSeconds = *loopStart;
    music.loopEndSeconds = args.Number("loop-end", -HUGE_VAL, HUGE_VAL, "a time in seconds");
    std::vector<uint8_t> raw;
    MusicLoop loop;
    std::string problem;
    if (!content::ImportMusic(Decode(in), music, raw, loop, problem)) Fail(in + ": " + problem);
    const std::string loopText = FormatMusicLoop(loop);
    const std::string loopFile = MusicLoopFileName(out);
    if (!WriteFilesSafely({{out, raw}, {loopFile, {loopText.begin(), loopText.end()}}}, problem))
        Fail(problem);
    printf("%s: %zu frames at %d Hz, loop start frame %d, loop end frame %d (written to %s)\n", out.c_str(),
           raw.size() / 4, content::MusicRate, loop.startFrame, loop.endFrame, loopFile.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const tools::ToolArgs args(argc, argv, Usage);
    const std::vector<std::string>& words = args.Words();
    if (words.size() != 3 || (words[0] != "import" && words[0] != "music")) args.FailUsage();
    return words[0] == "import" ? Import(words[1], words[2], args) : Music(words[1], words[2], args);
}

// ostrel-sound import IN OUT.wav [-rate=22050] [-mono]
// ostrel-sound music IN OUT.raw -loop-start=SECONDS [-loop-end=SECONDS]
//
// Sound files of other programs (WAV, FLAC, Ogg Vorbis, AIFF, ...: what libsndfile reads) into
// the program's forms: 16-bit PCM WAV for sound effects, and for the music stream headerless
// 16-bit stereo at 22050 frames a second with its loop section in "OUT.loop" beside it. On
// any error nothing is written and the exit code is 1.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "content/music_import.h"
#include "content/sound_import.h"
#include "core/safe_file.h"
#include "sound/music_loop.h"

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

[[noreturn]] void Fail(const std::string& problem) {
    fprintf(stderr, "ostrel-sound: %s\n", problem.c_str());
    exit(1);
}

double Seconds(const std::string& name, const std::string& text) {
    char* end = nullptr;
    const double value = strtod(text.c_str(), &end);
    if (text.empty() || *end != 0) Fail("-" + name + "=" + text + ": not a number of seconds");
    return value;
}

content::DecodedSound Decode(const std::string& path) {
    content::DecodedSound sound;
    std::string problem;
    if (!content::DecodeSoundFile(path, sound, problem)) Fail(problem);
    return sound;
}

int Import(const std::string& in, const std::string& out, const std::map<std::string, std::string>& options) {
    content::SoundImportOptions import;
    for (const auto& [name, value] : options) {
        if (name == "mono" && value.empty())
            import.mono = true;
        else if (name == "rate") {
            char* end = nullptr;
            const long rate = strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != 0 || rate < content::MinSoundRate || rate > content::MaxSoundRate)
                Fail("-rate=" + value + ": a rate is a whole number of Hz from 100 to 100000");
            import.rate = int32_t(rate);
        } else
            Fail("unknown option -" + name + " for import");
    }
    std::vector<uint8_t> wav;
    std::string problem;
    if (!content::ImportSound(Decode(in), import, wav, problem)) Fail(in + ": " + problem);
    if (!WriteFileSafely(out, wav, problem)) Fail(problem);
    return 0;
}

int Music(const std::string& in, const std::string& out, const std::map<std::string, std::string>& options) {
    content::MusicImportOptions music;
    bool hasStart = false;
    for (const auto& [name, value] : options) {
        if (name == "loop-start")
            music.loopStartSeconds = Seconds(name, value), hasStart = true;
        else if (name == "loop-end")
            music.loopEndSeconds = Seconds(name, value);
        else
            Fail("unknown option -" + name + " for music");
    }
    if (!hasStart) Fail("music needs -loop-start=SECONDS (0 loops the whole music)");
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
    std::string command;
    std::vector<std::string> files;
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-help" || arg == "--help" || arg == "-h") return fputs(Usage, stdout), 0;
        if (arg.size() > 1 && arg[0] == '-') {
            const size_t equals = arg.find('=');
            options[arg.substr(1, equals == std::string::npos ? std::string::npos : equals - 1)] =
                equals == std::string::npos ? "" : arg.substr(equals + 1);
        } else if (command.empty())
            command = arg;
        else
            files.push_back(arg);
    }
    if ((command != "import" && command != "music") || files.size() != 2) return fputs(Usage, stderr), 1;
    return command == "import" ? Import(files[0], files[1], options) : Music(files[0], files[1], options);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/music_loop.h"

#include <cstdio>
#include <sstream>

#include "core/file_path.h"
#include "core/report_error.h"

namespace {

// A read that fills all 256 bytes cannot be told from a longer file, so such files are refused.
constexpr size_t MaxLoopFileBytes = 256;

bool ParseFrame(const std::string& line, const char* name, int32_t& frame) {
    const std::string prefix = std::string(name) + "=";
    if (line.rfind(prefix, 0) != 0) return false;
    const std::string digits = line.substr(prefix.size());
    // Only 1 to 10 plain digits are accepted, so there is no sign or space, and stoll cannot
    // overflow. For example, "Loop Start=44100" gives 44100; on any failure `frame` is left
    // untouched.
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long long value = std::stoll(digits);
    if (value > INT32_MAX) return false;
    frame = int32_t(value);
    return true;
}

}  // namespace

std::string MusicLoopFileName(const std::string& musicFileName) {
    const size_t dot = musicFileName.rfind('.');
    const size_t folder = musicFileName.find_last_of("/\\");
    // A dot counts only after the last slash or backslash, so "dir.v1/music" gives
    // "dir.v1/music.loop".
    const bool hasExtension = dot != std::string::npos && (folder == std::string::npos || dot > folder);
    return (hasExtension ? musicFileName.substr(0, dot) : musicFileName) + ".loop";
}

std::string FormatMusicLoop(const MusicLoop& loop) {
    return "Loop Start=" + std::to_string(loop.startFrame) + "\nLoop End=" + std::to_string(loop.endFrame) + "\n";
}

bool ParseMusicLoop(const std::string& text, MusicLoop& loop) {
    std::istringstream lines(text);
    std::string start, end;
    // Only the first two lines are read. A missing line stays empty and fails ParseFrame.
    std::getline(lines, start);
    std::getline(lines, end);
    // A trailing carriage return is dropped, so files with CRLF line endings parse too.
    for (std::string* line : {&start, &end})
        if (!line->empty() && line->back() == '\r') line->pop_back();
    // The lines are parsed into a local copy, so `loop` changes only when both lines are valid and
    // start < end.
    MusicLoop read;
    if (!ParseFrame(start, "Loop Start", read.startFrame) || !ParseFrame(end, "Loop End", read.endFrame)) return false;
    if (read.startFrame >= read.endFrame) return false;
    loop = read;
    return true;
}

MusicLoop ReadMusicLoop(const std::string& musicFileName, const MusicLoop& defaults) {
    const std::string name = MusicLoopFileName(musicFileName);
    FILE* file = OpenDataFile(name, "rb");
    if (!file) return defaults;
    char bytes[MaxLoopFileBytes];
    const size_t size = fread(bytes, 1, sizeof bytes, file);
    fclose(file);
    MusicLoop loop;
    if (size == sizeof bytes || !ParseMusicLoop(std::string(bytes, size), loop)) {
        Trace("Music loop %s cannot be read; the music keeps its own loop.", name.c_str());
        return defaults;
    }
    return loop;
}

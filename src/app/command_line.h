// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the command line asked for. Switches start with '-' or '/' and compare without regard
// to ASCII case; any other token is the world file name.
struct CommandLine {
    // Up to 511 characters and the terminating zero. A longer name is rejected as a whole (the
    // earlier name stays) rather than cut into the name of some other file.
    static constexpr size_t WorldFileNameSize = 512;
    char worldFileName[WorldFileNameSize] = "Worlds\\test.wrp";
    int32_t requestedWidth = 320;   // "x="; also stepped by F11/F12 at run time
    int32_t requestedHeight = 200;  // "y="
    bool editorMode = false;        // "editor"
    bool newWorld = false;          // "new" or "new=HEIGHT": make the world file first
    int32_t newWorldHeight = 10;    // the land height of a new world
    bool windowed = false;          // "window"
    bool headless = false;          // "headless": no window, no audio device
    int32_t frameLimit = -1;        // "frames=N": quit after N frames; negative: no limit
    std::string logFile;            // "log=FILE.csv": the per-frame object record; empty: none
    std::string inputFile;          // "input=FILE": the input script; empty: none
    struct Screenshot {
        int32_t frame = 0;
        std::string fileName;
    };
    std::string audioOutFile;             // "audio-out=FILE.wav": what the mixer plays; empty: none
    std::vector<Screenshot> screenshots;  // "screenshot=N:FILE.png", each one given
    std::vector<Screenshot> frameDumps;   // "dump-frame=N:FILE.prtl", each one given
    bool frameSizeGiven = false;          // "x=" or "y=" was given
    std::string recordFile;               // "record=FILE": write the run to FILE; empty: none
    std::string playbackFile;             // "playback=FILE": replay FILE; empty: none
    bool timedemo = false;                // "timedemo": the playback as fast as possible, timed
    bool help = false;                    // "help" or "-help"
    bool version = false;                 // "version" or "-version"
};

extern CommandLine commandLine;

// Handles one token given as the character range [begin, end). Empty tokens are ignored.
void ParseArgument(const char* begin, const char* end);

// Splits one command-line text into tokens: a space ends a token (several spaces give empty
// tokens); a double quote drops what the current token held so far and starts a quoted token
// that runs to the next double quote or the end of the text, handed on without the quotes;
// the end of the text ends the last token. Every token, empty ones included, goes to `token`.
using TokenHandler = std::function<void(const char* begin, const char* end)>;
void TokenizeCommandLine(const char* text, const TokenHandler& token);

// TokenizeCommandLine with ParseArgument for each token.
void ParseCommandLineText(const char* text);

// The arguments as the process got them: each of argv[1..argc-1] is one token, so a world
// name containing spaces arrives whole.
void ParseCommandLine(int argc, char** argv);

// The text printed for -help: every switch the program knows.
const char* CommandLineHelp();

// The text printed for -version.
const char* VersionText();

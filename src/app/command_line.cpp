// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/report_error.h"
#include "core/settings.h"

// The one global instance that every parse call writes into; its fields start at the defaults set
// in CommandLine, and each later argument overwrites what an earlier one set, so the last world
// name or the last -x wins.
CommandLine commandLine;

namespace {
// Only 'A' to 'Z' are lowered; every other byte, non-ASCII ones included, compares exactly as
// given.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Only `text` is lowered, never `prefix`, so every prefix passed here must already be written in
// lowercase: "X=640" matches "x=", but a prefix written as "X=" would match nothing.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(text[i]) != prefix[i]) return false;
    return true;
}

// Equal length plus a prefix match makes an exact, case-blind match: "EDITOR" matches "editor",
// while "editorx" matches no switch and falls through to be ignored.
bool EqualsNoCase(std::string_view text, std::string_view word) {
    return text.size() == word.size() && StartsWithNoCase(text, word);
}

// The end pointer is passed along because a string_view slice is not zero-terminated; the number
// is read from `prefixLength` up to the end of the view.
int32_t DecimalAfter(std::string_view text, size_t prefixLength) {
    return ReadDecimal(text.data() + prefixLength, text.data() + text.size());
}

// "N:FILE": frame N (digits only) to FILE, for -screenshot (FILE.png) and -dump-frame
// (FILE.prtl). A malformed request is told and skipped.
void AddFrameRequest(std::string_view request, const char* name, const char* extension,
                     std::vector<CommandLine::Screenshot>& requests) {
    // Only the first colon splits the request, so the file name may hold further colons: "3:a:b"
    // asks for frame 3 to file "a:b".
    const size_t colon = request.find(':');
    // Without a colon `colon` is npos, and the min keeps the whole request as the frame part; the
    // check below then rejects it for its missing colon.
    const std::string_view frame = request.substr(0, std::min(colon, request.size()));
    // At most 9 digits keeps the value at or below 999,999,999, which fits in int32_t; the empty
    // check rejects ":file".
    const bool digitsOnly = !frame.empty() && frame.size() <= 9 &&
                            frame.find_first_not_of("0123456789") == std::string_view::npos;
    // "120:shot.png" passes and asks for frame 120 to "shot.png"; "12a:x" fails the digit test and
    // "5:" has no file name. The extension is only used in the message and is never checked
    // against the file name.
    if (colon == std::string_view::npos || !digitsOnly || colon + 1 == request.size()) {
        // The request is printed with a length because the view need not end in a zero byte.
        fprintf(stderr, "Ignoring -%s=%.*s: expected -%s=N:FILE%s.\n", name, int(request.size()), request.data(),
                name, extension);
        return;
    }
    requests.push_back({DecimalAfter(frame, 0), std::string(request.substr(colon + 1))});
}

// A name of 512 or more characters leaves the earlier name in place, so the longest accepted name
// is 511 characters plus the terminator written below.
void SetWorldFileName(std::string_view name) {
    if (name.size() >= CommandLine::WorldFileNameSize) {
        Trace("World file name of %zu characters is too long; ignored.", name.size());
        return;
    }
    std::memcpy(commandLine.worldFileName, name.data(), name.size());
    commandLine.worldFileName[name.size()] = '\0';
}
}  // namespace

// Tokens from TokenizeCommandLine can be empty (two spaces in a row); returning here is what makes
// the token[0] read below valid.
void ParseArgument(const char* begin, const char* end) {
    if (begin >= end) return;
    std::string_view token(begin, size_t(end - begin));
    // The first token that is not a switch sets the world name; any later such token replaces it.
    if (token[0] != '-' && token[0] != '/') {
        SetWorldFileName(token);
        return;
    }
    // Only the leading '-' or '/' is dropped, so "--help" reaches the tests below as "-help",
    // which is why help and version also accept that spelling.
    std::string_view sw = token.substr(1);
    // Switch tests run in this order and the first match wins; a '/' path whose text after the
    // slash happens to start like a switch, such as "/x=...", is taken as that switch.
    if (StartsWithNoCase(sw, "x=")) {
        commandLine.requestedWidth = DecimalAfter(sw, 2);
        commandLine.frameSizeGiven = true;
    } else if (StartsWithNoCase(sw, "y=")) {
        commandLine.requestedHeight = DecimalAfter(sw, 2);
        commandLine.frameSizeGiven = true;
    } else if (EqualsNoCase(sw, "editor")) {
        commandLine.editorMode = true;
    } else if (EqualsNoCase(sw, "new")) {
        commandLine.newWorld = true;
    } else if (StartsWithNoCase(sw, "new=")) {
        commandLine.newWorld = true;
        commandLine.newWorldHeight = DecimalAfter(sw, 4);
    } else if (EqualsNoCase(sw, "window")) {
        commandLine.windowed = true;
    } else if (EqualsNoCase(sw, "headless")) {
        commandLine.headless = true;
    } else if (StartsWithNoCase(sw, "frames=")) {
        // A negative count is dropped and the earlier limit kept (by default -1, no limit);
        // "frames=0" is kept as a limit of zero frames.
        int32_t frames = DecimalAfter(sw, 7);
        if (frames >= 0) commandLine.frameLimit = frames;
    } else if (StartsWithNoCase(sw, "log=")) {
        commandLine.logFile = std::string(sw.substr(4));
    } else if (StartsWithNoCase(sw, "input=")) {
        commandLine.inputFile = std::string(sw.substr(6));
    } else if (StartsWithNoCase(sw, "audio-out=")) {
        commandLine.audioOutFile = std::string(sw.substr(10));
    } else if (StartsWithNoCase(sw, "screenshot=")) {
        // "screenshot=" and "dump-frame=" are both 11 characters long, hence the same substr(11)
        // for both.
        AddFrameRequest(sw.substr(11), "screenshot", ".png", commandLine.screenshots);
    } else if (StartsWithNoCase(sw, "dump-frame=")) {
        AddFrameRequest(sw.substr(11), "dump-frame", ".prtl", commandLine.frameDumps);
    } else if (StartsWithNoCase(sw, "record=")) {
        commandLine.recordFile = std::string(sw.substr(7));
    } else if (StartsWithNoCase(sw, "playback=")) {
        commandLine.playbackFile = std::string(sw.substr(9));
    } else if (EqualsNoCase(sw, "timedemo")) {
        commandLine.timedemo = true;
    } else if (EqualsNoCase(sw, "help") || EqualsNoCase(sw, "-help")) {
        commandLine.help = true;
    } else if (EqualsNoCase(sw, "version") || EqualsNoCase(sw, "-version")) {
        commandLine.version = true;
    } else if (token[0] == '/' && token.size() > 7 && EqualsNoCase(token.substr(token.size() - 7), ".ostrel")) {
        // An absolute path, as the desktop hands a world bundle over, is no switch.
        SetWorldFileName(token);
    }
    // Anything else is ignored.
}

// Traced for `-x=640 "My World.wrp" -editor`: the space after 640 hands over "-x=640"; the quote
// hands over "My World.wrp" and leaves p on the space after the closing quote, which then hands
// over an empty range; "-editor" is handed over last, at the end of the text.
void TokenizeCommandLine(const char* text, const TokenHandler& token) {
    const char* start = text;
    const char* p = text;
    while (*p) {
        if (*p == ' ') {
            token(start, p);
            // Stepping p past the space makes the next token start just after it; several spaces
            // in a row each hand over an empty range.
            start = ++p;
        } else if (*p == '"') {
            // An unclosed quote runs to the end of the text.
            const char* close = p + 1;
            while (*close && *close != '"') ++close;
            // Any text between the last space and the quote is never handed over, so `ab"cd"`
            // gives only "cd".
            token(p + 1, close);
            // On an unclosed quote p stays on the terminator, the loop ends, and the final call
            // below hands over an empty range.
            p = *close ? close + 1 : close;
            start = p;
        } else {
            ++p;
        }
    }
    // Called even when the range is empty (the text ends in a space or a quoted token), relying on
    // the handler to ignore empty tokens as ParseArgument does.
    token(start, p);
}

// For a whole command line that arrives as one string, split the way TokenizeCommandLine
// describes.
void ParseCommandLineText(const char* text) { TokenizeCommandLine(text, ParseArgument); }

void ParseCommandLine(int argc, char** argv) {
    // argv[0], the program's own name, is skipped; null entries are passed over rather than read.
    for (int i = 1; i < argc; ++i) {
        if (argv[i]) ParseArgument(argv[i], argv[i] + std::strlen(argv[i]));
    }
}

// The defaults written in this text (320x200, Worlds\test.wrp, height 10) repeat the member
// initializers of CommandLine, so a change to either needs the same change in the other.
const char* CommandLineHelp() {
    return "Usage: ostrel [world file] [switches]\n"
           "\n"
           "  world file   the world to load (default: Worlds\\test.wrp), or a world bundle\n"
           "               (NAME.ostrel, from ostrel-world pack), unpacked into the user's\n"
           "               worlds first when its files are not there yet\n"
           "\n"
           "Switches start with '-' or '/' and ignore case:\n"
           "  -x=WIDTH     requested display width (default 320)\n"
           "  -y=HEIGHT    requested display height (default 200)\n"
           "  -editor      edit the world; it is saved when the program ends. Keys: U undo,\n"
           "               I redo, R restore unsaved edits found at start, H status line,\n"
           "               help card or nothing; F1 shapes, F2 roads, F3 land.\n"
           "               Unsaved edits go to '<world>.autosave' now and then; a later\n"
           "               editor run offers them (and '<world>.recover') back\n"
           "  -new[=HEIGHT] make the world file first: flat land HEIGHT high (default 10)\n"
           "               with sea on the border, no shapes, no roads; an existing file\n"
           "               is never replaced (ostrel -editor -new Worlds\\mine.wrp)\n"
           "  -window      run in a window instead of full screen\n"
           "  -headless    no window and no audio device; frames are kept in memory\n"
           "  -frames=N    quit after N frames, as if Escape were pressed, menu open or not\n"
           "               (frames of the main loop count from 0: frames 0 to N-1 are run)\n"
           "  -input=FILE  feed the run from a text script (instead of the keyboard and mouse\n"
           "               in headless runs, in addition to them otherwise); one span a line:\n"
           "                 FROM-TO ITEM...   frames FROM to TO, both included\n"
           "               items: key=NAME held, mouse=DX,DY moved in every frame,\n"
           "               button=left or button=right held; spans may overlap and add up;\n"
           "               '#' starts a comment. Key names: Up Down Left Right PageUp\n"
           "               PageDown Home End Insert Delete LCtrl RCtrl LShift RShift LAlt\n"
           "               RAlt Escape Return Space Tab Backspace, A to Z, 0 to 9, F1 to\n"
           "               F12, KP0 to KP9 KPPeriod KPEnter, ... (LAlt with Return is\n"
           "               Alt+Enter); bindings do not apply to scripts\n"
           "  -screenshot=N:FILE.png  write frame N as shown (mode size, RGB) to FILE.png;\n"
           "               may be given several times\n"
           "  -dump-frame=N:FILE.prtl  write the triangles drawn in frame N, with their\n"
           "               textures and the fog colour, to FILE.prtl (ostrel-replay draws it)\n"
           "  -log=FILE.csv  after each frame's simulation, one line per object:\n"
           "               frame,time,object,x,y,z,heading,pitch,bank,vx,vy,vz\n"
           "               (frame numbered as for -input and -screenshot; position,\n"
           "               angles in radians where the object has them, velocity)\n"
           "  -audio-out=FILE.wav  write what the run plays to FILE.wav (16-bit stereo,\n"
           "               22050 frames per second; headless runs mix 16 ms of sound a frame)\n"
           "  -record=FILE  write the run to FILE: the world, mode, frame size and settings,\n"
           "               then each frame's time step and input and every key pressed\n"
           "  -playback=FILE  replay a recording instead of the clock, the keyboard, the\n"
           "               mouse and -input: the same frames; prints the checksum of every\n"
           "               100th frame and last 'playback: frames=N checksum=HEX'. It plays at\n"
           "               its own frame size unless -x/-y ask for it; Escape ends it early\n"
           "  -timedemo    with -playback: draw the frames as fast as possible and print last\n"
           "               'timedemo: frames=N seconds=S fps_mean=F fps_median=F fps_min=F\n"
           "               fps_1pct_low=F checksum=HEX'; may time another size (-x, -y)\n"
           "  -help        show this text and exit\n"
           "  -version     show the version and exit\n"
           "\n"
           "Keys: Escape ends the run, F shows the frame rate, F11/F12 step through the modes.\n"
           "  Alt+Enter switches between full screen and a window. F10 opens the menu:\n"
           "  sections Display, Sound, Controls, Graphics (and Editor); Up/Down choose,\n"
           "  Left/Right change, Tab or Page Up/Down change the section, Return sets or\n"
           "  binds, Delete clears a binding, Escape or F10 close it; the mouse and a\n"
           "  controller work too. Every key, mouse button and controller input can be\n"
           "  rebound there (Escape, F10 and Start never are). The keys below are defaults.\n"
           "  F9 saves the frame shown as a PNG in ${XDG_PICTURES_DIR:-$HOME/Pictures}/Ostrel/\n"
           "  (a line at the bottom says where, for two seconds).\n"
           "In a window (-window), click into it to give it the mouse and the keys.\n"
           "Flying (without -editor): you sit in the helicopter above the start meadow; a\n"
           "  second helicopter follows you and a tank chases it over the ground.\n"
           "  Mouse left/right or Left/Right bank and turn; mouse forward/back pitches the\n"
           "  nose down/up, as do Page Down/Page Up. Left button or Up flies forward, right\n"
           "  button or Down slows and backs. Alt+Left/Right slide sideways; A or End\n"
           "  climbs, Z or Home descends. Only the left Alt counts. V switches between the\n"
           "  seat and a view from behind and above the helicopter.\n"
           "Game controller (plugged in at any time): left stick banks and pitches like the\n"
           "  mouse; right trigger forward, left trigger back; right shoulder climbs, left\n"
           "  shoulder descends; D-pad left/right bank (slide with the lower face button\n"
           "  held); Start is Escape.\n"
           "Editor: the mouse glides the cursor over the ground (faster when the camera is\n"
           "  farther); Up/Down move, Left/Right or Alt+Left/Right step sideways, Shift is\n"
           "  four times faster; Ctrl+Left/Right or Ctrl+mouse turn, Ctrl+Up/Down or\n"
           "  Ctrl+mouse up/down set the camera distance; Page Up/Down pitch; A or End\n"
           "  raises the cursor, Z or Home lowers it.\n"
           "  F1 shapes: left button drags the nearest shape, right button turns it (mouse\n"
           "     left/right) and lifts it (up/down); keypad 9/3 exchange it for the next or\n"
           "     previous shape, keypad 0 copies it under the cursor, keypad . deletes it.\n"
           "  F2 nets: left button drags the nearest road node, right button lifts its road.\n"
           "  F3 land: left button raises or lowers the ground under the cursor, right\n"
           "     button with a soft brush (mouse up/down).\n"
           "\n"
           "Settings are read from $OSTREL_SETTINGS, or else from\n"
           "${XDG_CONFIG_HOME:-$HOME/.config}/Brenmar/Ostrel.conf (lines like\n"
           "\"Landscape Visibility=1000\"); the menu writes them there. Player\n"
           "options: Display Mode (WxH) and Full Screen (0/1), kept by the menu, F11/F12\n"
           "and Alt+Enter and used at start without -x/-y; UI Scale (auto or 1 to 8: the\n"
           "menu's, the editor's and the notices' text enlarged; auto is 2 at 1280x720, 3 at\n"
           "1920x1080), VSync, Max FPS, Mouse Sensitivity, Invert Mouse, Sound Volume, Music\n"
           "Volume, Scaling (aspect, integer, stretch), Smooth Scaling, Window Size,\n"
           "Window Position, Pad Stick, Pad Invert, Pad Dead Zone. Bindings: lines like\n"
           "\"Bind Forward=Up,W,PadRT\" (two keys or mouse buttons Mouse1..Mouse5 and one\n"
           "controller input; see the README or the man page for every name). OSTREL_DESKTOP=WxH: the desktop size of a -headless run\n"
           "(1920x1080 unless set).\n"
           "\n"
           "Data: started in a folder that holds the data set (with a data2d folder), the\n"
           "  program reads it there; started anywhere else, it reads the installed data set.\n"
           "  A world name is then looked up from the working directory, in\n"
           "  ${XDG_DATA_HOME:-$HOME/.local/share}/Ostrel/, then in the installed data set; an\n"
           "  installed world opened with -editor is copied to that folder and saved there.\n"
           "Set OSTREL_TRACE=1 for trace lines on stderr (audio and video drivers included).\n"
           "Runs with a display keep a log in ${XDG_STATE_HOME:-$HOME/.local/state}/Ostrel/ostrel.log\n"
           "  (the two before as .1 and .2; OSTREL_LOG=1 in headless runs too, 0 never); a fatal\n"
           "  error or a crash writes a crash-DATE_TIME.txt report beside it and names it.\n";
}

// Adjacent string literals join at compile time, so OSTREL_VERSION has to expand to a string
// literal for this to build.
const char* VersionText() { return "ostrel " OSTREL_VERSION "\n"; }

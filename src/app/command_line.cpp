#include "app/command_line.h"

#include <cstring>
#include <string_view>

#include "core/report_error.h"
#include "core/settings.h"

CommandLine commandLine;

namespace {
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(text[i]) != prefix[i]) return false;
    return true;
}

bool EqualsNoCase(std::string_view text, std::string_view word) {
    return text.size() == word.size() && StartsWithNoCase(text, word);
}

int32_t DecimalAfter(std::string_view text, size_t prefixLength) {
    return ReadDecimal(text.data() + prefixLength, text.data() + text.size());
}

void SetWorldFileName(std::string_view name) {
    if (name.size() >= CommandLine::WorldFileNameSize) {
        Trace("World file name of %zu characters is too long; ignored.", name.size());
        return;
    }
    std::memcpy(commandLine.worldFileName, name.data(), name.size());
    commandLine.worldFileName[name.size()] = '\0';
}
}  // namespace

void ParseArgument(const char* begin, const char* end) {
    if (begin >= end) return;
    std::string_view token(begin, size_t(end - begin));
    if (token[0] != '-' && token[0] != '/') {
        SetWorldFileName(token);
        return;
    }
    std::string_view sw = token.substr(1);
    if (StartsWithNoCase(sw, "x=")) {
        commandLine.requestedWidth = DecimalAfter(sw, 2);
    } else if (StartsWithNoCase(sw, "y=")) {
        commandLine.requestedHeight = DecimalAfter(sw, 2);
    } else if (EqualsNoCase(sw, "editor")) {
        commandLine.editorMode = true;
    } else if (EqualsNoCase(sw, "window")) {
        commandLine.windowed = true;
    } else if (EqualsNoCase(sw, "headless")) {
        commandLine.headless = true;
    } else if (StartsWithNoCase(sw, "frames=")) {
        int32_t frames = DecimalAfter(sw, 7);
        if (frames >= 0) commandLine.frameLimit = frames;
    } else if (EqualsNoCase(sw, "help") || EqualsNoCase(sw, "-help")) {
        commandLine.help = true;
    } else if (EqualsNoCase(sw, "version") || EqualsNoCase(sw, "-version")) {
        commandLine.version = true;
    }
    // Anything else is ignored.
}

void TokenizeCommandLine(const char* text, const TokenHandler& token) {
    const char* start = text;
    const char* p = text;
    while (*p) {
        if (*p == ' ') {
            token(start, p);
            start = ++p;
        } else if (*p == '"') {
            const char* close = p + 1;
            while (*close && *close != '"') ++close;
            token(p + 1, close);
            p = *close ? close + 1 : close;
            start = p;
        } else {
            ++p;
        }
    }
    token(start, p);
}

void ParseCommandLineText(const char* text) { TokenizeCommandLine(text, ParseArgument); }

void ParseCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i]) ParseArgument(argv[i], argv[i] + std::strlen(argv[i]));
    }
}

const char* CommandLineHelp() {
    return "Usage: ostrel [world file] [switches]\n"
           "\n"
           "  world file   the world to load (default: Worlds\\test.wrp)\n"
           "\n"
           "Switches start with '-' or '/' and ignore case:\n"
           "  -x=WIDTH     requested display width (default 320)\n"
           "  -y=HEIGHT    requested display height (default 200)\n"
           "  -editor      edit the world; it is saved when the program ends\n"
           "  -window      run in a window instead of full screen\n"
           "  -headless    no window and no audio device; frames are kept in memory\n"
           "  -frames=N    quit after N frames, as if Escape were pressed\n"
           "  -help        show this text and exit\n"
           "  -version     show the version and exit\n"
           "\n"
           "Settings are read from $OSTREL_SETTINGS, or else from\n"
           "${XDG_CONFIG_HOME:-$HOME/.config}/Brenmar/Ostrel.conf (lines like\n"
           "\"Landscape Visibility=1000\").\n";
}

const char* VersionText() { return "ostrel " OSTREL_VERSION "\n"; }

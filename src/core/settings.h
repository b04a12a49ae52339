#pragma once
#include <cstdint>
#include <string>

// Threads that draw a frame when the settings do not say: one per processor, at most 8.
int32_t DefaultRenderThreads();
constexpr int32_t MaxRenderThreads = 8;

// Tuning values, read once at start from the settings file (see ReadSettings); the defaults
// stand for anything missing or unreadable.
struct Settings {
    float landscapeVisibility = 600.0f;
    float objectVisibility = 400.0f;
    int32_t landscapeTextures = 128;
    int32_t objectTextures = 256;
    int32_t dropDownShift = 2;
    int32_t textureHeapMB = 6;
    bool sky = false;
    bool clouds = true;
    int32_t reflections = 0;
    int32_t shadows = 1;
    bool inGameMusic = true;
    int32_t maxShadows = 32;
    int32_t maxObjects = 48;
    int32_t renderThreads = DefaultRenderThreads();  // 1: each triangle drawn as it comes
    int32_t undoMegabytes = 64;    // the editor's undo history
    int32_t autosaveSeconds = 60;  // between autosaves of unsaved edits; 0: none
    int32_t editorStatus = 1;      // the editor's text at start: 0 none, 1 status line, 2 and help
    float invLandscapeVisibilitySq = float(1.0 / (600.0 * 600.0));
};

extern Settings settings;

// How fast the view changes; published by the player's helicopter, read by level selection.
extern float textureDropFactor;

// Fills `settings` from the settings file: ${XDG_CONFIG_HOME:-$HOME/.config}/Brenmar/Ostrel.conf,
// or the file named by OSTREL_SETTINGS. Defaults first, `textureDropFactor` = 0. The file holds
// one value a line, "Name=text" ("Landscape Visibility=1000"); LF, CRLF and CR line ends are
// accepted; the name is the text before the first '=' and compares without regard to ASCII case;
// lines without '=' or with an unknown name are ignored; when a name appears twice the last line
// wins. A value text longer than 256 bytes counts as unreadable; otherwise its decimal integer
// (ReadDecimal) goes through each value's acceptance test. Only the first MiB of a file is read.
// A missing or unreadable file leaves the defaults.
void ReadSettings();

// The path ReadSettings reads: OSTREL_SETTINGS when set and not empty, else
// ${XDG_CONFIG_HOME:-$HOME/.config}/Brenmar/Ostrel.conf; empty when neither HOME nor
// XDG_CONFIG_HOME is set.
std::string SettingsFilePath();

// The decimal integer at the start of [begin, end): optional leading white space, an optional
// sign, then digits up to the first other character; no digits give 0. Values beyond the int32
// range saturate to INT32_MIN / INT32_MAX.
int32_t ReadDecimal(const char* begin, const char* end);

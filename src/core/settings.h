// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Threads that draw a frame when the settings do not say: one per processor, at most 8.
int32_t DefaultRenderThreads();
constexpr int32_t MaxRenderThreads = 8;

// How the frame is fitted to the window: kept in proportion, enlarged by whole multiples
// only, or stretched over the whole window.
enum class Scaling {
    Aspect,
    Integer,
    Stretch
};

// What players set for themselves; none of it changes the simulation or the picture drawn.
struct PlayerOptions {
    static constexpr int32_t VSyncByMode = -1;  // on in full screen, off in a window
    int32_t vsync = VSyncByMode;
    int32_t maxFps = 0;              // 0: frames are not held back
    int32_t mouseSensitivity = 100;  // percent of the mouse's motion
    bool invertMouse = false;
    int32_t soundVolume = 100;  // percent
    int32_t musicVolume = 100;
    Scaling scaling = Scaling::Aspect;
    bool smoothScaling = false;
    int32_t windowWidth = 0, windowHeight = 0;  // 0: none remembered
    bool windowPlaced = false;                  // false: centred
    int32_t windowX = 0, windowY = 0;
    // The display mode and full screen last chosen, for the next start without -x/-y;
    // 0 and FullScreenAsStarted: none kept.
    static constexpr int32_t FullScreenAsStarted = -1;
    int32_t displayWidth = 0, displayHeight = 0;
    int32_t fullScreen = FullScreenAsStarted;
    // The whole factor the overlays' text is enlarged by; UiScaleAuto: by the frame's height.
    static constexpr int32_t UiScaleAuto = 0;
    int32_t uiScale = UiScaleAuto;
};
constexpr int32_t MaxUiScale = 8;
constexpr int32_t MinMaxFps = 10, MaxMaxFps = 1000;
constexpr int32_t MinMouseSensitivity = 10, MaxMouseSensitivity = 400;
constexpr int32_t MaxVolume = 100;
constexpr int32_t MinWindowSide = 64, MaxWindowSide = 16384;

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
    int32_t undoMegabytes = 64;                      // the editor's undo history
    int32_t autosaveSeconds = 60;                    // between autosaves of unsaved edits; 0: none
    int32_t editorStatus = 1;                        // the editor's text at start: 0 none, 1 status line, 2 and help
    float invLandscapeVisibilitySq = float(1.0 / (600.0 * 600.0));
    PlayerOptions player;
};

extern Settings settings;

// Fills `settings` from the settings file: ${XDG_CONFIG_HOME:-$HOME/.config}/Brenmar/Ostrel.conf,
// or the file named by OSTREL_SETTINGS. Defaults first. The file holds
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

// A settings file's text (only its first MiB); empty when it cannot be opened or read.
std::string ReadSettingsText(const std::string& path);

// The decimal integer at the start of [begin, end): optional leading white space, an optional
// sign, then digits up to the first other character; no digits give 0. Values beyond the int32
// range saturate to INT32_MIN / INT32_MAX.
int32_t ReadDecimal(const char* begin, const char* end);

// Two integers written with a separator between them ("1920x1080", "-5,20"), nothing else.
bool ReadIntegerPair(std::string_view text, char separator, int32_t& first, int32_t& second);

// The text each setting is written with, by its name in the file, in the order the file
// lists them; the inverse of ReadSettings (values read back the same). An option left to
// its automatic choice (VSync by the mode, no window size or position) has an empty text.
using SettingTexts = std::vector<std::pair<std::string, std::string>>;
SettingTexts SettingsAsText(const Settings& values);

// Rewrites the settings file with these values: a line naming one of them gets the new
// text (every such line, so the last still wins), names not in the file are added at its
// end, and every other line, comment and line end stays as it was. The new file is
// written beside the old one and renamed over it, so a failure leaves the old file whole;
// the folder is made when missing. False, with `problem` saying why, when it cannot be
// written.
bool RewriteSettingsFile(const std::string& path, const SettingTexts& values, std::string& problem);
// The settings file's text with the values put in, as RewriteSettingsFile writes it.
std::string RewrittenSettingsText(std::string_view file, const SettingTexts& values);

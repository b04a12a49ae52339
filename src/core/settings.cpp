// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/report_error.h"
#include "core/safe_file.h"

// The one copy of the tuning values that the rest of the program reads. ReadSettings resets it to
// the defaults and then fills it from the file.
Settings settings;

namespace {
// Longest value text that is read; anything longer fails like an oversized value would.
constexpr size_t MaxValueBytes = 256;
// A settings file is a handful of short lines; only this much of a file is looked at, so a
// name pointing at a device or a huge file cannot stall the start.
constexpr size_t MaxFileBytes = 1 << 20;

// The position of each name is its index in ValueTexts, in ReadSettings and in SettingsAsText,
// which writes them in this order. A new name goes at the end; inserting one would shift every
// index after it.
const char* const valueNames[] = {
    // clang-format off
    "Landscape Visibility", "Object Visibility", "Landscape Textures", "Object Textures",
    "Drop Down Textures",   "Texture Heap",      "Sky",                "Clouds",
    "Reflections",          "Shadows",           "InGameMusic",        "MaxShadows",
    "MaxObjects",           "Render Threads",    "VSync",              "Max FPS",
    "Mouse Sensitivity",    "Invert Mouse",      "Sound Volume",       "Music Volume",
    "Scaling",              "Smooth Scaling",    "Window Size",        "Window Position",
    "Undo Megabytes",       "Autosave Seconds",  "Editor Status",      "Display Mode",
    "Full Screen",          "UI Scale",
    // clang-format on
};
// Where the player's options start in valueNames.
enum PlayerValue {
    // VSync is entry 14 of valueNames, and the enumerators that follow count on from it up to
    // Window Position (23). Display Mode restarts at 27 because entries 24 to 26 are tuning values
    // that ReadSettings reads by plain index.
    VSyncValue = 14,
    MaxFpsValue,
    MouseSensitivityValue,
    InvertMouseValue,
    SoundVolumeValue,
    MusicVolumeValue,
    ScalingValue,
    SmoothScalingValue,
    WindowSizeValue,
    WindowPositionValue,
    DisplayModeValue = 27,
    FullScreenValue,
    UiScaleValue,
};
// The order matches the enum Scaling (Aspect, Integer, Stretch), so an index here converts
// straight to a Scaling and back.
const char* const scalingNames[] = {"aspect", "integer", "stretch"};
constexpr int ValueCount = sizeof(valueNames) / sizeof(valueNames[0]);

// The same characters as isspace in the C locale, tested without depending on the current locale.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Value names compare without regard to ASCII case, as registry value names do.
bool SameName(std::string_view a, std::string_view b) {
    // Different lengths can never match, so the loop below only runs on equal-length names and
    // never reads past either one.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

}  // namespace

// ReadWholeFile assigns only on success, so a missing or unreadable file gives an empty text, and
// FindValues then finds nothing.
std::string ReadSettingsText(const std::string& path) {
    std::string text;
    ReadWholeFile(path, text, MaxFileBytes);
    return text;
}

namespace {

// Where each value's text starts and ends in the file text; the last line naming a value
// wins. Missing values have no text.
struct ValueTexts {
    // `text` holds views into the file text passed to FindValues, so a ValueTexts must not outlive
    // that text.
    bool found[ValueCount] = {};
    std::string_view text[ValueCount];
};

ValueTexts FindValues(std::string_view file) {
    ValueTexts values;
    size_t pos = 0;
    while (pos < file.size()) {
        // With a CRLF ending, the line stops at the '\r'. The '\n' then forms an empty line with
        // no '=', which is skipped, so LF, CR and CRLF files all read alike.
        size_t lineEnd = file.find_first_of("\r\n", pos);
        if (lineEnd == std::string_view::npos) lineEnd = file.size();
        std::string_view line = file.substr(pos, lineEnd - pos);
        pos = lineEnd + 1;
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;  // not a value line
        // The name is not trimmed, so "Sky =1" names nothing known and is ignored. The value text
        // keeps its spaces; the readers trim them or skip them.
        std::string_view name = line.substr(0, equals);
        for (int i = 0; i < ValueCount; ++i) {
            if (SameName(name, valueNames[i])) {
                values.found[i] = true;
                values.text[i] = line.substr(equals + 1);
                // No break out of the outer loop: every later line is still read, so a repeated
                // name overwrites the earlier text.
                break;
            }
        }
    }
    return values;
}

// A value's integer, or -1 when it is missing or too long.
int32_t ValueOf(const ValueTexts& values, int index) {
    // A missing value and a written "-1" give the same result. Every caller accepts only results
    // at 0 or above, so both leave the default.
    if (!values.found[index]) return -1;
    std::string_view text = values.text[index];
    if (text.size() > MaxValueBytes) return -1;
    return ReadDecimal(text.data(), text.data() + text.size());
}

// A value's text, or nothing when it is missing or too long.
std::optional<std::string_view> TextOf(const ValueTexts& values, int index) {
    if (!values.found[index] || values.text[index].size() > MaxValueBytes) return std::nullopt;
    return values.text[index];
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The player's options are whole numbers and nothing else: an empty or odd value keeps the
// default (unlike the tuning values, where no digits read as 0).
void TakeInRange(const ValueTexts& values, int index, int32_t low, int32_t high, int32_t& value) {
    const auto text = TextOf(values, index);
    if (!text) return;
    const std::string_view digits = Trimmed(*text);
    int32_t v = 0;
    // std::from_chars accepts neither leading '+' nor white space, which is why the text is
    // trimmed first. "12abc" stops at the 'a', so the check on `end` rejects it.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (error == std::errc() && end == digits.data() + digits.size() && v >= low && v <= high) value = v;
}

void TakeSwitch(const ValueTexts& values, int index, bool& value) {
    // The current value seeds v, so a missing or odd text gives back the same switch. Any accepted
    // text is 0 or 1.
    int32_t v = value;
    TakeInRange(values, index, 0, 1, v);
    value = v == 1;
}

void ReadPlayerOptions(const ValueTexts& values, PlayerOptions& player) {
    TakeInRange(values, VSyncValue, 0, 1, player.vsync);
    int32_t maxFps = -1;
    TakeInRange(values, MaxFpsValue, 0, MaxMaxFps, maxFps);
    // Only 0 (no cap) or a value from 10 to 1000 is taken. "5" is read as 5, which is neither 0
    // nor at least MinMaxFps, so the default stays.
    if (maxFps == 0 || maxFps >= MinMaxFps) player.maxFps = maxFps;
    TakeInRange(values, MaxFpsValue, MinMaxFps, MaxMaxFps, player.maxFps);
    TakeInRange(values, MouseSensitivityValue, MinMouseSensitivity, MaxMouseSensitivity, player.mouseSensitivity);
    TakeSwitch(values, InvertMouseValue, player.invertMouse);
    TakeInRange(values, SoundVolumeValue, 0, MaxVolume, player.soundVolume);
    TakeInRange(values, MusicVolumeValue, 0, MaxVolume, player.musicVolume);
    // All three names are compared. They differ, so at most one matches, and the Scaling index
    // comes from its place in scalingNames.
    if (auto text = TextOf(values, ScalingValue))
        for (int i = 0; i < 3; ++i)
            if (SameName(Trimmed(*text), scalingNames[i])) player.scaling = Scaling(i);
    TakeSwitch(values, SmoothScalingValue, player.smoothScaling);
    // a and b are reused by all three pairs below. Each is used only after its ReadIntegerPair
    // succeeds, so a failed read cannot leak a value into the next option.
    int32_t a = 0, b = 0;
    if (auto text = TextOf(values, WindowSizeValue))
        if (ReadIntegerPair(Trimmed(*text), 'x', a, b) && a >= MinWindowSide && b >= MinWindowSide && a <= MaxWindowSide &&
            b <= MaxWindowSide) {
            player.windowWidth = a;
            player.windowHeight = b;
        }
    if (auto text = TextOf(values, WindowPositionValue))
        if (ReadIntegerPair(Trimmed(*text), ',', a, b) && std::abs(a) <= MaxWindowSide && std::abs(b) <= MaxWindowSide) {
            player.windowPlaced = true;
            player.windowX = a;
            player.windowY = b;
        }
    if (auto text = TextOf(values, DisplayModeValue))
        if (ReadIntegerPair(Trimmed(*text), 'x', a, b) && a >= 1 && b >= 1 && a <= MaxWindowSide && b <= MaxWindowSide) {
            player.displayWidth = a;
            player.displayHeight = b;
        }
    TakeInRange(values, FullScreenValue, 0, 1, player.fullScreen);
    // "auto" in any case gives UiScaleAuto (0). Otherwise only a whole factor from 1 to MaxUiScale
    // is taken, so a written "0" keeps the current value.
    if (auto text = TextOf(values, UiScaleValue); text && SameName(Trimmed(*text), "auto"))
        player.uiScale = PlayerOptions::UiScaleAuto;
    else
        TakeInRange(values, UiScaleValue, 1, MaxUiScale, player.uiScale);
}

// The largest power of two not above `value`, as a shift. 200 gives 7 (128) and 1 gives 0.
// SettingsAsText writes 1 << shift, so 200 is saved back as 128.
int32_t Log2Floor(int32_t value) {
    int32_t shift = 0;
    while (value > 1) {
        value >>= 1;
        ++shift;
    }
    return shift;
}
}  // namespace

int32_t DefaultRenderThreads() {
    // hardware_concurrency returns 0 when the count is unknown, and one thread is then used.
    const unsigned processors = std::thread::hardware_concurrency();
    return processors == 0 ? 1 : int32_t(std::min<unsigned>(processors, MaxRenderThreads));
}

int32_t ReadDecimal(const char* begin, const char* end) {
    const char* p = begin;
    while (p < end && IsSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // The magnitude saturates just past the int32 range, so long digit strings cannot overflow.
    const int64_t limit = int64_t(INT32_MAX) + 1;
    int64_t magnitude = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        // Capping at INT32_MAX + 1 keeps the product within int64 for any number of digits.
        // "-99999999999" ends at -2147483648, INT32_MIN, while the positive cap is clamped below
        // to INT32_MAX.
        magnitude = std::min(magnitude * 10 + (*p - '0'), limit);
        ++p;
    }
    int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) value = INT32_MAX;
    return int32_t(value);
}

std::string SettingsFilePath() {
    const char* named = std::getenv("OSTREL_SETTINGS");
    // The environment variables are tried in this order, and each is skipped when unset or empty.
    if (named && *named) return named;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) return std::string(config) + "/Brenmar/Ostrel.conf";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/Brenmar/Ostrel.conf";
    return std::string();
}

void ReadSettings() {
    // Defaults first, so a value that was read at an earlier start but is now missing returns to
    // its default.
    settings = Settings{};

    std::string path = SettingsFilePath();
    std::string file = path.empty() ? std::string() : ReadSettingsText(path);
    // The read stops at MaxFileBytes, so a text of exactly that size may have been cut. Only its
    // first MiB is used.
    if (file.size() >= MaxFileBytes) Trace("Settings file %s is too large; only its start is read.", path.c_str());
    ValueTexts values = FindValues(file);

    int32_t v;
    // The visibilities take only positive values. This keeps the square computed below from ever
    // being zero.
    if ((v = ValueOf(values, 0)) > 0) settings.landscapeVisibility = float(v);
    if ((v = ValueOf(values, 1)) > 0) settings.objectVisibility = float(v);
    if ((v = ValueOf(values, 2)) > 0) settings.landscapeTextures = v;
    if ((v = ValueOf(values, 3)) > 0) settings.objectTextures = v;
    // Drop Down Textures is stored as a shift, not a count (see Log2Floor).
    if ((v = ValueOf(values, 4)) > 0) settings.dropDownShift = Log2Floor(v);
    if ((v = ValueOf(values, 5)) > 0) settings.textureHeapMB = v;
    if ((v = ValueOf(values, 6)) >= 0) settings.sky = v != 0;
    if ((v = ValueOf(values, 7)) >= 0) settings.clouds = v != 0;
    // Any non-zero text is stored as 1, so the value written back is always 0 or 1.
    if ((v = ValueOf(values, 8)) >= 0) settings.reflections = v != 0 ? 1 : 0;
    if ((v = ValueOf(values, 9)) >= 0) settings.shadows = v;
    if ((v = ValueOf(values, 10)) >= 0) settings.inGameMusic = v != 0;
    if ((v = ValueOf(values, 11)) > 0) settings.maxShadows = v;
    if ((v = ValueOf(values, 12)) > 0) settings.maxObjects = v;
    if ((v = ValueOf(values, 13)) > 0) settings.renderThreads = std::min(v, MaxRenderThreads);
    if ((v = ValueOf(values, 24)) > 0) settings.undoMegabytes = v;
    if ((v = ValueOf(values, 25)) >= 0) settings.autosaveSeconds = v;
    // Values outside 0 to 2 keep the default of 1.
    if ((v = ValueOf(values, 26)) >= 0 && v <= 2) settings.editorStatus = v;

    ReadPlayerOptions(values, settings.player);

    double visibility = settings.landscapeVisibility;
    // Derived last, from whatever visibility was taken. The default 600 gives 1 / 360000.
    settings.invLandscapeVisibilitySq = float(1.0 / (visibility * visibility));
}

bool ReadIntegerPair(std::string_view text, char separator, int32_t& first, int32_t& second) {
    const char* end = text.data() + text.size();
    int32_t a = 0, b = 0;
    auto [afterFirst, firstError] = std::from_chars(text.data(), end, a);
    // The separator must follow the first number directly. "1920 x 1080" and "1920x" both fail,
    // and on failure neither output is changed.
    if (firstError != std::errc() || afterFirst == end || *afterFirst != separator) return false;
    auto [afterSecond, secondError] = std::from_chars(afterFirst + 1, end, b);
    if (secondError != std::errc() || afterSecond != end) return false;
    first = a;
    second = b;
    return true;
}

SettingTexts SettingsAsText(const Settings& values) {
    // The values are widened to int64, so the shift below and the rounded floats print without
    // narrowing.
    auto number = [](int64_t v) { return std::to_string(v); };
    const PlayerOptions& player = values.player;
    SettingTexts texts = {
        {valueNames[0], number(lrintf(values.landscapeVisibility))},
        {valueNames[1], number(lrintf(values.objectVisibility))},
        {valueNames[2], number(values.landscapeTextures)},
        {valueNames[3], number(values.objectTextures)},
        {valueNames[4], number(int64_t(1) << values.dropDownShift)},
        {valueNames[5], number(values.textureHeapMB)},
        {valueNames[6], number(values.sky)},
        {valueNames[7], number(values.clouds)},
        {valueNames[8], number(values.reflections)},
        {valueNames[9], number(values.shadows)},
        {valueNames[10], number(values.inGameMusic)},
        {valueNames[11], number(values.maxShadows)},
        {valueNames[12], number(values.maxObjects)},
        {valueNames[13], number(values.renderThreads)},
        {valueNames[VSyncValue], player.vsync == PlayerOptions::VSyncByMode ? "" : number(player.vsync)},
        {valueNames[MaxFpsValue], number(player.maxFps)},
        {valueNames[MouseSensitivityValue], number(player.mouseSensitivity)},
        {valueNames[InvertMouseValue], number(player.invertMouse)},
        {valueNames[SoundVolumeValue], number(player.soundVolume)},
        {valueNames[MusicVolumeValue], number(player.musicVolume)},
        {valueNames[ScalingValue], scalingNames[int(player.scaling)]},
        {valueNames[SmoothScalingValue], number(player.smoothScaling)},
        {valueNames[WindowSizeValue],
         player.windowWidth > 0 ? number(player.windowWidth) + "x" + number(player.windowHeight) : ""},
        {valueNames[WindowPositionValue],
         player.windowPlaced ? number(player.windowX) + "," + number(player.windowY) : ""},
        {valueNames[DisplayModeValue],
         player.displayWidth > 0 ? number(player.displayWidth) + "x" + number(player.displayHeight) : ""},
        {valueNames[FullScreenValue], player.fullScreen == PlayerOptions::FullScreenAsStarted ? "" : number(player.fullScreen)},
        {valueNames[UiScaleValue], player.uiScale == PlayerOptions::UiScaleAuto ? "auto" : number(player.uiScale)},
    };
    return texts;
}

std::string RewrittenSettingsText(std::string_view file, const SettingTexts& values) {
    std::string out;
    std::vector<bool> written(values.size(), false);
    std::string_view newline = "\n";
    size_t pos = 0;
    while (pos < file.size()) {
        // find_first_of returns npos when the last line has no end, and min turns that into the
        // text's size.
        const size_t lineEnd = std::min(file.find_first_of("\r\n", pos), file.size());
        size_t next = lineEnd;
        // CRLF is kept as one two-byte ending, so it is copied back whole rather than as two
        // endings.
        if (next < file.size()) next += file.compare(next, 2, "\r\n") == 0 ? 2 : 1;
        const std::string_view line = file.substr(pos, lineEnd - pos);
        const std::string_view ending = file.substr(lineEnd, next - lineEnd);
        // Only the first line's ending sets the style for added lines. "A=1\r\nB=2" adds lines
        // ending in "\r\n"; a file with one unterminated line keeps "\n".
        if (!ending.empty() && pos == 0) newline = ending;  // new lines follow the file's habit
        const size_t equals = line.find('=');
        size_t match = values.size();
        for (size_t i = 0; equals != std::string_view::npos && i < values.size(); ++i)
            if (SameName(line.substr(0, equals), values[i].first)) match = i;
        if (match < values.size()) {
            // The name is copied as the file spells it, including its case, and only the text
            // after the '=' changes.
            out.append(line.substr(0, equals + 1)).append(values[match].second);
            written[match] = true;
        } else {
            out.append(line);
        }
        out.append(ending);
        pos = next;
    }
    // A last line without an ending gets one, so that an added line does not join it.
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out.append(newline);
    for (size_t i = 0; i < values.size(); ++i)
        if (!written[i]) out.append(values[i].first).append("=").append(values[i].second).append(newline);
    return out;
}

bool RewriteSettingsFile(const std::string& path, const SettingTexts& values, std::string& problem) {
    if (path.empty()) {
        problem = "no settings file: neither HOME nor XDG_CONFIG_HOME is set";
        return false;
    }
    struct stat info;
    // A directory or device at the path is refused before anything is read or written.
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        problem = path + " is not a file";
        return false;
    }
    const bool exists = stat(path.c_str(), &info) == 0;
    FILE* readable = exists ? std::fopen(path.c_str(), "rb") : nullptr;
    // The file is opened once only to learn whether it can be read. ReadSettingsText would return
    // an empty text and give no reason, and the rewrite would then drop every line of the file.
    if (exists && !readable) {
        problem = "cannot read " + path + ": " + strerror(errno);
        return false;
    }
    if (readable) std::fclose(readable);
    // A file cut at MaxFileBytes would lose its end: such a file is left alone.
    const std::string file = ReadSettingsText(path);
    if (file.size() >= MaxFileBytes) {
        problem = path + " is too large to rewrite";
        return false;
    }
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // Errors are ignored here. If the folder still cannot be made, WriteFileSafely fails to create
    // the temporary file and reports it in `problem`.
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    const std::string text = RewrittenSettingsText(file, values);
    return WriteFileSafely(path, text, problem);
}

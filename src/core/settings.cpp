#include "core/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "core/report_error.h"

Settings settings;
float textureDropFactor = 0.0f;

namespace {
// Longest value text that is read; anything longer fails like an oversized value would.
constexpr size_t MaxValueBytes = 256;
// A settings file is a handful of short lines; only this much of a file is looked at, so a
// name pointing at a device or a huge file cannot stall the start.
constexpr size_t MaxFileBytes = 1 << 20;

const char* const valueNames[] = {
    "Landscape Visibility", "Object Visibility", "Landscape Textures", "Object Textures",
    "Drop Down Textures",   "Texture Heap",      "Sky",                "Clouds",
    "Reflections",          "Shadows",           "InGameMusic",        "MaxShadows",
    "MaxObjects",           "Render Threads",    "Undo Megabytes",     "Autosave Seconds",
    "Editor Status",
};
constexpr int ValueCount = sizeof(valueNames) / sizeof(valueNames[0]);

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Value names compare without regard to ASCII case, as registry value names do.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// The whole file (up to MaxFileBytes); empty when it cannot be opened or read.
std::string ReadFileText(const std::string& path) {
    std::string text;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return text;
    char chunk[4096];
    while (text.size() < MaxFileBytes) {
        size_t want = std::min(sizeof(chunk), MaxFileBytes - text.size());
        size_t got = std::fread(chunk, 1, want, file);
        if (got == 0) break;
        text.append(chunk, got);
    }
    std::fclose(file);
    return text;
}

// Where each value's text starts and ends in the file text; the last line naming a value
// wins. Missing values have no text.
struct ValueTexts {
    bool found[ValueCount] = {};
    std::string_view text[ValueCount];
};

ValueTexts FindValues(std::string_view file) {
    ValueTexts values;
    size_t pos = 0;
    while (pos < file.size()) {
        size_t lineEnd = file.find_first_of("\r\n", pos);
        if (lineEnd == std::string_view::npos) lineEnd = file.size();
        std::string_view line = file.substr(pos, lineEnd - pos);
        pos = lineEnd + 1;
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;  // not a value line
        std::string_view name = line.substr(0, equals);
        for (int i = 0; i < ValueCount; ++i) {
            if (SameName(name, valueNames[i])) {
                values.found[i] = true;
                values.text[i] = line.substr(equals + 1);
                break;
            }
        }
    }
    return values;
}

// A value's integer, or -1 when it is missing or too long.
int32_t ValueOf(const ValueTexts& values, int index) {
    if (!values.found[index]) return -1;
    std::string_view text = values.text[index];
    if (text.size() > MaxValueBytes) return -1;
    return ReadDecimal(text.data(), text.data() + text.size());
}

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
        magnitude = std::min(magnitude * 10 + (*p - '0'), limit);
        ++p;
    }
    int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) value = INT32_MAX;
    return int32_t(value);
}

std::string SettingsFilePath() {
    const char* named = std::getenv("OSTREL_SETTINGS");
    if (named && *named) return named;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) return std::string(config) + "/Brenmar/Ostrel.conf";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/Brenmar/Ostrel.conf";
    return std::string();
}

void ReadSettings() {
    settings = Settings{};
    textureDropFactor = 0.0f;

    std::string path = SettingsFilePath();
    std::string file = path.empty() ? std::string() : ReadFileText(path);
    if (file.size() >= MaxFileBytes) Trace("Settings file %s is too large; only its start is read.", path.c_str());
    ValueTexts values = FindValues(file);

    int32_t v;
    if ((v = ValueOf(values, 0)) > 0) settings.landscapeVisibility = float(v);
    if ((v = ValueOf(values, 1)) > 0) settings.objectVisibility = float(v);
    if ((v = ValueOf(values, 2)) > 0) settings.landscapeTextures = v;
    if ((v = ValueOf(values, 3)) > 0) settings.objectTextures = v;
    if ((v = ValueOf(values, 4)) > 0) settings.dropDownShift = Log2Floor(v);
    if ((v = ValueOf(values, 5)) > 0) settings.textureHeapMB = v;
    if ((v = ValueOf(values, 6)) >= 0) settings.sky = v != 0;
    if ((v = ValueOf(values, 7)) >= 0) settings.clouds = v != 0;
    if ((v = ValueOf(values, 8)) >= 0) settings.reflections = v != 0 ? 1 : 0;
    if ((v = ValueOf(values, 9)) >= 0) settings.shadows = v;
    if ((v = ValueOf(values, 10)) >= 0) settings.inGameMusic = v != 0;
    if ((v = ValueOf(values, 11)) > 0) settings.maxShadows = v;
    if ((v = ValueOf(values, 12)) > 0) settings.maxObjects = v;
    if ((v = ValueOf(values, 13)) > 0) settings.renderThreads = std::min(v, MaxRenderThreads);
    if ((v = ValueOf(values, 14)) > 0) settings.undoMegabytes = v;
    if ((v = ValueOf(values, 15)) >= 0) settings.autosaveSeconds = v;
    if ((v = ValueOf(values, 16)) >= 0 && v <= 2) settings.editorStatus = v;

    double visibility = settings.landscapeVisibility;
    settings.invLandscapeVisibilitySq = float(1.0 / (visibility * visibility));
}

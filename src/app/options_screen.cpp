#include "app/options_screen.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/platform.h"

namespace {

// One line of the screen: the setting's name in the file, whether a change takes effect
// while running, its value as shown and a step of its value (-1 or +1).
struct OptionLine {
    const char* name;
    bool atOnce;
    std::string (*show)(const Settings&);
    void (*step)(Settings&, int);
};

std::string Number(int64_t value) { return std::to_string(value); }
std::string OnOff(bool value) { return value ? "on" : "off"; }

// The next value of a list in the direction of the step; a value between entries goes to
// the neighbouring entry.
template <typename T, size_t N>
T StepInList(const T (&list)[N], T value, int step) {
    if (step > 0) {
        for (T entry : list)
            if (entry > value) return entry;
        return value;
    }
    for (size_t i = N; i-- > 0;)
        if (list[i] < value) return list[i];
    return value;
}

int32_t StepInRange(int32_t value, int step, int32_t by, int32_t low, int32_t high) {
    return std::clamp(value + step * by, low, high);
}

const int32_t fpsCaps[] = {0, 30, 50, 60, 72, 75, 90, 100, 120, 144, 165, 200, 240, 300, 360, 500, 1000};
const int32_t visibilities[] = {100, 200, 300, 400, 500, 600, 800, 1000, 1200, 1500, 2000, 3000, 4000};
const int32_t textureSizes[] = {16, 32, 64, 128, 256, 512};
const int32_t heapSizes[] = {2, 4, 6, 8, 12, 16, 24, 32, 48, 64, 128, 256};
// clang-format off
const platform::Size windowSizes[] = {{320, 240},   {640, 400},  {640, 480},  {800, 600},  {1024, 768},
                                      {1280, 720},  {1280, 800}, {1280, 960}, {1366, 768}, {1600, 900},
                                      {1920, 1080}, {2560, 1440}};
// clang-format on

std::string WindowSizeText(const PlayerOptions& p) {
    if (p.windowWidth <= 0) return "as the frame";
    return Number(p.windowWidth) + "x" + Number(p.windowHeight);
}

void StepWindowSize(PlayerOptions& p, int step) {
    const int64_t area = int64_t(p.windowWidth) * p.windowHeight;
    size_t index = 0;
    while (index < std::size(windowSizes) &&
           int64_t(windowSizes[index].width) * windowSizes[index].height < area + (step > 0 ? 1 : 0))
        ++index;
    if (step < 0) {
        if (index == 0) return;
        --index;
    } else if (index == std::size(windowSizes)) {
        return;
    }
    p.windowWidth = windowSizes[index].width;
    p.windowHeight = windowSizes[index].height;
}

const OptionLine optionLines[] = {
    {"VSync", true,
     [](const Settings& s) {
         return s.player.vsync == PlayerOptions::VSyncByMode ? std::string("by mode") : OnOff(s.player.vsync == 1);
     },
     [](Settings& s, int step) { s.player.vsync = std::clamp(s.player.vsync + step, -1, 1); }},
    {"Max FPS", true,
     [](const Settings& s) { return s.player.maxFps == 0 ? std::string("no cap") : Number(s.player.maxFps); },
     [](Settings& s, int step) { s.player.maxFps = StepInList(fpsCaps, s.player.maxFps, step); }},
    {"Mouse Sensitivity", true, [](const Settings& s) { return Number(s.player.mouseSensitivity) + "%"; },
     [](Settings& s, int step) {
         s.player.mouseSensitivity =
             StepInRange(s.player.mouseSensitivity, step, 10, MinMouseSensitivity, MaxMouseSensitivity);
     }},
    {"Invert Mouse", true, [](const Settings& s) { return OnOff(s.player.invertMouse); },
     [](Settings& s, int) { s.player.invertMouse = !s.player.invertMouse; }},
    {"Sound Volume", true, [](const Settings& s) { return Number(s.player.soundVolume) + "%"; },
     [](Settings& s, int step) { s.player.soundVolume = StepInRange(s.player.soundVolume, step, 5, 0, MaxVolume); }},
    {"Music Volume", true, [](const Settings& s) { return Number(s.player.musicVolume) + "%"; },
     [](Settings& s, int step) { s.player.musicVolume = StepInRange(s.player.musicVolume, step, 5, 0, MaxVolume); }},
    {"Scaling", true,
     [](const Settings& s) {
         static const char* const names[] = {"aspect", "integer", "stretch"};
         return std::string(names[int(s.player.scaling)]);
     },
     [](Settings& s, int step) { s.player.scaling = Scaling(std::clamp(int(s.player.scaling) + step, 0, 2)); }},
    {"Smooth Scaling", true, [](const Settings& s) { return OnOff(s.player.smoothScaling); },
     [](Settings& s, int) { s.player.smoothScaling = !s.player.smoothScaling; }},
    {"Window Size", false, [](const Settings& s) { return WindowSizeText(s.player); },
     [](Settings& s, int step) { StepWindowSize(s.player, step); }},
    {"Window Position", false,
     [](const Settings& s) {
         return s.player.windowPlaced ? Number(s.player.windowX) + "," + Number(s.player.windowY)
                                      : std::string("centred");
     },
     [](Settings& s, int) { s.player.windowPlaced = false; }},
    {"Landscape Visibility", false, [](const Settings& s) { return Number(lrintf(s.landscapeVisibility)); },
     [](Settings& s, int step) {
         s.landscapeVisibility = float(StepInList(visibilities, int32_t(lrintf(s.landscapeVisibility)), step));
         s.invLandscapeVisibilitySq = float(1.0 / (double(s.landscapeVisibility) * s.landscapeVisibility));
     }},
    {"Object Visibility", false, [](const Settings& s) { return Number(lrintf(s.objectVisibility)); },
     [](Settings& s, int step) {
         s.objectVisibility = float(StepInList(visibilities, int32_t(lrintf(s.objectVisibility)), step));
     }},
    {"Landscape Textures", false, [](const Settings& s) { return Number(s.landscapeTextures); },
     [](Settings& s, int step) { s.landscapeTextures = StepInList(textureSizes, s.landscapeTextures, step); }},
    {"Object Textures", false, [](const Settings& s) { return Number(s.objectTextures); },
     [](Settings& s, int step) { s.objectTextures = StepInList(textureSizes, s.objectTextures, step); }},
    {"Drop Down Textures", false, [](const Settings& s) { return Number(int64_t(1) << s.dropDownShift); },
     [](Settings& s, int step) { s.dropDownShift = std::clamp(s.dropDownShift + step, 0, 4); }},
    {"Texture Heap", false, [](const Settings& s) { return Number(s.textureHeapMB) + " MB"; },
     [](Settings& s, int step) { s.textureHeapMB = StepInList(heapSizes, s.textureHeapMB, step); }},
    {"Sky", false, [](const Settings& s) { return OnOff(s.sky); }, [](Settings& s, int) { s.sky = !s.sky; }},
    {"Clouds", true, [](const Settings& s) { return OnOff(s.clouds); },
     [](Settings& s, int) { s.clouds = !s.clouds; }},
    {"Shadows", false, [](const Settings& s) { return Number(s.shadows); },
     [](Settings& s, int step) { s.shadows = std::clamp(s.shadows + step, 0, 2); }},
    {"InGameMusic", false, [](const Settings& s) { return OnOff(s.inGameMusic); },
     [](Settings& s, int) { s.inGameMusic = !s.inGameMusic; }},
    {"MaxShadows", false, [](const Settings& s) { return Number(s.maxShadows); },
     [](Settings& s, int step) { s.maxShadows = StepInRange(s.maxShadows, step, 8, 8, 256); }},
    {"MaxObjects", false, [](const Settings& s) { return Number(s.maxObjects); },
     [](Settings& s, int step) { s.maxObjects = StepInRange(s.maxObjects, step, 8, 8, 256); }},
    {"Render Threads", false, [](const Settings& s) { return Number(s.renderThreads); },
     [](Settings& s, int step) { s.renderThreads = StepInRange(s.renderThreads, step, 1, 1, MaxRenderThreads); }},
};
constexpr size_t LineCount = std::size(optionLines);

}  // namespace

void OptionsScreen::Open(const Settings& current) {
    open_ = true;
    edited_ = opened_ = current;
    message_.clear();
}

OptionsScreen::Outcome OptionsScreen::OnKey(int32_t virtualKey) {
    if (!open_) return Outcome::None;
    switch (virtualKey) {
    case platform::VkUp: marked_ = (marked_ + LineCount - 1) % LineCount; return Outcome::None;
    case platform::VkDown: marked_ = (marked_ + 1) % LineCount; return Outcome::None;
    case platform::VkLeft:
    case platform::VkRight:
        optionLines[marked_].step(edited_, virtualKey == platform::VkRight ? +1 : -1);
        return Outcome::Changed;
    case platform::VkReturn:
    case platform::VkF10:
    case platform::VkEscape: open_ = false; return Outcome::Closed;
    default: return Outcome::None;
    }
}

std::vector<std::string> OptionsScreen::Lines() const {
    std::vector<std::string> lines;
    for (const OptionLine& line : optionLines) {
        std::string text = std::string(line.name) + ": " + line.show(edited_);
        if (!line.atOnce && line.show(edited_) != line.show(opened_)) text += "  (after restart)";
        lines.push_back(std::move(text));
    }
    if (!message_.empty()) lines.push_back(message_);
    return lines;
}

SettingTexts OptionsScreen::ChangedSince(const SettingTexts& saved) const {
    SettingTexts changed;
    for (const auto& entry : SettingsAsText(edited_))
        if (std::find(saved.begin(), saved.end(), entry) == saved.end()) changed.push_back(entry);
    return changed;
}

void TakeRunningOptions(const Settings& edited, Settings& live, bool clouds) {
    // The window's size and place are for the next window made; the live ones are what the
    // window closing compares against.
    PlayerOptions player = edited.player;
    player.windowWidth = live.player.windowWidth;
    player.windowHeight = live.player.windowHeight;
    player.windowPlaced = live.player.windowPlaced;
    player.windowX = live.player.windowX;
    player.windowY = live.player.windowY;
    live.player = player;
    if (clouds) live.clouds = edited.clouds;
}

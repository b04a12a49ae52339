// SPDX-License-Identifier: GPL-3.0-or-later
// Map: the value lines (a table of show and step functions by section), the entries of a
// section (values, bindings, "Reset"), then the menu's keys, pointer and controller.
#include "app/options_screen.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/key_codes.h"

namespace {

using Section = OptionsScreen::Section;
using Context = OptionsScreen::Context;

// One value line: the setting's name in the file, its section, whether a change takes effect
// while running, what it does, its value as shown and a step of its value (-1 or +1).
struct OptionLine {
    const char* name;
    Section section;
    // Lines with atOnce false are marked afterRestart in CurrentView when their shown value
    // differs from the one at opening.
    bool atOnce;
    const char* description;
    // show reads only; step edits the Settings or the Bindings. The Pad lines change only the
    // bindings.
    std::string (*show)(const Settings&, const Bindings&, const Context&);
    // step receives -1 or +1; the toggles and the Window Position line ignore the sign.
    void (*step)(Settings&, Bindings&, int, const Context&);
};

std::string Number(int64_t value) { return std::to_string(value); }
std::string OnOff(bool value) { return value ? "on" : "off"; }

// The next value of a list in the direction of the step; a value between entries goes to
// the neighbouring entry.
template <typename T, size_t N>
T StepInList(const T (&list)[N], T value, int step) {
    // The list must be ascending. Example with fpsCaps: 65 steps up to 72 and down to 60. At 1000
    // a step up returns 1000 unchanged.
    if (step > 0) {
        for (T entry : list)
            if (entry > value) return entry;
        return value;
    }
    // Walking from the end finds the largest entry below the value.
    for (size_t i = N; i-- > 0;)
        if (list[i] < value) return list[i];
    return value;
}

int32_t StepInRange(int32_t value, int step, int32_t by, int32_t low, int32_t high) {
    // Example: a dead zone of 88 stepped up by 5 gives 93, clamped to 90.
    return std::clamp(value + step * by, low, high);
}

// StepInList needs these lists ascending. In fpsCaps, the first entry, 0, is shown as "no cap".
const int32_t fpsCaps[] = {0, 30, 50, 60, 72, 75, 90, 100, 120, 144, 165, 200, 240, 300, 360, 500, 1000};
const int32_t visibilities[] = {100, 200, 300, 400, 500, 600, 800, 1000, 1200, 1500, 2000, 3000, 4000};
const int32_t textureSizes[] = {16, 32, 64, 128, 256, 512};
const int32_t heapSizes[] = {2, 4, 6, 8, 12, 16, 24, 32, 48, 64, 128, 256};
// clang-format off
const platform::Size windowSizes[] = {{320, 240},   {640, 400},  {640, 480},  {800, 600},  {1024, 768},
                                      {1280, 720},  {1280, 800}, {1280, 960}, {1366, 768}, {1600, 900},
                                      {1920, 1080}, {2560, 1440}};
// clang-format on

std::string SizeText(int32_t width, int32_t height) { return Number(width) + "x" + Number(height); }

std::string WindowSizeText(const PlayerOptions& p) {
    // A width of 0 or less shows that the window takes the frame's size.
    if (p.windowWidth <= 0) return "as the frame";
    return SizeText(p.windowWidth, p.windowHeight);
}

void StepWindowSize(PlayerOptions& p, int step) {
    // Sizes are compared by area. A step down first finds the first entry with an area at least
    // the current one; a step up finds the first entry with a larger area.
    const int64_t area = int64_t(p.windowWidth) * p.windowHeight;
    size_t index = 0;
    while (index < std::size(windowSizes) &&
           int64_t(windowSizes[index].width) * windowSizes[index].height < area + (step > 0 ? 1 : 0))
        ++index;
    // Example: 800x600 (480000) stepped up finds 1024x768. Stepped down, it finds index 3 (800x600
    // itself) and moves back to 640x480. A width of 0 steps up to 320x240 and does not step down.
    if (step < 0) {
        // At the first entry a step down leaves the size unchanged; past the last entry, a step up
        // does too.
        if (index == 0) return;
        --index;
    } else if (index == std::size(windowSizes)) {
        return;
    }
    p.windowWidth = windowSizes[index].width;
    p.windowHeight = windowSizes[index].height;
}

// The display mode steps through the modes offered by size, from the kept mode or, with none
// kept, the current one; a size that is not offered goes to the nearest one.
void StepDisplayMode(PlayerOptions& p, int step, const Context& context) {
    auto area = [](platform::Size size) { return int64_t(size.width) * size.height; };
    // The offered modes are copied, sorted by area then width, and equal sizes collapsed to one.
    std::vector<platform::Size> modes = context.modes;
    auto bySize = [&](platform::Size a, platform::Size b) { return std::pair(area(a), a.width) < std::pair(area(b), b.width); };
    auto same = [](platform::Size a, platform::Size b) { return a.width == b.width && a.height == b.height; };
    std::sort(modes.begin(), modes.end(), bySize);
    modes.erase(std::unique(modes.begin(), modes.end(), same), modes.end());
    if (modes.empty()) return;
    // The kept mode is used when its width is positive; otherwise the frame size at opening is
    // used.
    const platform::Size now = p.displayWidth > 0 ? platform::Size{p.displayWidth, p.displayHeight} : context.current;
    size_t index = 0;
    for (size_t i = 0; i < modes.size(); ++i)
        if (std::llabs(area(modes[i]) - area(now)) < std::llabs(area(modes[index]) - area(now))) index = i;
    // Only an exact match steps, within the list's ends. Example: with 640x480, 800x600 and
    // 1024x768 offered, 1000x700 (area 700000) moves to 1024x768 in either direction, because it
    // differs by 86432 against 220000.
    if (same(modes[index], now)) index = size_t(std::clamp<int64_t>(int64_t(index) + step, 0, int64_t(modes.size()) - 1));
    p.displayWidth = modes[index].width;
    p.displayHeight = modes[index].height;
}

// A section's values and bindings back to their defaults.
void ResetSection(Section section, Settings& s, Bindings& bindings) {
    // d holds a default-constructed Settings, the defaults every case copies from.
    const Settings d;
    PlayerOptions& p = s.player;
    switch (section) {
    case Section::Display: {
        // Display resets all player options except the volumes, the mouse sensitivity and the
        // inversion, which the Sound and Controls sections own.
        const PlayerOptions kept = p;
        p = PlayerOptions{};
        p.soundVolume = kept.soundVolume;
        p.musicVolume = kept.musicVolume;
        p.mouseSensitivity = kept.mouseSensitivity;
        p.invertMouse = kept.invertMouse;
        break;
    }
    case Section::Sound:
        p.soundVolume = d.player.soundVolume;
        p.musicVolume = d.player.musicVolume;
        s.inGameMusic = d.inGameMusic;
        break;
    case Section::Controls:
        p.mouseSensitivity = d.player.mouseSensitivity;
        p.invertMouse = d.player.invertMouse;
        bindings.ResetPart(false);
        break;
    case Section::Graphics: {
        const PlayerOptions player = p;
        const int32_t undo = s.undoMegabytes, autosave = s.autosaveSeconds, status = s.editorStatus;
        const bool music = s.inGameMusic;
        // Graphics copies every default over the settings, then restores the player options and
        // the Sound and Editor fields it must not touch.
        s = d;
        s.player = player;
        s.undoMegabytes = undo;
        s.autosaveSeconds = autosave;
        s.editorStatus = status;
        s.inGameMusic = music;
        break;
    }
    case Section::Editor:
        s.autosaveSeconds = d.autosaveSeconds;
        s.editorStatus = d.editorStatus;
        bindings.ResetPart(true);
        break;
    }
}

// Example: Choices("60", "no cap, 30 to 1000") gives "60  (no cap, 30 to 1000)".
std::string Choices(std::string value, const char* range) { return value + "  (" + range + ")"; }

// Entries walks this table in order, so the order here is each section's line order on screen.
const OptionLine optionLines[] = {
    {"Display Mode", Section::Display, true, "The frame's size in pixels, from the modes of this display (F11/F12 step too); kept for the next start",
     [](const Settings& s, const Bindings&, const Context& c) {
         // With no kept mode, the frame size at opening is shown and marked as started.
         if (s.player.displayWidth > 0) return SizeText(s.player.displayWidth, s.player.displayHeight);
         return SizeText(c.current.width, c.current.height) + "  (as started)";
     },
     [](Settings& s, Bindings&, int step, const Context& c) { StepDisplayMode(s.player, step, c); }},
    {"Full Screen", Section::Display, true, "Full screen or a window (Alt+Enter switches too); kept for the next start",
     [](const Settings& s, const Bindings&, const Context& c) {
         // FullScreenAsStarted shows the window's state when the menu opened, from the context
         // filled by OpenOptionsScreen.
         const bool full = s.player.fullScreen == PlayerOptions::FullScreenAsStarted ? c.fullScreen : s.player.fullScreen == 1;
         return Choices(full ? "full screen" : "window", "full screen, window");
     },
     [](Settings& s, Bindings&, int step, const Context&) { s.player.fullScreen = step > 0 ? 1 : 0; }},
    {"VSync", Section::Display, true, "Wait for the screen's refresh: by mode is on in full screen, off in a window",
     [](const Settings& s, const Bindings&, const Context&) {
         return Choices(s.player.vsync == PlayerOptions::VSyncByMode ? std::string("by mode") : OnOff(s.player.vsync == 1), "by mode, off, on");
     },
     [](Settings& s, Bindings&, int step, const Context&) { s.player.vsync = std::clamp(s.player.vsync + step, -1, 1); }},
    {"Max FPS", Section::Display, true, "Frames a second at most; no cap draws as fast as it can",
     [](const Settings& s, const Bindings&, const Context&) { return Choices(s.player.maxFps == 0 ? std::string("no cap") : Number(s.player.maxFps), "no cap, 30 to 1000"); },
     [](Settings& s, Bindings&, int step, const Context&) { s.player.maxFps = StepInList(fpsCaps, s.player.maxFps, step); }},
    {"Scaling", Section::Display, true, "How the frame fills the window: in proportion, by whole multiples, or stretched",
     [](const Settings& s, const Bindings&, const Context&) {
         static const char* const names[] = {"aspect", "integer", "stretch"};
         // The names are indexed by the scaling value, which the step keeps within 0..2.
         return Choices(names[int(s.player.scaling)], "aspect, integer, stretch");
     },
     [](Settings& s, Bindings&, int step, const Context&) { s.player.scaling = Scaling(std::clamp(int(s.player.scaling) + step, 0, 2)); }},
    {"Smooth Scaling", Section::Display, true, "Filtered rather than sharp pixels when the frame is enlarged",
     [](const Settings& s, const Bindings&, const Context&) { return OnOff(s.player.smoothScaling); },
     [](Settings& s, Bindings&, int, const Context&) { s.player.smoothScaling = !s.player.smoothScaling; }},
    {"UI Scale", Section::Display, true, "How much the menu, the editor's text and notices are enlarged; auto keeps them as tall as at 640x480",
     [](const Settings& s, const Bindings&, const Context&) {
         return Choices(s.player.uiScale == PlayerOptions::UiScaleAuto ? std::string("auto") : Number(s.player.uiScale), "auto, 1 to 8");
     },
     [](Settings& s, Bindings&, int step, const Context&) { s.player.uiScale = StepInRange(s.player.uiScale, step, 1, 0, MaxUiScale); }},
    {"Window Size", Section::Display, false, "The window's size when it is not full screen",
     [](const Settings& s, const Bindings&, const Context&) { return WindowSizeText(s.player); },
     [](Settings& s, Bindings&, int step, const Context&) { StepWindowSize(s.player, step); }},
    {"Window Position", Section::Display, false, "Where the window opens; Left or Right centres it",
     [](const Settings& s, const Bindings&, const Context&) {
         // An unplaced window shows "centred"; Left or Right both clear the place.
         return s.player.windowPlaced ? Number(s.player.windowX) + "," + Number(s.player.windowY) : std::string("centred");
     },
     [](Settings& s, Bindings&, int, const Context&) { s.player.windowPlaced = false; }},
    {"Sound Volume", Section::Sound, true, "The loudness of engines, wind and the world's sounds",
     [](const Settings& s, const Bindings&, const Context&) { return Choices(Number(s.player.soundVolume) + "%", "0 to 100%"); },
     [](Settings& s, Bindings&, int step, const Context&) { s.player.soundVolume = StepInRange(s.player.soundVolume, step, 5, 0, MaxVolume); }},
    {"Music Volume", Section::Sound, true, "The loudness of the music",
     [](const Settings& s, const Bindings&, const Context&) { return Choices(Number(s.player.musicVolume) + "%", "0 to 100%"); },
     [](Settings& s, Bindings&, int step, const Context&) { s.player.musicVolume = StepInRange(s.player.musicVolume, step, 5, 0, MaxVolume); }},
    {"InGameMusic", Section::Sound, false, "Music while flying",
     [](const Settings& s, const Bindings&, const Context&) { return OnOff(s.inGameMusic); },
     [](Settings& s, Bindings&, int, const Context&) { s.inGameMusic = !s.inGameMusic; }},
    {"Mouse Sensitivity", Section::Controls, true, "How far the mouse turns the helicopter",
     [](const Settings& s, const Bindings&, const Context&) { return Choices(Number(s.player.mouseSensitivity) + "%", "10 to 400%"); },
     [](Settings& s, Bindings&, int step, const Context&) {
         // The sensitivity moves in steps of 10, clamped to the named minimum and maximum.
         s.player.mouseSensitivity = StepInRange(s.player.mouseSensitivity, step, 10, MinMouseSensitivity, MaxMouseSensitivity);
     }},
    {"Invert Mouse", Section::Controls, true, "Moving the mouse forward raises the nose",
     [](const Settings& s, const Bindings&, const Context&) { return OnOff(s.player.invertMouse); },
     [](Settings& s, Bindings&, int, const Context&) { s.player.invertMouse = !s.player.invertMouse; }},
    {"Pad Stick", Section::Controls, true, "The controller's stick that pitches and banks like the mouse",
     [](const Settings&, const Bindings& b, const Context&) { return Choices(b.pad.rightStick ? "right" : "left", "left, right"); },
     [](Settings&, Bindings& b, int step, const Context&) { b.pad.rightStick = step > 0; }},
    {"Pad Invert", Section::Controls, true, "Pushing the controller's stick forward raises the nose",
     [](const Settings&, const Bindings& b, const Context&) { return OnOff(b.pad.invert); },
     [](Settings&, Bindings& b, int, const Context&) { b.pad.invert = !b.pad.invert; }},
    {"Pad Dead Zone", Section::Controls, true, "How far a stick moves before it does anything",
     [](const Settings&, const Bindings& b, const Context&) { return Choices(Number(b.pad.deadZone) + "%", "0 to 90%"); },
     [](Settings&, Bindings& b, int step, const Context&) { b.pad.deadZone = StepInRange(b.pad.deadZone, step, 5, 0, 90); }},
    {"Landscape Visibility", Section::Graphics, false, "How far the land is drawn",
     [](const Settings& s, const Bindings&, const Context&) { return Choices(Number(lrintf(s.landscapeVisibility)), "100 to 4000"); },
     [](Settings& s, Bindings&, int step, const Context&) {
         // The visibility is rounded before stepping: 1234.6 becomes 1235 and steps up to 1500.
         // The inverse square is recomputed, 1/2250000 for 1500, so the two fields stay in step.
         s.landscapeVisibility = float(StepInList(visibilities, int32_t(lrintf(s.landscapeVisibility)), step));
         s.invLandscapeVisibilitySq = float(1.0 / (double(s.landscapeVisibility) * s.landscapeVisibility));
     }},
    {"Object Visibility", Section::Graphics, false, "How far objects are drawn",
     [](const Settings& s, const Bindings&, const Context&) { return Choices(Number(lrintf(s.objectVisibility)), "100 to 4000"); },
     [](Settings& s, Bindings&, int step, const Context&) {
         // Object visibility uses the same list and rounding, but has no derived field to update.
         s.objectVisibility = float(StepInList(visibilities, int32_t(lrintf(s.objectVisibility)), step));
     }},
    {"Landscape Textures", Section::Graphics, false, "The size of the land's textures",
     [](const Settings& s, const Bindings&, const Context&) { return Choices(Number(s.landscapeTextures), "16 to 512"); },
     [](Settings& s, Bindings&, int step, const Context&) { s.landscapeTextures = StepInList(textureSizes, s.landscapeTextures, step); }},
    {"Object Textures", Section::Graphics, false, "The size of the objects' textures",
     [](const Settings& s, const Bindings&, const Context&) { return Choices(Number(s.objectTextures), "16 to 512"); },
     [](Settings& s, Bindings&, int step, const Context&) { s.objectTextures = StepInList(textureSizes, s.objectTextures, step); }},
    {"Drop Down Textures", Section::Graphics, false, "How much smaller textures get while the view moves fast",
     [](const Settings& s, const Bindings&, const Context&) { return Choices(Number(int64_t(1) << s.dropDownShift), "1 to 16"); },
     [](Settings& s, Bindings&, int step, const Context&) { s.dropDownShift = std::clamp(s.dropDownShift + step, 0, 4); }},
    {"Texture Heap", Section::Graphics, false, "Memory for textures",
     [](const Settings& s, const Bindings&, const Context&) { return Choices(Number(s.textureHeapMB) + " MB", "2 to 256 MB"); },
     [](Settings& s, Bindings&, int step, const Context&) { s.textureHeapMB = StepInList(heapSizes, s.textureHeapMB, step); }},
    {"Sky", Section::Graphics, false, "The sky setting of the settings file",
     [](const Settings& s, const Bindings&, const Context&) { return OnOff(s.sky); },
     [](Settings& s, Bindings&, int, const Context&) { s.sky = !s.sky; }},
    {"Clouds", Section::Graphics, true, "Clouds over the land",
     [](const Settings& s, const Bindings&, const Context&) { return OnOff(s.clouds); },
     [](Settings& s, Bindings&, int, const Context&) { s.clouds = !s.clouds; }},
    {"Shadows", Section::Graphics, false, "The shadows setting of the settings file",
     [](const Settings& s, const Bindings&, const Context&) { return Choices(Number(s.shadows), "0 to 2"); },
     [](Settings& s, Bindings&, int step, const Context&) { s.shadows = std::clamp(s.shadows + step, 0, 2); }},
    {"MaxShadows", Section::Graphics, false, "Shadows drawn at most",
     [](const Settings& s, const Bindings&, const Context&) { return Choices(Number(s.maxShadows), "8 to 256"); },
     [](Settings& s, Bindings&, int step, const Context&) { s.maxShadows = StepInRange(s.maxShadows, step, 8, 8, 256); }},
    {"MaxObjects", Section::Graphics, false, "Objects drawn at most",
     [](const Settings& s, const Bindings&, const Context&) { return Choices(Number(s.maxObjects), "8 to 256"); },
     [](Settings& s, Bindings&, int step, const Context&) { s.maxObjects = StepInRange(s.maxObjects, step, 8, 8, 256); }},
    {"Render Threads", Section::Graphics, false, "Threads that draw each frame",
     [](const Settings& s, const Bindings&, const Context&) { return Choices(Number(s.renderThreads), "1 to 8"); },
     [](Settings& s, Bindings&, int step, const Context&) { s.renderThreads = StepInRange(s.renderThreads, step, 1, 1, MaxRenderThreads); }},
    {"Autosave Seconds", Section::Editor, false, "Seconds between autosaves of unsaved edits; 0 for none",
     [](const Settings& s, const Bindings&, const Context&) { return Choices(Number(s.autosaveSeconds), "0 to 600"); },
     [](Settings& s, Bindings&, int step, const Context&) { s.autosaveSeconds = StepInRange(s.autosaveSeconds, step, 15, 0, 600); }},
    {"Editor Status", Section::Editor, false, "The editor's text at start",
     [](const Settings& s, const Bindings&, const Context&) {
         static const char* const names[] = {"none", "status line", "status and help"};
         // The index is clamped so that any stored editorStatus still shows a name.
         return Choices(names[std::clamp(s.editorStatus, 0, 2)], "none, status line, status and help");
     },
     [](Settings& s, Bindings&, int step, const Context&) { s.editorStatus = std::clamp(s.editorStatus + step, 0, 2); }},
};

// Indexed by the Section value in CurrentView, so the order follows the enum.
const char* const sectionNames[] = {"Display", "Sound", "Controls", "Graphics", "Editor"};
// Places 0 and 1 of a binding hold keys or mouse buttons; place 2 holds the controller input.
constexpr int32_t PadPlace = 2;

}  // namespace

// A line of a section: a value, an action's binding, or the section's reset.
struct OptionsScreen::Entry {
    enum class Kind {
        Value,
        Binding,
        Reset
    };
    Kind kind;
    // option is set only for a Value line and action only for a Binding line; Action::Count marks
    // no action.
    const OptionLine* option = nullptr;
    Action action = Action::Count;
};

std::vector<OptionsScreen::Section> OptionsScreen::Sections() const {
    std::vector<Section> sections = {Section::Display, Section::Sound, Section::Controls, Section::Graphics};
    // The Editor section exists only in editor mode and comes last, so a section index from an
    // editor run can be out of range in a later one; Open clamps it.
    if (context_.editor) sections.push_back(Section::Editor);
    return sections;
}

std::vector<OptionsScreen::Entry> OptionsScreen::Entries() const {
    // section_ must be in range; Open and ChooseSection keep it so.
    const Section section = Sections()[section_];
    std::vector<Entry> entries;
    for (const OptionLine& line : optionLines)
        if (line.section == section) entries.push_back({Entry::Kind::Value, &line});
    // Actions flagged editorOnly go to the Editor section and all others to Controls.
    if (section == Section::Controls || section == Section::Editor)
        for (size_t i = 0; i < ActionCount; ++i)
            if (InfoOf(Action(i)).editorOnly == (section == Section::Editor))
                entries.push_back({Entry::Kind::Binding, nullptr, Action(i)});
    // Reset is always last, so every section has at least one entry and Entries().size() - 1
    // cannot wrap.
    entries.push_back({Entry::Kind::Reset});
    return entries;
}

void OptionsScreen::Open(const Settings& current, const Bindings& bindings, Context context) {
    open_ = true;
    // opened_ keeps the values at opening so that CurrentView can mark lines that change only
    // after a restart.
    edited_ = opened_ = current;
    bindings_ = bindings;
    context_ = std::move(context);
    // The section and marked line carry over between openings but are clamped, since the sections
    // and entries may differ now.
    section_ = std::min(section_, Sections().size() - 1);
    marked_ = std::min(marked_, Entries().size() - 1);
    capturing_ = false;
    message_.clear();
}

OptionsScreen::Outcome OptionsScreen::Step(int direction) {
    const Entry entry = Entries()[marked_];
    switch (entry.kind) {
    // Left or Right on a binding line only moves the place, from 0 to 2; on Reset it does nothing.
    case Entry::Kind::Value: entry.option->step(edited_, bindings_, direction, context_); return Outcome::Changed;
    case Entry::Kind::Binding: place_ = std::clamp(place_ + direction, 0, PadPlace); return Outcome::None;
    case Entry::Kind::Reset: return Outcome::None;
    }
    return Outcome::None;
}

OptionsScreen::Outcome OptionsScreen::Activate() {
    const Entry entry = Entries()[marked_];
    switch (entry.kind) {
    // Return on a value line acts as a step up.
    case Entry::Kind::Value: return Step(+1);
    case Entry::Kind::Binding:
        // The next key, mouse button or newly held controller input becomes the binding, through
        // Bind.
        capturing_ = true;
        message_.clear();
        return Outcome::None;
    case Entry::Kind::Reset: ResetSection(Sections()[section_], edited_, bindings_); return Outcome::Changed;
    }
    return Outcome::None;
}

OptionsScreen::Outcome OptionsScreen::Bind(Control control) {
    // Capture ends whatever follows, including a rejected control.
    capturing_ = false;
    const Entry entry = Entries()[marked_];
    if (entry.kind != Entry::Kind::Binding) return Outcome::None;
    const bool padInput = control.kind == Control::Kind::Pad;
    // The control must suit the place: a controller input only at place 2, keys and buttons only
    // at 0 or 1.
    if (padInput != (place_ == PadPlace)) {
        message_ = padInput ? "A controller input goes in the controller's place" : "Keys and mouse buttons go in the first two places";
        return Outcome::None;
    }
    const Action other = bindings_.Bind(entry.action, place_, control);
    // Bind returns the action that held this control before, or Action::Count when none did.
    if (other != Action::Count)
        message_ = ControlName(control) + " was bound to " + InfoOf(other).name + "; the two are swapped";
    else
        message_.clear();
    return Outcome::Changed;
}

OptionsScreen::Outcome OptionsScreen::OnKey(int32_t virtualKey, uint8_t keyCode) {
    if (!open_) return Outcome::None;
    if (capturing_) {
        // Escape and F10 cancel a capture, so they can never be bound here.
        if (keyCode == KeyEscape || virtualKey == platform::VkEscape || keyCode == KeyF10) {
            capturing_ = false;
            return Outcome::None;
        }
        // A key with code 0 is ignored and the capture goes on.
        return keyCode != 0 ? Bind(KeyControl(keyCode)) : Outcome::None;
    }
    const size_t lineCount = Entries().size();
    switch (virtualKey) {
    case platform::VkUp: marked_ = (marked_ + lineCount - 1) % lineCount; return Outcome::None;
    case platform::VkDown: marked_ = (marked_ + 1) % lineCount; return Outcome::None;
    case platform::VkLeft: return Step(-1);
    case platform::VkRight: return Step(+1);
    case platform::VkReturn: return Activate();
    // Page Up goes to the previous section and Page Down or Tab to the next, both wrapping.
    case platform::VkPrior: ChooseSection((section_ + Sections().size() - 1) % Sections().size()); return Outcome::None;
    case platform::VkNext:
    case platform::VkTab: ChooseSection((section_ + 1) % Sections().size()); return Outcome::None;
    case platform::VkDelete: {
        const Entry entry = Entries()[marked_];
        if (entry.kind != Entry::Kind::Binding) return Outcome::None;
        ActionBinding& binding = bindings_[entry.action];
        (place_ == PadPlace ? binding.pad : binding.controls[size_t(place_)]) = Control{};
        return Outcome::Changed;
    }
    case platform::VkF10:
    case platform::VkEscape:
        // F10 or Escape closes the menu; TakeMenuOutcome writes the file on Closed.
        open_ = false;
        capturing_ = false;
        return Outcome::Closed;
    default: return Outcome::None;
    }
}

OptionsScreen::Outcome OptionsScreen::OnClick(int32_t button, int32_t line) {
    if (!open_) return Outcome::None;
    // While capturing, any click binds its button, whatever line it lands on.
    if (capturing_) return Bind(MouseControl(uint8_t(button)));
    if (line < 0 || size_t(line) >= Entries().size()) return Outcome::None;
    marked_ = size_t(line);
    // On a value line, button 1 steps down and any other button steps up; other lines are
    // activated.
    if (Entries()[marked_].kind == Entry::Kind::Value) return Step(button == 1 ? -1 : +1);
    return Activate();
}

OptionsScreen::Outcome OptionsScreen::OnWheel(int32_t steps) {
    // Only the sign counts: a wheel message of 3 steps moves one step up.
    if (!open_ || capturing_ || steps == 0) return Outcome::None;
    return Step(steps > 0 ? +1 : -1);
}

void OptionsScreen::PointAt(int32_t line) {
    // Hovering marks a line only when no capture is under way.
    if (open_ && !capturing_ && line >= 0 && size_t(line) < Entries().size()) marked_ = size_t(line);
}

void OptionsScreen::ChooseSection(size_t section) {
    // The section cannot change during a capture; a new section starts at its first line and
    // place.
    if (capturing_ || section >= Sections().size()) return;
    section_ = section;
    marked_ = 0;
    place_ = 0;
}

OptionsScreen::Outcome OptionsScreen::OnController(const platform::ControllerState& state) {
    Outcome outcome = Outcome::None;
    // A controller input binds only on the call where it goes from not held to held, judged by the
    // current dead zone. padBefore_ is updated on every call, so an input already held when the
    // capture starts is not taken.
    if (open_ && capturing_)
        for (size_t i = 0; i < size_t(PadInput::Count); ++i) {
            const PadInput input = PadInput(i);
            if (PadInputHeld(state, input, bindings_.pad.deadZone) && !PadInputHeld(padBefore_, input, bindings_.pad.deadZone)) {
                outcome = Bind(PadControl(input));
                // The first newly held input in PadInput order wins.
                break;
            }
        }
    padBefore_ = state;
    return outcome;
}

OptionsScreen::View OptionsScreen::CurrentView() const {
    View view;
    for (Section section : Sections()) view.sections.push_back(sectionNames[int(section)]);
    view.section = section_;
    view.marked = marked_;
    const std::vector<Entry> entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        Line line;
        switch (entry.kind) {
        case Entry::Kind::Value:
            line.label = entry.option->name;
            line.value = entry.option->show(edited_, bindings_, context_);
            // The mark compares the shown text of the edited and opened values, and only for lines
            // that take effect after a restart.
            line.afterRestart = !entry.option->atOnce && line.value != entry.option->show(opened_, bindings_, context_);
            break;
        case Entry::Kind::Binding: {
            line.label = InfoOf(entry.action).name;
            const ActionBinding& binding = bindings_[entry.action];
            const Control places[3] = {binding.controls[0], binding.controls[1], binding.pad};
            for (int32_t place = 0; place <= PadPlace; ++place) {
                std::string name = places[place].Bound() ? ControlName(places[place]) : "-";
                // The marked place of the marked line is bracketed, and shows [?] while it waits
                // for an input.
                if (i == marked_ && place == place_) name = capturing_ ? "[?]" : "[" + name + "]";
                line.value += (place ? "  " : "") + name;
            }
            break;
        }
        case Entry::Kind::Reset: line.label = "Reset this section to defaults"; break;
        }
        view.lines.push_back(std::move(line));
    }
    // Entries is never empty, because of Reset, and marked_ stays within it, so this index is in
    // range.
    const Entry& chosen = entries[marked_];
    if (capturing_)
        view.description = std::string("Press a ") + (place_ == PadPlace ? "controller button, trigger or stick" : "key or mouse button") +
                           " for " + InfoOf(chosen.action).name + "; Escape cancels";
    else if (chosen.kind == Entry::Kind::Value)
        view.description = chosen.option->description;
    else if (chosen.kind == Entry::Kind::Binding)
        view.description = std::string(InfoOf(chosen.action).description) + ". Left/Right choose a place, Return binds it, Delete clears it";
    else
        view.description = "Every value and binding of this section back to its default";
    view.message = message_;
    return view;
}

SettingTexts OptionsScreen::AsText(const Settings& settings, const Bindings& bindings) {
    // Settings lines come first, then binding lines; this is the form that savedTexts holds and
    // ChangedSince compares.
    SettingTexts texts = SettingsAsText(settings);
    const SettingTexts bindingTexts = BindingsAsText(bindings);
    texts.insert(texts.end(), bindingTexts.begin(), bindingTexts.end());
    return texts;
}

SettingTexts OptionsScreen::ChangedSince(const SettingTexts& saved) const {
    SettingTexts changed;
    for (const auto& entry : AsText(edited_, bindings_))
        if (std::find(saved.begin(), saved.end(), entry) == saved.end()) changed.push_back(entry);
    return changed;
}

void TakeRunningOptions(const Settings& edited, Settings& live, bool clouds) {
    // The window's size and place are for the next window made; the live ones are what the
    // window closing compares against.
    PlayerOptions player = edited.player;
    // The window's live size and place are kept, so edits to them wait for the next window.
    player.windowWidth = live.player.windowWidth;
    player.windowHeight = live.player.windowHeight;
    player.windowPlaced = live.player.windowPlaced;
    player.windowX = live.player.windowX;
    player.windowY = live.player.windowY;
    live.player = player;
    // Clouds change only when the caller allows it; TakeMenuChanges passes true only while no
    // recorder is active.
    if (clouds) live.clouds = edited.clouds;
}

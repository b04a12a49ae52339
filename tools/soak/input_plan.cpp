// SPDX-License-Identifier: GPL-3.0-or-later
#include "input_plan.h"

#include <algorithm>
#include <vector>

namespace {

// Writes the spans of one script; every manoeuvre starts where the previous one ended.
class ScriptWriter {
public:
    ScriptWriter(std::mt19937_64& random, int64_t frames) : random_(random), frames_(frames) {}

    bool Done() const { return next_ >= frames_; }
    int64_t Int(int64_t low, int64_t high) {
        return std::uniform_int_distribution<int64_t>(low, high)(random_);
    }
    bool Chance(int percent) { return Int(1, 100) <= percent; }
    // Picks one of `names` at random.
    const char* Pick(const std::vector<const char*>& names) {
        return names[size_t(Int(0, int64_t(names.size()) - 1))];
    }

    // One span of `frames` frames with the items given (none: hands off), then on to the
    // frames after it.
    void Hold(int64_t frames, const std::string& items) {
        const int64_t last = std::min(next_ + std::max<int64_t>(frames, 1), frames_) - 1;
        if (!items.empty()) text_ += std::to_string(next_) + "-" + std::to_string(last) + " " + items + "\n";
        next_ = last + 1;
    }
    // A single press (keys that act on the frame they go down), then a quiet frame.
    void Press(const std::string& key) {
        Hold(1, "key=" + key);
        Hold(1, "");
    }
    std::string Mouse(int64_t range) {
        return "mouse=" + std::to_string(Int(-range, range)) + "," + std::to_string(Int(-range, range));
    }
    int64_t FramesOf(int64_t lowSeconds, int64_t highSeconds) {
        return Int(lowSeconds * FramesPerSecond, highSeconds * FramesPerSecond);
    }
    std::string Text() const { return text_; }

private:
    std::mt19937_64& random_;
    int64_t frames_;
    int64_t next_ = 0;
    std::string text_;
};

// Any few of the flight keys with a random stick (mouse) and buttons.
void Wander(ScriptWriter& script) {
    std::string items;
    const std::vector<const char*> keys = {"Up", "Down", "Left", "Right", "PageUp", "PageDown", "A",
                                           "Z", "End", "Home", "LAlt", "LShift", "LCtrl"};
    for (int64_t i = script.Int(0, 3); i > 0; --i) items += std::string("key=") + script.Pick(keys) + " ";
    if (script.Chance(70)) items += script.Mouse(25) + " ";
    if (script.Chance(20)) items += std::string("button=") + script.Pick({"left", "right"});
    script.Hold(script.FramesOf(1, 6), items);
}

void FlightManoeuvre(ScriptWriter& script) {
    const int64_t choice = script.Int(1, 100);
    if (choice <= 50) {
        Wander(script);
    } else if (choice <= 65) {
        // Straight on, nose down, for a long while: far beyond the map's edge, over the sea
        // (with the climb key held) or skimming the ground.
        script.Hold(script.FramesOf(1, 3), "key=Up " + script.Mouse(20));
        const std::string climb = script.Chance(60) ? " key=A" : "";
        script.Hold(script.FramesOf(40, 120), "key=Up key=PageDown" + climb);
    } else if (choice <= 78) {
        script.Hold(script.FramesOf(60, 150), "key=A key=End");  // up to the ceiling
    } else if (choice <= 92) {
        script.Hold(script.FramesOf(10, 40), "key=Z key=Home key=PageDown key=Up");  // into the ground
    } else {
        script.Press(script.Pick({"F", "F9", "V"}));
    }
}

// Drives the cursor: arrows (often with Shift, to the edges and beyond) or the mouse.
void Travel(ScriptWriter& script) {
    if (script.Chance(50)) {
        const std::string shift = script.Chance(60) ? "key=LShift " : "";
        script.Hold(script.FramesOf(2, 40), shift + "key=" + script.Pick({"Up", "Down", "Left", "Right"}));
    } else {
        script.Hold(script.FramesOf(1, 8), script.Mouse(40));
    }
}

// Edits in the current mode: the buttons with the mouse, or the shape keys.
void Edit(ScriptWriter& script) {
    if (script.Chance(25)) {
        script.Press(script.Pick({"KP0", "KP0", "KP9", "KP3", "KPPeriod"}));
        return;
    }
    const std::string button = std::string("button=") + script.Pick({"left", "right"});
    script.Hold(script.FramesOf(1, 4), button + " " + script.Mouse(15));
}

void EditorManoeuvre(ScriptWriter& script) {
    const int64_t choice = script.Int(1, 100);
    if (choice <= 10) {
        script.Press(script.Pick({"F1", "F2", "F3"}));
    } else if (choice <= 40) {
        Travel(script);
    } else if (choice <= 80) {
        Edit(script);
    } else if (choice <= 92) {
        // The camera: turn and distance with Ctrl, pitch, cursor height.
        const char* key = script.Pick({"Left", "Right", "Up", "Down", "PageUp", "PageDown", "A", "Z"});
        const std::string ctrl = script.Chance(50) ? "key=LCtrl " : "";
        script.Hold(script.FramesOf(1, 5), ctrl + "key=" + key + " " + script.Mouse(10));
    } else {
        script.Hold(script.FramesOf(1, 3), "");
    }
}

}  // namespace

std::string FlightScript(std::mt19937_64& random, int64_t frames) {
    ScriptWriter script(random, frames);
    while (!script.Done()) FlightManoeuvre(script);
    return script.Text();
}

std::string EditorScript(std::mt19937_64& random, int64_t frames) {
    ScriptWriter script(random, frames);
    // The land under the start position is raised first: every session edits something.
    script.Press("F3");
    script.Hold(FramesPerSecond, "button=left mouse=0,-5");
    while (!script.Done()) EditorManoeuvre(script);
    return script.Text();
}

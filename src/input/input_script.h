// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The input a script gives one frame: the same raw keyboard state and mouse values the
// devices give.
struct ScriptedInput {
    uint8_t keys[256] = {};  // key code -> KeyDownBit when held
    int32_t mouseDX = 0;
    int32_t mouseDY = 0;
    bool leftButton = false;
    bool rightButton = false;
};

// The "-input=FILE" script: one span a line, "FROM-TO ITEM...", frames counted from the first
// frame of the main loop (frame 0), both ends included. Items: "key=NAME" held,
// "mouse=DX,DY" moved in every frame of the span, "button=left" or "button=right" held.
// Spans may overlap: their keys and buttons combine and their motions add up. '#' starts a
// comment. A frame outside every span has no input.
class InputScript {
public:
    // Parses a whole script. On a bad line: false, the 1-based line number and what is wrong
    // with it; the script is then empty.
    bool Parse(const std::string& text, int32_t& badLine, std::string& problem);

    ScriptedInput Frame(int64_t frame) const;
    bool Empty() const { return spans_.empty(); }

private:
    struct Span {
        int64_t first = 0;
        int64_t last = 0;
        std::vector<uint8_t> keys;
        int64_t mouseDX = 0;  // the sum of the line's motions
        int64_t mouseDY = 0;
        bool leftButton = false;
        bool rightButton = false;
    };
    // Reads one line into `span`; false with the problem when it is bad. A line with nothing
    // but white space and comment gives a span with no frames (first > last).
    static bool ParseLine(const std::string& line, Span& span, std::string& problem);
    static bool ParseItem(const std::string& item, Span& span, std::string& problem);

    std::vector<Span> spans_;
};

// The key code of a script key name ("Up", "LCtrl", "KP9", ...); 0 for an unknown name.
uint8_t ScriptKeyCode(const std::string& name);

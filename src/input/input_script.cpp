// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/input_script.h"

#include <algorithm>
#include <climits>
#include <sstream>

#include "input/key_names.h"
#include "platform/key_codes.h"

namespace {

// Frame numbers are counted in an int32_t by the main loop.
constexpr int64_t LastFrame = INT32_MAX;
// Larger motions in one frame are surely typing mistakes.
constexpr int64_t MouseMotionLimit = 1000000;

// A whole decimal number with an optional minus sign when `signedValue`; false for anything
// else or a value beyond `limit` in size.
bool ParseNumber(const std::string& text, bool signedValue, int64_t limit, int64_t& value) {
    // Both ParseRange and ParseItem use this. Neither a leading '+' nor spaces are accepted, and
    // only a signed value may start with '-'.
    size_t i = 0;
    const bool negative = signedValue && !text.empty() && text[0] == '-';
    if (negative) ++i;
    // An empty text, or a lone "-" when signed, has no digits and is rejected here.
    if (i == text.size()) return false;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        magnitude = magnitude * 10 + (text[i] - '0');
        // The limit is checked after each digit, so magnitude never grows far enough to overflow
        // int64_t. For example, with limit 1000000 the text "1000001" fails at its seventh digit.
        if (magnitude > limit) return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

// The text splits at its first '-', so neither end can be negative: "-5-10" gives an empty FROM
// and fails, and "5-10-2" fails because "10-2" is not a number. Equal ends such as "7-7" make a
// one-frame span.
bool ParseRange(const std::string& text, int64_t& first, int64_t& last, std::string& problem) {
    const size_t dash = text.find('-');
    if (dash == std::string::npos || !ParseNumber(text.substr(0, dash), false, LastFrame, first) ||
        !ParseNumber(text.substr(dash + 1), false, LastFrame, last)) {
        problem = "expected FROM-TO frame numbers, found \"" + text + "\"";
        return false;
    }
    if (first > last) {
        problem = "the span " + text + " ends before it starts";
        return false;
    }
    return true;
}

// The summed motions of overlapping spans are int64_t and can pass the int32_t range, so they are
// clamped to its ends instead of wrapping.
int32_t Saturated(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

uint8_t ScriptKeyCode(const std::string& name) { return KeyCodeNamed(name); }

// The item splits at the first '=', so the value may itself contain '='. An item that matches none
// of key, mouse or button falls through to the problem at the end.
bool InputScript::ParseItem(const std::string& item, Span& span, std::string& problem) {
    const size_t equals = item.find('=');
    const std::string kind = item.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : item.substr(equals + 1);
    if (equals != std::string::npos && kind == "key") {
        const uint8_t code = ScriptKeyCode(value);
        if (code != 0) {
            span.keys.push_back(code);
            return true;
        }
        problem = "unknown key \"" + value + "\"";
        return false;
    }
    if (equals != std::string::npos && kind == "mouse") {
        const size_t comma = value.find(',');
        int64_t dx = 0, dy = 0;
        if (comma != std::string::npos && ParseNumber(value.substr(0, comma), true, MouseMotionLimit, dx) &&
            ParseNumber(value.substr(comma + 1), true, MouseMotionLimit, dy)) {
            // Adding rather than assigning lets several mouse items on one line sum: "mouse=3,0
            // mouse=2,1" moves 5,1 in each frame of the span.
            span.mouseDX += dx;
            span.mouseDY += dy;
            return true;
        }
        problem = "expected mouse=DX,DY, found \"" + item + "\"";
        return false;
    }
    if (equals != std::string::npos && kind == "button" && (value == "left" || value == "right")) {
        (value == "left" ? span.leftButton : span.rightButton) = true;
        return true;
    }
    // A button item with no '=' or another value gets the specific message. Any other unmatched
    // item, including a bare word, gets the generic one.
    problem = kind == "button" ? "expected button=left or button=right, found \"" + item + "\""
                               : "unknown item \"" + item + "\"";
    return false;
}

bool InputScript::ParseLine(const std::string& line, Span& span, std::string& problem) {
    // Everything from the first '#' on is dropped before the line is split into words at white
    // space.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string range;
    if (!(words >> range)) {
        // first 1 and last 0 mark a line without a span, which Parse then drops.
        span.first = 1;
        span.last = 0;
        return true;
    }
    if (!ParseRange(range, span.first, span.last, problem)) return false;
    std::string item;
    bool anyItem = false;
    while (words >> item) {
        if (!ParseItem(item, span, problem)) return false;
        anyItem = true;
    }
    // A range without items is an error, not an empty span.
    if (!anyItem) problem = "the span " + range + " has no items";
    return anyItem;
}

bool InputScript::Parse(const std::string& text, int32_t& badLine, std::string& problem) {
    // Cleared here and again on failure, so a failed or repeated Parse never leaves spans from an
    // earlier text.
    spans_.clear();
    std::istringstream lines(text);
    std::string line;
    for (int32_t number = 1; std::getline(lines, line); ++number) {
        Span span;
        if (!ParseLine(line, span, problem)) {
            spans_.clear();
            badLine = number;
            return false;
        }
        // Blank and comment-only lines are not stored but still count toward the line number.
        if (span.first <= span.last) spans_.push_back(std::move(span));
    }
    return true;
}

// Checks every span for each frame. A key held by several spans is simply set again, while their
// motions add: spans "0-9 mouse=5,0" and "5-9 mouse=2,0" give 7 at frame 6.
ScriptedInput InputScript::Frame(int64_t frame) const {
    ScriptedInput input;
    int64_t dx = 0, dy = 0;
    for (const Span& span : spans_) {
        if (frame < span.first || frame > span.last) continue;
        for (uint8_t code : span.keys) input.keys[code] = KeyDownBit;
        dx += span.mouseDX;
        dy += span.mouseDY;
        input.leftButton = input.leftButton || span.leftButton;
        input.rightButton = input.rightButton || span.rightButton;
    }
    input.mouseDX = Saturated(dx);
    input.mouseDY = Saturated(dy);
    return input;
}

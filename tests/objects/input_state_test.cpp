// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "objects/input_state.h"

namespace {

// The twelve flags as a string of letters, so a table row states every flag at once.
std::string Flags(const InputState& s) {
    // Flags are appended in a fixed order (ctrl, shift, plain left and right, alt left and right,
    // page up and down, up, down, a, z), so each table string below has exactly twelve places,
    // with '.' marking a clear flag.
    std::string f;
    f += s.ctrlKey ? 'C' : '.';
    f += s.shiftKey ? 'S' : '.';
    f += s.leftKey ? 'l' : '.';
    f += s.rightKey ? 'r' : '.';
    f += s.altLeftKey ? 'L' : '.';
    f += s.altRightKey ? 'R' : '.';
    f += s.pageUpKey ? 'U' : '.';
    f += s.pageDownKey ? 'D' : '.';
    f += s.upKey ? 'u' : '.';
    f += s.downKey ? 'd' : '.';
    f += s.aKey ? 'a' : '.';
    f += s.zKey ? 'z' : '.';
    return f;
}

// The rows show the mapping rules: an arrow with left alt sets only its alt flag, right alt and
// the right ctrl and shift keys set nothing, left alt alone sets nothing, End acts as A and Home
// acts as Z.
TEST(KeyMapping, Table) {
    struct Row {
        std::initializer_list<uint8_t> down;
        const char* flags;
    };
    const Row rows[] = {
        {{}, "............"},
        {{KeyLeft}, "..l........."},
        {{KeyLeft, KeyLeftAlt}, "....L......."},
        {{KeyLeft, KeyRightAlt}, "..l........."},
        {{KeyRight}, "...r........"},
        {{KeyRight, KeyLeftAlt}, ".....R......"},
        {{KeyLeft, KeyRight, KeyLeftAlt}, "....LR......"},
        {{KeyLeftAlt}, "............"},
        {{KeyLeftCtrl}, "C..........."},
        {{KeyRightCtrl}, "............"},
        {{KeyLeftShift}, ".S.........."},
        {{KeyRightShift}, "............"},
        {{KeyPageUp}, "......U....."},
        {{KeyPageDown}, ".......D...."},
        {{KeyUp}, "........u..."},
        {{KeyDown}, ".........d.."},
        {{KeyA}, "..........a."},
        {{KeyEnd}, "..........a."},
        {{KeyZ}, "...........z"},
        {{KeyHome}, "...........z"},
        {{KeyLeftCtrl, KeyLeftShift, KeyUp, KeyA, KeyHome}, "CS......u.az"},
    };
    for (const Row& row : rows) {
        // The array is indexed by key code and starts zeroed, so only the listed keys have the
        // high bit 0x80 that marks a key as down.
        uint8_t keys[256] = {};
        for (uint8_t code : row.down) keys[code] = 0x80;
        InputState state;
        ApplyKeyMapping(keys, state);
        // The pointer difference gives the index of the failing row in the message.
        EXPECT_EQ(Flags(state), row.flags) << "row " << (&row - rows);
    }
}

// Filling the array with 0x7F sets every bit but the high one, and no flag comes up; setting
// KeyLeft to 0x81 then shows that the low bits do not matter once the high bit is set.
TEST(KeyMapping, OnlyTheHighBitMeansDown) {
    uint8_t keys[256];
    std::memset(keys, 0x7F, sizeof(keys));
    InputState state;
    ApplyKeyMapping(keys, state);
    EXPECT_EQ(Flags(state), "............");
    keys[KeyLeft] = 0x81;
    ApplyKeyMapping(keys, state);
    EXPECT_EQ(Flags(state), "..l.........");
}

// The second mapping runs with Up released: if the mapping added to the old flags instead of
// replacing them, 'u' would still be set.
TEST(KeyMapping, MappingReplacesTheFlagsOfTheLastFrame) {
    InputState state;
    uint8_t keys[256] = {};
    keys[KeyUp] = 0x80;
    ApplyKeyMapping(keys, state);
    keys[KeyUp] = 0;
    keys[KeyDown] = 0x80;
    ApplyKeyMapping(keys, state);
    EXPECT_EQ(Flags(state), ".........d..");
}

TEST(KeyMapping, ClearKeyFlagsLeavesTheMouse) {
    InputState state;
    uint8_t keys[256];
    // 0xFF marks every key as down, so the first assert proves that some flags are set before
    // ClearKeyFlags clears all twelve, while the mouse fields keep their values.
    std::memset(keys, 0xFF, sizeof(keys));
    ApplyMouse(5, -7, true, false, state);
    ApplyKeyMapping(keys, state);
    ASSERT_NE(Flags(state), "............");
    ClearKeyFlags(state);
    EXPECT_EQ(Flags(state), "............");
    EXPECT_EQ(state.mouseDX, 5);
    EXPECT_EQ(state.mouseDY, -7);
    EXPECT_TRUE(state.mouseLeft);
    EXPECT_FALSE(state.mouseRight);
}

// The second read of (0, 0) replaces the values: the deltas are stored as read, not added up.
TEST(Mouse, StoresEachRead) {
    InputState state;
    ApplyMouse(-3, 12, false, true, state);
    EXPECT_EQ(state.mouseDX, -3);
    EXPECT_EQ(state.mouseDY, 12);
    EXPECT_FALSE(state.mouseLeft);
    EXPECT_TRUE(state.mouseRight);
    ApplyMouse(0, 0, false, false, state);
    EXPECT_EQ(state.mouseDX, 0);
    EXPECT_FALSE(state.mouseRight);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/input_script.h"
#include "platform/key_codes.h"

namespace {

// The keys held in a frame, as their names in script order.
std::string HeldKeys(const ScriptedInput& input) {
    // HeldKeys walks these names in this fixed order, so two held keys always print the same way,
    // e.g. "Up Left". The "/N" count then comes from all 256 key bytes, so a key held but missing
    // from this list still raises the count.
    static const char* names[] = {"Up", "Down", "Left", "Right", "PageUp", "PageDown", "Home", "End",
                                  "A", "Z", "LCtrl", "LShift", "LAlt", "F1", "F2", "F3", "KP0", "KP3",
                                  "KP9", "KPPeriod", "Escape", "F", "F11", "F12"};
    std::string held;
    for (const char* name : names) {
        if (!IsKeyDown(input.keys, ScriptKeyCode(name))) continue;
        if (!held.empty()) held += ' ';
        held += name;
    }
    int count = 0;
    // Any nonzero byte counts, not only KeyDownBit, so a stray key shows up as a mismatch such as
    // "Up/2" instead of "Up/1".
    for (int code = 0; code < 256; ++code) count += input.keys[code] != 0;
    // With nothing held the result stays the empty string, which is what the idle rows expect.
    if (count > 0) held.append("/").append(std::to_string(count));
    return held;
}

// A failed parse marks the test as failed and reports the line and problem, but the script is
// still returned, so the caller goes on checking whatever it holds.
InputScript Parsed(const std::string& text) {
    InputScript script;
    int32_t line = 0;
    std::string problem;
    EXPECT_TRUE(script.Parse(text, line, problem)) << "line " << line << ": " << problem;
    return script;
}

TEST(InputScriptTest, KeyNamesMapToTheirKeyCodes) {
    // clang-format off
    const std::vector<std::pair<const char*, uint8_t>> names = {
        {"Up", KeyUp},        {"Down", KeyDown},      {"Left", KeyLeft},       {"Right", KeyRight},
        {"PageUp", KeyPageUp}, {"PageDown", KeyPageDown}, {"Home", KeyHome},   {"End", KeyEnd},
        {"A", KeyA},          {"Z", KeyZ},            {"LCtrl", KeyLeftCtrl},  {"LShift", KeyLeftShift},
        {"LAlt", KeyLeftAlt}, {"F1", KeyF1},          {"F2", KeyF2},           {"F3", KeyF3},
        {"KP0", KeyPad0},     {"KP3", KeyPad3},       {"KP9", KeyPad9},        {"KPPeriod", KeyPadDecimal},
        {"Escape", KeyEscape}, {"F", KeyF},           {"F11", KeyF11},         {"F12", KeyF12},
        {"F9", KeyF9},        {"V", KeyV},            {"F4", KeyF4},           {"LBracket", KeyLeftBracket},
        {"Comma", KeyComma},  {"M", KeyM}};
    // clang-format on
    for (const auto& [name, code] : names) EXPECT_EQ(ScriptKeyCode(name), code) << name;
    // Every other key the backends fill has a name too; names are exact.
    for (const auto& [name, code] : std::vector<std::pair<const char*, uint8_t>>{
             {"Q", KeyQ}, {"F4", KeyF4}, {"RCtrl", KeyRightCtrl}, {"KP1", KeyPad1}, {"Space", KeySpace}, {"0", Key0}})
        EXPECT_EQ(ScriptKeyCode(name), code) << name;
    // The empty name, wrong letter case and names outside the table all map to 0.
    for (const char* unknown : {"", "up", "UP", "Mouse1", "F13"}) EXPECT_EQ(ScriptKeyCode(unknown), 0) << unknown;
}

TEST(InputScriptTest, SpansAddUpFrameByFrame) {
    // The text mixes comment lines, a blank line, a trailing comment, leading blanks, a tab and a
    // CRLF ending, and every span must still be read.
    const InputScript script = Parsed(
        "# a comment line\n"
        "\n"
        "2-4 key=Up mouse=3,-1   # both ends included\n"
        "4-6 key=Left key=Up mouse=10,20 button=left\n"
        "  6-6\tmouse=-1,0 mouse=0,5 button=right\r\n"
        "100-100 key=Escape\n");
    // In each row, keys is the HeldKeys string and dx, dy are the summed mouse motion. Frame 4
    // lies in spans 2-4 and 4-6, so motion is (3,-1)+(10,20) = (13,19) and Up, held by both,
    // counts once. Frame 6 adds 6-6's (-1,0)+(0,5) to (10,20), giving (9,25). Frame -1 is in no
    // span.
    struct Row {
        int64_t frame;
        const char* keys;
        int32_t dx, dy;
        bool left, right;
    } rows[] = {
        // clang-format off
        {0, "", 0, 0, false, false},          {1, "", 0, 0, false, false},
        {2, "Up/1", 3, -1, false, false},     {4, "Up Left/2", 13, 19, true, false},
        {5, "Up Left/2", 10, 20, true, false}, {6, "Up Left/2", 9, 25, true, true},
        {7, "", 0, 0, false, false},          {100, "Escape/1", 0, 0, false, false},
        {101, "", 0, 0, false, false},        {-1, "", 0, 0, false, false},
        // clang-format on
    };
    for (const Row& r : rows) {
        const ScriptedInput in = script.Frame(r.frame);
        EXPECT_EQ(HeldKeys(in), r.keys) << "frame " << r.frame;
        EXPECT_EQ(in.mouseDX, r.dx) << "frame " << r.frame;
        EXPECT_EQ(in.mouseDY, r.dy) << "frame " << r.frame;
        EXPECT_EQ(in.leftButton, r.left) << "frame " << r.frame;
        EXPECT_EQ(in.rightButton, r.right) << "frame " << r.frame;
        // Every key byte must be exactly 0 or KeyDownBit, so overlapping spans that hold the same
        // key must not add their bits together.
        for (int code = 0; code < 256; ++code)
            EXPECT_TRUE(in.keys[code] == 0 || in.keys[code] == KeyDownBit) << code;
    }
}

TEST(InputScriptTest, EmptyScriptsAndLargeFrameNumbers) {
    EXPECT_TRUE(Parsed("").Empty());
    EXPECT_TRUE(Parsed("# nothing\n   \n#\n").Empty());
    // 2147483647 is INT32_MAX and is accepted as both ends of a span. 1000000 is the largest
    // accepted mouse magnitude; 1000001 is rejected in the bad-line cases.
    const InputScript last = Parsed("2147483647-2147483647 key=A\n0-0 mouse=1000000,-1000000");
    EXPECT_EQ(HeldKeys(last.Frame(2147483647)), "A/1");
    EXPECT_EQ(last.Frame(0).mouseDX, 1000000);
    EXPECT_EQ(last.Frame(0).mouseDY, -1000000);
}

TEST(InputScriptTest, MotionSumsSaturate) {
    std::string text;
    // 3000 lines of 1000000 sum to 3e9 in x, which is past INT32_MAX (2147483647). The sums must
    // clamp to INT32_MAX and INT32_MIN instead of wrapping.
    for (int i = 0; i < 3000; ++i) text += "0-0 mouse=1000000,-1000000\n";
    const ScriptedInput in = Parsed(text).Frame(0);
    EXPECT_EQ(in.mouseDX, INT32_MAX);
    EXPECT_EQ(in.mouseDY, INT32_MIN);
}

TEST(InputScriptTest, ABadLineIsNamedAndLeavesNoSpans) {
    struct Case {
        const char* text;
        int32_t line;
        const char* problem;
    } cases[] = {
        {"1-2 key=Up\n\n3-2 key=Up", 3, "the span 3-2 ends before it starts"},
        {"5 key=Up", 1, "expected FROM-TO frame numbers, found \"5\""},
        {"-5 key=Up", 1, "expected FROM-TO frame numbers, found \"-5\""},
        {"1-x key=Up", 1, "expected FROM-TO frame numbers, found \"1-x\""},
        {"1--2 key=Up", 1, "expected FROM-TO frame numbers, found \"1--2\""},
        {"0-2147483648 key=Up", 1, "expected FROM-TO frame numbers, found \"0-2147483648\""},
        {"key=Up", 1, "expected FROM-TO frame numbers, found \"key=Up\""},
        {"# fine\n1-2", 2, "the span 1-2 has no items"},
        {"1-2 # key=Up", 1, "the span 1-2 has no items"},
        {"1-2 key=Upp", 1, "unknown key \"Upp\""},
        {"1-2 key=up", 1, "unknown key \"up\""},
        {"1-2 key=", 1, "unknown key \"\""},
        {"1-2 mouse=3", 1, "expected mouse=DX,DY, found \"mouse=3\""},
        {"1-2 mouse=3,", 1, "expected mouse=DX,DY, found \"mouse=3,\""},
        {"1-2 mouse=3,4,5", 1, "expected mouse=DX,DY, found \"mouse=3,4,5\""},
        {"1-2 mouse=1.5,0", 1, "expected mouse=DX,DY, found \"mouse=1.5,0\""},
        {"1-2 mouse=1000001,0", 1, "expected mouse=DX,DY, found \"mouse=1000001,0\""},
        {"1-2 button=middle", 1, "expected button=left or button=right, found \"button=middle\""},
        {"1-2 button", 1, "expected button=left or button=right, found \"button\""},
        {"1-2 key=Up jump", 1, "unknown item \"jump\""},
        {"1-2 Key=Up", 1, "unknown item \"Key=Up\""},
    };
    // Each case parses into a fresh script. After a failure the script must be Empty, even when
    // earlier lines of the same text parsed fine.
    for (const Case& c : cases) {
        InputScript script;
        int32_t line = 0;
        std::string problem;
        EXPECT_FALSE(script.Parse(c.text, line, problem)) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
        EXPECT_EQ(problem, c.problem) << c.text;
        EXPECT_TRUE(script.Empty()) << c.text;
    }
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "app/bindings.h"
#include "app/gamepad_input.h"
#include "platform/key_codes.h"

namespace {

// The keys a controller state holds with the default bindings, by name, in a fixed order.
std::string HeldKeys(const platform::ControllerState& state) {
    // Only the controller feeds the translation, marked as present, and it goes through the
    // default bindings.
    DeviceInput input;
    input.hasController = true;
    input.controller = state;
    const ProgramInput out = Translate(Bindings{}, input);
    const uint8_t* keys = out.keys;
    // The names are checked in this fixed order, so the expected strings follow it: "Up Down",
    // never "Down Up".
    const std::pair<const char*, uint8_t> names[] = {{"Up", KeyUp}, {"Down", KeyDown}, {"A", KeyA}, {"Z", KeyZ}, {"Left", KeyLeft}, {"Right", KeyRight}, {"LAlt", KeyLeftAlt}};
    std::string held;
    int count = 0;
    for (const auto& [name, code] : names)
        if (IsKeyDown(keys, code)) held += held.empty() ? name : std::string(" ") + name;
    // The count runs over all 256 key codes, so a key held outside the seven named ones would show
    // as a count larger than the number of names.
    for (int code = 0; code < 256; ++code) count += keys[code] != 0;
    // The names, then a slash, then the count, for example "Left LAlt/2".
    return held + "/" + std::to_string(count);
}

TEST(GamepadInputTest, ButtonsTriggersAndDpadHoldTheFlightKeys) {
    using State = platform::ControllerState;
    // The helper starts from a default State and applies one setter, so each case names only what
    // it presses.
    auto with = [](auto set) {
        State state;
        set(state);
        return state;
    };
    // A trigger at 8000 holds nothing while one at 20000 holds Down, so the trigger threshold lies
    // between those values. Both D-pad up and down, start, and the stick hold no keys.
    struct Case {
        const char* what;
        State state;
        const char* keys;
    } cases[] = {
        {"nothing", State{}, "/0"},
        {"right trigger", with([](State& s) { s.rightTrigger = 32767; }), "Up/1"},
        {"left trigger", with([](State& s) { s.leftTrigger = 20000; }), "Down/1"},
        {"triggers barely pressed", with([](State& s) { s.leftTrigger = s.rightTrigger = 8000; }), "/0"},
        {"both triggers", with([](State& s) { s.leftTrigger = s.rightTrigger = 32767; }), "Up Down/2"},
        {"right shoulder", with([](State& s) { s.rightShoulder = true; }), "A/1"},
        {"left shoulder", with([](State& s) { s.leftShoulder = true; }), "Z/1"},
        {"D-pad left", with([](State& s) { s.dpadLeft = true; }), "Left/1"},
        {"D-pad right", with([](State& s) { s.dpadRight = true; }), "Right/1"},
        {"D-pad left with south", with([](State& s) { s.dpadLeft = s.south = true; }), "Left LAlt/2"},
        {"D-pad right with south", with([](State& s) { s.dpadRight = s.south = true; }), "Right LAlt/2"},
        {"south alone", with([](State& s) { s.south = true; }), "LAlt/1"},
        {"D-pad up and down", with([](State& s) { s.dpadUp = s.dpadDown = true; }), "/0"},
        {"start (Escape, never bound)", with([](State& s) { s.start = true; }), "/0"},
        {"stick", with([](State& s) { s.leftX = s.leftY = 32767; }), "/0"},
    };
    for (const Case& c : cases) EXPECT_EQ(HeldKeys(c.state), c.keys) << c.what;
}

// The dead zone is 20 % of 32767, about 6553. Beyond it the motion grows linearly to
// GamepadCountsPerSecond at full deflection. 19660 is 60 %, half of the span from 20 % to 100 %,
// so it gives half speed.
TEST(GamepadInputTest, TheChosenStickMovesLikeTheMouseOutsideItsDeadZone) {
    struct Case {
        int32_t x, y;
        float motionX, motionY;  // counts per second
    } cases[] = {
        {0, 0, 0, 0},
        {6553, -6553, 0, 0},  // inside the dead zone (20 %)
        {32767, 0, GamepadCountsPerSecond, 0},
        {-32768, 0, -GamepadCountsPerSecond, 0},       // the one step beyond -32767 is clamped
        {0, -32767, 0, -GamepadCountsPerSecond},       // pushed forward: nose down, as the mouse forward
        {19660, 0, GamepadCountsPerSecond * 0.5f, 0},  // 60 %: half way from the dead zone's edge
    };
    for (const Case& c : cases) {
        platform::ControllerState state;
        state.leftX = c.x;
        state.leftY = c.y;
        const StickMotion motion = StickMotionOf(state, PadOptions{});
        EXPECT_NEAR(motion.x, c.motionX, 0.01f) << c.x << "," << c.y;
        EXPECT_NEAR(motion.y, c.motionY, 0.01f) << c.x << "," << c.y;
        // The right stick, inverted, when the options say so; the left one then does nothing.
        platform::ControllerState right;
        right.rightX = c.x;
        right.rightY = c.y;
        const StickMotion swapped = StickMotionOf(right, PadOptions{20, true, true});
        EXPECT_NEAR(swapped.x, c.motionX, 0.01f) << c.x << "," << c.y;
        EXPECT_NEAR(swapped.y, -c.motionY, 0.01f) << c.x << "," << c.y;
        // With the right stick chosen, even uninverted, the left stick's deflection gives no
        // motion.
        EXPECT_EQ(StickMotionOf(state, PadOptions{20, false, true}).x, 0.0f);
    }
    // Just outside the dead zone the motion starts from nothing; a wider zone holds more.
    EXPECT_LT(StickFromAxis(6600, 20), 0.01f);
    EXPECT_GT(StickFromAxis(6600, 20), 0.0f);
    // 16000 is under half of 32767, so a 50 % dead zone swallows it entirely.
    EXPECT_EQ(StickFromAxis(16000, 50), 0.0f);
}

// Step returns whole counts and carries the fraction over. One second at -123.4 counts per second
// therefore sums to -123, within one, whatever the frame rate.
TEST(GamepadInputTest, StickMotionOverASecondIsTheSameAtAnyFrameRate) {
    for (float framesPerSecond : {30.0f, 60.0f, 144.0f, 1000.0f}) {
        GamepadMotion motion;
        int32_t total = 0;
        // There are int(framesPerSecond) frames, each 1/framesPerSecond long, so together they
        // span one second.
        for (int frame = 0; frame < int(framesPerSecond); ++frame) total += motion.Step(-123.4f, 1 / framesPerSecond);
        EXPECT_NEAR(total, -123, 1) << framesPerSecond;
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <string>

#include "app/gamepad_input.h"
#include "platform/key_codes.h"

namespace {

// The held keys of a controller state, by name, in a fixed order.
std::string HeldKeys(const platform::ControllerState& state) {
    uint8_t keys[256] = {};
    HoldGamepadKeys(CommandsFromController(state), keys);
    // clang-format off
    const std::pair<const char*, uint8_t> names[] = {{"Up", KeyUp},     {"Down", KeyDown},   {"A", KeyA},
                                                     {"Z", KeyZ},       {"Left", KeyLeft},   {"Right", KeyRight},
                                                     {"LAlt", KeyLeftAlt}};
    // clang-format on
    std::string held;
    int count = 0;
    for (const auto& [name, code] : names)
        if (IsKeyDown(keys, code)) held += held.empty() ? name : std::string(" ") + name;
    for (uint8_t key : keys) count += key != 0;
    return held + "/" + std::to_string(count);
}

TEST(GamepadInputTest, ButtonsTriggersAndDpadHoldTheFlightKeys) {
    using State = platform::ControllerState;
    auto with = [](auto set) {
        State state;
        set(state);
        return state;
    };
    struct Case {
        const char* what;
        State state;
        const char* keys;
        bool escape;
    } cases[] = {
        {"nothing", State{}, "/0", false},
        {"right trigger", with([](State& s) { s.rightTrigger = 32767; }), "Up/1", false},
        {"left trigger", with([](State& s) { s.leftTrigger = 20000; }), "Down/1", false},
        {"triggers barely pressed", with([](State& s) { s.leftTrigger = s.rightTrigger = 8000; }), "/0", false},
        {"both triggers", with([](State& s) { s.leftTrigger = s.rightTrigger = 32767; }), "Up Down/2", false},
        {"right shoulder", with([](State& s) { s.rightShoulder = true; }), "A/1", false},
        {"left shoulder", with([](State& s) { s.leftShoulder = true; }), "Z/1", false},
        {"D-pad left", with([](State& s) { s.dpadLeft = true; }), "Left/1", false},
        {"D-pad right", with([](State& s) { s.dpadRight = true; }), "Right/1", false},
        {"D-pad left with south", with([](State& s) { s.dpadLeft = s.south = true; }), "Left LAlt/2", false},
        {"D-pad right with south", with([](State& s) { s.dpadRight = s.south = true; }), "Right LAlt/2", false},
        {"south alone", with([](State& s) { s.south = true; }), "/0", false},
        {"D-pad up and down", with([](State& s) { s.dpadUp = s.dpadDown = true; }), "/0", false},
        {"start", with([](State& s) { s.start = true; }), "/0", true},
        {"stick", with([](State& s) { s.leftX = s.leftY = 32767; }), "/0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HeldKeys(c.state), c.keys) << c.what;
        EXPECT_EQ(CommandsFromController(c.state).escape, c.escape) << c.what;
    }
}

TEST(GamepadInputTest, TheLeftStickMovesLikeTheMouseOutsideItsDeadZone) {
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
        const GamepadCommands commands = CommandsFromController(state);
        EXPECT_NEAR(commands.motionX, c.motionX, 0.01f) << c.x << "," << c.y;
        EXPECT_NEAR(commands.motionY, c.motionY, 0.01f) << c.x << "," << c.y;
    }
    // Just outside the dead zone the motion starts from nothing.
    EXPECT_LT(StickFromAxis(6600), 0.01f);
    EXPECT_GT(StickFromAxis(6600), 0.0f);
}

TEST(GamepadInputTest, StickMotionOverASecondIsTheSameAtAnyFrameRate) {
    for (float framesPerSecond : {30.0f, 60.0f, 144.0f, 1000.0f}) {
        GamepadMotion motion;
        int32_t total = 0;
        for (int frame = 0; frame < int(framesPerSecond); ++frame) total += motion.Step(-123.4f, 1 / framesPerSecond);
        EXPECT_NEAR(total, -123, 1) << framesPerSecond;
    }
}

}  // namespace

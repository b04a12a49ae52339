#include "app/gamepad_input.h"

#include <algorithm>
#include <cmath>

#include "platform/key_codes.h"

float StickFromAxis(int32_t axis) {
    const float value = std::clamp(float(axis) / float(platform::ControllerState::AxisMax), -1.0f, 1.0f);
    const float magnitude = std::fabs(value);
    if (magnitude <= GamepadDeadZone) return 0;
    return std::copysign((magnitude - GamepadDeadZone) / (1 - GamepadDeadZone), value);
}

GamepadCommands CommandsFromController(const platform::ControllerState& state) {
    constexpr float TriggerHeld = GamepadTriggerPoint * float(platform::ControllerState::AxisMax);
    GamepadCommands commands;
    commands.motionX = StickFromAxis(state.leftX) * GamepadCountsPerSecond;
    commands.motionY = StickFromAxis(state.leftY) * GamepadCountsPerSecond;
    commands.forward = float(state.rightTrigger) >= TriggerHeld;
    commands.back = float(state.leftTrigger) >= TriggerHeld;
    commands.climb = state.rightShoulder;
    commands.descend = state.leftShoulder;
    commands.bankLeft = state.dpadLeft && !state.south;
    commands.bankRight = state.dpadRight && !state.south;
    commands.slideLeft = state.dpadLeft && state.south;
    commands.slideRight = state.dpadRight && state.south;
    commands.escape = state.start;
    return commands;
}

void HoldGamepadKeys(const GamepadCommands& commands, uint8_t keys[256]) {
    auto hold = [keys](bool held, uint8_t code) {
        if (held) keys[code] = KeyDownBit;
    };
    hold(commands.forward, KeyUp);
    hold(commands.back, KeyDown);
    hold(commands.climb, KeyA);
    hold(commands.descend, KeyZ);
    hold(commands.bankLeft || commands.slideLeft, KeyLeft);
    hold(commands.bankRight || commands.slideRight, KeyRight);
    hold(commands.slideLeft || commands.slideRight, KeyLeftAlt);
}

int32_t GamepadMotion::Step(float countsPerSecond, float seconds) {
    const float total = carry_ + countsPerSecond * seconds;
    const float whole = std::trunc(total);
    carry_ = total - whole;
    return int32_t(whole);
}

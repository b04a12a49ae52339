#pragma once
#include <cstdint>

#include "platform/platform.h"

// A game controller as flight commands, in the terms of the keyboard and mouse so that it
// reaches the controlled objects (and a recording) as their input does: the left stick moves
// like the mouse, the rest holds keys.
struct GamepadCommands {
    float motionX = 0;      // mouse counts per second: right banks right
    float motionY = 0;      // mouse counts per second: forward (negative) pitches the nose down
    bool forward = false;   // Up
    bool back = false;      // Down
    bool climb = false;     // A
    bool descend = false;   // Z
    bool bankLeft = false;  // Left
    bool bankRight = false;
    bool slideLeft = false;  // left Alt with Left
    bool slideRight = false;
    bool escape = false;
};

// Full stick deflection moves the mouse command from centre to its limit in half a second.
constexpr float GamepadCountsPerSecond = 320;
// The share of a stick's travel around the centre that does nothing.
constexpr float GamepadDeadZone = 0.2f;
// The share of a trigger's travel that holds its key.
constexpr float GamepadTriggerPoint = 0.35f;

// A stick axis (-32768..32767) as -1..1, 0 inside the dead zone and growing from 0 at its edge.
float StickFromAxis(int32_t axis);
// The commands of one controller state. The D-pad banks; with the lowest face button held it
// slides instead (as left Alt turns the arrows' bank into a slide).
GamepadCommands CommandsFromController(const platform::ControllerState& state);
// Adds the held keys of the commands to a 256-byte keyboard state.
void HoldGamepadKeys(const GamepadCommands& commands, uint8_t keys[256]);

// Turns a rate in counts per second into whole counts frame by frame, the fractions carried
// over, so the motion over a second is the same at any frame rate.
class GamepadMotion {
public:
    int32_t Step(float countsPerSecond, float seconds);
    void Reset() { carry_ = 0; }

private:
    float carry_ = 0;
};

// What the game controller carries from one frame to the next.
struct GamepadReader {
    bool connected = false;
    uint32_t lastReadMs = 0;
    GamepadMotion motionX, motionY;
    bool startHeld = false;
};

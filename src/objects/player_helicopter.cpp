// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/player_helicopter.h"

#include <algorithm>
#include <cmath>

#include "core/settings.h"
#include "objects/input_state.h"
#include "objects/motion.h"
#include "sound/music_loop.h"
#include "sound/sound_interface.h"

namespace {

constexpr float MouseCommandPerCount = 0.0025f;
constexpr float KeyBank = 0.4f;
constexpr float KeyPitchDown = 0.3f;  // Page Down
constexpr float KeyPitchUp = 0.4f;    // Page Up
constexpr float ForwardPush = 1000;
constexpr float SidePush = 40;
constexpr float ClimbPush = 40;
constexpr float DescendPush = 60;
constexpr float PlayerVolumeFactor = 0.4f;
constexpr float PlayerPitch = 0.9f;
// How fast the view changes, for the texture level choice.
constexpr double DropPerBank = 3.3333332008785725;
constexpr double DropSpeed = 70;
// Below this a mouse command centres itself, at CentringRate per second.
constexpr float HoldingCommand = 0.2f;
constexpr float CentringRate = 0.1f;

}  // namespace

PlayerHelicopter::PlayerHelicopter(Engine* engine, Scene* scene) : Helicopter(engine, scene) {
    soundPitch = PlayerPitch;
    soundVolume *= PlayerVolumeFactor;
}

PlayerHelicopter::PlayerHelicopter(Shape* s, Scene* scene) : Helicopter(s, scene) {
    soundPitch = PlayerPitch;
    soundVolume *= PlayerVolumeFactor;
}

PlayerHelicopter::~PlayerHelicopter() = default;

void PlayerHelicopter::Simulate(float dt, const ObjectInput& input) {
    const InputState& in = input.state;
    ApplyMouseMotion(in);
    const bool attitudeKeys = SetTargets(in);
    control = RotateVector(attitude, ControlFromInput(in));
    Helicopter::Simulate(dt, input);
    const double speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y +
                                   velocity.z * velocity.z);
    const double drop = DropPerBank * std::fabs(bankAngle) + speed / DropSpeed;
    dropFactor_ = float(std::min(drop, 1.0));
    CentreMouseCommands(in, attitudeKeys, dt);
}

void PlayerHelicopter::ApplyMouseMotion(const InputState& in) {
    mouseBank -= float(in.mouseDX) * MouseCommandPerCount;
    Clamp(mouseBank, -MaxBank, MaxBank);
    mousePitch -= float(in.mouseDY) * MouseCommandPerCount;
    Clamp(mousePitch, MinPitch, MaxPitch);
}

// The keys aim at an attitude; a mouse command that is not centred wins over them.
bool PlayerHelicopter::SetTargets(const InputState& in) {
    float keyBank = 0, keyPitch = 0;
    if (in.leftKey) keyBank = KeyBank;
    if (in.rightKey) keyBank -= KeyBank;
    if (in.pageDownKey) keyPitch = KeyPitchDown;
    if (in.pageUpKey) keyPitch -= KeyPitchUp;
    targetBank = keyBank;
    targetPitch = keyPitch != 0 ? pitchAngle + keyPitch : 0.0f;
    if (mouseBank != 0 || mousePitch != 0) {
        targetBank = mouseBank;
        targetPitch = mousePitch;
    }
    Clamp(targetBank, -MaxBank, MaxBank);
    Clamp(targetPitch, MinPitch, MaxPitch);
    return in.leftKey || in.rightKey || in.pageDownKey || in.pageUpKey;
}

// Helicopter axes; opposite inputs held together cancel.
Vector3 PlayerHelicopter::ControlFromInput(const InputState& in) const {
    Vector3 c;
    if (in.mouseLeft || in.upKey) c = {0, 0, ForwardPush};
    if (in.mouseRight || in.downKey) c.z -= ForwardPush;
    if (in.altLeftKey) c.x = -SidePush;
    if (in.altRightKey) c.x += SidePush;
    if (in.aKey) c.y = ClimbPush;
    if (in.zKey) c.y -= DescendPush;
    return c;
}

// The keys take over from the mouse. A bank command of 0.2 or more holds; the pitch command
// decays whenever the mouse does not move vertically.
void PlayerHelicopter::CentreMouseCommands(const InputState& in, bool attitudeKeys, float dt) {
    if (attitudeKeys) {
        mouseBank = 0;
        mousePitch = 0;
    }
    if (std::fabs(mouseBank) < HoldingCommand) DecayTowardZero(mouseBank, CentringRate * dt);
    if (in.mouseDY == 0 || std::fabs(mousePitch) < HoldingCommand)
        DecayTowardZero(mousePitch, CentringRate * dt);
}

void PlayerHelicopter::UpdateSound() {
    Helicopter::UpdateSound();
    UpdateMusic();
}

// A music file that cannot be opened is tried once per sound system, not every frame. Its
// loop section comes from the loop file beside it when there is one.
void PlayerHelicopter::UpdateMusic() {
    if (settings.inGameMusic && soundSystem) {
        CreateOnce(music, musicFailed_, [] {
            const MusicLoop loop = ReadMusicLoop(MusicFile, {MusicLoopStart, MusicEnd});
            return soundSystem->CreateStream(MusicFile, loop.startFrame, loop.endFrame);
        });
    }
    if (music) music->Play();
}

void PlayerHelicopter::ReleaseSound() {
    Helicopter::ReleaseSound();
    music.reset();
    musicFailed_ = false;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>

#include "core/matrix4.h"
#include "core/vector3.h"
#include "objects/object.h"

class Engine;
class Scene;
class Shape;
class Sound;

// The flight model of the scene's helicopters. A pilot (a derived class) sets targetBank,
// targetPitch and control, then runs this step: attitude, velocity and position between the
// terrain and the ceiling, the drawn model tilted with speed, the rotors spinning.
class Helicopter : public Object {
public:
    static constexpr const char* ShapeFile = "data3d\\cobra 01.p3d";
    static constexpr const char* RotorSoundFile = "sound\\vrtulnik.wav";
    // Main rotor tips, then tail rotor tips, in the helicopter's own Shape.
    static constexpr int32_t MainRotorFirstVertex = 127;
    static constexpr int32_t TailRotorFirstVertex = 131;
    static constexpr int32_t RotorTipCount = 4;
    static constexpr int32_t MinRotorVertices = TailRotorFirstVertex + RotorTipCount;  // 135
    static constexpr float FloorClearance = 1.5f;
    static constexpr float Ceiling = 1500;
    static constexpr float MaxBank = 0.4f;
    static constexpr float MinPitch = -0.4f;
    static constexpr float MaxPitch = 0.3f;

    // Loads its own Shape, since the rotor animation turns the vertices in place.
    Helicopter(Engine* engine, Scene* scene);
    // With a Shape the caller made (one more reference is taken); may be null.
    Helicopter(Shape* shape, Scene* scene);
    ~Helicopter() override;

    // The flight step; the pilots set the commands first.
    void Simulate(float dt, const ObjectInput& input) override;
    // The rotor sound two units above the helicopter, created on first call.
    void UpdateSound() override;
    void ReleaseSound() override;

    std::unique_ptr<Sound> rotorSound;
    float soundVolume = 0.6f;
    float soundPitch = 1.0f;
    float heading = 0;     // about the world vertical; positive turns left
    float pitchAngle = 0;  // nose down positive, [−0.4, 0.3]
    float bankAngle = 0;   // left wing down positive, [−0.4, 0.4]
    float speedTilt = 0;   // drawn nose-down tilt from forward speed, [−0.3, 0.2]
    Matrix4 attitude;      // heading·bank·pitch without the tilt, at the committed position
    Matrix4 attitudeInverse;
    float pitchRate = 0;  // radians per second
    // The pilot's commands, kept until the pilot writes them again.
    float targetBank = 0;
    float targetPitch = 0;
    Vector3 control;  // world axes, units per second squared

protected:
    Scene* scene_;

private:
    void Accelerate(float dt);
    Vector3 KeepBetweenFloorAndCeiling(Vector3 position, float dt);
    void IntegrateAttitude(float dt);
    void SetOrientations(const Vector3& committed);
    void TurnRotor(int32_t firstVertex, const Matrix4& rotation);
    void AnimateRotors(float dt);

    bool rotorSoundFailed_ = false;  // one attempt per sound system
};

// The drag of a helicopter moving at u (its own axes): per axis 0.1·sign(u) + a·u + b·u·|u|.
Vector3 HelicopterDrag(const Vector3& u);

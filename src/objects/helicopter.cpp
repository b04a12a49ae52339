// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/helicopter.h"

#include <cmath>

#include "objects/motion.h"
#include "shapes/scene.h"
#include "shapes/shape.h"
#include "sound/sound_interface.h"

namespace {

constexpr float TiltPerSpeed = 0.0028571428f;  // forward speed / 350
constexpr float MinSpeedTilt = -0.3f;
constexpr float MaxSpeedTilt = 0.2f;
constexpr float MaxSidePush = 40;
constexpr float MinLift = -60;
constexpr float MaxLift = 40;
// The forward push stays within this much of 1000 times the tilt.
constexpr float PushPerTilt = 1000;
constexpr float PushTiltMargin = 0.03f;
constexpr float PullStart = 500;  // above this height the helicopter is pulled down
constexpr float PullFull = 1000;
constexpr float MaxPull = 20;
constexpr float TurnPerBank = 2.5f;  // heading rate per radian of bank
constexpr double FullTurn = 6.2831854820251465;
constexpr float BankRate = 0.35f;
constexpr float PitchRateChange = 0.6f;
constexpr float RotorSpeed = 20;  // radians per second
const Vector3 RotorSoundOffset{0, 2, 0};

Ref<Shape> LoadHelicopterShape(Engine* engine) {
    Ref<Shape> shape = Ref<Shape>::Adopt(new Shape);
    shape->Load(engine, Helicopter::ShapeFile);
    return shape;
}

float DragComponent(float u, float a, float b) {
    const float sign = u >= 0 ? 1.0f : -1.0f;
    return 0.1f * sign + a * u + b * u * std::fabs(u);
}

Matrix4 Product(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    r.SetMultiply(a, b);
    return r;
}

Matrix4 RotationX(float angle) {
    Matrix4 r;
    r.SetRotationX(angle);
    return r;
}

}  // namespace

Vector3 HelicopterDrag(const Vector3& u) {
    return {DragComponent(u.x, 2.0f, 0.4f), DragComponent(u.y, 1.5f, 0.3f),
            DragComponent(u.z, 0.3f, 0.07f)};
}

Helicopter::Helicopter(Engine* engine, Scene* scene)
    : Helicopter(LoadHelicopterShape(engine).Get(), scene) {}

Helicopter::Helicopter(Shape* s, Scene* scene) : Object(s), scene_(scene) {
    attitude.SetIdentity();
    attitudeInverse.SetIdentity();
}

Helicopter::~Helicopter() = default;

void Helicopter::Simulate(float dt, const ObjectInput&) {
    const Vector3 committed = transform.Translation();
    Accelerate(dt);
    const Vector3 position = KeepBetweenFloorAndCeiling(committed, dt);
    pending.SetTranslationPart({position.x + velocity.x * dt, position.y + velocity.y * dt,
                                position.z + velocity.z * dt});
    IntegrateAttitude(dt);
    SetOrientations(committed);
    AnimateRotors(dt);
}

// The commands and the drag in the helicopter's own axes; sets speedTilt and velocity.
void Helicopter::Accelerate(float dt) {
    Vector3 u = RotateVector(attitudeInverse, velocity);
    speedTilt = u.z * TiltPerSpeed;
    Clamp(speedTilt, MinSpeedTilt, MaxSpeedTilt);
    Vector3 c = RotateVector(attitudeInverse, control);
    Clamp(c.x, -MaxSidePush, MaxSidePush);
    Clamp(c.y, MinLift, MaxLift);
    Clamp(c.z, (speedTilt - PushTiltMargin) * PushPerTilt,
          (speedTilt + PushTiltMargin) * PushPerTilt);
    AccelerateWithDrag(u, HelicopterDrag(u), c, dt);
    velocity = RotateVector(attitude, u);
}

// The floor acts on the committed position, so a helicopter that sank below it this step is
// lifted at the start of the next one.
Vector3 Helicopter::KeepBetweenFloorAndCeiling(Vector3 position, float dt) {
    const float ground = scene_ ? scene_->HeightAt(position.x, position.z) : 0.0f;
    Clamp(position.y, ground + FloorClearance, Ceiling);
    if (position.y > PullStart)
        velocity.y -= MapRange(position.y, PullStart, PullFull, 0, MaxPull) * dt;
    return position;
}

void Helicopter::IntegrateAttitude(float dt) {
    pitchAngle += dt * pitchRate;
    heading = float(std::fmod(double(heading + TurnPerBank * dt * bankAngle), FullTurn));
    float bankStep = targetBank - bankAngle;
    Clamp(bankStep, -BankRate * dt, BankRate * dt);
    bankAngle += bankStep;
    float rateStep = targetPitch - pitchAngle - pitchRate;
    Clamp(rateStep, -PitchRateChange * dt, PitchRateChange * dt);
    pitchRate += rateStep;
    Clamp(bankAngle, -MaxBank, MaxBank);
    Clamp(pitchAngle, MinPitch, MaxPitch);
}

// The drawn orientation carries the speed tilt; attitude, which the physics and the pilots
// use, does not, and sits at the committed position.
void Helicopter::SetOrientations(const Vector3& committed) {
    Matrix4 turn, bank;
    turn.SetRotationY(heading);
    bank.SetRotationZ(bankAngle);
    const Matrix4 drawn = Product(Product(turn, bank), RotationX(pitchAngle + speedTilt));
    pending.SetRotationPart(drawn);
    attitude.SetMultiply(drawn, RotationX(-speedTilt));
    attitude.SetTranslationPart(committed);
    attitudeInverse.SetInvertRigid(attitude);
}

// Turns four rotor tips about their mean; the turn accumulates in the vertex data.
void Helicopter::TurnRotor(int32_t firstVertex, const Matrix4& rotation) {
    ShapeVertex* tips = shape->vertices + firstVertex;
    Vector3 centre;
    for (int32_t i = 0; i < RotorTipCount; ++i) {
        centre.x += tips[i].x;
        centre.y += tips[i].y;
        centre.z += tips[i].z;
    }
    centre = {centre.x / RotorTipCount, centre.y / RotorTipCount, centre.z / RotorTipCount};
    Matrix4 toCentre, fromCentre;
    toCentre.SetTranslation(centre);
    fromCentre.SetTranslation({-centre.x, -centre.y, -centre.z});
    const Matrix4 turn = Product(Product(toCentre, rotation), fromCentre);
    for (int32_t i = 0; i < RotorTipCount; ++i) {
        const Vector3 p = TransformPoint(turn, {tips[i].x, tips[i].y, tips[i].z});
        tips[i] = {p.x, p.y, p.z, 0};
    }
}

// A Shape too small to have the rotor tips is left alone rather than written past its end.
void Helicopter::AnimateRotors(float dt) {
    if (!shape || shape->nVertices < MinRotorVertices || !shape->vertices) return;
    Matrix4 mainTurn, tailTurn;
    mainTurn.SetRotationY(RotorSpeed * dt);
    tailTurn.SetRotationX(RotorSpeed * dt);
    TurnRotor(MainRotorFirstVertex, mainTurn);
    TurnRotor(TailRotorFirstVertex, tailTurn);
}

// A sound file that cannot be opened is tried once per sound system, not every frame.
void Helicopter::UpdateSound() {
    const Vector3 position = TransformPoint(attitude, RotorSoundOffset);
    if (soundSystem &&
        CreateOnce(rotorSound, rotorSoundFailed_, [] { return soundSystem->CreateSound(RotorSoundFile); }))
        rotorSound->Play();
    if (rotorSound) rotorSound->Update3D(position, *GetVelocity(), soundVolume, soundPitch);
}

void Helicopter::ReleaseSound() {
    rotorSound.reset();
    rotorSoundFailed_ = false;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/tank.h"

#include <algorithm>
#include <cmath>

#include "core/float_math.h"
#include "objects/motion.h"
#include "shapes/scene.h"
#include "shapes/shape.h"

namespace {

constexpr float TankSoundPitch = 0.9f;
// Squared distances in the tank's horizontal plane.
constexpr float BackUpStart = 100;   // closer than 10 the tank may back up to the target
constexpr float ForwardOnly = 1000;  // beyond about 31.6 it only drives forward
constexpr float SteerStart = 10;
constexpr float SteerFull = 64;
constexpr float ThrottleStart = 25;
constexpr float ThrottleFull = 100;
constexpr float BrakeDistance2 = 36;
constexpr float ApproachRate = 0.5f;  // wanted speed per unit of distance ahead

Ref<Shape> LoadTankShape(Engine* engine) {
    Ref<Shape> shape = Ref<Shape>::Adopt(new Shape);
    shape->Load(engine, Tank::ShapeFile);
    return shape;
}

}  // namespace

Tank::Tank(Engine* engine, Scene* scene) : Tank(LoadTankShape(engine).Get(), scene) {}

Tank::Tank(Shape* s, Scene* scene) : TrackedVehicle(s, scene) { soundPitch = TankSoundPitch; }

// Without an object 1 the tank takes its own position as the target: it brakes and stands.
void Tank::Simulate(float dt, const ObjectInput& input) {
    Placement* target = scene_ ? scene_->ObjectPlacement(TargetIndex) : nullptr;
    DriveToward(target ? target->transform.Translation() : transform.Translation());
    TrackedVehicle::Simulate(dt, input);
}

void Tank::DriveToward(const Vector3& target) {
    const Matrix4& toTank = GetInverse();
    const Vector3 l = TransformPoint(toTank, target);
    const Vector3 u = RotateVector(toTank, velocity);
    const float bearing = Atan2F(l.x, l.z);  // positive to the right
    const float e = l.x * l.x + l.z * l.z;
    const float ahead = ApproachRate * l.z;
    const float wantedSpeed = MapRange(e, BackUpStart, ForwardOnly, ahead, std::max(ahead, 0.0f));
    const float speedError = wantedSpeed - u.z;
    const float steer = MapRange(e, SteerStart, SteerFull, 0, bearing);
    float throttle = speedError + 0.5f * (rightDrive + leftDrive);
    throttle = MapRange(e, ThrottleStart, ThrottleFull, 0, throttle);
    Clamp(throttle, MinDrive, MaxDrive);
    leftDrive = throttle;
    rightDrive = throttle;
    if (throttle * steer > 0)
        rightDrive = throttle - steer;
    else
        leftDrive = throttle + steer;
    Clamp(leftDrive, MinDrive, MaxDrive);
    Clamp(rightDrive, MinDrive, MaxDrive);
    brake = e < BrakeDistance2 || speedError * wantedSpeed < 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/tracked_vehicle.h"

#include <cmath>

#include "objects/motion.h"
#include "shapes/scene.h"
#include "sound/sound_interface.h"

namespace {

constexpr float Gravity = -10;
constexpr float BrakeFactor = 20;     // on the rolling drag
constexpr double TurnPerDrive = 0.3;  // radians per second per unit of drive difference
// Below this squared length a forward axis is taken as gone (it lay along the normal).
constexpr float VanishingLength2 = 1e-12f;
const Vector3 EngineSoundOffset{0, -1, 0};

float Sign(float u) { return u >= 0 ? 1.0f : -1.0f; }

}  // namespace

TrackedVehicle::TrackedVehicle(Shape* s, Scene* scene) : Object(s), scene_(scene) {}

TrackedVehicle::~TrackedVehicle() = default;

Vector3 TrackedVehicle::Drag(const Vector3& u) const {
    const float rolling = brake ? BrakeFactor * rollingDrag : rollingDrag;
    auto component = [&](float v) {
        return dragScale * (linearDrag * v + quadraticDrag * v * std::fabs(v)) + rolling * Sign(v);
    };
    return {component(u.x), component(u.y), component(u.z)};
}

void TrackedVehicle::Simulate(float dt, const ObjectInput&) {
    const Vector3 p = transform.Translation();
    const Matrix4& toObject = GetInverse();
    Vector3 u = RotateVector(toObject, velocity);
    const Vector3 drag = Drag(u);
    const Vector3 gravity = GravityAlongSurface(p);
    const Vector3 push{gravity.x, gravity.y, gravity.z + rightDrive + leftDrive};
    AccelerateWithDrag(u, drag, push, dt);
    // Tracks do not slide: only the forward speed is kept.
    u.x = 0;
    u.y = 0;
    const Vector3 forward = TurnedForward(dt);
    velocity = RotateVector(transform, u);
    PlaceOnSurface({p.x + velocity.x * dt, p.y + velocity.y * dt, p.z + velocity.z * dt}, forward);
}

// The terrain normal at (x, z); the height there in *height when asked.
Vector3 TrackedVehicle::SurfaceNormalAt(float x, float z, float* height) const {
    float slopeX = 0, slopeZ = 0;
    const float h = scene_ ? scene_->HeightAt(x, z, &slopeX, &slopeZ) : 0.0f;
    if (height) *height = h;
    return Normalized({-slopeX, 1, -slopeZ});
}

// Gravity minus its part along the surface normal, in object space.
Vector3 TrackedVehicle::GravityAlongSurface(const Vector3& position) {
    const Vector3 n = SurfaceNormalAt(position.x, position.z, nullptr);
    const Vector3 along = Sub({0, Gravity, 0}, Scaled(n, n.y * Gravity));
    return RotateVector(GetInverse(), along);
}

// The forward axis turned about the world vertical; a higher right drive turns left.
Vector3 TrackedVehicle::TurnedForward(float dt) const {
    const float angle = float(double((rightDrive - leftDrive) * dt) * TurnPerDrive);
    Matrix4 turn;
    turn.SetRotationY(angle);
    return RotateVector(turn, {transform.m[0][2], transform.m[1][2], transform.m[2][2]});
}

// Sets the vehicle on the terrain at `position`, up along the normal, forward in the surface.
// Where the forward axis lies along the normal (a cliff edge) its horizontal direction is
// used, and when that is gone too the previous orientation is kept, so the vehicle never
// gets a degenerate placement it could not leave.
void TrackedVehicle::PlaceOnSurface(const Vector3& position, const Vector3& forward) {
    float height = 0;
    const Vector3 n = SurfaceNormalAt(position.x, position.z, &height);
    Vector3 inSurface = Sub(forward, Scaled(n, Dot(forward, n)));
    if (Dot(inSurface, inSurface) < VanishingLength2) inSurface = {forward.x, 0, forward.z};
    if (Dot(inSurface, inSurface) < VanishingLength2)
        pending.SetRotationPart(transform);
    else
        pending.SetDirectionAndUp(Normalized(inSurface), n);
    pending.SetTranslationPart({position.x, height, position.z});
}

// A sound file that cannot be opened is tried once per sound system, not every frame.
void TrackedVehicle::UpdateSound() {
    if (soundSystem &&
        CreateOnce(engineSound, engineSoundFailed_, [] { return soundSystem->CreateSound(EngineSoundFile); }))
        engineSound->Play();
    if (!engineSound) return;
    engineSound->Update3D(TransformPoint(transform, EngineSoundOffset), velocity, soundVolume,
                          soundPitch);
}

void TrackedVehicle::ReleaseSound() {
    engineSound.reset();
    engineSoundFailed_ = false;
}

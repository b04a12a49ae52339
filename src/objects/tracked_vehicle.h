// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>

#include "core/vector3.h"
#include "objects/object.h"

class Scene;
class Shape;
class Sound;

// A vehicle on two tracks: the drive values push it forward and turn it by their difference;
// drag, a brake and gravity along the slope act on it; it sits on the terrain and tilts with
// it. Owns the engine sound.
class TrackedVehicle : public Object {
public:
    static constexpr const char* EngineSoundFile = "sound\\apcOut.wav";
    static constexpr float MinDrive = -0.75f;
    static constexpr float MaxDrive = 1.5f;

    // Takes one more reference on the shape (may be null).
    TrackedVehicle(Shape* shape, Scene* scene);
    ~TrackedVehicle() override;

    // The drive step with the current drive values and brake.
    void Simulate(float dt, const ObjectInput& input) override;
    // The engine sound one unit below the vehicle, created on first call.
    void UpdateSound() override;
    void ReleaseSound() override;

    std::unique_ptr<Sound> engineSound;
    float soundVolume = 0.7f;
    float soundPitch = 1.0f;
    float dragScale = 0.05f;
    float rollingDrag = 0.3f;
    float linearDrag = 0.2f;
    float quadraticDrag = 0.2f;
    float rightDrive = 0;  // forward positive
    float leftDrive = 0;
    bool brake = false;  // multiplies the rolling drag by 20

    // The drag vector for the object-space velocity u.
    Vector3 Drag(const Vector3& u) const;

protected:
    Scene* scene_;

private:
    Vector3 SurfaceNormalAt(float x, float z, float* height) const;
    Vector3 GravityAlongSurface(const Vector3& position);
    Vector3 TurnedForward(float dt) const;
    void PlaceOnSurface(const Vector3& position, const Vector3& forward);

    bool engineSoundFailed_ = false;  // one attempt per sound system
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "objects/tracked_vehicle.h"

class Engine;

// The computer-driven tank: chases the scene's object 1 over the terrain.
class Tank : public TrackedVehicle {
public:
    static constexpr const char* ShapeFile = "data3d\\tank.p3d";
    static constexpr int32_t TargetIndex = 1;

    Tank(Engine* engine, Scene* scene);
    Tank(Shape* shape, Scene* scene);

    // The driver, then the drive step.
    void Simulate(float dt, const ObjectInput& input) override;

    // Sets the drives and the brake for a target at `target` (world space).
    void DriveToward(const Vector3& target);
};

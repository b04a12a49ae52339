// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <optional>

#include "core/matrix4.h"
#include "core/vector3.h"
#include "shapes/placement.h"
#include "shapes/shape_drawable.h"

struct ObjectInput;

// Something that moves each frame and makes sound.
class Simulated : public virtual Placement {
public:
    // Works out the next placement into the object's pending matrix from the frame's input;
    // never writes transform.
    virtual void Simulate(float dt, const ObjectInput& input) = 0;
    // Creates the sounds on first call and sets them from the committed placement.
    virtual void UpdateSound() = 0;
    // Deletes every sound; the next UpdateSound creates them again.
    virtual void ReleaseSound() = 0;
};

// A simulated thing drawn as one Shape. The scene calls every object's Simulate, then every
// object's CommitPlacement, so all of them see the placements of the previous frame.
class Object : public Simulated, public ShapeDrawable {
public:
    // Takes a reference on the shape. The shape casts a projected shadow exactly when the
    // Shadows setting is not 0.
    explicit Object(Shape* shape);

    virtual Vector3* GetVelocity();
    // Makes the placement worked out by Simulate the committed one.
    virtual void CommitPlacement(float dt);
    // Where the eye sits in object space, negated: the camera goes to transform · (−offset).
    virtual Vector3& GetEyeOffset(Vector3& out);
    // How fast the view from this object changed in its last Simulate (FrameValues), for the
    // texture level choice; none for objects that do not carry the view.
    virtual std::optional<float> TextureDropFactor() const { return std::nullopt; }

    Vector3 velocity;  // world units per second
    Matrix4 pending;   // written by every Simulate
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/object.h"

#include "core/settings.h"

Object::Object(Shape* s) : ShapeDrawable(s, nullptr) {
    pending.SetIdentity();
    // The shadow flag is only ever set here, never cleared.
    if (shape && settings.shadows >= 1) shape->OrFlags(ProjectedShadow);
}

Vector3* Object::GetVelocity() { return &velocity; }

// dt is unused; the pending matrix becomes the transform as it stands.
void Object::CommitPlacement(float) {
    SetTransform(pending);
}

Vector3& Object::GetEyeOffset(Vector3& out) {
    // A zero offset puts the camera at the object's origin.
    out = {0, 0, 0};
    return out;
}

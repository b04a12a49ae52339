// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "core/matrix4.h"

// Where a thing is: object space to world space, with a cached rigid inverse. The setters
// mark the inverse for recomputing; code that changes `transform` in place sets
// `inverseDirty` itself.
class Placement {
public:
    Placement() {
        transform.SetIdentity();
        inverse.SetIdentity();
    }
    virtual ~Placement() = default;

    void SetTransform(const Matrix4& objectToWorld) {
        transform = objectToWorld;
        inverseDirty = true;
    }
    // Moves the origin to `position`; the turn stays.
    void SetPosition(const Vector3& position) {
        transform.SetTranslationPart(position);
        inverseDirty = true;
    }

    const Matrix4& GetInverse() {
        if (inverseDirty) {
            inverse.SetInvertRigid(transform);
            inverseDirty = false;
        }
        return inverse;
    }

    Matrix4 transform;
    Matrix4 inverse;
    bool inverseDirty = false;
};

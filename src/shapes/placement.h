#pragma once
#include "core/matrix4.h"

// Where a thing is: object space to world space, with a cached rigid inverse. Every writer
// of `transform` sets `inverseDirty`.
class Placement {
public:
    Placement() {
        transform.SetIdentity();
        inverse.SetIdentity();
    }
    virtual ~Placement() = default;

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

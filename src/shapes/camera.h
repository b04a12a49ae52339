// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "core/matrix4.h"
#include "shapes/placement.h"

// The viewer: a placement (camera to world) with its projection and screen mapping. In
// camera space +z is forward, +y up, +x right; view space divides x by fovX and y by fovY so
// that the side planes become |x| = z and |y| = z.
class Camera : public Placement {
public:
    Camera() {
        projection.SetPerspective(1, 1);
        viewport.SetIdentity();
        viewScale.SetIdentity();
        viewUnscale.SetIdentity();
    }

    void SetProjection(float nearZ, float farZ, float fx, float fy) {
        near = nearZ;
        far = farZ;
        fovX = fx;
        fovY = fy;
        projection.SetPerspective(1, 1);
    }

    // Rebuilds viewport, viewScale and viewUnscale for a frame of width x height pixels (the
    // engine's GetWidth and GetHeight).
    void UpdateViewport(int32_t width, int32_t height) {
        int32_t cx = width / 2, cy = height / 2;
        Matrix4 s, t, ts;
        // One pixel more than half the screen: the edges of the view fall just outside it.
        s.SetScale(float(cx + 1), -float(cy + 1), near);
        t.SetTranslation({float(cx), float(cy), 0});
        ts.SetMultiply(t, s);
        viewport.SetMultiply(ts, projection);
        viewScale.SetScale(1 / fovX, 1 / fovY, 1);
        viewUnscale.SetScale(fovX, fovY, 1);
    }
    template <class EngineType>
    void UpdateViewport(EngineType& engine) {
        UpdateViewport(engine.GetWidth(), engine.GetHeight());
    }

    Matrix4 projection;
    Matrix4 viewport;
    Matrix4 viewScale;
    Matrix4 viewUnscale;
    float near = 0.1f;
    float far = 600.0f;
    float fovX = 0.7f;
    float fovY = 0.525f;
    Vector3 velocity;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "shapes/light.h"

#include <cmath>

#include "shapes/shape.h"

DirectionalLight::DirectionalLight(int32_t intensity, const Vector3& dir, const float diff[4],
                                   const float amb[4])
    : intensityOnly(intensity), direction(dir) {
    for (int i = 0; i < 4; ++i) {
        diffuse[i] = diff[i];
        ambient[i] = amb[i];
    }
}

// FaceFullLight wins when both flags are set; otherwise e is the dot product clamped to 0..1 by
// the branch-free helpers.
void DirectionalLight::Shade(float acc[4], const Vector3&, const Vector3& normal,
                             uint32_t faceFlags) const {
    float e;
    if (faceFlags & FaceFullLight)
        e = 1.0f;
    else if (faceFlags & FaceNoDiffuse)
        e = 0.0f;
    else
        e = MaxZero(MinOne(direction.x * normal.x + direction.y * normal.y +
                           direction.z * normal.z));
    // Brightness only: the first slot gets e and the fourth counts one light; the colours are
    // ignored.
    if (intensityOnly) {
        acc[0] += e;
        acc[3] += 1.0f;
        return;
    }
    // With diffuse 0.5, ambient 0.1 and e 0.8, a channel gains 0.5.
    for (int i = 0; i < 4; ++i) {
        acc[i] += diffuse[i] * e;
        acc[i] += ambient[i];
    }
}

std::unique_ptr<Light> DirectionalLight::Clone() const {
    return std::make_unique<DirectionalLight>(*this);
}

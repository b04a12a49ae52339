// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>

#include "core/vector3.h"

// Light and fog of one face corner.
struct ShadeResult {
    float c0 = 0, c1 = 0, c2 = 0;  // brightness, or red, green, blue
    float fog = 0;                 // 0 none .. 1 the fog colour
};

// A light adds its contribution for one corner to a four-value accumulator.
class Light {
public:
    virtual void Shade(float accumulator[4], const Vector3& position, const Vector3& normal,
                       uint32_t faceFlags) const = 0;
    virtual std::unique_ptr<Light> Clone() const = 0;
    // False for a light whose contribution ignores the position: corners that share a normal
    // then share its light.
    virtual bool UsesPosition() const { return true; }
    virtual ~Light() = default;
};

// A parallel light such as the sun. Normals point into their surface, so the light acts on
// faces whose normal has a positive dot product with its direction.
class DirectionalLight : public Light {
public:
    DirectionalLight() = default;
    DirectionalLight(int32_t intensityOnly, const Vector3& direction, const float diffuse[4],
                     const float ambient[4]);

    void Shade(float accumulator[4], const Vector3& position, const Vector3& normal,
               uint32_t faceFlags) const override;
    std::unique_ptr<Light> Clone() const override;
    bool UsesPosition() const override { return false; }

    int32_t intensityOnly = 0;
    Vector3 direction;
    float diffuse[4] = {0, 0, 0, 0};
    float ambient[4] = {0, 0, 0, 0};
};

// Branch-free clamps, as the per-corner path uses them.
inline float MinOne(float x) { return (x + 1.0f - std::abs(x - 1.0f)) * 0.5f; }
inline float MaxZero(float x) { return (x + std::abs(x)) * 0.5f; }

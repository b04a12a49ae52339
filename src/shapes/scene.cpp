// SPDX-License-Identifier: GPL-3.0-or-later
#include "shapes/scene.h"

#include "core/settings.h"
#include "shapes/camera.h"
#include "shapes/shape.h"

Scene::Scene() {
    // With identity matrices, a scene that never sets them treats view, world and normal
    // directions as the same space.
    worldToView.SetIdentity();
    normalToView.SetIdentity();
    viewToWorld.SetIdentity();
}

Scene::~Scene() = default;

float Scene::HeightAt(float x, float z, float* slopeX, float* slopeZ) const {
    // The source fills the slopes itself; without a source the height is 0 and each slope pointer
    // given receives 0.
    if (heightSource_) return heightSource_(x, z, slopeX, slopeZ);
    if (slopeX) *slopeX = 0;
    if (slopeZ) *slopeZ = 0;
    return 0.0f;
}

namespace {
// The view position as the lights and the fog see it: scaled by the field of view.
Vector3 LightSpace(const Camera* camera, const Vector3& p) {
    // Without a camera the position is used unscaled.
    float kx = camera ? camera->fovX : 1.0f;
    float ky = camera ? camera->fovY : 1.0f;
    return {p.x * kx, p.y * ky, p.z};
}
}  // namespace

ShadeResult Scene::ShadeCorner(const Vector3& p, const Vector3& normal, uint32_t faceFlags) const {
    // LightCorner leaves the fog at its default, and FogAt then sets it, so the order of these two
    // steps cannot be swapped.
    ShadeResult r = LightCorner(p, normal, faceFlags);
    r.fog = FogAt(p, faceFlags);
    return r;
}

ShadeResult Scene::LightCorner(const Vector3& p, const Vector3& normal, uint32_t faceFlags) const {
    ShadeResult r;
    // Full-bright faces skip every light: all three channels are 1.
    if (faceFlags & FaceFullBright) {
        r.c0 = r.c1 = r.c2 = 1.0f;
        return r;
    }
    const Vector3 q = LightSpace(camera, p);
    float acc[4] = {0, 0, 0, 0};
    // The sun and then each listed light add into one accumulator, and only its first three
    // entries become c0..c2.
    if (sun) sun->Shade(acc, q, normal, faceFlags);
    for (int32_t i = 0; i < lightCount; ++i) lights[i]->Shade(acc, q, normal, faceFlags);
    r.c0 = MinOne(acc[0]);
    r.c1 = MinOne(acc[1]);
    r.c2 = MinOne(acc[2]);
    return r;
}

float Scene::FogAt(const Vector3& p, uint32_t faceFlags) const {
    if (faceFlags & FaceNoFog) return 0.0f;
    const Vector3 q = LightSpace(camera, p);
    const float d2 = q.x * q.x + q.y * q.y + q.z * q.z;
    if (faceFlags & FaceSkyFog) {
        // Sky fog ramps linearly with the squared distance between the two thresholds. There is no
        // fog inside the first threshold and full fog beyond the second.
        if (d2 <= 1000000.0f) return 0.0f;
        if (d2 >= 1224999936.0f) return 1.0f;
        return (d2 - 1000000.0f) * 8.169935e-10f;
    }
    const float v = settings.landscapeVisibility;
    // Landscape fog starts at a squared distance of 40000 and is full from the squared visibility
    // onwards.
    if (d2 <= 40000.0f) return 0.0f;
    if (d2 < v * v) return (d2 - 40000.0f) * settings.invLandscapeVisibilitySq;
    return 1.0f;
}

bool Scene::LightIgnoresPosition() const {
    // One light that depends on position is enough to make corners' light differ. With no lights
    // at all the answer is true.
    if (sun && sun->UsesPosition()) return false;
    for (int32_t i = 0; i < lightCount; ++i)
        if (lights[i]->UsesPosition()) return false;
    return true;
}

int32_t Scene::AddLight(std::unique_ptr<Light> light) {
    // On failure the argument still owns the light, so the light is deleted when the call returns.
    if (lightCount >= MaxLights || !light) return -1;
    lights[lightCount] = std::move(light);
    return lightCount++;
}

void Scene::RemoveLight(int32_t index) {
    if (index < 0 || index >= lightCount) return;
    // Later lights move down one slot, so each of their indices falls by one. An index out of
    // range changes nothing.
    for (int32_t i = index; i + 1 < lightCount; ++i) lights[i] = std::move(lights[i + 1]);
    lights[--lightCount].reset();
}

int32_t Scene::RemoveAllLights() {
    // Returns how many lights there were before all were released.
    int32_t count = lightCount;
    for (int32_t i = 0; i < lightCount; ++i) lights[i].reset();
    lightCount = 0;
    return count;
}

Vector3 SunDirection(const Scene& scene) {
    // A null sun, or a sun of another Light type, gives the zero vector.
    if (auto* sun = dynamic_cast<const DirectionalLight*>(scene.sun.get())) return sun->direction;
    return {};
}

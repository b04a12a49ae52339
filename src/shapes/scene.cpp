#include "shapes/scene.h"

#include "core/settings.h"
#include "shapes/shape.h"
#include "shapes/camera.h"

Scene::Scene() {
    worldToView.SetIdentity();
    normalToView.SetIdentity();
    viewToWorld.SetIdentity();
}

Scene::~Scene() = default;

float Scene::HeightAt(float x, float z, float* slopeX, float* slopeZ) const {
    if (heightSource_) return heightSource_(x, z, slopeX, slopeZ);
    if (slopeX) *slopeX = 0;
    if (slopeZ) *slopeZ = 0;
    return 0.0f;
}

ShadeResult Scene::ShadeCorner(const Vector3& p, const Vector3& normal, uint32_t faceFlags) const {
    float kx = camera ? camera->fovX : 1.0f;
    float ky = camera ? camera->fovY : 1.0f;
    Vector3 q{p.x * kx, p.y * ky, p.z};
    float d2 = q.x * q.x + q.y * q.y + q.z * q.z;

    float acc[4] = {0, 0, 0, 0};
    ShadeResult r;
    const bool fullBright = faceFlags & FaceFullBright;
    if (fullBright) {
        acc[0] = acc[1] = acc[2] = 1.0f;
    } else {
        if (sun) sun->Shade(acc, q, normal, faceFlags);
        for (int32_t i = 0; i < lightCount; ++i) lights[i]->Shade(acc, q, normal, faceFlags);
    }

    if (faceFlags & FaceNoFog) {
        r.fog = 0.0f;
    } else if (faceFlags & FaceSkyFog) {
        if (d2 <= 1000000.0f)
            r.fog = 0.0f;
        else if (d2 >= 1224999936.0f)
            r.fog = 1.0f;
        else
            r.fog = (d2 - 1000000.0f) * 8.169935e-10f;
    } else {
        float v = settings.landscapeVisibility;
        if (d2 <= 40000.0f)
            r.fog = 0.0f;
        else if (d2 < v * v)
            r.fog = (d2 - 40000.0f) * settings.invLandscapeVisibilitySq;
        else
            r.fog = 1.0f;
    }

    if (!fullBright) {
        acc[0] = MinOne(acc[0]);
        acc[1] = MinOne(acc[1]);
        acc[2] = MinOne(acc[2]);
    }
    r.c0 = acc[0];
    r.c1 = acc[1];
    r.c2 = acc[2];
    return r;
}

int32_t Scene::AddLight(std::unique_ptr<Light> light) {
    if (lightCount >= MaxLights || !light) return -1;
    lights[lightCount] = std::move(light);
    return lightCount++;
}

void Scene::RemoveLight(int32_t index) {
    if (index < 0 || index >= lightCount) return;
    for (int32_t i = index; i + 1 < lightCount; ++i) lights[i] = std::move(lights[i + 1]);
    lights[--lightCount].reset();
}

int32_t Scene::RemoveAllLights() {
    int32_t count = lightCount;
    for (int32_t i = 0; i < lightCount; ++i) lights[i].reset();
    lightCount = 0;
    return count;
}

Vector3 SunDirection(const Scene& scene) {
    if (auto* sun = dynamic_cast<const DirectionalLight*>(scene.sun.get())) return sun->direction;
    return {};
}

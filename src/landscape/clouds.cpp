// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include "core/settings.h"
#include "landscape/crt_random.h"
#include "landscape/landscape.h"
#include "shapes/camera.h"
#include "shapes/polygon.h"
#include "shapes/scene.h"
#include "shapes/shape_draw.h"

namespace {

// Slot order of the cloud shapes; the random pick of a cloud indexes it.
constexpr const char* CloudFiles[4] = {"data3d\\mrak2.p3d", "data3d\\mrak3.p3d",
                                       "data3d\\mrak1.p3d", "data3d\\mrak4.p3d"};
constexpr uint32_t CloudFlags = NoFarClip | FaceSkyFog | FaceFullLight | FaceCloud;

constexpr float CloudCell = 6000.0f;
constexpr float CloudDistance = 35000.0f;
constexpr int32_t NoCloudBit = 4;
constexpr int32_t CloudSlotMask = 3;
constexpr int32_t OffsetMask = 0x1FF;
constexpr float OffsetStep = 5.859375f;  // 512 steps cover the first 2994 units of a cell
constexpr int32_t AngleMask = 0xFF;
constexpr float AngleStep = 0.0061359233f;

struct CloudLayer {
    float height;
    float driftX;  // cells per second
    float driftZ;
};
// clang-format off
constexpr CloudLayer Layers[3] = {{6000, 0.02f, 0.004f}, {4000, 0.012f, -0.002f},
                                  {2000, 0.01f, -0.004f}};
// clang-format on

// The sky fog is complete at CloudDistance: a cloud wholly beyond it would only be drawn in
// the fog colour the frame is cleared with, behind everything else.
bool WhollyFogged(const Vector3& eye, const Vector3& at, float radius) {
    const float dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
    const float reach = CloudDistance + radius;
    return dx * dx + dy * dy + dz * dz >= reach * reach;
}

}  // namespace

void Landscape::LoadClouds() {
    for (int32_t i = 0; i < 4; ++i) {
        clouds[i] = Ref<Shape>::Adopt(new Shape);  // held before the load, which may fail
        clouds[i]->Load(engine, CloudFiles[i]);
        clouds[i]->SetFlags(CloudFlags);
    }
}

void Landscape::DrawClouds(Engine& engine, Scene& scene, int32_t clip) {
    if (!settings.clouds || !scene.camera) return;
    const Camera& camera = *scene.camera;
    const CellRect rect = ViewRect(scene, CloudDistance, CloudCell);
    // clang-format off
    ShapeDrawable drawables[4] = {{clouds[0].Get(), nullptr}, {clouds[1].Get(), nullptr},
                                  {clouds[2].Get(), nullptr}, {clouds[3].Get(), nullptr}};
    // clang-format on
    const int32_t drawMask = clip & ~ClipFar;
    const Vector3 eye = camera.transform.Translation();
    for (int32_t layer = 0; layer < 3; ++layer) {
        const CloudLayer& l = Layers[layer];
        const float lx = l.driftX * timeSeconds, lz = l.driftZ * timeSeconds;
        const int32_t ox = int32_t(lrintf(lx - 0.5f)), oz = int32_t(lrintf(lz - 0.5f));
        const float fx = lx - float(ox), fz = lz - float(oz);
        for (int32_t r = rect.z0; r <= rect.z1; ++r) {
            for (int32_t c = rect.x0; c <= rect.x1; ++c) {
                CrtSeed(CellSeed(c - ox, r - oz, layer));
                const int32_t d = CrtRand();
                if (d & NoCloudBit) continue;
                const float px = float(CrtRand() & OffsetMask) * OffsetStep + CloudCell * (float(c) + fx);
                const float pz = float(CrtRand() & OffsetMask) * OffsetStep + CloudCell * (float(r) + fz);
                ShapeDrawable& cloud = drawables[d & CloudSlotMask];
                if (!cloud.shape) continue;
                const Vector3 view = TransformPoint(scene.worldToView, {px, l.height, pz});
                if (SphereOutside(camera, view, cloud.shape->radius) & ~ClipFar) continue;
                if (WhollyFogged(eye, {px, l.height, pz}, cloud.shape->radius)) continue;
                cloud.transform.SetRotationY(float(CrtRand() & AngleMask) * AngleStep);
                cloud.SetPosition({px, l.height, pz});
                cloud.Draw(engine, scene, drawMask);
            }
        }
    }
}

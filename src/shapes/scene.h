// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "core/matrix4.h"
#include "shapes/light.h"

class Camera;
class Placement;
class ShapeDrawable;

// What the main loop hands each frame's simulation and drawing besides the input.
struct FrameValues {
    float timeSeconds = 0;        // the time steps added up: the clock of the waves and the clouds
    float textureDropFactor = 0;  // 0..1, how fast the view changes: larger picks coarser levels
};

// What drawing a shape needs from the world: the camera, this frame's values and matrices,
// the lights and the terrain height. The World is one; tests make their own.
class Scene {
public:
    static constexpr int32_t MaxLights = 16;
    // Terrain height at (x, z) with optional slopes along x and z.
    using HeightFunction = std::function<float(float x, float z, float* slopeX, float* slopeZ)>;

    Scene();
    virtual ~Scene();

    // The terrain height; 0 everywhere (flat slopes) while no height source is set.
    float HeightAt(float x, float z, float* slopeX = nullptr, float* slopeZ = nullptr) const;
    void SetHeightSource(HeightFunction function) { heightSource_ = std::move(function); }

    // Offers a drawable for this frame's draw list (the World culls it and keeps it when it
    // or its shadow can be seen); a scene without a list ignores it.
    virtual void AddToDrawList(ShapeDrawable& drawable) { (void)drawable; }

    // The committed placement of the scene's object at `index`, or null when there is none;
    // how the vehicles find the ones they chase. A scene without objects has none.
    virtual Placement* ObjectPlacement(int32_t index) {
        (void)index;
        return nullptr;
    }

    // Light and fog of a face corner at a view position with a world normal.
    ShadeResult ShadeCorner(const Vector3& position, const Vector3& normal, uint32_t faceFlags) const;
    // ShadeCorner in two parts: the light (c0..c2; fog 0) and the fog.
    ShadeResult LightCorner(const Vector3& position, const Vector3& normal, uint32_t faceFlags) const;
    float FogAt(const Vector3& position, uint32_t faceFlags) const;
    // True when no light looks at the position, so that corners sharing a normal (and face
    // flags) share LightCorner's result.
    bool LightIgnoresPosition() const;

    // Takes ownership; the index, or -1 when the list is full (the light is then deleted
    // with the argument, not taken).
    int32_t AddLight(std::unique_ptr<Light> light);
    void RemoveLight(int32_t index);
    int32_t RemoveAllLights();

    Camera* camera = nullptr;  // owned by the World
    FrameValues frame;         // of the frame being simulated or drawn
    std::unique_ptr<Light> sun;
    std::unique_ptr<Light> lights[MaxLights];
    int32_t lightCount = 0;
    Matrix4 worldToView;
    Matrix4 normalToView;
    Matrix4 viewToWorld;

private:
    HeightFunction heightSource_;
};

// The World's main light direction (zero when there is no directional sun).
Vector3 SunDirection(const Scene& scene);

#include "world/world.h"

#include "engine/engine.h"

World::~World() { camera = nullptr; }

void World::SetCamera(const Camera& newCamera) {
    ownedCamera_ = std::make_unique<Camera>(newCamera);
    camera = ownedCamera_.get();
}

void World::MakeSun() {
    const float ambient[4] = {0.6f, 0.6f, 0.8f, 1.0f};
    const float diffuse[4] = {0.8f, 0.8f, 0.6f, 1.0f};
    const int32_t intensityOnly = engine ? engine->UsesIntensityLighting() : 1;
    sun = std::make_unique<DirectionalLight>(intensityOnly, Normalized({1.0f, -0.5f, 1.0f}),
                                             diffuse, ambient);
}

void World::BeginView() {
    if (!camera) return;
    if (engine) camera->UpdateViewport(engine->GetWidth(), engine->GetHeight());
    worldToView.SetMultiply(camera->viewScale, camera->GetInverse());
    normalToView.SetNormalTransform(worldToView);
    viewToWorld.SetInvertScaled(worldToView);
}

#pragma once
#include <memory>

#include "shapes/scene.h"
#include "shapes/camera.h"

class Engine;

// The scene: camera, sun and further lights, this frame's view matrices and the terrain
// height query (through the Scene base), drawn with one engine.
class World : public Scene {
public:
    World() = default;
    explicit World(Engine* engine) : engine(engine), engine2(engine) {}
    ~World() override;

    // Deletes the current camera and keeps a copy of the given one.
    void SetCamera(const Camera& newCamera);
    // The sun: a directional light from above, travelling towards +x and +z, lit as the
    // engine lights (intensity only or colour).
    void MakeSun();
    // The view of this frame: viewport from the engine's size, the camera's inverse, and
    // worldToView, normalToView and viewToWorld from them.
    void BeginView();

    Engine* engine = nullptr;
    Engine* engine2 = nullptr;

private:
    std::unique_ptr<Camera> ownedCamera_;
};

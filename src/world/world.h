// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/vector3.h"
#include "shapes/camera.h"
#include "shapes/scene.h"
#include "world/outside_view.h"

class Engine;
class Landscape;
class Object;
struct ObjectInput;
class Shape;
class ShapeDrawable;
class Texture;

// One candidate of this frame's draw list.
struct DrawEntry {
    ShapeDrawable* drawable = nullptr;  // not owned
    float distance2 = 0;                // squared distance of its origin from the camera
    float size = 0;                     // radius² / distance2: how large it looks
    bool shadowOnly = false;            // outside the view, but its shadow is inside
};

// The scene: landscape, camera, sun and further lights, the objects and this frame's draw
// list. Simulates and draws one frame at a time.
class World : public Scene {
public:
    static constexpr int32_t MaxDrawEntries = 1024;
    static constexpr int32_t MaxObjects = 256;
    static constexpr int32_t ShadowIterations = 2;

    // A bare scene for tools and tests: no landscape, no objects, no shadow textures.
    World();
    explicit World(Engine* engine);
    // The scene of a run: landscape and world file, sun, fog colour, objects, camera, small
    // texture levels (world_construction.cpp).
    World(Engine* engine, const char* worldFileName, bool editorMode);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    // Deletes the objects and releases everything; never saves (that is Shutdown's job).
    ~World() override;

    // Stores the engine and the landscape, resets the view matrices, reads the object and
    // shadow budgets and loads the two shadow textures.
    void Init(Engine* drawingEngine, std::unique_ptr<Landscape> ownedLandscape);
    // Deletes the current camera and keeps a copy of the given one.
    void SetCamera(const Camera& newCamera);
    // The sun: a directional light from above, travelling towards +x and +z, lit as the
    // engine lights (intensity only or colour).
    void MakeSun();
    // Places the object at `position` and takes it into the list. When the list is full the
    // object is deleted and false returned.
    bool AddObject(std::unique_ptr<Object> object, const Vector3& position);

    // Every object's Simulate at the frame's time, then every object's CommitPlacement: all of
    // them see the placements of the previous frame. Returns the frame's values with the drop
    // factor of the object that carries the view (the one given when none tells it).
    FrameValues Simulate(const FrameValues& frameValues, float dt, const ObjectInput& input);
    // With a sound system: the listener at object 0, every object's sounds, then one commit.
    void UpdateSounds();
    void ReleaseSounds();
    // One frame at the frame's time and drop factor: camera at object 0 (or behind it in the
    // outside view), landscape, objects, shadows, shapes.
    void Draw(const FrameValues& frameValues);
    // Switches between the view from the seat and the outside view, in which object 0 is
    // drawn too. Nothing happens in editor mode or without a viewer.
    void ToggleOutsideView();
    bool OutsideViewOn() const { return outsideViewOn_; }
    // The view of this frame: viewport from the engine's size, the camera's inverse, and
    // worldToView, normalToView and viewToWorld from them.
    void BeginView();

    void AddToDrawList(ShapeDrawable& drawable) override;
    // The listed object at `index`, or null outside the list.
    Placement* ObjectPlacement(int32_t index) override;
    // Sorts the list, keeps the largest maxObjects entries, draws their shadows and them.
    void DrawObjects();

    // Casts a ray from `origin` along the light onto the terrain; `point` is the starting
    // guess on entry and the hit on return. False (point unchanged) unless the light is a
    // directional one pointing downward.
    bool ProjectToGround(const Vector3& origin, Vector3& point, const Light* light,
                         int32_t iterations) const;

    // Deletes the objects, saves the world file in editor mode, releases everything.
    void Shutdown();
    // The edits of an editor run to `<world file name>.recover`, best effort; the name
    // written, or empty when nothing was written.
    std::string SaveRecovery() const;

    Engine* engine = nullptr;
    Texture* shadowTexture = nullptr;   // counted: "data\shadowC.pac", blob shadows
    Texture* defaultTexture = nullptr;  // counted: "data\default.pac", projected shadows
    std::unique_ptr<Landscape> landscape;
    std::array<DrawEntry, MaxDrawEntries> drawList;
    int32_t drawCount = 0;
    int32_t maxObjects = 48;
    int32_t maxShadows = 32;
    std::array<std::unique_ptr<Object>, MaxObjects> objects;
    int32_t objectCount = 0;
    bool editorMode = false;
    std::string worldFileName;
    // An editor run writes its world back at the end; a played-back recording does not, so
    // the user's file (and the recording made against it) stays as it was.
    bool saveWorldAtExit = true;

private:
    // The frame's values for the scene's drawing and the landscape's waves and clouds.
    void SetFrameValues(const FrameValues& frameValues);
    void PlaceCameraAtViewer();
    OutsideView::GroundHeight CameraGround() const;
    void GatherObjects();
    void SortBySize(int32_t count);
    void DrawShadows(int32_t count);
    void DrawEntries(int32_t count);
    void DrawBlobShadow(const ShapeDrawable& drawable);
    void DrawProjectedShadow(ShapeDrawable& drawable);
    void MakeShadowShape(ShapeDrawable& drawable);
    void ProjectShadowShape(ShapeDrawable& drawable, const Vector3& groundPoint);
    void DrawShadowShape(const ShapeDrawable& drawable);
    void DeleteObjects();
    void Release();

    std::unique_ptr<Camera> ownedCamera_;
    bool outsideViewOn_ = false;
    OutsideView outsideView_;
};

// The draw budget's order: larger apparent size first; a NaN size counts as 0.
bool LargerOnScreen(const DrawEntry& a, const DrawEntry& b);
// Nearer first; a NaN distance counts as 0.
bool NearerFirst(const DrawEntry& a, const DrawEntry& b);
// The centre of the shape's bounding box, in its own space.
Vector3 BoundsCentre(const Shape& shape);
// The depth bias of a projected shadow's face at `level` (which falls from 64 by
// 64 / faceCount per face): level + 0.5 rounded to nearest, at least 1.
int32_t ShadowDepthBias(float level);

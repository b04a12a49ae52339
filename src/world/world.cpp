// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/world.h"

#include "core/settings.h"
#include "engine/engine.h"
#include "landscape/landscape.h"
#include "objects/object.h"
#include "shapes/polygon.h"
#include "sound/sound_interface.h"
#include "textures/texture_bank.h"

namespace {
constexpr char ShadowTextureName[] = "data\\shadowC.pac";
constexpr char DefaultTextureName[] = "data\\default.pac";

// Gives null when there is no engine or no texture bank, and Release hands such a pointer back
// unchanged.
Texture* LoadTexture(Engine* engine, const char* name) {
    TextBankRamp* bank = engine ? engine->GetTextureBank() : nullptr;
    return bank ? bank->Load(name) : nullptr;
}

// Nulling the pointer means a second Release does not release the same texture again.
void GiveBack(Engine* engine, Texture*& texture) {
    ReleaseTextureRef(engine, texture);
    texture = nullptr;
}
}  // namespace

World::World() = default;

World::World(Engine* drawingEngine) : engine(drawingEngine) {}

World::~World() {
    // Objects are deleted before Release takes away the landscape, lights and camera.
    DeleteObjects();
    Release();
}

void World::Init(Engine* drawingEngine, std::unique_ptr<Landscape> ownedLandscape) {
    engine = drawingEngine;
    landscape = std::move(ownedLandscape);
    worldToView.SetIdentity();
    normalToView.SetIdentity();
    viewToWorld.SetIdentity();
    if (Landscape* ground = landscape.get()) {
        // The lambda keeps a raw pointer to the landscape, so it stays valid only while landscape
        // owns it. Release clears the source before resetting the landscape.
        SetHeightSource([ground](float x, float z, float* slopeX, float* slopeZ) {
            return ground->HeightAt(x, z, slopeX, slopeZ);
        });
    } else {
        SetHeightSource(nullptr);
    }
    // The limits are copied once, so later changes to settings take effect only after the next
    // Init.
    maxObjects = settings.maxObjects;
    maxShadows = settings.maxShadows;
    shadowTexture = LoadTexture(engine, ShadowTextureName);
    defaultTexture = LoadTexture(engine, DefaultTextureName);
}

void World::SetCamera(const Camera& newCamera) {
    // The world keeps its own copy. Any earlier camera pointer is replaced, and the old owned copy
    // is freed.
    ownedCamera_ = std::make_unique<Camera>(newCamera);
    camera = ownedCamera_.get();
}

void World::MakeSun() {
    const float ambient[4] = {0.6f, 0.6f, 0.8f, 1.0f};
    const float diffuse[4] = {0.8f, 0.8f, 0.6f, 1.0f};
    const int32_t intensityOnly = engine ? engine->UsesIntensityLighting() : 1;
    // The direction points down (y -0.5), so ProjectToGround accepts it for shadows. Without an
    // engine, intensityOnly is 1.
    sun = std::make_unique<DirectionalLight>(intensityOnly, Normalized({1.0f, -0.5f, 1.0f}),
                                             diffuse, ambient);
}

bool World::AddObject(std::unique_ptr<Object> object, const Vector3& position) {
    if (!object) return false;
    object->SetPosition(position);
    // The position is set before the capacity check. When the list is full, the object is
    // destroyed on return and the call gives false.
    if (objectCount >= MaxObjects) return false;
    objects[size_t(objectCount++)] = std::move(object);
    return true;
}

FrameValues World::Simulate(const FrameValues& frameValues, float dt, const ObjectInput& input) {
    SetFrameValues(frameValues);
    // Every object runs Simulate before any object runs CommitPlacement.
    for (int32_t i = 0; i < objectCount; ++i)
        if (objects[size_t(i)]) objects[size_t(i)]->Simulate(dt, input);
    for (int32_t i = 0; i < objectCount; ++i)
        if (objects[size_t(i)]) objects[size_t(i)]->CommitPlacement(dt);
    // The outside view follows object 0 after its placement has been committed this step.
    if (outsideViewOn_ && objectCount > 0 && objects[0])
        outsideView_.Follow(objects[0]->transform, dt, CameraGround());
    // When several objects report a texture drop factor, the last one wins. With none, the
    // incoming value is kept.
    FrameValues simulated = frameValues;
    for (int32_t i = 0; i < objectCount; ++i)
        if (objects[size_t(i)])
            if (const std::optional<float> drop = objects[size_t(i)]->TextureDropFactor())
                simulated.textureDropFactor = *drop;
    return simulated;
}

void World::SetFrameValues(const FrameValues& frameValues) {
    frame = frameValues;
    if (landscape) landscape->timeSeconds = frameValues.timeSeconds;
}

void World::ToggleOutsideView() {
    // In editor mode, or with no object 0, the toggle does nothing.
    if (editorMode || objectCount == 0 || !objects[0]) return;
    outsideViewOn_ = !outsideViewOn_;
    // Turning the view on snaps the camera at once, so it does not swing in from a stale spot.
    if (outsideViewOn_) outsideView_.Snap(objects[0]->transform, CameraGround());
}

OutsideView::GroundHeight World::CameraGround() const {
    // The returned function keeps this, so it must not be called after the World is gone.
    return [this](float x, float z) { return HeightAt(x, z); };
}

Placement* World::ObjectPlacement(int32_t index) {
    if (index < 0 || index >= objectCount) return nullptr;
    return objects[size_t(index)].get();
}

void World::UpdateSounds() {
    if (!soundSystem) return;
    if (objectCount > 0 && objects[0]) {
        Object& viewer = *objects[0];
        const Matrix4& t = viewer.transform;
        // The third column is the viewer's forward axis and the second its up axis. A null
        // velocity is sent as zero.
        const Vector3 front{t.m[0][2], t.m[1][2], t.m[2][2]};
        const Vector3 top{t.m[0][1], t.m[1][1], t.m[2][1]};
        const Vector3* velocity = viewer.GetVelocity();
        soundSystem->SetListener(t.Translation(), velocity ? *velocity : Vector3{}, front, top);
    }
    for (int32_t i = 0; i < objectCount; ++i)
        if (objects[size_t(i)]) objects[size_t(i)]->UpdateSound();
    // Settings are committed once, after the listener and every object's sound have been updated.
    soundSystem->CommitSettings();
}

void World::ReleaseSounds() {
    for (int32_t i = 0; i < objectCount; ++i)
        if (objects[size_t(i)]) objects[size_t(i)]->ReleaseSound();
}

void World::Draw(const FrameValues& frameValues) {
    if (!engine || !camera) return;
    SetFrameValues(frameValues);
    PlaceCameraAtViewer();
    // The draw list starts empty each frame. AddToDrawList fills it during GatherObjects.
    drawCount = 0;
    // BeginView must come after the camera is placed and before the landscape and objects, which
    // use the new view matrices.
    BeginView();
    if (landscape) landscape->Draw(*engine, *this, ClipAll);
    GatherObjects();
    DrawObjects();
}

void World::BeginView() {
    if (!camera) return;
    if (engine) camera->UpdateViewport(engine->GetWidth(), engine->GetHeight());
    // normalToView and viewToWorld are both derived from worldToView, so they must be set after
    // it.
    worldToView.SetMultiply(camera->viewScale, camera->GetInverse());
    normalToView.SetNormalTransform(worldToView);
    viewToWorld.SetInvertScaled(worldToView);
}

void World::PlaceCameraAtViewer() {
    if (objectCount == 0 || !objects[0]) return;
    Object& viewer = *objects[0];
    if (outsideViewOn_) {
        camera->SetTransform(outsideView_.CameraTransform(viewer.transform));
    } else {
        Vector3 eye;
        // Inside the viewer, the camera takes the viewer's orientation and is placed at the
        // negated eye offset, carried through the viewer's transform.
        viewer.GetEyeOffset(eye);
        camera->SetTransform(viewer.transform);
        camera->SetPosition(TransformPoint(viewer.transform, Negated(eye)));
    }
    // The velocity is read without a null check.
    camera->velocity = *viewer.GetVelocity();
}

void World::GatherObjects() {
    // Outside editor mode object 0 carries the viewpoint: the viewer sits inside it, unless
    // the outside view looks at it.
    for (int32_t i = editorMode || outsideViewOn_ ? 0 : 1; i < objectCount; ++i)
        if (objects[size_t(i)]) AddToDrawList(*objects[size_t(i)]);
}

void World::Shutdown() {
    DeleteObjects();
    // The world is saved only in editor mode with saving on, a file name and a landscape. Objects
    // are already deleted by this point.
    if (editorMode && saveWorldAtExit && !worldFileName.empty() && landscape)
        landscape->SaveWorld(worldFileName.c_str());
    Release();
}

std::string World::SaveRecovery() const {
    // Gives the name written, or an empty string when nothing is saved or the save fails.
    if (!editorMode || worldFileName.empty() || !landscape) return {};
    std::string name = worldFileName + ".recover";
    return landscape->TrySaveWorld(name.c_str()) ? name : std::string();
}

void World::DeleteObjects() {
    // Only slots below objectCount are reset.
    for (int32_t i = 0; i < objectCount; ++i) objects[size_t(i)].reset();
    objectCount = 0;
}

void World::Release() {
    RemoveAllLights();
    sun.reset();
    // The camera pointer is cleared before the owned copy is freed, so it never points at freed
    // memory.
    camera = nullptr;
    ownedCamera_.reset();
    GiveBack(engine, shadowTexture);
    GiveBack(engine, defaultTexture);
    // The height source reads the landscape: it goes first.
    SetHeightSource(nullptr);
    landscape.reset();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The one World of a run, built in a fixed order once the engine exists.
#include "core/settings.h"
#include "engine/engine.h"
#include "landscape/landscape.h"
#include "objects/editor_cursor.h"
#include "objects/follower_helicopter.h"
#include "objects/object.h"
#include "objects/player_helicopter.h"
#include "objects/tank.h"
#include "textures/texture_bank.h"
#include "world/world.h"

namespace {
// Start points 20 apart along z near the middle of the map, 100 up; each object's own
// simulation takes it from there.
constexpr Vector3 ViewerStart{2525.0f, 100.0f, 2925.0f};
constexpr Vector3 FollowerStart{2525.0f, 100.0f, 2945.0f};
constexpr Vector3 TankStart{2525.0f, 100.0f, 2965.0f};
constexpr float CameraNear = 0.1f;
// Tangents of the half-angles of a 4 : 3 view (about 35.0 and 27.7 degrees).
constexpr float CameraFovX = 0.7f;
constexpr float CameraFovY = 0.525f;

// Distant terrain fades into the light blue the frame is cleared with.
void SetFog(Engine& engine) {
    const float fog[4] = {0.5f, 0.8f, 0.9f, 1.0f};
    for (int i = 0; i < 4; ++i) engine.fogColor[i] = fog[i];
    engine.SetFogColor(engine.fogColor);
}

// The viewer is object 0; in play mode the follower is object 1, which the tank chases.
void AddObjects(World& world) {
    if (world.editorMode) {
        world.AddObject(std::make_unique<EditorCursor>(world.engine, world.landscape.get()), ViewerStart);
        return;
    }
    world.AddObject(std::make_unique<PlayerHelicopter>(world.engine, &world), ViewerStart);
    world.AddObject(std::make_unique<FollowerHelicopter>(world.engine, &world), FollowerStart);
    world.AddObject(std::make_unique<Tank>(world.engine, &world), TankStart);
}
}  // namespace

World::World(Engine* drawingEngine, const char* fileName, bool editor)
    : worldFileName(fileName ? fileName : "") {
    Init(drawingEngine, std::make_unique<Landscape>(drawingEngine, worldFileName.c_str(), editor));
    objectCount = 0;
    editorMode = editor;
    MakeSun();
    if (engine) SetFog(*engine);

    AddObjects(*this);

    Camera start;
    Object& viewer = *objects[0];
    start.SetTransform(viewer.transform);
    start.velocity = *viewer.GetVelocity();
    start.SetProjection(CameraNear, settings.landscapeVisibility, CameraFovX, CameraFovY);
    SetCamera(start);

    if (TextBankRamp* bank = engine ? engine->GetTextureBank() : nullptr) bank->PreloadSmallLevels();
}

// The one World of a run, built in a fixed order once the engine exists.
#include "core/settings.h"
#include "engine/engine.h"
#include "landscape/landscape.h"
#include "objects/editor_cursor.h"
#include "objects/object.h"
#include "textures/texture_bank.h"
#include "world/world.h"

namespace {
constexpr Vector3 ViewerStart{2525.0f, 100.0f, 2925.0f};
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
}  // namespace

World::World(Engine* drawingEngine, const char* fileName, bool editor)
    : worldFileName(fileName ? fileName : "") {
    auto* ground = new Landscape(drawingEngine, worldFileName.c_str(), editor);
    Init(drawingEngine, ground);
    engine2 = drawingEngine;
    objectCount = 0;
    editorMode = editor;
    MakeSun();
    if (engine) SetFog(*engine);

    // The vehicles of a play run are not built yet: both modes start with the cursor, which
    // carries the viewpoint (and is drawn only in editor mode).
    AddObject(new EditorCursor(engine, landscape.get()), ViewerStart);

    Camera start;
    Object& viewer = *objects[0];
    start.transform = viewer.transform;
    start.inverseDirty = true;
    start.velocity = *viewer.GetVelocity();
    start.SetProjection(CameraNear, settings.landscapeVisibility, CameraFovX, CameraFovY);
    SetCamera(start);

    if (TextBankRamp* bank = engine ? engine->GetTextureBank() : nullptr) bank->PreloadSmallLevels();
}

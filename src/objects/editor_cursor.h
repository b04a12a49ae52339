// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "core/matrix4.h"
#include "core/vector3.h"
#include "objects/input_state.h"
#include "objects/object.h"
#include "objects/world_tools.h"

class Engine;
class Landscape;

// The marker that carries the viewpoint in editor mode: flown over the landscape with the
// keyboard and mouse, it moves, turns, copies, exchanges and deletes placed shapes (mode 0),
// moves road nodes (mode 1), shapes the terrain with brushes (mode 2) and paints it (mode 3);
// in every mode it selects, copies and pastes regions and shows the map (WorldTools).
class EditorCursor : public Object {
public:
    static constexpr int32_t ObjectMode = 0;
    static constexpr int32_t NetMode = 1;
    static constexpr int32_t LandMode = 2;
    static constexpr int32_t PaintMode = 3;
    static constexpr int32_t ModeCount = 4;

    EditorCursor(Engine* engine, Landscape* landscape);

    void Simulate(float dt, const ObjectInput& input) override;
    void UpdateSound() override {}
    void ReleaseSound() override {}
    // The camera sits viewDistance units behind the cursor.
    Vector3& GetEyeOffset(Vector3& out) override;

    float yaw = 0;
    float pitch = 0.5f;       // positive looks down
    float viewDistance = 50;  // 0 .. 500
    float hoverHeight = 1;    // above the terrain, −5 .. 500
    int32_t editMode = ObjectMode;
    // Set by every frame that changed the world (a land stroke only when it changed what the
    // world file holds); the editor's history clears it once it has taken the change.
    bool worldEdited = false;
    WorldTools tools;

private:
    // What one Simulate works out before it writes pending.
    struct Step {
        explicit Step(const ObjectInput& frameInput) : input(frameInput) {}
        const ObjectInput& input;
        float dt = 0;
        float yawRate = 0;
        float pitchRate = 0;
        Vector3 move;  // cursor axes, units per second
        bool edited = false;
        bool landUnchanged = false;  // a land stroke's frame that changed nothing the world saves
        Vector3 committed;           // the committed position, where edits look for things
        Vector3 position;            // the next position
        float speed = 0;
        ShapeDrawable* nearestObject = nullptr;
    };

    ShapeDrawable* NearestObject(const Vector3& p) const;

    void ApplyMouse(Step& step);
    void DragWithLeftButton(Step& step);
    void DragWithRightButton(Step& step);
    void MoveObject(Step& step);
    void TurnAndLiftObject(Step& step);
    void PutBackAt(std::unique_ptr<ShapeDrawable> object, const Vector3& at, Step& step);
    void MoveRoadNode(Step& step);
    void LiftRoadNode(Step& step);
    void RaiseVertex(Step& step);
    void BrushTerrain(Step& step);
    void StrokeWhileGliding(Step& step, bool paint);
    void PickSlot(Step& step);
    void MapMouse(Step& step);
    void SnapToVertex(Step& step, int32_t gx, int32_t gz, float refreshRadius, bool heightsChanged);
    // False when the height stays (nothing added, or held at the limits).
    bool AddToHeight(int32_t z, int32_t x, int64_t amount);
    Vector3 MouseGroundOffset(const InputState& in) const;

    void ApplyKeys(Step& step, float dt);
    void HandleKeyPresses(Step& step);
    void HandleObjectKey(Step& step, int32_t key);
    void HandleModeKey(int32_t key);
    void HandleToolKey(Step& step, int32_t key);
    void ExchangeShape(Step& step, int32_t direction);
    void CopyShape(const Step& step);
    void DeleteObject(Step& step);

    void UpdatePosition(Step& step, float dt);

    Landscape* landscape_;
    bool strokeHeld_ = false;  // a button was down last frame: this frame goes on with its stroke
    // One flag per key code: set while the action of a held key has run, so that a key acts
    // once per press. Cleared for every key that is up.
    std::array<bool, 256> keysHandled_{};
};

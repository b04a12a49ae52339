// SPDX-License-Identifier: GPL-3.0-or-later
#include "objects/editor_cursor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/report_error.h"
#include "landscape/landscape.h"
#include "objects/input_state.h"
#include "platform/key_codes.h"
#include "shapes/shape.h"

namespace {

constexpr const char* CursorShapeFile = "data3d\\kursor.p3d";

constexpr float WalkSpeed = 100;  // keyboard speed, units per second
constexpr float RunSpeed = 400;   // with Shift
constexpr float MaxViewDistance = 500;
constexpr float MaxHoverHeight = 500;
constexpr float MinHoverHeight = -5;
constexpr float ViewDistanceKeyRate = 5;  // units per second with Ctrl and Up or Down
constexpr float TurnKeyRate = 1;          // radians per second
constexpr float HoverRateFactor = 0.25f;  // of the speed, with A or Z
// The mouse moves things by a share of the view distance, so edits keep pace with the view.
constexpr float MouseMoveFactor = 0.0033333334f;
constexpr float MouseLiftFactor = 0.0016666667f;
constexpr float MouseRoadLiftFactor = 0.016666668f;
constexpr float MouseTurnFactor = 0.01f;
constexpr float MouseViewFactor = 0.1f;
constexpr float MouseHeightFactor = 0.25f;
constexpr float SearchRadius = 100;
constexpr float VertexRefreshRadius = 100;
constexpr float BrushRefreshRadius = 200;
constexpr int32_t BrushReach = 2;  // vertices on each side of the centre

Ref<Shape> LoadCursorShape(Engine* engine) {
    Ref<Shape> shape = Ref<Shape>::Adopt(new Shape);
    shape->Load(engine, CursorShapeFile);
    return shape;
}

Matrix4 Orientation(float yaw, float pitch) {
    Matrix4 turn, tilt, r;
    turn.SetRotationY(yaw);
    tilt.SetRotationX(pitch);
    r.SetMultiply(turn, tilt);
    return r;
}

bool InsideGrid(int32_t i) { return i >= 0 && i < Landscape::GridSize; }

// A drawable whose position leaves the grid is listed in no cell and lost to the editor, so
// dragged shapes stop at the edge: the largest coordinate whose CellIndex is still 127.
float KeepOnMap(float v) {
    static const float edge =
        std::nextafter(float(Landscape::GridSize * Landscape::CellSize), 0.0f);
    return std::min(std::max(v, 0.0f), edge);
}

// The non-empty cache slot after (direction 1) or before (−1) the slot holding `shape`, or −1.
int32_t NeighbourSlot(const Ref<Shape> (&cache)[Landscape::CacheSlots], const Shape* shape,
                      int32_t direction) {
    constexpr int32_t slots = Landscape::CacheSlots;
    auto inside = [](int32_t slot) { return slot >= 0 && slot < slots; };
    int32_t slot = direction > 0 ? 0 : slots - 1;
    while (inside(slot) && cache[slot].Get() != shape) slot += direction;
    if (!inside(slot)) return -1;
    do slot += direction;
    while (inside(slot) && !cache[slot]);
    return inside(slot) ? slot : -1;
}

}  // namespace

EditorCursor::EditorCursor(Engine* engine, Landscape* landscape)
    : Object(LoadCursorShape(engine).Get()), tools(*landscape), landscape_(landscape) {
    // The first frame already looks down at the start pitch.
    transform.SetRotationPart(Orientation(yaw, pitch));
    inverseDirty = true;
}

ShapeDrawable* EditorCursor::NearestObject(const Vector3& p) const {
    return landscape_->FindNearestPlaced(p, SearchRadius, Landscape::NamedShapes);
}

Vector3& EditorCursor::GetEyeOffset(Vector3& out) {
    out = {0, 0, viewDistance};
    return out;
}

void EditorCursor::Simulate(float dt, const ObjectInput& input) {
    Step step{input};
    step.dt = dt;
    step.committed = transform.Translation();
    step.position = step.committed;
    step.speed = input.state.shiftKey ? RunSpeed : WalkSpeed;
    step.nearestObject = NearestObject(step.committed);

    ApplyMouse(step);
    ApplyKeys(step, dt);
    HandleKeyPresses(step);
    yaw += step.yawRate * dt;
    pitch += step.pitchRate * dt;
    UpdatePosition(step, dt);
    if (step.edited && !step.landUnchanged) worldEdited = true;

    pending.SetRotationPart(Orientation(yaw, pitch));
    pending.SetTranslationPart(step.position);
}

// ---- Mouse ----

void EditorCursor::ApplyMouse(Step& step) {
    const InputState& in = step.input.state;
    if (tools.MapShown()) {
        MapMouse(step);
    } else if (in.ctrlKey) {
        viewDistance += MouseViewFactor * float(in.mouseDY);
        viewDistance = std::clamp(viewDistance, 0.0f, MaxViewDistance);
        step.yawRate = MouseViewFactor * float(in.mouseDX);
    } else if (in.mouseLeft) {
        DragWithLeftButton(step);
    } else if (in.mouseRight) {
        DragWithRightButton(step);
    } else {
        const Vector3 o = MouseGroundOffset(in);
        step.position = {step.position.x + o.x, step.position.y + o.y, step.position.z + o.z};
    }
    strokeHeld_ = in.mouseLeft || in.mouseRight;
}

// While the map is shown the mouse moves its pointer, and a click takes the cursor there.
void EditorCursor::MapMouse(Step& step) {
    const InputState& in = step.input.state;
    tools.MovePointer(in.mouseDX, in.mouseDY);
    if (in.mouseLeft && !strokeHeld_) {
        const float x = KeepOnMap(tools.pointerX * float(Landscape::CellSize));
        const float z = KeepOnMap(tools.pointerZ * float(Landscape::CellSize));
        step.position = {x, landscape_->HeightAt(x, z), z};
    }
}

void EditorCursor::DragWithLeftButton(Step& step) {
    const bool raising = tools.brush.kind == BrushKind::RaiseLower;
    switch (editMode) {
    case ObjectMode: MoveObject(step); break;
    case NetMode: MoveRoadNode(step); break;
    case LandMode: raising ? RaiseVertex(step) : StrokeWhileGliding(step, false); break;
    case PaintMode: StrokeWhileGliding(step, true); break;
    default: break;
    }
}

void EditorCursor::DragWithRightButton(Step& step) {
    const bool raising = tools.brush.kind == BrushKind::RaiseLower;
    switch (editMode) {
    case ObjectMode: TurnAndLiftObject(step); break;
    case NetMode: LiftRoadNode(step); break;
    case LandMode: raising ? BrushTerrain(step) : StrokeWhileGliding(step, false); break;
    case PaintMode: PickSlot(step); break;
    default: break;
    }
}

// The mouse motion as a ground offset in the cursor's heading, larger when the camera is
// farther away.
Vector3 EditorCursor::MouseGroundOffset(const InputState& in) const {
    const float k = viewDistance * MouseMoveFactor;
    Matrix4 heading;
    heading.SetRotationY(yaw);
    const Vector3 motion{float(in.mouseDX) * k, 0, -float(in.mouseDY) * k};
    return RotateVector(heading, motion);
}

void EditorCursor::MoveObject(Step& step) {
    ShapeDrawable* object = step.nearestObject;
    if (!object) return;
    Vector3 at = object->transform.Translation();
    const float lift = at.y - landscape_->HeightAt(at.x, at.z);
    const Vector3 o = MouseGroundOffset(step.input.state);
    std::unique_ptr<ShapeDrawable> taken = landscape_->TakeDrawable(object);
    at.x = KeepOnMap(at.x + o.x);
    at.z = KeepOnMap(at.z + o.z);
    at.y = landscape_->HeightAt(at.x, at.z) + lift;
    PutBackAt(std::move(taken), at, step);
}

void EditorCursor::TurnAndLiftObject(Step& step) {
    ShapeDrawable* object = step.nearestObject;
    if (!object) return;
    Vector3 at = object->transform.Translation();
    const float lift = at.y - landscape_->HeightAt(at.x, at.z);
    const InputState& in = step.input.state;
    // A turn about the shape's own up axis, re-orthonormalised.
    Matrix4 turn, turned;
    turn.SetRotationY(MouseTurnFactor * float(in.mouseDX));
    turned.SetMultiply(object->transform, turn);
    const Vector3 forward{turned.m[0][2], turned.m[1][2], turned.m[2][2]};
    const Vector3 up{turned.m[0][1], turned.m[1][1], turned.m[2][1]};
    object->transform.SetDirectionAndUp(forward, up);
    std::unique_ptr<ShapeDrawable> taken = landscape_->TakeDrawable(object);
    at.y = landscape_->HeightAt(at.x, at.z) + lift -
           float(in.mouseDY) * viewDistance * MouseLiftFactor;
    PutBackAt(std::move(taken), at, step);
}

// Lists a shape taken off the landscape again at its new place; the cursor follows it.
void EditorCursor::PutBackAt(std::unique_ptr<ShapeDrawable> object, const Vector3& at, Step& step) {
    if (!object) return;
    object->SetPosition(at);
    step.nearestObject = landscape_->PlaceDrawable(std::move(object));
    step.position = at;
    step.edited = true;
}

void EditorCursor::MoveRoadNode(Step& step) {
    if (!landscape_->FindNearestPlaced(step.committed, SearchRadius, Landscape::RoadPieces)) return;
    const float k = viewDistance * MouseMoveFactor;
    const float across = float(step.input.state.mouseDX) * k;
    const float along = float(step.input.state.mouseDY) * k;
    const Matrix4& t = transform;
    // Across along the cursor's right axis, along its forward axis flattened to the ground.
    const Vector3 d{across * t.m[0][0] - along * t.m[0][2], 0,
                    across * t.m[2][0] - along * t.m[2][2]};
    step.position = landscape_->MoveNearestNode(step.committed, d);
    step.edited = true;
}

void EditorCursor::LiftRoadNode(Step& step) {
    if (!landscape_->FindNearestPlaced(step.committed, SearchRadius, Landscape::RoadPieces)) return;
    const Vector3 d{0, -float(step.input.state.mouseDY) * viewDistance * MouseRoadLiftFactor, 0};
    step.position = landscape_->MoveNearestNode(step.committed, d);
    step.edited = true;
}

// ---- Terrain ----

namespace {
int32_t NearestVertex(float v) {
    return int32_t(lrintf(v * (1.0f / float(Landscape::CellSize))));
}
}  // namespace

bool EditorCursor::AddToHeight(int32_t z, int32_t x, int64_t amount) {
    // Heights outside 0..MaxHeight would not survive a save.
    int16_t& h = landscape_->Height(z, x);
    const int16_t before = h;
    h = int16_t(std::clamp<int64_t>(int64_t(h) + amount, 0, Landscape::MaxHeight));
    return h != before;
}

void EditorCursor::RaiseVertex(Step& step) {
    const int32_t gx = NearestVertex(step.committed.x);
    const int32_t gz = NearestVertex(step.committed.z);
    const bool changed =
        InsideGrid(gx) && InsideGrid(gz) && AddToHeight(gz, gx, lrintf(MouseHeightFactor * float(step.input.state.mouseDY)));
    SnapToVertex(step, gx, gz, VertexRefreshRadius, changed);
}

// Raises the vertices around the nearest one by the brush's bell (at its default size the
// cosine bell two vertices wide).
void EditorCursor::BrushTerrain(Step& step) {
    const int32_t gx = NearestVertex(step.committed.x);
    const int32_t gz = NearestVertex(step.committed.z);
    const float lift = float(step.input.state.mouseDY) * MouseHeightFactor;
    const bool changed = tools.BrushFrame(gz, gx, !strokeHeld_, lift, 0);
    SnapToVertex(step, gx, gz, BrushRefreshRadius + float((tools.brush.radius - BrushReach) * Landscape::CellSize),
                 changed);
}

// The brushes that work over time, and painting: the cursor glides with the mouse as it does
// without a button, and the brush works where it is.
void EditorCursor::StrokeWhileGliding(Step& step, bool paint) {
    const InputState& in = step.input.state;
    const int32_t gx = NearestVertex(step.committed.x);
    const int32_t gz = NearestVertex(step.committed.z);
    const bool starting = !strokeHeld_;
    if (paint) {
        worldEdited |= tools.PaintFrame(gz, gx, starting);
    } else {
        const bool changed = tools.BrushFrame(gz, gx, starting, 0, step.dt);
        const bool shapesMoved =
            landscape_->RefreshArea(float(gx * Landscape::CellSize), float(gz * Landscape::CellSize),
                                    float(tools.brush.radius * Landscape::CellSize) + VertexRefreshRadius);
        worldEdited |= changed || shapesMoved;
    }
    const Vector3 o = MouseGroundOffset(in);
    step.position = {step.position.x + o.x, step.position.y, step.position.z + o.z};
}

void EditorCursor::PickSlot(Step& step) {
    tools.PickSlot(step.committed.x, step.committed.z);
}

// The cursor goes to the vertex in any case; the stroke's frame is an edit only when it
// changed what the world saves (a stroke held still changes nothing).
void EditorCursor::SnapToVertex(Step& step, int32_t gx, int32_t gz, float refreshRadius, bool heightsChanged) {
    const float x = float(gx * Landscape::CellSize);
    const float z = float(gz * Landscape::CellSize);
    step.position = {x, landscape_->HeightAt(x, z), z};
    const bool shapesMoved = landscape_->RefreshArea(x, z, refreshRadius);
    step.edited = true;
    step.landUnchanged = !heightsChanged && !shapesMoved;
}

// ---- Keys ----

void EditorCursor::ApplyKeys(Step& step, float dt) {
    const InputState& in = step.input.state;
    const float s = step.speed;
    if (in.ctrlKey) {
        if (in.leftKey) step.yawRate += TurnKeyRate;
        if (in.rightKey) step.yawRate -= TurnKeyRate;
        if (in.upKey) viewDistance += ViewDistanceKeyRate * dt;
        if (in.downKey) viewDistance -= ViewDistanceKeyRate * dt;
        viewDistance = std::clamp(viewDistance, 0.0f, MaxViewDistance);
    } else {
        if (in.leftKey) step.move.x -= s / 2;
        if (in.rightKey) step.move.x += s / 2;
        if (in.upKey) step.move.z += s;
        if (in.downKey) step.move.z -= s;
    }
    if (in.pageDownKey) step.pitchRate = TurnKeyRate;
    if (in.pageUpKey) step.pitchRate -= TurnKeyRate;
    if (in.altLeftKey) step.move.x -= s / 2;
    if (in.altRightKey) step.move.x += s / 2;
    if (in.aKey) hoverHeight = std::min(hoverHeight + HoverRateFactor * s * dt, MaxHoverHeight);
    if (in.zKey) hoverHeight = std::max(hoverHeight - HoverRateFactor * s * dt, MinHoverHeight);
}

// Every key acts once per press, in ascending key code order.
void EditorCursor::HandleKeyPresses(Step& step) {
    for (int32_t key = 0; key < 256; ++key) {
        if (!IsKeyDown(step.input.keys, uint8_t(key))) {
            keysHandled_[size_t(key)] = false;
            continue;
        }
        if (keysHandled_[size_t(key)]) continue;
        keysHandled_[size_t(key)] = true;
        HandleObjectKey(step, key);
        HandleModeKey(key);
        HandleToolKey(step, key);
    }
}

void EditorCursor::HandleObjectKey(Step& step, int32_t key) {
    if (!step.nearestObject) return;
    switch (key) {
    case KeyPad9: ExchangeShape(step, 1); break;
    case KeyPad3: ExchangeShape(step, -1); break;
    case KeyPad0: CopyShape(step); break;
    case KeyPadDecimal: DeleteObject(step); break;
    default: break;
    }
}

void EditorCursor::HandleModeKey(int32_t key) {
    switch (key) {
    case KeyF1: editMode = ObjectMode; break;
    case KeyF2:
        editMode = NetMode;
        Trace("Nets");
        break;
    case KeyF3:
        editMode = LandMode;
        Trace("Land");
        break;
    case KeyF4:
        editMode = PaintMode;
        Trace("Paint");
        break;
    default: break;
    }
}

void EditorCursor::HandleToolKey(Step& step, int32_t key) {
    const bool shift = step.input.state.shiftKey;
    const Vector3& c = step.committed;
    switch (key) {
    case KeyB:
        if (editMode == PaintMode)
            tools.autoPaint = !tools.autoPaint;
        else
            tools.NextBrushKind();
        break;
    case KeyLeftBracket: shift ? tools.ChangeStrength(-1) : tools.ChangeRadius(-1); break;
    case KeyRightBracket: shift ? tools.ChangeStrength(1) : tools.ChangeRadius(1); break;
    case KeyG: tools.ToggleFalloff(); break;
    case KeyComma: tools.StepSlot(-1); break;
    case KeyPeriod: tools.StepSlot(1); break;
    case KeyS: tools.SetCorner(c.x, c.z); break;
    case KeyC: tools.Copy(); break;
    case KeyP:
        if (tools.Paste(c.x, c.z)) worldEdited = true;
        // Later keys of the frame must not touch a shape the paste replaced.
        step.nearestObject = NearestObject(c);
        break;
    case KeyT: tools.Turn(); break;
    case KeyY: tools.Mirror(); break;
    case KeyK: tools.ToggleHeights(); break;
    case KeyW: tools.SavePiece(); break;
    case KeyL: tools.NextPiece(); break;
    case KeyM: tools.ToggleMap(c.x, c.z); break;
    default: break;
    }
}

// Replaces the nearest shape by the next (direction 1) or previous (−1) Shape of the cache.
// A Shape that is not in the cache has no neighbour there: nothing happens.
void EditorCursor::ExchangeShape(Step& step, int32_t direction) {
    ShapeDrawable* object = step.nearestObject;
    const int32_t slot = NeighbourSlot(landscape_->shapeCache, object->shape.Get(), direction);
    if (slot < 0) return;

    const Vector3 at = object->transform.Translation();
    const float angle = Landscape::HeadingDegrees(object->transform);
    landscape_->TakeDrawable(object).reset();  // the drawable is deleted
    landscape_->PlaceShape(at, angle, landscape_->shapeCache[slot], nullptr);
    worldEdited = true;
    // Later keys of the frame must not touch the deleted drawable.
    step.nearestObject = NearestObject(step.committed);
}

void EditorCursor::CopyShape(const Step& step) {
    ShapeDrawable* object = step.nearestObject;
    const Vector3& c = step.committed;
    const Vector3 at{c.x, landscape_->HeightAt(c.x, c.z), c.z};
    landscape_->PlaceShape(at, Landscape::HeadingDegrees(object->transform), object->shape, nullptr);
    worldEdited = true;
}

void EditorCursor::DeleteObject(Step& step) {
    landscape_->TakeDrawable(step.nearestObject).reset();  // the drawable is deleted
    worldEdited = true;
    // Later keys of the frame must not touch the deleted drawable.
    step.nearestObject = NearestObject(step.committed);
}

// ---- Position ----

void EditorCursor::UpdatePosition(Step& step, float dt) {
    Vector3& p = step.position;
    if (step.edited) {
        // The cursor hovers above whatever the edit produced.
        p.y = hoverHeight + p.y;
        return;
    }
    velocity = RotateVector(transform, step.move);
    p.x += velocity.x * dt;
    p.z += velocity.z * dt;
    p.y = landscape_->HeightAt(p.x, p.z) + hoverHeight;
}

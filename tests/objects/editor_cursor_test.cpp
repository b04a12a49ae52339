// SPDX-License-Identifier: GPL-3.0-or-later
// The editor cursor on an empty flat landscape, driven by a frame's input as the World hands
// it over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "data_dir.h"
#include "landscape/landscape.h"
#include "objects/editor_cursor.h"
#include "objects/input_state.h"
#include "platform/key_codes.h"
#include "shapes/test_engine.h"

namespace {

// The turn about the vertical axis of a placement, in radians.
float Heading(const Matrix4& m) { return std::atan2(-m.m[0][2], m.m[2][2]); }

// Each case runs against a new Landscape and EditorCursor over a RecordingEngine. The cursor
// starts at (1000, 1000), one unit above the ground.
class EditorCursorTest : public ::testing::Test {
protected:
    // Enters the data directory once for the whole suite. The static handle keeps it entered until
    // TearDownTestSuite resets it.
    static void SetUpTestSuite() {
        ASSERT_TRUE(EnterDataDirectory(inData_));
    }
    static void TearDownTestSuite() { inData_.reset(); }

    // Table-driven tests call SetUp at the start of each row. Resetting the cursor before the
    // landscape is replaced means the cursor never outlives the landscape pointer it was given.
    void SetUp() override {
        input_ = {};
        // A fresh world for every case (table rows call SetUp again).
        cursor_.reset();
        landscape_ = std::make_unique<Landscape>(&engine_);
        cursor_ = std::make_unique<EditorCursor>(&engine_, landscape_.get());
        MoveCursorTo(1000, 1000);
    }

    // Puts the cursor at ground height plus one, which matches the default hoverHeight.
    // inverseDirty is raised together with the changed transform.
    void MoveCursorTo(float x, float z) {
        cursor_->transform.SetTranslationPart({x, landscape_->HeightAt(x, z) + 1, z});
        cursor_->inverseDirty = true;
    }

    // One frame as the scene runs it.
    void Frame(float dt = 0.1f) {
        // Simulate reads this frame's input, and CommitPlacement then writes the pending placement
        // into transform. Tests read transform, so the commit must follow.
        cursor_->Simulate(dt, input_);
        cursor_->CommitPlacement(dt);
    }

    // Clears every key and then sets the down bit for each listed key. The key bits stay set
    // across frames until the next Press, which is how a key is held.
    void Press(std::initializer_list<uint8_t> keys) {
        memset(input_.keys, 0, sizeof input_.keys);
        for (uint8_t k : keys) input_.keys[k] = KeyDownBit;
    }

    // A named Shape held by the cache slot (or only by the test when slot < 0).
    Shape* NamedShape(const char* name, int32_t slot) {
        // The new Shape is adopted by a Ref, either in the given shapeCache slot or in uncached_,
        // and that Ref owns it. The raw pointer returned is used only for placing and comparing.
        auto* shape = new Shape;
        snprintf(shape->name, sizeof shape->name, "%s", name);
        if (slot >= 0) {
            landscape_->shapeCache[slot] = Ref<Shape>::Adopt(shape);
        } else {
            uncached_.push_back(Ref<Shape>::Adopt(shape));
        }
        return shape;
    }

    // The angle is in degrees: a placement at 30 reads back as a heading of 30 · 0.017453292
    // radians.
    void Place(Shape* shape, Vector3 at, float angle = 0) { landscape_->PlaceShape(at, angle, shape, nullptr); }

    // Every listed placed shape with a name.
    std::vector<ShapeDrawable*> Listed() {
        // Scans every cell's item list and keeps only drawables whose shape has a non-empty name.
        std::vector<ShapeDrawable*> found;
        for (const PlacedList& cell : landscape_->cells)
            for (const auto& d : cell.items)
                if (d->shape && d->shape->name[0]) found.push_back(d.get());
        return found;
    }

    Vector3 Position() const { return cursor_->transform.Translation(); }

    RecordingEngine engine_;
    std::unique_ptr<Landscape> landscape_;
    std::vector<Ref<Shape>> uncached_;  // released after the landscape's drawables
    // Declared last, so it is destroyed first, before the landscape it points into.
    std::unique_ptr<EditorCursor> cursor_;
    ObjectInput input_;  // the input of every frame
    // Declared static inline so the suite-wide setup can hold it without a definition outside the
    // class.
    static inline std::unique_ptr<WorkingDirectory> inData_;
};

TEST_F(EditorCursorTest, StartsLookingDownAtHalfARadian) {
    EditorCursor& c = *cursor_;
    EXPECT_EQ(c.yaw, 0);
    EXPECT_EQ(c.pitch, 0.5f);
    EXPECT_EQ(c.viewDistance, 50);
    EXPECT_EQ(c.hoverHeight, 1);
    EXPECT_EQ(c.editMode, 0);
    EXPECT_STREQ(c.shape->name, "data3d\\kursor.p3d");
    EXPECT_EQ(c.shape->refCount, 1) << "the cursor holds its Shape alone";
    EditorCursor fresh(&engine_, landscape_.get());
    EXPECT_TRUE(fresh.inverseDirty);
    // Column 2 is the forward axis. Its y entry is -sin(0.5) ≈ -0.479, so a pitch of 0.5 tilts the
    // view downward.
    EXPECT_NEAR(fresh.transform.m[1][2], -std::sin(0.5f), 1e-6f) << "forward axis points down";
    EXPECT_NEAR(fresh.transform.m[2][2], std::cos(0.5f), 1e-6f);
    Vector3 eye;
    // The eye sits straight behind the cursor along z, at viewDistance.
    c.GetEyeOffset(eye);
    EXPECT_EQ(eye.z, 50);
    EXPECT_EQ(eye.x, 0);
}

// In cursor axes, forward moves at 100 units per second and sideways at 50. Shift multiplies both
// by 4 (400, 200), opposite keys cancel, and Alt leaves the move unchanged.
TEST_F(EditorCursorTest, KeyboardMovesInCursorAxes) {
    // The expected move vector in cursor axes, units per second.
    struct Row {
        std::initializer_list<uint8_t> keys;
        float mx, mz;
    };
    const Row rows[] = {
        {{KeyUp}, 0, 100},
        {{KeyUp, KeyLeftShift}, 0, 400},
        {{KeyDown}, 0, -100},
        {{KeyLeft}, -50, 0},
        {{KeyRight, KeyLeftShift}, 200, 0},
        {{KeyUp, KeyDown}, 0, 0},
        {{KeyLeft, KeyRight}, 0, 0},
        {{KeyLeftAlt, KeyLeft}, -50, 0},
        {{KeyLeftAlt, KeyRight, KeyLeftShift}, 200, 0},
        {{KeyLeftCtrl, KeyUp}, 0, 0},  // Ctrl turns the arrows to view controls
    };
    for (const Row& row : rows) {
        SetUp();
        Press(row.keys);
        // The cursor reads the mapped state flags, so the raw key bits must be mapped each row.
        ApplyKeyMapping(input_.keys, input_.state);
        const Matrix4 before = cursor_->transform;
        const Vector3 from = Position();
        Frame(0.1f);
        // The expected world velocity is the cursor-axis vector turned by the placement from
        // before the frame. For example, Up with dt 0.1 moves 10 units along the old forward axis.
        const Vector3 v = RotateVector(before, {row.mx, 0, row.mz});
        EXPECT_NEAR(cursor_->velocity.x, v.x, 1e-3f) << row.mx << " " << row.mz;
        EXPECT_NEAR(cursor_->velocity.z, v.z, 1e-3f) << row.mx << " " << row.mz;
        EXPECT_NEAR(Position().x, from.x + v.x * 0.1f, 1e-3f);
        EXPECT_NEAR(Position().z, from.z + v.z * 0.1f, 1e-3f);
        // Whatever the move, the height lands exactly one unit above the terrain at the new point.
        EXPECT_EQ(Position().y, landscape_->HeightAt(Position().x, Position().z) + 1);
    }
}

// With dt 0.5, Ctrl plus an arrow turns yaw by 0.5, and a mouse dx of 10 turns it by the same
// amount. Ctrl+Up adds 2.5 to viewDistance. A mouse dy of -100 takes off 10, and the distance is
// clamped to [0, 500]. Each page key moves pitch by 0.5. A raises hover from 1 to 13.5, and
// Shift+Z drops it to its floor of -5.
TEST_F(EditorCursorTest, ViewTurnAndHoverControls) {
    struct Row {
        const char* what;
        std::initializer_list<uint8_t> keys;
        int32_t mouseDX, mouseDY;
        float yaw, pitch, viewDistance, hoverHeight;  // after one frame of dt = 0.5
    };
    const Row rows[] = {
        {"ctrl left turns", {KeyLeftCtrl, KeyLeft}, 0, 0, 0.5f, 0.5f, 50, 1},
        {"ctrl right turns", {KeyLeftCtrl, KeyRight}, 0, 0, -0.5f, 0.5f, 50, 1},
        {"ctrl mouse turns", {KeyLeftCtrl}, 10, 0, 0.5f, 0.5f, 50, 1},
        {"ctrl up backs off", {KeyLeftCtrl, KeyUp}, 0, 0, 0, 0.5f, 52.5f, 1},
        {"ctrl mouse zooms", {KeyLeftCtrl}, 0, -100, 0, 0.5f, 40, 1},
        {"view distance at most 500", {KeyLeftCtrl}, 0, 10000, 0, 0.5f, 500, 1},
        {"view distance at least 0", {KeyLeftCtrl}, 0, -10000, 0, 0.5f, 0, 1},
        {"page down pitches", {KeyPageDown}, 0, 0, 0, 1.0f, 50, 1},
        {"page up pitches", {KeyPageUp}, 0, 0, 0, 0.0f, 50, 1},
        {"both pages cancel", {KeyPageUp, KeyPageDown}, 0, 0, 0, 0.5f, 50, 1},
        {"A raises", {KeyA}, 0, 0, 0, 0.5f, 50, 13.5f},
        {"shift Z lowers to -5", {KeyZ, KeyLeftShift}, 0, 0, 0, 0.5f, 50, -5},
    };
    for (const Row& row : rows) {
        SetUp();
        Press(row.keys);
        ApplyKeyMapping(input_.keys, input_.state);
        ApplyMouse(row.mouseDX, row.mouseDY, false, false, input_.state);
        const Vector3 from = Position();
        Frame(0.5f);
        EXPECT_NEAR(cursor_->yaw, row.yaw, 1e-6f) << row.what;
        EXPECT_NEAR(cursor_->pitch, row.pitch, 1e-6f) << row.what;
        EXPECT_NEAR(cursor_->viewDistance, row.viewDistance, 1e-4f) << row.what;
        EXPECT_NEAR(cursor_->hoverHeight, row.hoverHeight, 1e-6f) << row.what;
        // Ctrl turns the arrows and mouse to view control, so the cursor must not glide.
        if (input_.state.ctrlKey) {
            EXPECT_EQ(Position().x, from.x) << row.what << ": no glide with Ctrl";
        }
        // The new orientation is in pending and, after the commit, in transform.
        const float forwardZ = std::cos(row.yaw) * std::cos(row.pitch);
        EXPECT_NEAR(cursor_->transform.m[2][2], forwardZ, 1e-5f) << row.what;
    }
    // A high hover stops at 500.
    SetUp();
    // Starting at 499, half a second of Shift+A overshoots 500, so this checks the cap.
    cursor_->hoverHeight = 499;
    Press({KeyA, KeyLeftShift});
    ApplyKeyMapping(input_.keys, input_.state);
    Frame(0.5f);
    EXPECT_EQ(cursor_->hoverHeight, 500);
}

// Glide distance grows with viewDistance. dx 30 at distance 50 moves 5 units (30·50/300), and dy
// 30 at distance 100 moves 10 units toward -z.
TEST_F(EditorCursorTest, MouseGlidesFasterWhenTheCameraIsFarther) {
    ApplyMouse(30, 0, false, false, input_.state);
    Frame();
    EXPECT_NEAR(Position().x, 1005, 1e-3f);
    EXPECT_NEAR(Position().z, 1000, 1e-3f);
    cursor_->viewDistance = 100;
    ApplyMouse(0, 30, false, false, input_.state);
    Frame();
    EXPECT_NEAR(Position().z, 990, 1e-3f);
}

// The heights on a 7×7 patch start at `start`. The left button changes only the centre vertex. The
// right button applies a bell: dy 40 gives +10 at the centre, +5 at the sides and +2 on the
// diagonals. In these rows results stay within 0 to 1474.
TEST_F(EditorCursorTest, LandModeRaisesOneVertexOrABrush) {
    struct Row {
        const char* what;
        bool left;
        int32_t mouseDY;
        int32_t start;
        int32_t centre, side, diagonal, far;  // heights at distance 0, 1, √2 and 2
    };
    const Row rows[] = {
        {"left 3 adds N(0.75)", true, 3, 100, 101, 100, 100, 100},
        {"left -3", true, -3, 100, 99, 100, 100, 100},
        {"right 3: only the centre", false, 3, 100, 101, 100, 100, 100},
        {"right 40: the bell", false, 40, 100, 110, 105, 102, 100},
        {"left saturates at the top", true, 400, 1470, 1474, 1470, 1470, 1470},
        {"left saturates at 0", true, -400, 2, 0, 2, 2, 2},
        {"right saturates both ways", false, 100000, 1470, 1474, 1474, 1474, 1470},
    };
    const int32_t gx = 20, gz = 30;
    for (const Row& row : rows) {
        SetUp();
        // Height takes z first, then x, for every access in this test.
        for (int32_t z = gz - 3; z <= gz + 3; ++z)
            for (int32_t x = gx - 3; x <= gx + 3; ++x)
                landscape_->Height(z, x) = int16_t(row.start);
        cursor_->editMode = EditorCursor::LandMode;
        // Vertices are 50 units apart. (1020, 1480) is 20 units from vertex (1000, 1500), which is
        // (gz, gx).
        MoveCursorTo(gx * 50 + 20, gz * 50 - 20);  // nearest vertex (gz, gx)
        ApplyMouse(0, row.mouseDY, row.left, !row.left, input_.state);
        Frame();
        EXPECT_EQ(landscape_->Height(gz, gx), row.centre) << row.what;
        EXPECT_EQ(landscape_->Height(gz, gx + 1), row.side) << row.what;
        EXPECT_EQ(landscape_->Height(gz - 1, gx), row.side) << row.what;
        EXPECT_EQ(landscape_->Height(gz + 1, gx - 1), row.diagonal) << row.what;
        EXPECT_EQ(landscape_->Height(gz + 2, gx), row.far) << row.what;
        // Three vertices out nothing changes, so the bell reaches at most distance 2.
        EXPECT_EQ(landscape_->Height(gz + 3, gx), row.start) << row.what;
        // The cursor snaps to the vertex and hovers above it.
        EXPECT_EQ(Position().x, gx * 50) << row.what;
        EXPECT_EQ(Position().z, gz * 50) << row.what;
        EXPECT_EQ(Position().y, landscape_->HeightAt(gx * 50, gz * 50) + 1) << row.what;
    }
}

TEST_F(EditorCursorTest, LandModeOutsideTheGridChangesNothingButSnaps) {
    cursor_->editMode = EditorCursor::LandMode;
    for (bool left : {true, false}) {
        // -190 rounds to vertex -4 and 6460 to vertex 129, both off the 128-wide grid. No height
        // changes, but the cursor still snaps to (-200, 6450).
        MoveCursorTo(-190, 6460);  // vertex (129, -4)
        ApplyMouse(0, 40, left, !left, input_.state);
        Frame();
        for (int32_t i = 0; i < Landscape::GridSize * Landscape::GridSize; ++i)
            ASSERT_EQ(landscape_->heights[i], 0) << i;
        EXPECT_EQ(Position().x, -200);
        EXPECT_EQ(Position().z, 6450);
    }
    // At the corner vertex the brush changes only what lies inside.
    MoveCursorTo(0, 0);
    ApplyMouse(0, 40, false, true, input_.state);
    Frame();
    EXPECT_EQ(landscape_->Height(0, 0), 10);
    EXPECT_EQ(landscape_->Height(0, 1), 5);
    EXPECT_EQ(landscape_->Height(1, 1), 2);
}

TEST_F(EditorCursorTest, ObjectModeDragMovesAndTurnsTheNearestShape) {
    Shape* hut = NamedShape("hut", 0);
    Place(hut, {1010, 3, 1000});
    ShapeDrawable* placed = Listed().at(0);
    // A left drag of (30, -60) at viewDistance 50 glides (5, 10), because negative dy moves toward
    // +z. The hut 10 units away is the one picked.
    ApplyMouse(30, -60, true, false, input_.state);
    Frame();
    // Dragged by (5, 10) on the ground, keeping its height above the terrain.
    Vector3 at = placed->transform.Translation();
    EXPECT_NEAR(at.x, 1015, 1e-3f);
    EXPECT_NEAR(at.z, 1010, 1e-3f);
    EXPECT_NEAR(at.y, 3, 1e-4f);
    EXPECT_TRUE(placed->inverseDirty);
    EXPECT_NEAR(Position().x, 1015, 1e-3f) << "the cursor goes with the shape";
    EXPECT_NEAR(Position().y, 4, 1e-4f);
    // The dragged drawable is found again at its new point, so its cell listing followed the move.
    EXPECT_EQ(landscape_->FindNearestPlaced(at, 1, Landscape::NamedShapes), placed);

    // The right button turns it about its up axis and lifts it.
    ApplyMouse(100, -60, false, true, input_.state);
    Frame();
    at = placed->transform.Translation();
    EXPECT_NEAR(at.y, 3 + 60 * 50 * 0.0016666667f, 1e-3f);
    EXPECT_NEAR(Heading(placed->transform), 1.0f, 1e-5f);
    // m[1][1] staying 1 shows the turn is about the vertical only.
    EXPECT_NEAR(placed->transform.m[1][1], 1, 1e-6f);
    EXPECT_EQ(landscape_->FindNearestPlaced(at, 1, Landscape::NamedShapes), placed);
}

TEST_F(EditorCursorTest, ObjectModeEditWithNothingNearDoesNothing) {
    Shape* hut = NamedShape("hut", 0);
    // At 150 units the hut is beyond reach, so no button picks it, and the cursor glides neither.
    Place(hut, {1150, 0, 1000});  // 150 away
    for (bool left : {true, false}) {
        ApplyMouse(30, 30, left, !left, input_.state);
        Frame();
        EXPECT_EQ(Position().x, 1000) << left;
        EXPECT_EQ(Position().z, 1000) << left;
        EXPECT_EQ(Listed().at(0)->transform.Translation().x, 1150);
        EXPECT_EQ(Listed().at(0)->transform.Translation().y, 0);
    }
}

// Each row drags a hut near an edge by 50 units or more, past the 6400-unit map. It must stay in
// edge cell 127 or 0 and remain findable. A cell value of -1 means that axis is not checked.
TEST_F(EditorCursorTest, DraggedShapeStopsAtTheMapEdgeAndStaysListed) {
    struct Row {
        float x, z;
        int32_t mouseDX, mouseDY;
        int32_t cellX, cellZ;
    };
    const Row rows[] = {
        {6390, 3000, 300, 0, 127, -1},
        {10, 3000, -300, 0, 0, -1},
        {3000, 6390, 0, -300, -1, 127},
        {3000, 10, 0, 300, -1, 0},
        {6390, 6390, 3000, -3000, 127, 127},
    };
    for (const Row& row : rows) {
        SetUp();
        Shape* hut = NamedShape("hut", 0);
        Place(hut, {row.x, 0, row.z});
        MoveCursorTo(row.x, row.z);
        ApplyMouse(row.mouseDX, row.mouseDY, true, false, input_.state);
        Frame();
        ASSERT_EQ(Listed().size(), 1u) << row.x << " " << row.z;
        const Vector3 at = Listed()[0]->transform.Translation();
        if (row.cellX >= 0) {
            EXPECT_EQ(CellIndex(at.x), row.cellX) << row.x;
        }
        if (row.cellZ >= 0) {
            EXPECT_EQ(CellIndex(at.z), row.cellZ) << row.z;
        }
        EXPECT_EQ(landscape_->FindNearestPlaced(at, 1, Landscape::NamedShapes), Listed()[0]);
    }
}

// Net mode picks the nearest road piece within 100 units. Node coordinates are in cells of 50
// units, so node 0 at (20, 20) lies under the cursor at (1000, 1000).
TEST_F(EditorCursorTest, NetModeMovesAndLiftsTheNearestNode) {
    cursor_->editMode = EditorCursor::NetMode;
    // No road within 100: the cursor stays.
    ApplyMouse(30, 30, true, false, input_.state);
    Frame();
    EXPECT_EQ(Position().x, 1000);
    EXPECT_EQ(Position().z, 1000);

    landscape_->nets[0] = std::make_unique<Net>();
    Net* net = landscape_->nets[0].get();
    net->roadType = 2;
    net->nodes.resize(2);
    net->nodes[0] = {20, 20, 0, 0.2f, 0, 0, {0, 0}};
    net->nodes[1] = {22, 20, 0, 0.2f, 0, 0, {0, 0}};
    // BuildNet makes the road pieces that FindNearestPlaced searches, so the net is findable only
    // after this call.
    landscape_->BuildNet(*net);
    ASSERT_NE(landscape_->FindNearestPlaced(Position(), 100, Landscape::RoadPieces), nullptr);

    // Across along the cursor's right axis, along its forward axis flattened: (5, 0, −5 cos 0.5).
    Frame();
    const NetNode& node = net->nodes[0];
    EXPECT_NEAR(node.x, 20.1f, 1e-5f);
    EXPECT_NEAR(node.z, 20 - 0.1f * std::cos(0.5f), 1e-5f);
    EXPECT_NEAR(Position().x, 50 * node.x, 1e-3f);
    EXPECT_NEAR(Position().z, 50 * node.z, 1e-3f);
    EXPECT_EQ(net->nodes[1].x, 22);

    // The right button lifts the road at the node: 30 · 50 · 0.016666668 units, 0.02 per unit.
    ApplyMouse(0, -30, false, true, input_.state);
    Frame();
    // 30·50·0.016666668 = 25 units of lift, and 25·0.02 = 0.5.
    EXPECT_NEAR(net->nodes[0].height, 0.5f, 1e-5f);
}

TEST_F(EditorCursorTest, KeyActionsRunOncePerPress) {
    Shape* hut = NamedShape("hut", 0);
    Place(hut, {1020, 0, 1000}, 30);
    Press({KeyPad0});
    // Keypad 0 copies the nearest shape with its heading. It acts on the press, not while held, so
    // a release frame must come before the next copy.
    for (int i = 0; i < 5; ++i) Frame();
    ASSERT_EQ(Listed().size(), 2u) << "keypad 0 held for five frames places one copy";
    Press({});
    Frame();
    Press({KeyPad0});
    Frame();
    ASSERT_EQ(Listed().size(), 3u) << "pressed again, it copies again";
    for (ShapeDrawable* d : Listed()) {
        EXPECT_EQ(d->shape.Get(), hut);
        EXPECT_NEAR(Heading(d->transform), 30 * 0.017453292f, 1e-5f);
    }
    // Three drawables plus the cache slot hold the hut.
    EXPECT_EQ(hut->refCount, 4) << "the cache and three drawables";
}

TEST_F(EditorCursorTest, ExchangeDeleteAndModeKeysInOneFrame) {
    Shape* hut = NamedShape("hut", 0);
    Shape* tree = NamedShape("tree", 2);
    Shape* rock = NamedShape("rock", -1);  // not in the cache
    Place(hut, {1010, 0, 1000}, 90);

    // F2 and keypad 9 together: both happen.
    Press({KeyPad9, KeyF2});
    Frame();
    EXPECT_EQ(cursor_->editMode, EditorCursor::NetMode);
    ASSERT_EQ(Listed().size(), 1u);
    EXPECT_EQ(Listed()[0]->shape.Get(), tree);
    EXPECT_NEAR(Listed()[0]->transform.m[0][3], 1010, 1e-4f);
    EXPECT_NEAR(Heading(Listed()[0]->transform), 90 * 0.017453292f, 1e-5f);
    // After the exchange only the cache holds the hut, while the cache and the drawable hold the
    // tree.
    EXPECT_EQ(hut->refCount, 1);
    EXPECT_EQ(tree->refCount, 2);

    // Keypad 3 goes back; there is nothing before slot 0, so a second exchange in the other
    // direction would do nothing.
    Press({KeyPad3, KeyF1});
    Frame();
    EXPECT_EQ(cursor_->editMode, EditorCursor::ObjectMode);
    ASSERT_EQ(Listed().size(), 1u);
    EXPECT_EQ(Listed()[0]->shape.Get(), hut);
    Press({});
    Frame();
    Press({KeyPad3});
    Frame();
    EXPECT_EQ(Listed()[0]->shape.Get(), hut);

    // Exchange, exchange back and delete in one frame: every key acts on a live drawable.
    Press({KeyPad9, KeyPad3, KeyPadDecimal, KeyF3});
    Frame();
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(cursor_->editMode, EditorCursor::LandMode);
    EXPECT_EQ(hut->refCount, 1);
    EXPECT_EQ(tree->refCount, 1);

    // A shape that is not in the cache is not exchanged.
    Place(rock, {1000, 0, 1010});
    Press({KeyPad9});
    Frame();
    ASSERT_EQ(Listed().size(), 1u);
    EXPECT_EQ(Listed()[0]->shape.Get(), rock);
    // Only uncached_ and the drawable hold the rock.
    EXPECT_EQ(rock->refCount, 2);
}

TEST_F(EditorCursorTest, DeleteOfTwoNearShapesInOneFrameTakesOne) {
    Shape* hut = NamedShape("hut", 0);
    Place(hut, {1010, 0, 1000});
    // The two huts are 10 and 50 units from the cursor.
    Place(hut, {1050, 0, 1000});
    // The decimal point deletes the nearest only.
    Press({KeyPadDecimal});
    Frame();
    ASSERT_EQ(Listed().size(), 1u);
    EXPECT_EQ(Listed()[0]->transform.m[0][3], 1050);
    Press({});
    Frame();
    // No cache slot after 0 is filled, so keypad 9 changes nothing, and the decimal point then
    // deletes the last hut.
    Press({KeyPadDecimal, KeyPad9});
    Frame();
    EXPECT_TRUE(Listed().empty()) << "keypad 9 found no next slot; the decimal point deleted";
    EXPECT_EQ(hut->refCount, 1);
}

TEST_F(EditorCursorTest, BrushKeysSetTheBrushAndTheOtherBrushesGlide) {
    cursor_->editMode = EditorCursor::LandMode;
    WorldTools& tools = cursor_->tools;
    EXPECT_TRUE(tools.DefaultBrush());
    // Each brush key is tapped with a release frame after it so each press counts once. Together
    // with Shift+[ below, this ends in a hard smooth brush of radius 4 with strength one step
    // under the default.
    for (uint8_t key : {KeyB, KeyRightBracket, KeyRightBracket, KeyG}) {
        Press({key});
        Frame();
        Press({});
        Frame();
    }
    Press({KeyLeftShift, KeyLeftBracket});
    // ApplyKeyMapping is not called here, so the Shift flag must be set on the state by hand.
    input_.state.shiftKey = true;
    Frame();
    input_.state.shiftKey = false;
    Press({});
    EXPECT_EQ(tools.brush.kind, BrushKind::Smooth);
    EXPECT_EQ(tools.brush.radius, 4);
    EXPECT_TRUE(tools.brush.hard);
    EXPECT_EQ(tools.brush.strength, BrushSettings::DefaultStrength - 1);
    EXPECT_NE(tools.StatusText(true, false).find("Smooth  radius 4  strength 0.75  hard"), std::string::npos);

    // A smooth stroke glides with the mouse: a spike along its way is taken down.
    landscape_->Height(20, 24) = 400;
    MoveCursorTo(1000, 1000);
    for (int32_t frame = 0; frame < 12; ++frame) {
        ApplyMouse(10, 0, true, false, input_.state);
        Frame();
    }
    EXPECT_LT(landscape_->Height(20, 24), 200);
    EXPECT_GT(Position().x, 1010) << "the cursor moved on with the mouse";
    EXPECT_TRUE(cursor_->worldEdited);
}

TEST_F(EditorCursorTest, PaintModePaintsTheBrushCellsAndTakesASlot) {
    landscape_->SetTexture(0, "data\\water1.pac");
    landscape_->SetTexture(4, "data\\snow1.pac");
    landscape_->SetTexture(7, "data\\meadow1.pac");
    Press({KeyF4});
    Frame();
    Press({});
    ASSERT_EQ(cursor_->editMode, EditorCursor::PaintMode);
    // Period steps the paint slot to the next filled slot, so from 1 it reaches 4 and then 7,
    // skipping the empty slots.
    for (uint8_t key : {KeyPeriod, KeyPeriod}) {  // 1 -> 4 -> 7: empty slots are passed over
        Press({key});
        Frame();
        Press({});
        Frame();
    }
    EXPECT_EQ(cursor_->tools.paintSlot, 7);
    MoveCursorTo(1000, 1000);
    ApplyMouse(0, 0, true, false, input_.state);
    Frame();
    int32_t painted = 0;
    for (int16_t slot : landscape_->textureIndex) painted += slot == 7;
    EXPECT_EQ(painted, 12) << "radius 2: the twelve cells whose middles lie within it";
    // Cell (19, 19) touches vertex (20, 20), the brush centre under (1000, 1000).
    EXPECT_EQ(landscape_->textureIndex[19 * Landscape::GridSize + 19], 7);
    EXPECT_TRUE(cursor_->worldEdited);

    ApplyMouse(0, 0, false, false, input_.state);
    Frame();
    // 3025 lies in cell 60 (3025 / 50 = 60.5), so the right button picks the slot set on that
    // cell.
    MoveCursorTo(3025, 3025);
    landscape_->textureIndex[60 * Landscape::GridSize + 60] = 4;
    ApplyMouse(0, 0, false, true, input_.state);
    Frame();
    EXPECT_EQ(cursor_->tools.paintSlot, 4) << "the right button takes the slot under the cursor";
}

TEST_F(EditorCursorTest, MapPointerClickMovesTheCursorAndEditsNothing) {
    cursor_->editMode = EditorCursor::LandMode;
    MoveCursorTo(1000, 1000);
    Press({KeyM});
    Frame();
    Press({});
    ASSERT_TRUE(cursor_->tools.MapShown());
    // While the map is shown, 10 pixels move its pointer by one cell. A left click then moves the
    // cursor 500 east and 250 along +z, and changes no height.
    ApplyMouse(100, -50, false, false, input_.state);  // 10 cells east, 5 north
    Frame();
    EXPECT_NEAR(Position().x, 1000, 1) << "the mouse moves the map's pointer, not the cursor";
    ApplyMouse(0, 0, true, false, input_.state);
    Frame();
    EXPECT_NEAR(Position().x, 1500, 1);
    EXPECT_NEAR(Position().z, 1250, 1);
    EXPECT_FALSE(cursor_->worldEdited);
    for (int16_t h : landscape_->heights) ASSERT_EQ(h, 0);
}

TEST_F(EditorCursorTest, SelectionCopiedAndPastedWithKeys) {
    // Vertices west of x 18 stand at 100 and the rest at 10. The hut at (880, 890) lies inside the
    // selection marked from cell (16, 16) to cell (18, 18).
    for (int32_t z = 0; z < Landscape::GridSize; ++z)
        for (int32_t x = 0; x < Landscape::GridSize; ++x) landscape_->Height(z, x) = int16_t(x < 18 ? 100 : 10);
    Shape* hut = NamedShape("hut", 0);
    Place(hut, {880, 10, 890}, 0);
    auto press = [&](uint8_t key) {
        Press({key});
        Frame();
        Press({});
        Frame();
    };
    MoveCursorTo(810, 810);  // cell (16, 16)
    press(KeyS);
    MoveCursorTo(940, 940);  // cell (18, 18)
    press(KeyS);
    ASSERT_TRUE(cursor_->tools.HasSelection());
    press(KeyC);
    MoveCursorTo(3000, 3000);
    press(KeyK);  // absolute heights
    press(KeyP);
    EXPECT_TRUE(cursor_->worldEdited);
    // Two named drawables, the hut and its pasted copy.
    EXPECT_EQ(Listed().size(), 2u);
    EXPECT_EQ(landscape_->Height(59, 59), 100);  // the copy's west part stood at 100
    EXPECT_EQ(landscape_->Height(62, 62), 10);
}

TEST_F(EditorCursorTest, AutoPaintTakesTheRulesSlotsUnderTheBrushOnly) {
    landscape_->SetTexture(0, "data\\water1.pac");
    landscape_->SetTexture(1, "data\\grass1.pac");
    WorldTools& tools = cursor_->tools;
    int32_t calls = 0;
    // Rules that want snow on the east half and grass on the west half.
    tools.paintRules = [&calls](const Landscape&) {
        ++calls;
        PaintedGround g;
        g.slotNames = {"data\\water1.pac", "data\\grass1.pac", "data\\snow1.pac", "data\\rock1.pac"};
        g.cellSlots.resize(Landscape::GridSize * Landscape::GridSize);
        for (size_t i = 0; i < g.cellSlots.size(); ++i) g.cellSlots[i] = int16_t(i % Landscape::GridSize < 64 ? 1 : 2);
        return g;
    };
    cursor_->editMode = EditorCursor::PaintMode;
    tools.autoPaint = true;
    MoveCursorTo(64 * 50, 1000);  // vertex (20, 64): the brush straddles the halves
    // Three frames of one stroke call the rules once. Snow goes into the first free slot, 2, and
    // rock, which no cell wants, gets no slot.
    for (int32_t frame = 0; frame < 3; ++frame) {
        ApplyMouse(0, 0, true, false, input_.state);
        Frame();
    }
    EXPECT_EQ(calls, 1) << "once a stroke";
    EXPECT_EQ(landscape_->textureNames[2], "data\\snow1.pac") << "snow takes the first free slot";
    EXPECT_TRUE(landscape_->textureNames[3].empty()) << "rock is wanted by no painted cell";
    for (int32_t z = 0; z < Landscape::GridSize; ++z)
        for (int32_t x = 0; x < Landscape::GridSize; ++x) {
            // Cells under the brush take the rules' slot; all other cells keep 0.
            const int16_t expected = tools.brush.CoversCell(z - 20, x - 64) ? (x < 64 ? 1 : 2) : 0;
            ASSERT_EQ(landscape_->textureIndex[z * Landscape::GridSize + x], expected) << z << "," << x;
        }
}

}  // namespace

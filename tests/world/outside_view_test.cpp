// SPDX-License-Identifier: GPL-3.0-or-later
// The outside view: its camera behind and above the player's helicopter, and the World
// drawing that helicopter while it is on.
#include <gtest/gtest.h>

#include <cmath>

#include "landscape/landscape.h"
#include "objects/input_state.h"
#include "objects/object.h"
#include "world/outside_view.h"
#include "world/world.h"
#include "world_fixture.h"

namespace {

// An object at `position` heading `yaw` radians about +y (0 looks along +z).
Matrix4 Placed(const Vector3& position, float yaw) {
    Matrix4 m;
    m.SetRotationY(yaw);
    m.SetTranslationPart(position);
    return m;
}

float Flat(float, float) { return 0; }

TEST(OutsideViewTest, SnapRestsBehindAndAboveAndLooksAtTheTarget) {
    struct Case {
        float yaw;
        Vector3 eye;  // expected, for a target at (100, 50, 200)
    } cases[] = {
        {0, {100, 57, 176}},
        {1.5707964f, {124, 57, 200}},  // this rotation turns +z towards -x
        {3.1415927f, {100, 57, 224}},
    };
    for (const Case& c : cases) {
        const Matrix4 target = Placed({100, 50, 200}, c.yaw);
        OutsideView view;
        view.Snap(target, Flat);
        const Vector3 eye = view.Eye();
        EXPECT_NEAR(eye.x, c.eye.x, 1e-3f) << c.yaw;
        EXPECT_NEAR(eye.y, c.eye.y, 1e-3f) << c.yaw;
        EXPECT_NEAR(eye.z, c.eye.z, 1e-3f) << c.yaw;
        // In camera space the point looked at is straight ahead and the horizon is level.
        Matrix4 toCamera;
        toCamera.SetInvertRigid(view.CameraTransform(target));
        const Vector3 ahead = TransformPoint(toCamera, {100, 50 + OutsideView::LookAbove, 200});
        EXPECT_NEAR(ahead.x, 0, 1e-3f);
        EXPECT_NEAR(ahead.y, 0, 1e-3f);
        EXPECT_GT(ahead.z, OutsideView::Behind);
        EXPECT_NEAR(view.CameraTransform(target).m[1][0], 0, 1e-6f) << "the camera rolls";
    }
}

TEST(OutsideViewTest, FollowingIsSmoothAndTheSameAtAnyFrameRate) {
    const Matrix4 start = Placed({0, 100, 0}, 0);
    const Matrix4 turnedAndClimbed = Placed({0, 130, 0}, 1.2f);
    OutsideView fine, coarse;
    fine.Snap(start, Flat);
    coarse.Snap(start, Flat);
    for (int i = 0; i < 60; ++i) fine.Follow(turnedAndClimbed, 0.005f, Flat);
    for (int i = 0; i < 3; ++i) coarse.Follow(turnedAndClimbed, 0.1f, Flat);
    // Part of the way after 0.3 s, not jumped there ...
    const Vector3 rest = [&] {
        OutsideView snapped;
        snapped.Snap(turnedAndClimbed, Flat);
        return snapped.Eye();
    }();
    EXPECT_GT(std::fabs(fine.Eye().x - rest.x), 1.0f);
    EXPECT_GT(rest.y - fine.Eye().y, 1.0f);
    // ... and the same part at 200 and at 10 frames a second.
    EXPECT_NEAR(fine.Eye().x, coarse.Eye().x, 0.01f);
    EXPECT_NEAR(fine.Eye().y, coarse.Eye().y, 0.01f);
    EXPECT_NEAR(fine.Eye().z, coarse.Eye().z, 0.01f);
    // In the end it comes to rest behind the target; turned right round it swings by the side.
    for (int i = 0; i < 400; ++i) fine.Follow(turnedAndClimbed, 0.02f, Flat);
    EXPECT_NEAR(fine.Eye().x, rest.x, 0.01f);
    EXPECT_NEAR(fine.Eye().z, rest.z, 0.01f);
    OutsideView reversed;
    reversed.Snap(start, Flat);
    reversed.Follow(Placed({0, 100, 0}, 3.1415927f), std::log(2.0f) / OutsideView::HeadingRate, Flat);
    EXPECT_NEAR(std::fabs(reversed.Eye().x), OutsideView::Behind, 1e-3f);
    EXPECT_NEAR(reversed.Eye().z, 0, 1e-3f);
}

TEST(OutsideViewTest, TheEyeStaysAboveTheGroundBehindTheTarget) {
    // A wall behind the target, higher than the resting spot.
    auto wall = [](float, float z) { return z < -10 ? 80.0f : 0.0f; };
    const Matrix4 target = Placed({0, 40, 0}, 0);
    OutsideView view;
    view.Snap(target, wall);
    EXPECT_FLOAT_EQ(view.Eye().y, 80 + OutsideView::GroundClearance);
    for (int i = 0; i < 50; ++i) {
        view.Follow(Placed({0, 40.0f - float(i), 0}, 0), 0.05f, wall);
        EXPECT_GE(view.Eye().y, 80 + OutsideView::GroundClearance) << i;
    }
}

class OutsideViewWorldTest : public DataWorldTest {
protected:
    static bool PlayerListed(const World& world) {
        for (int32_t i = 0; i < world.drawCount; ++i)
            if (world.drawList[size_t(i)].drawable == world.objects[0].get()) return true;
        return false;
    }
    static void DrawFrame(World& world, const FrameValues& values = {}) {
        engine_->BeginFrame();
        world.Draw(values);
        engine_->EndFrame();
    }
};

TEST_F(OutsideViewWorldTest, ThePlayerIsDrawnOnlyInTheOutsideViewAndTheSeatViewComesBack) {
    World world(engine_, "Worlds\\test.wrp", false);
    world.Simulate({}, 0.02f, {});
    DrawFrame(world);
    const Matrix4 seat = world.camera->transform;
    EXPECT_FALSE(PlayerListed(world));

    world.ToggleOutsideView();
    ASSERT_TRUE(world.OutsideViewOn());
    DrawFrame(world);
    EXPECT_TRUE(PlayerListed(world));
    const Vector3 eye = world.camera->transform.Translation();
    const Vector3 player = world.objects[0]->transform.Translation();
    EXPECT_GT(eye.y, player.y);
    EXPECT_GT(std::hypot(eye.x - player.x, eye.z - player.z), OutsideView::Behind - 1);

    world.ToggleOutsideView();
    DrawFrame(world);
    EXPECT_FALSE(PlayerListed(world));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(world.camera->transform.m[r][c], seat.m[r][c]) << r << c;
}

// The main loop's frame values: the time reaches the landscape (the waves, which the
// simulation feels too) and the drawing; the drop factor comes back from the player's
// helicopter, or stays as given in the editor, which has none.
TEST_F(OutsideViewWorldTest, FrameValuesReachTheLandscapeAndTheDropFactorComesFromThePlayer) {
    for (const bool editor : {false, true}) {
        World world(engine_, "Worlds\\test.wrp", editor);
        ObjectInput input;
        input.state.leftKey = true;  // banking
        const FrameValues simulated = world.Simulate({7.5f, 0.25f}, 0.1f, input);
        EXPECT_EQ(simulated.timeSeconds, 7.5f) << editor;
        EXPECT_EQ(world.landscape->timeSeconds, 7.5f) << editor;
        if (editor) {
            EXPECT_EQ(simulated.textureDropFactor, 0.25f);
        } else {
            ASSERT_TRUE(world.objects[0]->TextureDropFactor());
            EXPECT_EQ(simulated.textureDropFactor, *world.objects[0]->TextureDropFactor());
            EXPECT_NE(simulated.textureDropFactor, 0.25f);
        }
        DrawFrame(world, {9.0f, 0.5f});
        EXPECT_EQ(world.landscape->timeSeconds, 9.0f) << editor;
        EXPECT_EQ(world.frame.textureDropFactor, 0.5f) << editor;
    }
}

TEST_F(OutsideViewWorldTest, TheEditorKeepsItsOwnView) {
    World world(engine_, "Worlds\\test.wrp", true);
    world.ToggleOutsideView();
    EXPECT_FALSE(world.OutsideViewOn());
}

}  // namespace

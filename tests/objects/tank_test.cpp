// SPDX-License-Identifier: GPL-3.0-or-later
// The tracked vehicle's drive step on fixture terrains, the tank's driver and its engine sound.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "objects/follower_helicopter.h"
#include "objects/tank.h"
#include "vehicle_fixtures.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// The turn of a placement about the vertical, positive to the left.
float HeadingOf(const Matrix4& m) { return std::atan2(-m.m[0][2], m.m[2][2]); }

class TankTest : public ::testing::Test {
protected:
    void Place(const Vector3& p, float heading = 0) {
        tank_.transform.SetRotationY(heading);
        tank_.transform.SetTranslationPart(p);
        tank_.inverseDirty = true;
    }
    void Drive(float right, float left, int steps, float dt = 0.1f) {
        for (int i = 0; i < steps; ++i) {
            tank_.rightDrive = right;
            tank_.leftDrive = left;
            tank_.TrackedVehicle::Simulate(dt, {});
            tank_.CommitPlacement(dt);
        }
    }
    float ForwardSpeed() {
        return RotateVector(tank_.GetInverse(), tank_.velocity).z;
    }

    ObjectScene scene_;
    Tank tank_{static_cast<Shape*>(nullptr), &scene_};
};

// The tank at the origin facing +z; the target given in its space.
TEST_F(TankTest, DriverSetsDrivesAndBrakeFromTheTarget) {
    const float behindSteer = 15 * Pi / 54;
    const struct {
        const char* name;
        Vector3 target;
        float speed, previousDrive;
        float left, right;
        bool brake;
    } rows[] = {
        {"ahead at 40", {0, 0, 40}, 0, 0, 1.5f, 1.5f, false},
        {"ahead at 40, faster than wanted", {0, 0, 40}, 30, 0, -0.75f, -0.75f, true},
        {"ahead at 40, builds on the mean drive", {0, 0, 40}, 19.5f, 0.25f, 0.75f, 0.75f, false},
        {"behind at 5", {0, 0, -5}, 0, 1, behindSteer, 0, true},
        {"at its own position", {0, 0, 0}, 0, 1, 0, 0, true},
        {"ahead right", {20, 0, 20}, 0, 0, 1.5f, 1.5f - Pi / 4, false},
        {"ahead left", {-20, 0, 20}, 0, 0, 1.5f - Pi / 4, 1.5f, false},
    };
    for (const auto& row : rows) {
        Place({0, 0, 0});
        tank_.velocity = {0, 0, row.speed};
        tank_.leftDrive = tank_.rightDrive = row.previousDrive;
        tank_.DriveToward(row.target);
        EXPECT_NEAR(tank_.leftDrive, row.left, 1e-5f) << row.name;
        EXPECT_NEAR(tank_.rightDrive, row.right, 1e-5f) << row.name;
        EXPECT_EQ(tank_.brake, row.brake) << row.name;
    }
}

TEST_F(TankTest, DrivesTurnByTheirDifference) {
    const struct {
        float right, left, turnRate;
    } rows[] = {{1, 1, 0}, {1.5f, 1.5f, 0}, {1.5f, -0.75f, 0.675f}, {-0.75f, 1.5f, -0.675f}};
    for (const auto& row : rows) {
        Place({0, 0, 0});
        tank_.velocity = {};
        Drive(row.right, row.left, 10);
        EXPECT_NEAR(HeadingOf(tank_.transform), row.turnRate, 1e-4f) << row.right << " " << row.left;
        if (row.turnRate == 0) {
            EXPECT_EQ(tank_.transform.Translation().x, 0);
            EXPECT_GT(tank_.transform.Translation().z, 0);
        }
    }
}

TEST_F(TankTest, DragStopsWithoutReversing) {
    Place({0, 0, 0});
    tank_.velocity = {0, 0, 1};
    Drive(0, 0, 1);
    EXPECT_FLOAT_EQ(ForwardSpeed(), 1 - (0.01f + 0.01f + 0.3f) * 0.1f);
    Drive(0, 0, 50);
    EXPECT_EQ(ForwardSpeed(), 0);
    const float stopped = tank_.transform.Translation().z;
    Drive(0, 0, 10);
    EXPECT_EQ(tank_.transform.Translation().z, stopped);
}

// A hill falling toward −x: across the slope the tank stands, facing down it rolls, and it
// always sits on the surface with its up axis along the normal.
TEST_F(TankTest, RollsAlongTheSlopeOnly) {
    scene_.SetHeightSource([](float x, float, float* sx, float* sz) {
        if (sx) *sx = 0.2f;
        if (sz) *sz = 0;
        return 0.2f * x;
    });
    Place({0, 0, 0});  // facing +z, across the slope
    Drive(0, 0, 30);
    EXPECT_EQ(tank_.transform.Translation().x, 0);
    EXPECT_EQ(tank_.transform.Translation().z, 0);
    Place({0, 0, 0}, Pi / 2);  // facing −x, downhill
    Drive(0, 0, 40);
    const Vector3 p = tank_.transform.Translation();
    EXPECT_LT(p.x, -5);
    EXPECT_NEAR(p.z, 0, 1e-4f);
    EXPECT_EQ(p.y, 0.2f * p.x);
    const Vector3 normal = Normalized({-0.2f, 1, 0});
    EXPECT_NEAR(tank_.transform.m[0][1], normal.x, 1e-5f);
    EXPECT_NEAR(tank_.transform.m[1][1], normal.y, 1e-5f);
}

// On a cliff edge the turned forward axis can lie along the new normal; the tank then takes
// its horizontal direction instead of a degenerate placement that would hold it for good.
TEST_F(TankTest, ForwardAlongTheNormalDoesNotFreezeTheTank) {
    scene_.SetHeightSource([](float, float z, float* sx, float* sz) {
        if (sx) *sx = 0;
        if (sz) *sz = -0.75f;
        return -0.75f * z;
    });
    const Vector3 n = Normalized({0, 1, 0.75f});
    Place({0, 0, 0});
    tank_.transform.SetDirectionAndUp(n, {0, -n.z, n.y});  // nose along the normal
    tank_.inverseDirty = true;
    Drive(0, 0, 1);
    ASSERT_TRUE(Finite(tank_.transform));
    EXPECT_NEAR(tank_.transform.m[2][2], 1, 1e-5f);  // forward is now horizontal, +z
    Drive(1.5f, 1.5f, 20);
    EXPECT_GT(tank_.transform.Translation().z, 5);

    // Straight up on flat ground even the horizontal direction is gone: the old orientation
    // stays.
    scene_.SetHeightSource(nullptr);
    Place({0, 0, 0});
    tank_.velocity = {};
    tank_.transform.SetDirectionAndUp({0, 1, 0}, {0, 0, -1});
    const Matrix4 upright = tank_.transform;
    Drive(0, 0, 1);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(tank_.transform.m[i][j], upright.m[i][j]);
}

// Without an object 1 the tank aims at itself: it brakes and stands.
TEST_F(TankTest, WithoutATargetBrakesAndStands) {
    scene_.objects = {&tank_};
    Place({3, 0, 4});
    tank_.velocity = {0, 0, 2};
    scene_.Run(10);
    EXPECT_TRUE(tank_.brake);
    EXPECT_EQ(tank_.leftDrive, 0);
    EXPECT_EQ(tank_.rightDrive, 0);
    EXPECT_EQ(ForwardSpeed(), 0);
}

// A follower without a leader hovers; the tank drives up to it and stops close by.
TEST_F(TankTest, ClosesInOnAHoveringFollowerAndStops) {
    scene_.SetHeightSource([](float x, float z, float* sx, float* sz) {
        if (sx) *sx = 0.1f * std::cos(x / 50);
        if (sz) *sz = -0.1f * std::sin(z / 40);
        return 5 * std::sin(x / 50) + 4 * std::cos(z / 40);
    });
    FollowerHelicopter follower(static_cast<Shape*>(nullptr), &scene_);
    follower.transform.SetTranslationPart({80, 30, 120});
    scene_.objects = {nullptr, &follower, &tank_};
    Place({0, scene_.HeightAt(0, 0), 0}, Pi / 2);  // facing away from it
    scene_.Run(90);
    const Vector3 t = tank_.transform.Translation();
    const float distance = std::hypot(t.x - 80, t.z - 120);
    EXPECT_LT(distance, 8);
    EXPECT_LT(Length(tank_.velocity), 0.5f);
    EXPECT_EQ(t.y, scene_.HeightAt(t.x, t.z));
}

TEST_F(TankTest, EngineSoundBelowTheTank) {
    FakeSoundSystem sounds;
    Place({1, 2, 3}, 0.5f);
    tank_.velocity = {0, 0, 4};
    tank_.UpdateSound();
    tank_.UpdateSound();
    ASSERT_EQ(sounds.opened, std::vector<std::string>{"sound\\apcOut.wav"});
    EXPECT_EQ(sounds.plays, 1);
    ASSERT_EQ(sounds.updates.size(), 2u);
    const auto& call = sounds.updates.back();
    const Vector3 below = TransformPoint(tank_.transform, {0, -1, 0});
    EXPECT_EQ(call.position.x, below.x);
    EXPECT_EQ(call.position.y, below.y);
    EXPECT_EQ(call.position.z, below.z);
    EXPECT_EQ(call.velocity.z, 4);
    EXPECT_EQ(call.volume, 0.7f);
    EXPECT_EQ(call.pitch, 0.9f);
    // As the World does, sounds go back before the sound system goes.
    tank_.ReleaseSound();
}

// The tank gives its sound back on release and when destroyed, as the helicopters do; a
// missing file is tried once per sound system.
TEST(TankSound, LivesUntilReleaseOrDestructionAndRetriesAfterRelease) {
    FakeSoundSystem sounds;
    ObjectScene scene;
    {
        Tank tank(static_cast<Shape*>(nullptr), &scene);
        tank.UpdateSound();
        tank.ReleaseSound();
        EXPECT_EQ(sounds.liveSounds, 0);
        EXPECT_EQ(tank.engineSound, nullptr);
        sounds.filesMissing = true;
        for (int i = 0; i < 4; ++i) tank.UpdateSound();
        EXPECT_EQ(sounds.opened.size(), 2u);
        tank.ReleaseSound();
        sounds.filesMissing = false;
        tank.UpdateSound();
        EXPECT_EQ(sounds.liveSounds, 1);
        EXPECT_EQ(sounds.updates.size(), 2u);
    }
    EXPECT_EQ(sounds.liveSounds, 0);
}

}  // namespace

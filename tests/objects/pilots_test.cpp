// SPDX-License-Identifier: GPL-3.0-or-later
// The two pilots: the player's input rules with the music, and the follower's chase of
// object 0; then all three vehicles flying and driving together for a while.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/settings.h"
#include "objects/follower_helicopter.h"
#include "objects/input_state.h"
#include "objects/motion.h"
#include "objects/player_helicopter.h"
#include "objects/tank.h"
#include "vehicle_fixtures.h"

namespace {

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override { player_.transform.SetTranslationPart({0, 100, 0}); }

    ObjectScene scene_;
    PlayerHelicopter player_{static_cast<Shape*>(nullptr), &scene_};
};

// One frame from rest: what the input makes of the targets and the control (helicopter and
// world axes agree at rest).
TEST_F(PlayerTest, InputBecomesTargetsAndControl) {
    const struct {
        const char* name;
        InputState input;
        float bank, pitch;
        Vector3 control;
    } rows[] = {
        {"nothing", {}, 0, 0, {0, 0, 0}},
        {"mouse 100 left", {.mouseDX = -100}, 0.25f, 0, {0, 0, 0}},
        {"mouse far up", {.mouseDY = -1000}, 0, 0.3f, {0, 0, 0}},
        {"left arrow", {.leftKey = true}, 0.4f, 0, {0, 0, 0}},
        {"both arrows", {.leftKey = true, .rightKey = true}, 0, 0, {0, 0, 0}},
        {"left arrow with alt", {.altLeftKey = true}, 0, 0, {-40, 0, 0}},
        {"alt both ways", {.altLeftKey = true, .altRightKey = true}, 0, 0, {0, 0, 0}},
        {"page down", {.pageDownKey = true}, 0, 0.3f, {0, 0, 0}},
        {"page up", {.pageUpKey = true}, 0, -0.4f, {0, 0, 0}},
        {"forward", {.upKey = true}, 0, 0, {0, 0, 1000}},
        {"both buttons", {.mouseLeft = true, .mouseRight = true}, 0, 0, {0, 0, 0}},
        {"climb and descend", {.aKey = true, .zKey = true}, 0, 0, {0, -20, 0}},
        {"mouse wins over keys", {.mouseDX = -100, .rightKey = true}, 0.25f, 0, {0, 0, 0}},
    };
    for (const auto& row : rows) {
        PlayerHelicopter player(static_cast<Shape*>(nullptr), &scene_);
        player.transform.SetTranslationPart({0, 100, 0});
        player.Simulate(0.1f, {row.input});
        EXPECT_FLOAT_EQ(player.targetBank, row.bank) << row.name;
        EXPECT_FLOAT_EQ(player.targetPitch, row.pitch) << row.name;
        EXPECT_EQ(player.control.x, row.control.x) << row.name;
        EXPECT_EQ(player.control.y, row.control.y) << row.name;
        EXPECT_EQ(player.control.z, row.control.z) << row.name;
    }
}

// The keys take over from the mouse; small mouse commands centre themselves, a bank of 0.2 or
// more holds, the pitch holds only while the mouse moves vertically.
TEST_F(PlayerTest, MouseCommandsCentreOrHold) {
    const struct {
        const char* name;
        float bank, pitch;
        InputState input;
        float bankAfter, pitchAfter;
    } rows[] = {
        {"small commands decay", 0.1f, -0.15f, {}, 0.09f, -0.14f},
        {"large bank holds, still pitch decays", 0.3f, 0.25f, {}, 0.3f, 0.24f},
        {"moving pitch holds", 0, 0.25f, {.mouseDY = -4}, 0, 0.26f},
        {"keys take over", 0.3f, 0.25f, {.pageUpKey = true}, 0, 0},
    };
    for (const auto& row : rows) {
        player_.mouseBank = row.bank;
        player_.mousePitch = row.pitch;
        player_.Simulate(0.1f, {row.input});
        EXPECT_NEAR(player_.mouseBank, row.bankAfter, 1e-6f) << row.name;
        EXPECT_NEAR(player_.mousePitch, row.pitchAfter, 1e-6f) << row.name;
    }
}

TEST_F(PlayerTest, TellsTheTextureDropFactor) {
    EXPECT_EQ(player_.TextureDropFactor(), 0.0f) << "before the first step";
    player_.bankAngle = 0.4f;
    player_.targetBank = 0.4f;
    player_.Simulate(0.1f, {{.leftKey = true}});
    EXPECT_EQ(player_.TextureDropFactor(), 1.0f);

    PlayerHelicopter slow(static_cast<Shape*>(nullptr), &scene_);
    slow.transform.SetTranslationPart({0, 100, 0});
    slow.velocity = {0, 0, 7};
    slow.Simulate(0.1f, {});
    ASSERT_TRUE(slow.TextureDropFactor());
    EXPECT_NEAR(*slow.TextureDropFactor(), Length(slow.velocity) / 70, 1e-6f);
}

TEST_F(PlayerTest, RotorSoundIsQuieterAndLower) {
    FakeSoundSystem sounds;
    settings.inGameMusic = false;
    player_.UpdateSound();
    ASSERT_EQ(sounds.updates.size(), 1u);
    EXPECT_EQ(sounds.updates[0].volume, 0.6f * 0.4f);
    EXPECT_EQ(sounds.updates[0].pitch, 0.9f);
    EXPECT_EQ(sounds.liveStreams, 0);
    settings.inGameMusic = true;
    // As the World does, sounds go back before the sound system goes.
    player_.ReleaseSound();
}

TEST_F(PlayerTest, MusicPlaysEveryFrameUntilReleased) {
    FakeSoundSystem sounds;
    ASSERT_TRUE(settings.inGameMusic);
    player_.UpdateSound();
    player_.UpdateSound();
    EXPECT_EQ(sounds.opened, (std::vector<std::string>{"sound\\vrtulnik.wav",
                                                       "sound\\music.raw:858879:3687167"}));
    EXPECT_EQ(sounds.liveStreams, 1);
    EXPECT_EQ(sounds.streamPlays, 2);
    player_.ReleaseSound();
    EXPECT_EQ(sounds.liveStreams, 0);
    EXPECT_EQ(sounds.liveSounds, 0);
    player_.UpdateSound();
    EXPECT_EQ(sounds.liveStreams, 1);
    {
        PlayerHelicopter other(static_cast<Shape*>(nullptr), &scene_);
        other.UpdateSound();
        EXPECT_EQ(sounds.liveStreams, 2);
    }
    EXPECT_EQ(sounds.liveStreams, 1);
    player_.ReleaseSound();
}

// A missing music file is opened once and the program stays silent, not reopening it every
// frame; a new sound system (after a release) tries again.
TEST_F(PlayerTest, MissingMusicIsOpenedOnce) {
    FakeSoundSystem sounds;
    sounds.filesMissing = true;
    for (int i = 0; i < 10; ++i) player_.UpdateSound();
    EXPECT_EQ(sounds.opened.size(), 2u);  // the rotor sound and the music, once each
    EXPECT_EQ(player_.music, nullptr);
    player_.ReleaseSound();
    sounds.filesMissing = false;
    player_.UpdateSound();
    EXPECT_EQ(sounds.liveStreams, 1);
    player_.ReleaseSound();
}

// A leader at rest at the origin facing +z: the aim point is (0, 0, 35).
class FollowerTest : public ::testing::Test {
protected:
    void SetUp() override { scene_.objects = {&leader_, &follower_}; }
    void PlaceFollower(const Vector3& p) {
        follower_.transform.SetTranslationPart(p);
        follower_.inverseDirty = true;
    }

    ObjectScene scene_;
    Helicopter leader_{static_cast<Shape*>(nullptr), &scene_};
    FollowerHelicopter follower_{static_cast<Shape*>(nullptr), &scene_};
};

TEST_F(FollowerTest, AimsAheadOfTheLeaderAndItsForwardMotion) {
    leader_.velocity = {3, 2, 8};  // sideways and climb mostly cut away
    const Vector3 aim = FollowerAimPoint(leader_);
    EXPECT_FLOAT_EQ(aim.x, 2);
    EXPECT_FLOAT_EQ(aim.y, 1);
    EXPECT_FLOAT_EQ(aim.z, 35 + 80);
    leader_.velocity = {0, 0, -8};  // backward motion does not count
    EXPECT_FLOAT_EQ(FollowerAimPoint(leader_).z, 35);
}

TEST_F(FollowerTest, FarAndNearRules) {
    const struct {
        const char* name;
        Vector3 position;
        float leaderHeading;
        float bank, pitch;
        Vector3 control;
    } rows[] = {
        {"exactly 5 behind: near, takes the heading", {0, 0, 30}, 0.5f, 0.2f, 0, {0, 0, 2.5f}},
        {"near and past it: backs off at most 2", {3, 2, 39}, 0, 0, 0, {-1.5f, -1, -2}},
        {"far straight ahead", {0, 0, -65}, 0, 0, 0, {0, 0, 50}},
        {"far and above", {0, -10, -65}, 0, 0, -std::atan2(10.0f, 100.0f), {0, 5, 50}},
        {"far and steeply below", {0, 60, -65}, 0, 0, 0, {0, -30, 50}},
        {"far behind it: turn, no push", {0, 0, 100}, 0, -0.4f, 0, {0, 0, 0}},
        {"far to the left: bank right", {-100, 0, 35}, 0, -0.4f, 0, {0, 0, 0}},
    };
    for (const auto& row : rows) {
        FollowerHelicopter follower(static_cast<Shape*>(nullptr), &scene_);
        follower.transform.SetTranslationPart(row.position);
        leader_.heading = row.leaderHeading;
        follower.Simulate(0.1f, {});
        EXPECT_NEAR(follower.targetBank, row.bank, 1e-6f) << row.name;
        EXPECT_NEAR(follower.targetPitch, row.pitch, 1e-6f) << row.name;
        EXPECT_NEAR(follower.control.x, row.control.x, 1e-5f) << row.name;
        EXPECT_NEAR(follower.control.y, row.control.y, 1e-5f) << row.name;
        EXPECT_NEAR(follower.control.z, row.control.z, 1e-5f) << row.name;
    }
}

// Object 0 that is no helicopter, or none at all: the commands stay as they were.
TEST_F(FollowerTest, KeepsItsCommandsWithoutAHelicopterLeader) {
    Tank tank(static_cast<Shape*>(nullptr), &scene_);
    for (Object* first : {static_cast<Object*>(&tank), static_cast<Object*>(nullptr)}) {
        scene_.objects = {first, &follower_};
        PlaceFollower({0, 50, 0});
        follower_.targetBank = 0.1f;
        follower_.targetPitch = -0.1f;
        follower_.control = {1, 2, 3};
        follower_.Simulate(0.1f, {});
        EXPECT_EQ(follower_.targetBank, 0.1f);
        EXPECT_EQ(follower_.targetPitch, -0.1f);
        EXPECT_EQ(follower_.control.z, 3);
    }
}

// The leader flies straight and slowly for 20 s: the follower, starting off to the side,
// falls in behind the aim point on the leader's line and heading, at the leader's speed, with
// the lag that balances its drag. When the leader then hovers, it closes in on the point.
TEST_F(FollowerTest, HoldsStationAfterAStraightFlight) {
    scene_.SetHeightSource(
        [](float x, float z, float*, float*) { return 3 * std::sin(x / 30 + z / 45); });
    leader_.transform.SetTranslationPart({0, 60, 0});
    leader_.heading = 0.3f;
    PlaceFollower({-40, 50, -30});
    // In the leader's axes: the aim point relative to the follower.
    auto offset = [&] {
        const Vector3 aim = FollowerAimPoint(leader_);
        const Vector3 p = follower_.transform.Translation();
        return RotateVector(leader_.attitudeInverse, {aim.x - p.x, aim.y - p.y, aim.z - p.z});
    };
    auto fly = [&](float seconds, float push) {
        for (int i = 0; i < int(lrintf(seconds / 0.05f)); ++i) {
            leader_.control = RotateVector(leader_.attitude, {0, 0, push});
            scene_.Frame(0.05f);
        }
    };
    fly(20, 5);
    const Vector3 d = offset();
    EXPECT_LT(std::fabs(d.x), 1);
    EXPECT_LT(std::fabs(d.y), 1);
    EXPECT_GT(d.z, 15);  // behind the point: 0.5·lag − speed pays for the drag
    EXPECT_LT(d.z, 30);
    EXPECT_NEAR(Length(follower_.velocity), Length(leader_.velocity), 1);
    EXPECT_NEAR(AngleDifference(follower_.heading, leader_.heading), 0, 0.02f);

    fly(30, 0);
    const Vector3 still = offset();
    EXPECT_LT(std::hypot(still.x, still.z), 1);
    EXPECT_LT(std::fabs(still.y), 1);
    EXPECT_NEAR(AngleDifference(follower_.heading, leader_.heading), 0, 0.02f);
}

// A minute of random pilot input for the player, the follower chasing it and the tank chasing
// the follower over hills: everything stays finite, the helicopters between the floor (lifted
// one step late) and the ceiling, the tank on the ground.
TEST(Vehicles, MinuteOfRandomFlightKeepsTheLimits) {
    ObjectScene scene;
    auto ground = [](float x, float z) { return 40 * std::sin(x / 60) * std::cos(z / 80); };
    scene.SetHeightSource([ground](float x, float z, float* sx, float* sz) {
        if (sx) *sx = 40.0f / 60 * std::cos(x / 60) * std::cos(z / 80);
        if (sz) *sz = -40.0f / 80 * std::sin(x / 60) * std::sin(z / 80);
        return ground(x, z);
    });
    PlayerHelicopter player(static_cast<Shape*>(nullptr), &scene);
    FollowerHelicopter follower(static_cast<Shape*>(nullptr), &scene);
    Tank tank(static_cast<Shape*>(nullptr), &scene);
    player.transform.SetTranslationPart({0, 50, 0});
    follower.transform.SetTranslationPart({30, 50, -20});
    tank.transform.SetTranslationPart({60, ground(60, 60), 60});
    scene.objects = {&player, &follower, &tank};
    std::mt19937 random(9);
    std::uniform_real_distribution<float> step(0.005f, 0.2f);
    std::uniform_int_distribution<int32_t> mouse(-300, 300), bit(0, 3);
    float t = 0;
    int32_t floorSteps = 0;  // steps that started on the floor
    while (t < 60) {
        const float dt = step(random);
        t += dt;
        // clang-format off
        scene.input.state = {.mouseDX = mouse(random), .mouseDY = mouse(random),
                            .mouseLeft = bit(random) == 0, .mouseRight = bit(random) == 0,
                            .leftKey = bit(random) == 0, .rightKey = bit(random) == 0,
                            .pageDownKey = bit(random) == 0, .pageUpKey = bit(random) == 0,
                            .upKey = bit(random) != 0, .aKey = bit(random) == 0, .zKey = bit(random) != 0,
                            .altLeftKey = bit(random) == 0, .altRightKey = bit(random) == 0};
        // clang-format on
        const Vector3 before[2] = {player.transform.Translation(),
                                   follower.transform.Translation()};
        scene.Frame(dt);
        const Helicopter* helis[2] = {&player, &follower};
        for (int i = 0; i < 2; ++i) {
            const Helicopter& h = *helis[i];
            const Vector3 p = h.transform.Translation();
            ASSERT_TRUE(Finite(h.transform) && Finite(h.velocity) && Finite(h.attitude)) << t;
            const float start = p.y - h.velocity.y * dt;  // where this step started from
            const float floor = ground(before[i].x, before[i].z) + 1.5f;
            ASSERT_GE(start, floor - 1e-3f) << i << " at " << t;
            if (start < floor + 1e-3f) ++floorSteps;
            ASSERT_LE(start, 1500 + 1e-3f) << i << " at " << t;
            ASSERT_LE(std::fabs(h.bankAngle), 0.4f);
            ASSERT_TRUE(h.pitchAngle >= -0.4f && h.pitchAngle <= 0.3f);
        }
        const Vector3 q = tank.transform.Translation();
        ASSERT_TRUE(Finite(tank.transform) && Finite(tank.velocity)) << t;
        ASSERT_EQ(q.y, ground(q.x, q.z)) << t;
    }
    EXPECT_GT(floorSteps, 0);
}

}  // namespace

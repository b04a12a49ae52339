// SPDX-License-Identifier: GPL-3.0-or-later
// The flight step of the helicopter model under direct commands, its rotor animation and its
// rotor sound.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "data_dir.h"
#include "objects/helicopter.h"
#include "objects/motion.h"
#include "shapes/test_engine.h"
#include "vehicle_fixtures.h"

namespace {

class HelicopterTest : public ::testing::Test {
protected:
    // A helicopter at rest over a flat floor at height 0.
    void Place(const Vector3& p) {
        heli_.transform.SetTranslationPart(p);
        heli_.inverseDirty = true;
    }
    void Step(float dt) {
        heli_.Simulate(dt, {});
        heli_.CommitPlacement(dt);
    }

    Ref<Shape> shape_ = RotorShape();
    ObjectScene scene_;
    Helicopter heli_{shape_.Get(), &scene_};
};

TEST_F(HelicopterTest, HoversInPlaceWithoutCommands) {
    Place({10, 50, 20});
    for (int i = 0; i < 20; ++i) Step(0.1f);
    EXPECT_EQ(heli_.velocity.x, 0);
    EXPECT_EQ(heli_.velocity.y, 0);
    EXPECT_EQ(heli_.velocity.z, 0);
    const Vector3 p = heli_.transform.Translation();
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 50);
    EXPECT_EQ(p.z, 20);
}

// The first step allows a push of 30 (tilt 0) less the drag at rest; the push then follows
// the tilt up to the speed where drag and allowed push meet.
TEST_F(HelicopterTest, ForwardPushIsHeldNearTheSpeedTilt) {
    Place({0, 100, 0});
    heli_.control = {0, 0, 1000};
    Step(0.1f);
    EXPECT_FLOAT_EQ(heli_.velocity.z, (30 - 0.1f) * 0.1f);
    EXPECT_EQ(heli_.speedTilt, 0);
    for (int i = 0; i < 1200; ++i) Step(0.05f);
    // 0.1 + 0.3u + 0.07u² = (u/350 + 0.03)·1000 at u ≈ 45.8.
    EXPECT_NEAR(heli_.velocity.z, 45.8f, 0.3f);
    EXPECT_NEAR(heli_.speedTilt, 45.8f / 350, 0.002f);
    EXPECT_EQ(heli_.transform.Translation().y, 100);
    // What is drawn carries the tilt, the attitude does not.
    EXPECT_FLOAT_EQ(heli_.transform.m[1][2], -std::sin(heli_.speedTilt));
    EXPECT_FLOAT_EQ(heli_.attitude.m[1][2], 0);
}

TEST_F(HelicopterTest, HeldBankTurnsAtOneRadianPerSecond) {
    Place({0, 100, 0});
    heli_.bankAngle = 0.4f;
    heli_.targetBank = 0.4f;
    for (int i = 0; i < 10; ++i) Step(0.1f);
    EXPECT_NEAR(heli_.heading, 1.0f, 1e-5f);
    // Positive heading turns the nose from +z toward −x.
    EXPECT_NEAR(heli_.attitude.m[0][2], -std::sin(1.0f), 1e-5f);
}

TEST_F(HelicopterTest, AttitudeLimitsHoldWhateverThePilotAsks) {
    const struct {
        float bank, pitch;
    } asks[] = {{5, 5}, {-5, -5}, {5, -5}, {-5, 5}, {0.39f, 0.29f}};
    for (const auto& ask : asks) {
        Helicopter heli(shape_.Get(), &scene_);
        heli.transform.SetTranslationPart({0, 100, 0});
        heli.targetBank = ask.bank;
        heli.targetPitch = ask.pitch;
        for (int i = 0; i < 200; ++i) {
            heli.Simulate(0.1f, {});
            heli.CommitPlacement(0.1f);
            ASSERT_LE(std::fabs(heli.bankAngle), 0.4f) << ask.bank << " step " << i;
            ASSERT_GE(heli.pitchAngle, -0.4f) << ask.pitch << " step " << i;
            ASSERT_LE(heli.pitchAngle, 0.3f) << ask.pitch << " step " << i;
        }
        EXPECT_NEAR(heli.bankAngle, std::fmin(std::fmax(ask.bank, -0.4f), 0.4f), 1e-5f);
    }
}

// Height clamped to the ceiling first, then the pull above 500, which is full from 1000 on.
TEST_F(HelicopterTest, PulledDownAboveFiveHundredAndHeldBelowTheCeiling) {
    const struct {
        float height, clamped, pull;
    } rows[] = {{400, 400, 0}, {500, 500, 0}, {750, 750, 10}, {1200, 1200, 20}, {2000, 1500, 20}};
    const float dt = 0.1f;
    for (const auto& row : rows) {
        Helicopter heli(shape_.Get(), &scene_);
        heli.transform.SetTranslationPart({0, row.height, 0});
        heli.Simulate(dt, {});
        EXPECT_FLOAT_EQ(heli.velocity.y, -row.pull * dt) << row.height;
        EXPECT_FLOAT_EQ(heli.pending.Translation().y, row.clamped + heli.velocity.y * dt)
            << row.height;
    }
}

// The floor acts on the committed position: the step that sinks below it is not corrected,
// the next one starts from the lifted height.
TEST_F(HelicopterTest, FloorLiftsOneStepLate) {
    scene_.SetHeightSource([](float, float, float*, float*) { return 20.0f; });
    Place({0, 21.6f, 0});
    heli_.control = {0, -60, 0};  // full descent
    Step(0.1f);
    const float sunk = heli_.transform.Translation().y;
    EXPECT_FLOAT_EQ(sunk, 21.6f - 0.6f);
    heli_.Simulate(0.1f, {});
    EXPECT_FLOAT_EQ(heli_.pending.Translation().y, 21.5f + heli_.velocity.y * 0.1f);
    // The attitude sits at the committed position, without the lift.
    EXPECT_EQ(heli_.attitude.Translation().y, sunk);
}

// Tips 127..130 turn about their mean by 20 rad/s about y, 131..134 about x; flags are lost.
TEST_F(HelicopterTest, RotorTipsTurnAboutTheirCentres) {
    Place({0, 100, 0});
    const float dt = 0.05f;  // one radian
    Step(dt);
    const ShapeVertex* v = shape_->vertices;
    const float c = std::cos(1.0f), s = std::sin(1.0f);
    // Main tip 127 was centre + (2, 0, 0): RotY takes x toward +z.
    EXPECT_NEAR(v[127].x, 1 + 2 * c, 1e-5f);
    EXPECT_NEAR(v[127].y, 3, 1e-5f);
    EXPECT_NEAR(v[127].z, 2 + 2 * s, 1e-5f);
    // Tail tip 131 was centre + (0, 2, 0): RotX takes y toward +z.
    EXPECT_NEAR(v[131].x, 0.5f, 1e-5f);
    EXPECT_NEAR(v[131].y, 1 + 2 * c, 1e-5f);
    EXPECT_NEAR(v[131].z, -8 + 2 * s, 1e-5f);
    for (int i = 127; i <= 134; ++i) EXPECT_EQ(v[i].flags, 0u) << i;
    EXPECT_EQ(v[126].x, 126);
    EXPECT_EQ(v[126].flags, 0x100u);
}

TEST(HelicopterRotors, SmallOrMissingShapeIsLeftAlone) {
    ObjectScene scene;
    for (int32_t count : {0, 127, 131, 134}) {
        Ref<Shape> shape = RotorShape(count);
        Helicopter heli(shape.Get(), &scene);
        heli.Simulate(0.1f, {});
        for (int32_t i = 0; i < count; ++i) ASSERT_EQ(shape->vertices[i].flags, 0x100u) << count;
    }
    Helicopter bare(static_cast<Shape*>(nullptr), &scene);
    bare.Simulate(0.1f, {});
    EXPECT_TRUE(Finite(bare.pending));
}

// The generated model has its rotor tips where the animation expects them.
TEST(HelicopterModel, GeneratedModelSpinsItsRotorTips) {
    std::unique_ptr<WorkingDirectory> inData;
    ASSERT_TRUE(EnterDataDirectory(inData));
    RecordingEngine engine;
    ObjectScene scene;
    Helicopter heli(&engine, &scene);
    const Shape& shape = *heli.shape;
    ASSERT_GE(shape.nVertices, Helicopter::MinRotorVertices);
    std::vector<ShapeVertex> before(shape.vertices, shape.vertices + shape.nVertices);
    heli.Simulate(0.05f, {});
    for (int32_t i = 0; i < shape.nVertices; ++i) {
        const ShapeVertex& a = before[size_t(i)];
        const ShapeVertex& b = shape.vertices[i];
        const bool moved = a.x != b.x || a.y != b.y || a.z != b.z;
        EXPECT_EQ(moved, i >= 127 && i <= 134) << "vertex " << i;
        if (i >= 127 && i <= 130) {
            EXPECT_NEAR(a.y, b.y, 1e-5f) << "main tip " << i;
        }
        if (i >= 131 && i <= 134) {
            EXPECT_NEAR(a.x, b.x, 1e-5f) << "tail tip " << i;
        }
    }
}

TEST_F(HelicopterTest, RotorSoundFollowsTheAttitude) {
    FakeSoundSystem sounds;
    // As the World does, sounds go back before the sound system goes, also when a check fails.
    const SoundsReleasedAtEnd release{heli_};
    Place({5, 50, 7});
    heli_.control = {0, 0, 1000};
    Step(0.1f);
    heli_.UpdateSound();
    Step(0.1f);
    heli_.UpdateSound();
    ASSERT_EQ(sounds.opened, std::vector<std::string>{"sound\\vrtulnik.wav"});
    EXPECT_EQ(sounds.plays, 1);
    ASSERT_EQ(sounds.updates.size(), 2u);
    const auto& last = sounds.updates.back();
    const Vector3 expected = TransformPoint(heli_.attitude, {0, 2, 0});
    EXPECT_EQ(last.position.x, expected.x);
    EXPECT_EQ(last.position.y, expected.y);
    EXPECT_EQ(last.position.z, expected.z);
    EXPECT_EQ(last.velocity.z, heli_.velocity.z);
    EXPECT_EQ(last.volume, 0.6f);
    EXPECT_EQ(last.pitch, 1.0f);
}

TEST_F(HelicopterTest, RotorSoundLivesUntilReleaseOrDestruction) {
    FakeSoundSystem sounds;
    {
        Helicopter heli(shape_.Get(), &scene_);
        heli.UpdateSound();
        EXPECT_EQ(sounds.liveSounds, 1);
        heli.ReleaseSound();
        EXPECT_EQ(sounds.liveSounds, 0);
        EXPECT_EQ(heli.rotorSound, nullptr);
        heli.UpdateSound();  // made again
        EXPECT_EQ(sounds.liveSounds, 1);
        EXPECT_EQ(sounds.plays, 2);
    }
    EXPECT_EQ(sounds.liveSounds, 0);
}

// A missing sound file is opened once, not every frame; a release (a new sound system)
// tries again.
TEST_F(HelicopterTest, MissingRotorSoundIsTriedOncePerSoundSystem) {
    FakeSoundSystem sounds;
    sounds.filesMissing = true;
    for (int i = 0; i < 5; ++i) heli_.UpdateSound();
    EXPECT_EQ(sounds.opened.size(), 1u);
    EXPECT_TRUE(sounds.updates.empty());
    heli_.ReleaseSound();
    sounds.filesMissing = false;
    heli_.UpdateSound();
    EXPECT_EQ(sounds.opened.size(), 2u);
    EXPECT_EQ(sounds.liveSounds, 1);
    heli_.ReleaseSound();
}

TEST_F(HelicopterTest, SilentWithoutSoundSystem) {
    ASSERT_EQ(soundSystem, nullptr);
    heli_.UpdateSound();
    EXPECT_EQ(heli_.rotorSound, nullptr);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The World's per-frame sound update: the listener at object 0, every object's sounds in
// index order, then one commit; nothing without a sound system.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/object.h"
#include "shapes/shape.h"
#include "sound/sound_interface.h"
#include "world/world.h"

namespace {

// Shared log of calls from the sound system and from every SoundObject, cleared in SetUp so each
// test sees only its own order.
std::vector<std::string> calls;

class LoggingSoundSystem : public SoundInterface {
public:
    Sound* CreateSound(const char*) override { return nullptr; }
    SoundStream* CreateStream(const char*, int32_t, int32_t) override { return nullptr; }
    // Keeps the last listener vectors so the test can compare them with the viewer's transform and
    // velocity.
    int32_t SetListener(const Vector3& p, const Vector3& v, const Vector3& f, const Vector3& t) override {
        calls.push_back("listener");
        position = p;
        velocity = v;
        front = f;
        top = t;
        return 0;
    }
    int32_t CommitSettings() override {
        calls.push_back("commit");
        return 0;
    }
    Vector3 position, velocity, front, top;
};

class SoundObject : public Object {
public:
    SoundObject(Shape* shape, int id) : Object(shape), id(id) {}
    // Copying the transform into pending keeps the object where it was if the world simulates it.
    void Simulate(float, const ObjectInput&) override { pending = transform; }
    void UpdateSound() override { calls.push_back("sound " + std::to_string(id)); }
    void ReleaseSound() override { calls.push_back("release " + std::to_string(id)); }
    int id;
};

class WorldSoundTest : public testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        shape_ = new Shape;
    }
    // soundSystem is a global; resetting it here makes the next test start without a sound system,
    // which the first check in the listener test needs.
    void TearDown() override {
        soundSystem = nullptr;
        shape_->Release();
    }
    // The world takes ownership; the raw pointer returned stays usable for as long as world_ holds
    // the object.
    SoundObject* Add(int id, const Vector3& at) {
        auto owned = std::make_unique<SoundObject>(shape_, id);
        SoundObject* object = owned.get();
        world_.AddObject(std::move(owned), at);
        return object;
    }
    Shape* shape_ = nullptr;
    World world_;
    LoggingSoundSystem sounds_;
};

TEST_F(WorldSoundTest, ListenerAtObjectZeroThenEverySoundThenOneCommit) {
    SoundObject* viewer = Add(0, {1, 2, 3});
    Add(1, {50, 0, 0});
    // A turn of 0.5 rad makes front.x nonzero, so the checks below show that front is read from
    // the matrix rather than left at a default.
    viewer->transform.SetRotationY(0.5f);  // front and top are the third and second columns
    viewer->transform.SetTranslationPart({1, 2, 3});
    *viewer->GetVelocity() = {4, 5, 6};
    world_.UpdateSounds();
    EXPECT_TRUE(calls.empty()) << "no sound system, no sound calls";

    soundSystem = &sounds_;
    world_.UpdateSounds();
    EXPECT_EQ(calls, (std::vector<std::string>{"listener", "sound 0", "sound 1", "commit"}));
    const Matrix4& t = viewer->transform;
    EXPECT_EQ(sounds_.position.z, 3.0f);
    EXPECT_EQ(sounds_.velocity.y, 5.0f);
    EXPECT_EQ(sounds_.front.x, t.m[0][2]);
    EXPECT_EQ(sounds_.front.z, t.m[2][2]);
    EXPECT_NE(sounds_.front.x, 0.0f);
    EXPECT_EQ(sounds_.top.y, t.m[1][1]);
}

// Even with no objects to give a listener, the update still commits once.
TEST_F(WorldSoundTest, WithoutObjectsOnlyCommits) {
    soundSystem = &sounds_;
    world_.UpdateSounds();
    EXPECT_EQ(calls, (std::vector<std::string>{"commit"}));
}

}  // namespace

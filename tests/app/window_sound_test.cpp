// SPDX-License-Identifier: GPL-3.0-or-later
// The sound system lives with the window: made on Create (replacing one that exists, after
// the World's sounds are gone) and deleted on the window's destruction after them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/program.h"
#include "app/run_session.h"
#include "objects/object.h"
#include "platform/platform.h"
#include "shapes/shape.h"
#include "sound/sound_interface.h"
#include "world/world.h"

namespace {

// Notes, at each release of its sounds, the sound system that was current.
class ListeningObject : public Object {
public:
    ListeningObject(Shape* shape, std::vector<SoundInterface*>* seen) : Object(shape), seen(seen) {}
    void Simulate(float, const ObjectInput&) override {}
    void UpdateSound() override {}
    void ReleaseSound() override { seen->push_back(soundSystem); }
    std::vector<SoundInterface*>* seen;
};

TEST(WindowSound, MadeWithTheWindowAndDeletedAfterTheWorldsSounds) {
    platform::Start(true);
    std::vector<SoundInterface*> seen;
    Shape* shape = new Shape;
    World world;
    world.AddObject(std::make_unique<ListeningObject>(shape, &seen), {0, 0, 0});
    shape->Release();
    currentWorld = &world;
    RunSession session;

    WindowProcedure(session, {platform::MessageKind::Create});
    SoundInterface* first = soundSystem;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(seen, std::vector<SoundInterface*>{nullptr}) << "the World's sounds go before any system is made";

    WindowProcedure(session, {platform::MessageKind::Create});  // a second window: a new system
    ASSERT_NE(soundSystem, nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], first) << "released while the old system still existed";

    SoundInterface* second = soundSystem;
    ReleaseWindowResources();
    EXPECT_EQ(soundSystem, nullptr);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], second);

    currentWorld = nullptr;
    platform::Stop();
}

}  // namespace

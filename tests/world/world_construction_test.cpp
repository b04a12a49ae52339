// SPDX-License-Identifier: GPL-3.0-or-later
// The World of a run built on the generated data: its landscape, sun, fog, objects and camera.
// Nothing here shuts a World down, so the shared world file is never written.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "landscape/landscape.h"
#include "objects/editor_cursor.h"
#include "objects/follower_helicopter.h"
#include "objects/player_helicopter.h"
#include "objects/tank.h"
#include "shapes/shape_drawable.h"
#include "textures/texture_bank.h"
#include "world/world.h"
#include "world_fixture.h"

namespace {

void LoadEveryLevel(TextBankRamp& bank) {
    for (int32_t slot = 0; slot < TextBankRamp::SlotCount; ++slot)
        if (Texture* texture = bank.SlotTexture(slot))
            for (int32_t level = 0; level < texture->LevelCount(); ++level) texture->LoadLevelNow(level);
}

using WorldConstructionTest = DataWorldTest;

TEST_F(WorldConstructionTest, EditorStartsWithTheCursorAndTheVisibilityAsFarPlane) {
    settings.landscapeVisibility = 1000;
    World world(engine_, "Worlds\\test.wrp", true);
    EXPECT_TRUE(world.editorMode);
    ASSERT_EQ(world.objectCount, 1);
    auto* cursor = dynamic_cast<EditorCursor*>(world.objects[0].get());
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->transform.m[0][3], 2525);
    EXPECT_EQ(cursor->transform.m[2][3], 2925);
    ASSERT_NE(world.camera, nullptr);
    EXPECT_EQ(world.camera->near, 0.1f);
    EXPECT_EQ(world.camera->far, 1000);
    EXPECT_EQ(world.camera->fovX, 0.7f);
    EXPECT_EQ(world.camera->fovY, 0.525f);
    // The first frame already sees from the cursor, looking down at 0.5 rad.
    EXPECT_FLOAT_EQ(world.camera->transform.m[1][2], cursor->transform.m[1][2]);
    EXPECT_LT(world.camera->transform.m[1][2], -0.4f);
}

// Play: the player's helicopter (the viewer), the follower and the tank, 20 apart along z;
// the camera starts in the player's helicopter with the visibility as far plane.
TEST_F(WorldConstructionTest, PlayStartsWithTheThreeVehicles) {
    settings.landscapeVisibility = 1000;
    World world(engine_, "Worlds\\test.wrp", false);
    EXPECT_FALSE(world.editorMode);
    ASSERT_EQ(world.objectCount, 3);
    EXPECT_NE(dynamic_cast<PlayerHelicopter*>(world.objects[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<FollowerHelicopter*>(world.objects[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<Tank*>(world.objects[2].get()), nullptr);
    const float startZ[] = {2925, 2945, 2965};
    for (int32_t i = 0; i < 3; ++i) {
        const Vector3 at = world.objects[size_t(i)]->transform.Translation();
        EXPECT_EQ(at.x, 2525) << i;
        EXPECT_EQ(at.y, 100) << i;
        EXPECT_EQ(at.z, startZ[i]) << i;
    }
    ASSERT_NE(world.camera, nullptr);
    EXPECT_EQ(world.camera->far, 1000);
    EXPECT_EQ(world.camera->transform.Translation().z, 2925);
}

TEST_F(WorldConstructionTest, SunFogShadowTexturesAndTheTerrainHeight) {
    World world(engine_, "Worlds\\test.wrp", true);
    ASSERT_NE(world.landscape, nullptr);
    const Vector3 sun = SunDirection(world);
    EXPECT_FLOAT_EQ(sun.x, 2.0f / 3);
    EXPECT_FLOAT_EQ(sun.y, -1.0f / 3);
    EXPECT_FLOAT_EQ(sun.z, 2.0f / 3);
    const float fog[4] = {0.5f, 0.8f, 0.9f, 1.0f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(engine_->fogColor[i], fog[i]);
    ASSERT_NE(world.shadowTexture, nullptr);
    ASSERT_NE(world.defaultTexture, nullptr);
    EXPECT_STREQ(world.shadowTexture->Name(), "data\\shadowC.pac");
    EXPECT_STREQ(world.defaultTexture->Name(), "data\\default.pac");
    EXPECT_EQ(world.maxObjects, settings.maxObjects);
    EXPECT_EQ(world.maxShadows, settings.maxShadows);
    // The scene's height query is the landscape's, slopes included.
    for (auto [x, z] : {std::pair{2525.0f, 2925.0f}, {100.0f, 6300.0f}, {3210.5f, 1777.25f}, {-50.0f, 9000.0f}}) {
        float sx = 7, sz = 7, lx = 8, lz = 8;
        EXPECT_EQ(world.HeightAt(x, z, &sx, &sz), world.landscape->HeightAt(x, z, &lx, &lz));
        EXPECT_EQ(sx, lx);
        EXPECT_EQ(sz, lz);
    }
}

// The display engine switches shadows off; forced on before the World is built, the cursor
// and the placed shapes cast their projected shadows onto the ground (the same frame drawn
// twice without them is the same picture, so every changed pixel is a shadow's).
TEST_F(WorldConstructionTest, ForcedShadowsAreDrawnOntoTheGround) {
    auto draw = [&](World& world) {
        engine_->BeginFrame();
        world.Draw({});
        engine_->WaitForDrawing();
        const FrameBuffer& fb = engine_->frameBuffer;
        std::vector<uint16_t> pixels;
        for (int32_t y = 0; y < fb.height; ++y) {
            const auto* row = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(fb.colour) + y * fb.colourPitch);
            pixels.insert(pixels.end(), row, row + fb.width);
        }
        engine_->EndFrame();
        return pixels;
    };
    // Every level of every texture is in memory before the first frame, so the picture does
    // not depend on how far the loader thread has got on a busy machine; it is still taken
    // only once two frames in a row agree.
    auto frame = [&](int32_t shadows) {
        settings.shadows = shadows;
        World world(engine_, "Worlds\\test.wrp", true);
        LoadEveryLevel(*engine_->GetTextureBank());
        std::vector<uint16_t> last = draw(world);
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::vector<uint16_t> next = draw(world);
            if (next == last) break;
            last = std::move(next);
        }
        EXPECT_EQ(world.objects[0]->shadowShape != nullptr, shadows == 2);
        return last;
    };
    const std::vector<uint16_t> plain = frame(0);
    EXPECT_TRUE(frame(0) == plain);
    const std::vector<uint16_t> shadowed = frame(2);
    ASSERT_EQ(plain.size(), shadowed.size());
    size_t changed = 0;
    for (size_t i = 0; i < plain.size(); ++i) changed += plain[i] != shadowed[i];
    EXPECT_GT(changed, 200u);
}

// The shadow copy of a shape takes the default texture for its plain textured faces only.
TEST_F(WorldConstructionTest, ShadowCopiesLeaveUntexturedFacesUntextured) {
    settings.shadows = 2;
    World world(engine_, "Worlds\\test.wrp", true);
    Texture* ground = world.landscape->textures[1];
    ASSERT_NE(ground, nullptr);
    ASSERT_FALSE(ground->HasTransparentColor() || ground->IsTranslucent());
    ASSERT_NE(ground, world.defaultTexture);

    Ref<Shape> shape = Ref<Shape>::Adopt(new Shape);
    shape->engine = engine_;
    const ShapeVertex vertices[3] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}};
    const Vector3 normal{0, 1, 0};
    shape->SetVertices(vertices, 3, &normal, 1);
    Face faces[2];
    for (Face& face : faces) {
        face.n = 3;
        for (int32_t k = 0; k < 3; ++k) face.corners[k].vertex = k;
    }
    faces[1].texture = ground;
    shape->SetFaces(faces, 2);
    shape->CalculateBounds();
    shape->SetFlags(ProjectedShadow);
    ShapeDrawable drawable(shape.Get(), nullptr);
    drawable.transform.SetTranslationPart(world.objects[0]->transform.Translation());
    drawable.inverseDirty = true;

    world.drawList[0] = {&drawable, 100, 1, false};
    world.drawCount = 1;
    engine_->BeginFrame();
    world.DrawObjects();
    engine_->WaitForDrawing();
    engine_->EndFrame();
    ASSERT_NE(drawable.shadowShape, nullptr);
    EXPECT_EQ(drawable.shadowShape->faces[0].texture, nullptr);
    EXPECT_EQ(drawable.shadowShape->faces[1].texture, world.defaultTexture);
}

}  // namespace

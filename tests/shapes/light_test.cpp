// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "core/settings.h"
#include "shapes/camera.h"
#include "shapes/scene.h"
#include "shapes/shape.h"

namespace {

// Shared by every sun this file builds. The two colours differ per channel, so the tests can tell
// which one reached c0 and which reached c2.
const float Diffuse[4] = {0.8f, 0.8f, 0.6f, 1.0f};
const float Ambient[4] = {0.6f, 0.6f, 0.8f, 1.0f};

// A nonzero intensityOnly makes ShadeCorner write only c0, as the first test checks. Zero gives
// full colour in c0 to c2.
std::unique_ptr<DirectionalLight> Sun(int32_t intensityOnly) {
    return std::make_unique<DirectionalLight>(intensityOnly, Normalized({1.0f, -0.5f, 1.0f}),
                                              Diffuse, Ambient);
}

// A scene whose camera leaves distances as they are (view factors 1).
class LightTest : public ::testing::Test {
protected:
    // settings is saved because FogRamps changes the visibility globals. View factors of 1 make
    // view distances equal camera distances.
    void SetUp() override {
        saved_ = settings;
        camera_.SetProjection(0.1f, 600, 1, 1);
        scene_.camera = &camera_;
        scene_.sun = Sun(1);
    }
    void TearDown() override { settings = saved_; }
    Settings saved_;
    Camera camera_;
    Scene scene_;
};

// c0 is the dot product of the face normal with the light direction, floored at 0. For the level
// ground normal (0,-1,0) and direction (1,-0.5,1)/1.5, that is 0.5/1.5 = 1/3.
TEST_F(LightTest, LightFactorFromTheAngleAndTheFaceFlags) {
    const Vector3 towards = Normalized({1.0f, -0.5f, 1.0f});  // faces the light squarely
    const Vector3 away{-towards.x, -towards.y, -towards.z};
    const Vector3 ground{0, -1, 0};  // a level ground face
    struct Case {
        Vector3 normal;
        uint32_t flags;
        float c0;
    } cases[] = {
        {towards, 0, 1.0f},
        {away, 0, 0.0f},
        {ground, 0, 1.0f / 3.0f},
        {away, FaceFullLight, 1.0f},
        {towards, FaceNoDiffuse, 0.0f},
        {away, FaceFullLight | FaceNoDiffuse, 1.0f},  // full light is tested first
    };
    for (const Case& c : cases) {
        ShadeResult r = scene_.ShadeCorner({0, 0, 10}, c.normal, c.flags);
        EXPECT_NEAR(r.c0, c.c0, 1e-6f) << std::hex << c.flags;
        EXPECT_EQ(r.c1, 0.0f);  // intensity only: c1 and c2 untouched
        EXPECT_EQ(r.fog, 0.0f);
    }
}

// Each channel is diffuse times the factor plus ambient. A face square to the light gets red
// 0.8+0.6 and blue 0.6+0.8, both 1.4, clamped to 1.
TEST_F(LightTest, ColourLightsAddDiffuseAndAmbientAndClampAtOne) {
    scene_.sun = Sun(0);
    ShadeResult r = scene_.ShadeCorner({0, 0, 10}, {0, -1, 0}, 0);
    EXPECT_NEAR(r.c0, 0.8f / 3 + 0.6f, 1e-6f);
    EXPECT_NEAR(r.c2, 0.6f / 3 + 0.8f, 1e-6f);
    r = scene_.ShadeCorner({0, 0, 10}, Normalized({1.0f, -0.5f, 1.0f}), 0);
    EXPECT_EQ(r.c0, 1.0f);
    EXPECT_EQ(r.c1, 1.0f);
    EXPECT_NEAR(r.c2, 1.0f, 1e-6f);
    // A second light adds to the same accumulator.
    ASSERT_EQ(scene_.AddLight(Sun(0)), 0);
    // Facing away leaves only ambient from each sun, 0.6 per light in red. The two lights together
    // give 1.2, clamped to 1.
    r = scene_.ShadeCorner({0, 0, 10}, {0, 1, 0}, 0);  // turned away from both
    EXPECT_NEAR(r.c0, 1.0f, 1e-6f);                    // 0.6 + 0.6, clamped
}

// Fog grows with squared distance from a start of 200. At 400 it is (160000-40000)/360000 = 1/3.
// At 600 and beyond it is exactly 1. Sky fog uses its own ramp, starting at 1000 and reaching 1 by
// 35000. FaceNoFog gives 0 even with FaceSkyFog set.
TEST_F(LightTest, FogRamps) {
    settings.landscapeVisibility = 600;
    settings.invLandscapeVisibilitySq = float(1.0 / (600.0 * 600.0));
    struct Case {
        float distance;
        uint32_t flags;
        float fog;
    } cases[] = {
        {200, 0, 0.0f},
        {400, 0, 1.0f / 3.0f},
        {599, 0, (599.0f * 599.0f - 40000.0f) / 360000.0f},  // about 0.89 just inside
        {600, 0, 1.0f},
        {5000, 0, 1.0f},
        {1000, FaceSkyFog, 0.0f},
        {18000, FaceSkyFog, (18000.0f * 18000.0f - 1e6f) * 8.169935e-10f},
        {35000, FaceSkyFog, 1.0f},
        {90000, FaceSkyFog, 1.0f},
        {5000, FaceNoFog, 0.0f},
        {5000, FaceNoFog | FaceSkyFog, 0.0f},
    };
    for (const Case& c : cases) {
        ShadeResult r = scene_.ShadeCorner({0, 0, c.distance}, {0, -1, 0}, c.flags);
        EXPECT_NEAR(r.fog, c.fog, 2e-6f) << c.distance << " " << std::hex << c.flags;
    }
    // The distance is measured in camera space: view x and y are scaled back by the factors.
    camera_.SetProjection(0.1f, 600, 0.5f, 0.5f);
    // With a factor of 0.5, view x 800 counts as 400 in camera space. Fog is then
    // (160000-40000)/360000 = 1/3.
    ShadeResult r = scene_.ShadeCorner({800, 0, 0}, {0, -1, 0}, 0);
    EXPECT_NEAR(r.fog, 1.0f / 3.0f, 1e-6f);
}

// Full bright sets all three channels to 1 whatever the normal, yet fog is still computed from the
// distance.
TEST_F(LightTest, FullBrightIsWhiteAndStillFogged) {
    ShadeResult r = scene_.ShadeCorner({0, 0, 5000}, {0, 1, 0}, FaceFullBright);
    EXPECT_EQ(r.c0, 1.0f);
    EXPECT_EQ(r.c1, 1.0f);
    EXPECT_EQ(r.c2, 1.0f);
    EXPECT_EQ(r.fog, 1.0f);
}

// Lights fill slots in order, and AddLight returns each index. Once MaxLights are held it returns
// -1. RemoveAllLights reports how many it removed, and the sun is not among them. RemoveLight
// shifts later lights down one slot and ignores indices out of range.
TEST_F(LightTest, LightListKeepsOrderAndLimit) {
    auto marked = [](float x) {
        auto l = Sun(1);
        l->direction = {x, 0, 0};
        return l;
    };
    for (int i = 0; i < Scene::MaxLights; ++i) EXPECT_EQ(scene_.AddLight(marked(float(i))), i);
    EXPECT_EQ(scene_.AddLight(marked(99)), -1);
    EXPECT_EQ(scene_.lightCount, Scene::MaxLights);
    EXPECT_EQ(scene_.RemoveAllLights(), Scene::MaxLights);
    EXPECT_EQ(scene_.lightCount, 0);
    EXPECT_NE(scene_.sun, nullptr);  // the sun stays

    for (int i = 0; i < 3; ++i) scene_.AddLight(marked(float(i)));
    scene_.RemoveLight(0);
    scene_.RemoveLight(7);  // outside: nothing happens
    scene_.RemoveLight(-1);
    ASSERT_EQ(scene_.lightCount, 2);
    EXPECT_EQ(static_cast<DirectionalLight*>(scene_.lights[0].get())->direction.x, 1.0f);
    EXPECT_EQ(static_cast<DirectionalLight*>(scene_.lights[1].get())->direction.x, 2.0f);
}

// The clone keeps its own ambient. Zeroing the original leaves the copy's 0.6. The normal faces
// away, so acc[0] is ambient only, and the fourth slot receives 1.
TEST_F(LightTest, CloneIsIndependent) {
    auto sun = Sun(0);
    std::unique_ptr<Light> copy = sun->Clone();
    sun->ambient[0] = 0;
    float acc[4] = {0, 0, 0, 0};
    copy->Shade(acc, {}, {0, 1, 0}, 0);
    EXPECT_FLOAT_EQ(acc[0], 0.6f);
    EXPECT_FLOAT_EQ(acc[3], 1.0f);
}

// Without a height source, the height is 0 and both gradient outputs are overwritten with 0.
TEST(Scene, HeightIsZeroWithoutASource) {
    Scene scene;
    float gx = 5, gz = 5;
    EXPECT_EQ(scene.HeightAt(100, 200, &gx, &gz), 0.0f);
    EXPECT_EQ(gx, 0.0f);
    EXPECT_EQ(gz, 0.0f);
}

}  // namespace

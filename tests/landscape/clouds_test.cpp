// SPDX-License-Identifier: GPL-3.0-or-later
// Clouds: the four shapes and their flags, the drifting cloud field and the "Clouds" switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "core/settings.h"
#include "landscape/crt_random.h"
#include "landscape/landscape.h"
#include "landscape_fixture.h"

namespace {

class CloudsTest : public LandscapeTest {
protected:
    void SetUp() override {
        LandscapeTest::SetUp();
        saved_ = settings;
        land_ = std::make_unique<Landscape>(engine.get());
    }
    void TearDown() override {
        land_.reset();
        settings = saved_;
        LandscapeTest::TearDown();
    }

    // A flat 10 x 10 quad whose corner at the shape's origin alone has u = v = 0, so that a
    // drawn corner tells where the cloud stands.
    Shape* MarkerCloud() {
        auto* shape = new Shape;
        shape->engine = engine.get();
        const ShapeVertex v[4] = {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 0, 10, 0}, {0, 0, 10, 0}};
        const Vector3 n[1] = {{0, 1, 0}};
        Texture* texture = LoadAll(bank->Load(NarrowTexture));
        Face face;
        face.texture = texture;
        face.n = 4;
        for (int k = 0; k < 4; ++k)
            face.corners[k] = {k, 0, k == 0 ? 0.0f : 1.0f, k == 0 ? 0.0f : 1.0f};
        shape->SetVertices(v, 4, n, 1);
        shape->SetFaces(&face, 1);
        ReleaseTextureRef(engine.get(), texture);
        shape->CalculateBounds();
        shape->SetFlags(0xAA0);
        return shape;
    }
    void UseMarkerClouds() {
        for (Ref<Shape>& cloud : land_->clouds) cloud = Ref<Shape>::Adopt(MarkerCloud());
    }

    // The world positions of the drawn clouds, by height (= layer).
    std::map<float, std::vector<Vector3>> DrawnClouds() {
        engine->Clear();
        land_->DrawClouds(*engine, scene, ClipAll);
        std::map<float, std::vector<Vector3>> byHeight;
        for (const auto& t : engine->triangles) {
            for (const PolyVertex* p : {&t.a, &t.b, &t.c}) {
                if (p->u != 0 || p->v != 0) continue;
                const Vector3 w = ToWorld(*p);
                auto& list = byHeight[std::round(w.y)];
                bool known = false;
                for (const Vector3& q : list)
                    known = known || (std::fabs(q.x - w.x) < 0.5f && std::fabs(q.z - w.z) < 0.5f);
                if (!known) list.push_back(w);
            }
        }
        return byHeight;
    }

    Settings saved_;
    std::unique_ptr<Landscape> land_;
};

TEST_F(CloudsTest, LoadsTheFourShapesInSlotOrderWithCloudFlags) {
    land_->LoadClouds();
    const char* names[4] = {"data3d\\mrak2.p3d", "data3d\\mrak3.p3d", "data3d\\mrak1.p3d",
                            "data3d\\mrak4.p3d"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(land_->clouds[i]);
        EXPECT_STREQ(land_->clouds[i]->name, names[i]);
        EXPECT_EQ(land_->clouds[i]->flags, 0xAA0u);
        ASSERT_GT(land_->clouds[i]->nFaces, 0);
        for (int f = 0; f < land_->clouds[i]->nFaces; ++f)
            EXPECT_EQ(land_->clouds[i]->faces[f].flags, 0xAA0u);
    }
}

TEST_F(CloudsTest, OffDrawsNothingAndDrawsNoRandomNumbers) {
    UseMarkerClouds();
    camera.SetProjection(1, 600, 3, 3);
    LookUp({0, 0, 0});
    settings.clouds = false;
    CrtSeed(1234);
    land_->DrawClouds(*engine, scene, ClipAll);
    EXPECT_EQ(CrtRandomState(), 1234u);
    EXPECT_TRUE(engine->triangles.empty());
    settings.clouds = true;
    land_->DrawClouds(*engine, scene, ClipAll);
    EXPECT_NE(CrtRandomState(), 1234u);
    EXPECT_FALSE(engine->triangles.empty());
}

// The sky fog is complete 35000 units away: clouds wholly beyond are left out, those nearer
// are all drawn, out to the limit.
TEST_F(CloudsTest, CloudsWhollyBeyondTheSkyFogAreNotDrawn) {
    UseMarkerClouds();
    camera.SetProjection(1, 600, 3, 3);
    camera.transform.SetIdentity();  // looking along +z towards the horizon
    camera.inverseDirty = true;
    BeginView();
    const float radius = land_->clouds[0]->radius;
    float farthest = 0;
    for (const auto& [height, clouds] : DrawnClouds()) {
        for (const Vector3& p : clouds) {
            const float distance = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            EXPECT_LT(distance, 35000 + radius) << p.x << "," << p.y << "," << p.z;
            farthest = std::max(farthest, distance);
        }
    }
    EXPECT_GT(farthest, 30000.0f);
}

TEST_F(CloudsTest, CloudsSitInTheFrontHalfOfTheirCellsAndDriftWithTime) {
    UseMarkerClouds();
    camera.SetProjection(1, 600, 3, 3);  // far plane far below the clouds: ignored for them
    LookUp({0, 0, 0});
    land_->timeSeconds = 0;
    auto atStart = DrawnClouds();
    ASSERT_EQ(atStart.size(), 3u) << "three layers";
    EXPECT_TRUE(atStart.count(6000) && atStart.count(4000) && atStart.count(2000));
    for (const auto& [height, clouds] : atStart) {
        for (const Vector3& p : clouds) {
            const float inCellX = p.x - 6000 * std::floor(p.x / 6000);
            const float inCellZ = p.z - 6000 * std::floor(p.z / 6000);
            EXPECT_LE(inCellX, 2994.1f) << height;
            EXPECT_LE(inCellZ, 2994.1f) << height;
        }
    }
    // After 50 s layer 0 has drifted one whole cell along x and a fifth of one along z: each
    // cloud well inside the view then is the same cloud moved by (6000, 1200).
    land_->timeSeconds = 50;
    auto later = DrawnClouds();
    int compared = 0;
    for (const Vector3& p : atStart[6000]) {
        const Vector3 moved{p.x + 6000, p.y, p.z + 1200};
        if (std::fabs(moved.x) > 14000 || std::fabs(moved.z) > 14000) continue;
        ++compared;
        bool found = false;
        for (const Vector3& q : later[6000])
            found = found || (std::fabs(q.x - moved.x) < 0.05f && std::fabs(q.z - moved.z) < 0.05f);
        EXPECT_TRUE(found) << p.x << "," << p.z;
    }
    EXPECT_GT(compared, 2);
}

}  // namespace

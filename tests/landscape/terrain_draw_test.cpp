// SPDX-License-Identifier: GPL-3.0-or-later
// Terrain drawing: level choice per cell, the texture size cap, the jitter of texture
// coordinates and the flags of wide textures, culling, the sea outside the grid and the
// placed shapes handed to the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/settings.h"
#include "landscape/crt_random.h"
#include "landscape/landscape.h"
#include "landscape_fixture.h"
#include "shapes/light.h"

namespace {

class TerrainDrawTest : public LandscapeTest {
protected:
    void SetUp() override {
        LandscapeTest::SetUp();
        saved_ = settings;
        land_ = std::make_unique<Landscape>(engine.get());
        SetTexture(*land_, 0, NarrowTexture);
        SetTexture(*land_, 1, WideTexture);
        SetTexture(*land_, 2, OtherNarrowTexture);  // not water
        // Land everywhere on the grid; the sea lies outside.
        std::fill(std::begin(land_->textureIndex), std::end(land_->textureIndex), int16_t(1));
    }
    void TearDown() override {
        land_.reset();
        settings = saved_;
        LandscapeTest::TearDown();
    }

    void DrawAround(const CellRect& rect) {
        engine->Clear();
        land_->DrawTerrain(*engine, scene, ClipAll, rect);
    }
    int32_t LevelIndex(size_t triangle, const Texture* texture) const {
        for (int32_t k = 0; k < texture->LevelCount(); ++k)
            if (engine->levels[triangle] == &texture->Level(k)) return k;
        return -1;
    }
    // The grid vertex of a drawn corner (on flat land at height 0).
    void GridVertexOf(const PolyVertex& p, int32_t& z, int32_t& x) const {
        const Vector3 w = ToWorld(p);
        x = int32_t(lrintf(w.x / 50));
        z = int32_t(lrintf(w.z / 50));
    }

    Settings saved_;
    std::unique_ptr<Landscape> land_;
};

// 640 pixels wide, a texture 256 texels wide: level 0 up to 93.75 units, 1 up to 187.5...
TEST_F(TerrainDrawTest, LevelFollowsTheNearestCornersDepth) {
    settings.landscapeTextures = 256;  // no size cap, so the drawn level is the chosen one
    const Texture* wide = land_->textures[1];
    const struct {
        float depth;
        int32_t level;
    } cases[] = {{30, 0}, {93.75f, 0}, {94, 1}, {187.5f, 1}, {188, 2}, {375, 2}, {376, 3}, {580, 3}};
    for (const auto& c : cases) {
        LookDown({3210, c.depth, 3230});
        DrawAround({60, 68, 60, 68});
        ASSERT_FALSE(engine->triangles.empty()) << c.depth;
        for (size_t i = 0; i < engine->triangles.size(); ++i)
            ASSERT_EQ(LevelIndex(i, wide), c.level) << "depth " << c.depth;
    }
}

TEST_F(TerrainDrawTest, SizeCapStopsAtTheTexturesLastLevel) {
    const Texture* wide = land_->textures[1];  // 8 levels, 256 down to 2
    const struct {
        int32_t cap, level;
    } cases[] = {{1, 7}, {2, 7}, {3, 7}, {4, 6}, {5, 6}, {7, 6}, {8, 5}, {128, 1}, {256, 0}};
    LookDown({3210, 50, 3230});
    for (const auto& c : cases) {
        settings.landscapeTextures = c.cap;
        DrawAround({62, 66, 62, 66});
        ASSERT_FALSE(engine->triangles.empty()) << "cap " << c.cap;
        for (size_t i = 0; i < engine->triangles.size(); ++i)
            ASSERT_EQ(LevelIndex(i, wide), c.level) << "cap " << c.cap;
    }
}

// The jitter of vertex (64, 64) from the cells around it: A (63, 63), B (63, 64), C (64, 63),
// D (64, 64); each narrow (slot 2, 128 texels) or wide (slot 1, 256 texels).
TEST_F(TerrainDrawTest, JitterFollowsTheNarrowNeighbours) {
    CrtSeed(CellSeed(64, 64, 0));
    const float rawU = float(CrtRand() & 0xFF) / 2048.0f;
    const float rawV = float(CrtRand() & 0xFF) / 2048.0f;
    ASSERT_GT(rawU, 0);
    ASSERT_GT(rawV, 0);
    const struct {
        bool a, b, c, d;
        float factorU, factorV;
    } cases[] = {
        {false, false, false, false, 2, 2},  // all wide: doubled
        {true, true, true, true, 0, 0},      // narrow on both sides of both axes
        {true, false, false, false, -1, -1},
        {false, false, false, true, 1, 1},
        {false, true, false, false, 1, -1},
        {false, false, true, false, -1, 1},
        {true, true, false, false, 0, -1},
        {true, false, true, false, -1, 0},
        {false, true, false, true, 1, 0},
        {true, false, false, true, 0, 0},
    };
    LookDown({3200, 200, 3200});  // the four cells around the vertex lie wholly in view
    for (const auto& c : cases) {
        land_->textureIndex[63 * 128 + 63] = c.a ? 2 : 1;
        land_->textureIndex[63 * 128 + 64] = c.b ? 2 : 1;
        land_->textureIndex[64 * 128 + 63] = c.c ? 2 : 1;
        land_->textureIndex[64 * 128 + 64] = c.d ? 2 : 1;
        DrawAround({62, 66, 62, 66});
        int seen = 0;
        for (const auto& t : engine->triangles) {
            int32_t z[3], x[3];
            const PolyVertex* corners[3] = {&t.a, &t.b, &t.c};
            for (int k = 0; k < 3; ++k) GridVertexOf(*corners[k], z[k], x[k]);
            const int32_t cellX = std::min({x[0], x[1], x[2]}), cellZ = std::min({z[0], z[1], z[2]});
            const bool cellWide = land_->CellTexture(cellZ, cellX) == land_->textures[1];
            // Wide cells carry 0x1000000 alone; narrow ones at most 0x6000000.
            if (cellWide)
                EXPECT_EQ(uint32_t(t.flags), 0x1000000u);
            else
                EXPECT_EQ(uint32_t(t.flags) & ~0x6000000u, 0u);
            for (int k = 0; k < 3; ++k) {
                if (z[k] != 64 || x[k] != 64) continue;
                ++seen;
                EXPECT_NEAR(corners[k]->u + float(cellX) - 64, c.factorU * rawU, 1e-5f)
                    << c.a << c.b << c.c << c.d;
                EXPECT_NEAR(corners[k]->v + float(cellZ) - 64, c.factorV * rawV, 1e-5f)
                    << c.a << c.b << c.c << c.d;
            }
        }
        EXPECT_EQ(seen, 6) << "vertex (64, 64) is a corner of six triangles";
    }
}

TEST_F(TerrainDrawTest, CullsOutsideTheViewAndSkipsCellsWithoutTexture) {
    LookDown({3225, 100, 3225});  // above the middle of cell (64, 64)
    const CellRect rect{44, 84, 44, 84};
    const int32_t allFaces = 2 * 40 * 40;
    engine->polygonCounter = 0;
    DrawAround(rect);
    // Only cells near the view are offered to the face drawing.
    EXPECT_GT(engine->polygonCounter, 0);
    EXPECT_LT(engine->polygonCounter, allFaces / 4);
    // Every drawn corner lies on a visible cell: within the view cone (85 x 53 units at depth 100).
    for (const auto& t : engine->triangles) {
        for (const PolyVertex* p : {&t.a, &t.b, &t.c}) {
            const Vector3 w = ToWorld(*p);
            EXPECT_LT(std::fabs(w.x - 3225), 70 + 50);
            EXPECT_LT(std::fabs(w.z - 3225), 53 + 50);
        }
    }
    // The cell under the camera loses its texture (an index beyond the slots): not drawn.
    land_->textureIndex[64 * 128 + 64] = 300;
    DrawAround(rect);
    for (const auto& t : engine->triangles) {
        const Vector3 c = ToWorld(t.a), d = ToWorld(t.b), e = ToWorld(t.c);
        const float cx = (c.x + d.x + e.x) / 3, cz = (c.z + d.z + e.z) / 3;
        EXPECT_FALSE(cx > 3200 && cx < 3250 && cz > 3200 && cz < 3250);
    }
    // An empty rectangle draws nothing.
    DrawAround({10, 10, 5, 9});
    EXPECT_TRUE(engine->triangles.empty());
}

TEST_F(TerrainDrawTest, SeaOutsideTheGridIsWaterWithWaves) {
    settings.clouds = false;
    for (float t : {0.0f, 2.0f}) {
        land_->timeSeconds = t;
        LookDown({-1000, 100, 7000});
        engine->Clear();
        land_->Draw(*engine, scene, ClipAll);
        ASSERT_FALSE(engine->triangles.empty());
        std::set<float> heights;
        for (size_t i = 0; i < engine->triangles.size(); ++i) {
            ASSERT_GE(LevelIndex(i, land_->textures[0]), 0) << "sea uses slot 0's texture";
            for (const PolyVertex* p : {&engine->triangles[i].a, &engine->triangles[i].b,
                                        &engine->triangles[i].c}) {
                const Vector3 w = ToWorld(*p);
                EXPECT_GE(w.y, -1e-3f);
                EXPECT_LE(w.y, 5.001f);
                heights.insert(w.y);
            }
        }
        EXPECT_GT(heights.size(), 2u) << "the waves move the vertices";
    }
}

// Normals point into the ground and lean against the slope: with the sun travelling towards
// +x and down, a slope rising towards +x faces it and one falling away is in the dark.
TEST_F(TerrainDrawTest, SlopesFacingTheSunAreLitMore) {
    const float diffuse[4] = {1, 1, 1, 1}, ambient[4] = {0, 0, 0, 1};
    scene.sun = std::make_unique<DirectionalLight>(1, Normalized({1.0f, -0.5f, 1.0f}), diffuse,
                                                   ambient);
    const struct {
        int32_t rise;  // height change per cell along +x
        float light;
    } cases[] = {{0, 1.0f / 3}, {25, 0.70710678f}, {-25, 0.0f}};
    for (const auto& c : cases) {
        for (int32_t z = 56; z <= 72; ++z)
            for (int32_t x = 56; x <= 72; ++x) land_->Height(z, x) = int16_t(1000 + c.rise * (x - 64));
        LookDown({3210, 1300, 3230});
        DrawAround({62, 66, 62, 66});
        ASSERT_FALSE(engine->triangles.empty());
        for (const auto& t : engine->triangles)
            for (const PolyVertex* p : {&t.a, &t.b, &t.c}) EXPECT_NEAR(p->c0, c.light, 1e-4f) << c.rise;
    }
    scene.sun.reset();
}

// A scene that records what the landscape lists for drawing.
class ListingScene : public Scene {
public:
    void AddToDrawList(ShapeDrawable& drawable) override { listed.push_back(&drawable); }
    std::vector<ShapeDrawable*> listed;
};

TEST_F(TerrainDrawTest, DrawListsPlacedShapesWithinObjectVisibility) {
    settings.clouds = false;
    settings.objectVisibility = 400;
    auto shape = [] {
        Ref<Shape> s = Ref<Shape>::Adopt(new Shape);
        snprintf(s->name, sizeof s->name, "thing");
        return s;
    };
    land_->PlaceShape({3200, 0, 3300}, 0, shape(), nullptr);  // ahead
    land_->PlaceShape({3200, 0, 3550}, 0, shape(), nullptr);  // ahead, within 400
    land_->PlaceShape({3200, 0, 5000}, 0, shape(), nullptr);  // far ahead
    land_->PlaceShape({100, 0, 100}, 0, shape(), nullptr);    // far away
    ListingScene listing;
    listing.camera = &camera;
    camera.transform.SetIdentity();  // looking along +z
    camera.transform.SetTranslationPart({3200, 20, 3200});
    camera.inverseDirty = true;
    BeginView();
    listing.worldToView = scene.worldToView;
    engine->Clear();
    land_->Draw(*engine, listing, ClipAll);
    std::set<float> listedZ;
    for (ShapeDrawable* d : listing.listed) listedZ.insert(d->transform.Translation().z);
    EXPECT_EQ(listedZ, (std::set<float>{3300, 3550}));
    EXPECT_FALSE(engine->triangles.empty()) << "the terrain ahead is drawn";
    listing.camera = nullptr;
}

}  // namespace

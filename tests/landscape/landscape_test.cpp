// SPDX-License-Identifier: GPL-3.0-or-later
// The grid of the landscape: cell indices, heights and their interpolation, texture slots,
// water, and the placed shapes with their cell lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "landscape/landscape.h"
#include "landscape_fixture.h"

namespace {

TEST(CellIndexTest, RoundsHalvesToTheEvenCell) {
    // clang-format off
    const struct {
        float v;
        int32_t cell;
    } cases[] = {{0, 0},     {49.9f, 0}, {50, 0},    {50.1f, 1},  {100, 2},  {99.9f, 1},
                 {150, 2},   {200, 4},   {-1, -1},   {-50, -2},   {-49.9f, -1}, {6399, 127},
                 {6400, 128}, {-0.0f, 0}};
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(CellIndex(c.v), c.cell) << c.v;
}

TEST(CellIndexTest, NonFiniteAndHugeValuesFallOutsideTheGrid) {
    for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity(), 1e30f, -1e30f}) {
        const int32_t cell = CellIndex(v);
        EXPECT_TRUE(cell < 0 || cell >= Landscape::GridSize) << v << " -> " << cell;
    }
}

class HeightTest : public LandscapeTest {};

TEST_F(HeightTest, InterpolatesOnBothSidesOfTheDiagonal) {
    Landscape land(engine.get());
    // Cell (0, 0): h00 = 10, h01 = 20 (x + 1), h10 = 40 (z + 1), h11 = 100.
    land.Height(0, 0) = 10;
    land.Height(0, 1) = 20;
    land.Height(1, 0) = 40;
    land.Height(1, 1) = 100;
    const struct {
        float x, z, height, slopeX, slopeZ;
    } cases[] = {
        {0, 0, 10, 0.2f, 0.6f},   // a vertex gives its own height
        {25, 0, 15, 0.2f, 0.6f},  // halfway along an edge: the mean
        {0, 25, 25, 0.2f, 0.6f},
        {25, 25, 30, 0.2f, 0.6f},  // on the diagonal: still the near triangle
        {40, 40, 72, 1.2f, 1.6f},  // far triangle: h11 + (h10-h11)(0.2) + (h01-h11)(0.2)
        {49.99f, 49.99f, 99.972f, 1.2f, 1.6f},
        {25.01f, 25, 30.012f, 1.2f, 1.6f},  // just past the diagonal
    };
    for (const auto& c : cases) {
        float sx = -1, sz = -1;
        EXPECT_NEAR(land.GroundHeightAt(c.x, c.z, &sx, &sz), c.height, 1e-3f) << c.x << "," << c.z;
        EXPECT_NEAR(sx, c.slopeX, 1e-5f) << c.x << "," << c.z;
        EXPECT_NEAR(sz, c.slopeZ, 1e-5f) << c.x << "," << c.z;
    }
    // Outside the grid every vertex is 0.
    EXPECT_EQ(land.VertexHeight(-1, 0), 0);
    EXPECT_EQ(land.VertexHeight(0, 128), 0);
    EXPECT_EQ(land.GroundHeightAt(-500, 9000), 0);
}

TEST_F(HeightTest, SetHeightKeepsTheSavableRange) {
    Landscape land(engine.get());
    // clang-format off
    const struct {
        float in;
        int16_t kept;
    } cases[] = {{-5, 0}, {0, 0}, {12.4f, 12}, {1474, 1474}, {1475, 1474}, {1e9f, 1474},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    // clang-format on
    for (const auto& c : cases) {
        land.SetHeight(3, 4, c.in);
        EXPECT_EQ(land.Height(3, 4), c.kept) << c.in;
    }
    land.SetHeight(-1, 4, 50);  // outside: ignored, nothing written
    land.SetHeight(4, 128, 50);
}

TEST_F(HeightTest, WaterNeedsSlotZerosTextureOnAllFourCells) {
    Landscape land(engine.get());
    SetTexture(land, 0, NarrowTexture);
    SetTexture(land, 1, WideTexture);
    // Cell (5, 5) is land; a bad index (300, -2) names an empty slot.
    land.textureIndex[5 * 128 + 5] = 1;
    land.textureIndex[20 * 128 + 20] = 300;
    land.textureIndex[30 * 128 + 30] = -2;
    EXPECT_EQ(land.CellTexture(20, 20), nullptr);
    EXPECT_EQ(land.textureIndex[20 * 128 + 20], 300);  // kept as stored
    EXPECT_EQ(land.CellTexture(30, 30), nullptr);
    EXPECT_EQ(land.CellTexture(-1, 3), land.textures[0]);
    EXPECT_EQ(land.CellTexture(3, 128), land.textures[0]);
    // clang-format off
    const struct {
        int32_t z, x;
        bool water;
    } cases[] = {{0, 0, true},   {10, 10, true},  {5, 5, false},  {6, 6, false}, {5, 6, false},
                 {6, 5, false},  {7, 7, true},    {20, 20, false}, {21, 21, false},
                 {30, 31, false}, {-5, -5, true}, {128, 128, true}, {200, 3, true}};
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(land.IsWaterVertex(c.z, c.x), c.water) << c.z << "," << c.x;

    // Without a texture in slot 0 there is no water anywhere, not even outside.
    Landscape dry(engine.get());
    EXPECT_FALSE(dry.IsWaterVertex(-3, -3));
    EXPECT_FALSE(dry.IsWaterVertex(50, 50));
}

TEST_F(HeightTest, WavesRiseZeroToFiveAboveWaterAndMoveWithTime) {
    Landscape land(engine.get());
    SetTexture(land, 0, NarrowTexture);
    land.Height(10, 10) = 30;
    for (float t : {0.0f, 1.0f, 7.3f, 100.0f}) {
        land.timeSeconds = t;
        for (int32_t z : {-3, 0, 10, 127, 128, 300}) {
            for (int32_t x : {-40, 0, 10, 64, 130}) {
                bool water = false;
                const float surface = land.SurfaceVertexHeight(z, x, &water);
                ASSERT_TRUE(water);
                const float expected = 2.5f * (sinf(0.2f * (float(x + z) + 1.5f * t)) + 1.0f);
                EXPECT_NEAR(surface - land.VertexHeight(z, x), expected, 1e-4f);
                EXPECT_GE(surface - land.VertexHeight(z, x), 0.0f);
                EXPECT_LE(surface - land.VertexHeight(z, x), 5.0f);
            }
        }
    }
    // The sea outside the grid moves: HeightAt differs at two times, GroundHeightAt does not.
    land.timeSeconds = 0;
    const float before = land.HeightAt(-120, 7000);
    land.timeSeconds = 3;
    EXPECT_NE(land.HeightAt(-120, 7000), before);
    EXPECT_EQ(land.GroundHeightAt(-120, 7000), 0);

    // Land has no waves.
    land.textureIndex[0] = 1;
    SetTexture(land, 1, WideTexture);
    bool water = true;
    EXPECT_EQ(land.SurfaceVertexHeight(0, 0, &water), 0);
    EXPECT_FALSE(water);
}

// A shape made in memory with the given file name (empty: a generated road piece).
Ref<Shape> NamedShape(const char* name) {
    Ref<Shape> shape = Ref<Shape>::Adopt(new Shape);
    snprintf(shape->name, sizeof shape->name, "%s", name);
    return shape;
}

size_t Listed(const Landscape& land, int32_t z, int32_t x) {
    return land.cells[z * Landscape::GridSize + x].items.size();
}

class PlacedShapeTest : public LandscapeTest {};

TEST_F(PlacedShapeTest, ListsByCellAndDropsWhatLiesOutside) {
    Landscape land(engine.get());
    Ref<Shape> shape = NamedShape("data3d\\thing.p3d");
    // clang-format off
    const struct {
        float x, z;
        int32_t cellZ, cellX;  // -1: not listed
    } cases[] = {{50, 10, 0, 0},    {100, 10, 0, 2},    {75, 175, 3, 1},   {6399, 6399, 127, 127},
                 {6400, 10, -1, -1}, {-1, 10, -1, -1},   {10, -0.5f, -1, -1}, {1e30f, 10, -1, -1}};
    // clang-format on
    size_t listedCount = 0;
    for (const auto& c : cases) {
        land.PlaceShape({c.x, 5, c.z}, 0, shape, nullptr);
        if (c.cellZ >= 0) {
            ++listedCount;
            EXPECT_EQ(Listed(land, c.cellZ, c.cellX), 1u) << c.x << "," << c.z;
        }
    }
    size_t total = 0;
    for (const PlacedList& cell : land.cells) total += cell.items.size();
    EXPECT_EQ(total, listedCount);
    // One reference per listed drawable plus ours: the dropped ones gave theirs back.
    EXPECT_EQ(shape->refCount, int32_t(listedCount) + 1);
}

TEST_F(PlacedShapeTest, NonFiniteValuesPlaceNothing) {
    Landscape land(engine.get());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // AddPlacedShape would have to load the file first: nothing must be read for these.
    land.AddPlacedShape(nan, 0, 100, 0, "data3d\\no such file.p3d");
    land.AddPlacedShape(100, inf, 100, 0, "data3d\\no such file.p3d");
    land.AddPlacedShape(100, 0, 100, -inf, "data3d\\no such file.p3d");
    Ref<Shape> shape = NamedShape("x");
    land.PlaceShape({100, nan, 100}, 0, shape, nullptr);
    land.PlaceShape({100, 0, 100}, nan, shape, nullptr);
    EXPECT_EQ(shape->refCount, 1);
    for (const PlacedList& cell : land.cells) EXPECT_TRUE(cell.items.empty());
}

TEST_F(PlacedShapeTest, PlacementTurnsAndTranslates) {
    Landscape land(engine.get());
    int tag = 0;
    land.PlaceShape({120, 7, 260}, 90, NamedShape("a"), &tag);
    ASSERT_EQ(Listed(land, 5, 2), 1u);
    ShapeDrawable* d = land.cells[5 * 128 + 2].items[0].get();
    EXPECT_EQ(d->tag, &tag);
    EXPECT_EQ(d->shape->refCount, 1);  // the caller's reference was used up
    const Vector3 t = d->transform.Translation();
    EXPECT_EQ(t.x, 120);
    EXPECT_EQ(t.y, 7);
    EXPECT_EQ(t.z, 260);
    Matrix4 turn;
    turn.SetRotationY(90 * 0.017453292f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(d->transform.m[r][c], turn.m[r][c]);
    EXPECT_TRUE(d->inverseDirty);
}

TEST_F(PlacedShapeTest, TakeAndPlaceAgainMovesBetweenCells) {
    Landscape land(engine.get());
    land.PlaceShape({10, 0, 10}, 0, NamedShape("a"), nullptr);
    land.PlaceShape({20, 0, 20}, 0, NamedShape("b"), nullptr);
    land.PlaceShape({30, 0, 30}, 0, NamedShape("c"), nullptr);
    std::vector<std::unique_ptr<ShapeDrawable>>& items = land.cells[0].items;
    ASSERT_EQ(items.size(), 3u);
    std::unique_ptr<ShapeDrawable> b = land.TakeDrawable(items[1].get());
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(items.size(), 2u);  // the gap is closed, order kept
    EXPECT_STREQ(items[0]->shape->name, "a");
    EXPECT_STREQ(items[1]->shape->name, "c");
    EXPECT_EQ(land.TakeDrawable(b.get()), nullptr);  // no longer listed
    b->transform.SetTranslationPart({1000, 0, 2000});
    EXPECT_TRUE(land.PlaceDrawable(std::move(b)));
    EXPECT_EQ(Listed(land, 40, 20), 1u);

    // Moved before being taken out: it still leaves its old list.
    ShapeDrawable* c = items[1].get();
    c->transform.SetTranslationPart({3000, 0, 3000});
    std::unique_ptr<ShapeDrawable> taken = land.TakeDrawable(c);
    EXPECT_EQ(taken.get(), c);
    EXPECT_EQ(items.size(), 1u);
    EXPECT_TRUE(land.PlaceDrawable(std::move(taken)));

    // A position outside the grid is refused (and the drawable deleted).
    std::unique_ptr<ShapeDrawable> a = land.TakeDrawable(items[0].get());
    a->transform.SetTranslationPart({-10, 0, 10});
    EXPECT_FALSE(land.PlaceDrawable(std::move(a)));
    EXPECT_TRUE(items.empty());
}

TEST_F(PlacedShapeTest, FindNearestPlacedByRadiusAndKind) {
    Landscape land(engine.get());
    land.PlaceShape({100, 0, 100}, 0, NamedShape("house"), nullptr);
    land.PlaceShape({130, 0, 100}, 0, NamedShape(""), nullptr);  // a road piece
    land.PlaceShape({5000, 0, 5000}, 0, NamedShape("far"), nullptr);
    land.PlaceShape({-30, 0, 100}, 0, NamedShape("outside"), nullptr);  // not listed
    auto name = [](ShapeDrawable* d) { return d ? std::string(d->shape->name) : std::string("-"); };
    const struct {
        Vector3 p;
        float radius;
        int32_t mask;
        const char* found;
    } cases[] = {
        {{125, 0, 100}, 50, 3, ""},       // the road piece is nearer
        {{125, 0, 100}, 50, 1, "house"},  // only named shapes
        {{125, 0, 100}, 50, 2, ""},
        {{125, 0, 100}, 50, 0, "-"},
        {{125, 0, 100}, 4, 3, "-"},  // both beyond the radius
        {{125, 0, 100}, 5.1f, 3, ""},
        {{4000, 0, 4000}, 100, 1, "-"},
        {{4000, 0, 4000}, 0, 1, "far"},  // radius 0: the whole grid
        {{0, 0, 0}, 0, 1, "house"},
        {{-30, 0, 100}, 0, 1, "house"},  // the shape outside the grid cannot be found
        {{-30, 0, 100}, 10, 1, "-"},
        {{125, 0, 100}, -5, 3, "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(name(land.FindNearestPlaced(c.p, c.radius, c.mask)), c.found)
            << c.p.x << "," << c.p.z << " r " << c.radius << " mask " << c.mask;
}

TEST_F(PlacedShapeTest, AddPlacedShapeLoadsEachFileOnceThroughTheCache) {
    Landscape land(engine.get());
    land.AddPlacedShape(100, 0, 100, 0, "data3d\\oak.p3d");
    land.AddPlacedShape(300, 0, 100, 30, "data3d\\oak.p3d");
    land.AddPlacedShape(500, 0, 100, 0, "data3d\\rock1.p3d");
    ASSERT_TRUE(land.shapeCache[0]);
    ASSERT_TRUE(land.shapeCache[1]);
    EXPECT_FALSE(land.shapeCache[2]);
    EXPECT_STREQ(land.shapeCache[0]->name, "data3d\\oak.p3d");
    EXPECT_EQ(land.cells[2 * 128 + 2].items[0]->shape.Get(), land.shapeCache[0].Get());
    EXPECT_EQ(land.cells[2 * 128 + 6].items[0]->shape.Get(), land.shapeCache[0].Get());
    EXPECT_EQ(land.shapeCache[0]->refCount, 3);  // the cache and two drawables
    EXPECT_EQ(land.shapeCache[1]->refCount, 2);
}

}  // namespace

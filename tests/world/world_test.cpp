// SPDX-License-Identifier: GPL-3.0-or-later
// The World without data files: draw list budget and culling, shadows, the terrain ray cast,
// the object list and the per-frame order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/settings.h"
#include "objects/input_state.h"
#include "objects/object.h"
#include "shapes/shape.h"
#include "shapes/shape_drawable.h"
#include "shapes/test_engine.h"
#include "world/world.h"

namespace {

// Records every depth bias it is given.
class BiasEngine : public RecordingEngine {
public:
    // The final entry is the bias DrawObjects leaves behind, which the tests expect to be 0.
    void SetDepthBias(int32_t bias) override { biases.push_back(bias); }
    std::vector<int32_t> biases;
};

// A shape of `faceCount` degenerate faces with the given bounding radius.
Shape* MakeShape(float radius, int32_t faceCount = 0) {
    auto* shape = new Shape;
    ShapeVertex v[3] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}};
    Vector3 n[1] = {{0, -1, 0}};
    shape->SetVertices(v, 3, n, 1);
    std::vector<Face> faces(static_cast<size_t>(faceCount));
    for (Face& f : faces) {
        f.n = 3;
        f.corners[0] = {0, 0, 0, 0};
        f.corners[1] = {1, 0, 1, 0};
        f.corners[2] = {2, 0, 0, 1};
    }
    shape->SetFaces(faces.data(), faceCount);
    // Bounds and radius are set directly, so culling and the size ranking see exactly the radius
    // given; the faces all share one corner layout.
    shape->boundsMin = {-radius, -radius, -radius};
    shape->boundsMax = {radius, radius, radius};
    shape->radius = radius;
    return shape;
}

// A drawable that notes its id instead of drawing.
class NotingDrawable : public ShapeDrawable {
public:
    NotingDrawable(Shape* shape, int id, std::vector<int>* drawn) : ShapeDrawable(shape, nullptr), id(id), drawn(drawn) {}
    // Logging instead of drawing lets a test read both which drawables were drawn and in what
    // order.
    void Draw(Engine&, Scene&, int32_t) override { drawn->push_back(id); }
    int id;
    std::vector<int>* drawn;
};

// An object that moves +1 in x per Simulate, notes what it saw of `watched`, and notes its
// draws and its destruction.
class TestObject : public Object {
public:
    TestObject(Shape* shape, int id, std::vector<int>* drawn, int* deleted = nullptr)
        : Object(shape), id(id), drawn(drawn), deleted(deleted) {}
    ~TestObject() override {
        if (deleted) ++*deleted;
    }
    // watched is read before pending is written; the world applies pending only after every object
    // has simulated, so each object sees the other's old x.
    void Simulate(float, const ObjectInput&) override {
        if (watched) seenX = watched->transform.m[0][3];
        pending = transform;
        pending.m[0][3] += 1;
    }
    void UpdateSound() override {}
    void ReleaseSound() override {}
    // With object 0 at z=100, this offset gives the camera z=90 in the editor-mode test.
    Vector3& GetEyeOffset(Vector3& out) override {
        out = {0, 0, 10};
        return out;
    }
    void Draw(Engine&, Scene&, int32_t) override {
        if (drawn) drawn->push_back(id);
    }
    int id;
    std::vector<int>* drawn;
    int* deleted;
    Object* watched = nullptr;
    float seenX = -1;
};

class WorldTest : public testing::Test {
protected:
    void SetUp() override {
        saved_ = settings;
        settings.shadows = 2;  // a normal run has none; forced here to see them
        world_.MakeSun();
        Camera camera;
        camera.transform.SetTranslationPart({0, 50, 0});  // looks along +z, level
        camera.inverseDirty = true;
        camera.SetProjection(0.1f, 1000, 0.7f, 0.525f);
        // From height 50 looking along +z, objects at y=50 and positive z are in view, which the
        // culling cases rely on.
        world_.SetCamera(camera);
        world_.BeginView();
    }
    void TearDown() override { settings = saved_; }

    // A drawable of its own shape; the shape keeps the flags given.
    NotingDrawable& Add(float radius, const Vector3& at, uint32_t flags = 0, int32_t faces = 0) {
        Shape* shape = MakeShape(radius, faces);
        // The id is the index in drawables_, so drawables_[id] finds the drawable again.
        drawables_.push_back(std::make_unique<NotingDrawable>(shape, int(drawables_.size()), &drawn_));
        // The test keeps no reference of its own to the shape after this.
        shape->Release();
        NotingDrawable& d = *drawables_.back();
        d.shape->SetFlags(flags);
        d.transform.SetTranslationPart(at);
        d.inverseDirty = true;
        return d;
    }

    Settings saved_;
    BiasEngine engine_;
    World world_{&engine_};
    std::vector<std::unique_ptr<NotingDrawable>> drawables_;
    std::vector<int> drawn_;
};

TEST_F(WorldTest, BudgetKeepsTheLargestOnScreenAndShadowsTheLargestOfThose) {
    // Radius and distance vary apart, so size order is neither radius nor distance order.
    std::vector<std::pair<float, int>> bySize;
    for (int i = 0; i < 60; ++i) {
        // 7 and 13 share no factor with 60, so i*7%60 and i*13%60 each run through 0..59 once: i=0
        // gives radius 1 at distance 20, i=1 radius 1.7 at 85.
        const float radius = 1.0f + float((i * 7) % 60) * 0.1f;
        const float distance = 20.0f + float((i * 13) % 60) * 5.0f;
        Add(radius, {0, 50, distance}, ProjectedShadow);
        // Screen size ranks by radius squared over distance squared; i=0 gives 1/400 = 0.0025.
        bySize.push_back({radius * radius / (distance * distance), i});
    }
    std::sort(bySize.rbegin(), bySize.rend());
    for (auto& d : drawables_) world_.AddToDrawList(*d);
    ASSERT_EQ(world_.drawCount, 60);
    // The budgets are set after listing, so all 60 enter the list and DrawObjects alone cuts them
    // to 48 drawn and 32 shadowed.
    world_.maxObjects = 48;
    world_.maxShadows = 32;
    world_.DrawObjects();

    std::set<int> expectedDrawn, expectedShadowed;
    for (int k = 0; k < 48; ++k) expectedDrawn.insert(bySize[size_t(k)].second);
    for (int k = 0; k < 32; ++k) expectedShadowed.insert(bySize[size_t(k)].second);
    EXPECT_EQ(std::set<int>(drawn_.begin(), drawn_.end()), expectedDrawn);
    EXPECT_EQ(drawn_.size(), 48u);
    for (auto& d : drawables_) EXPECT_EQ(d->shadowShape != nullptr, expectedShadowed.count(d->id) == 1) << d->id;
    // objectCounter must match the 48 drawn, not the 60 listed.
    EXPECT_EQ(engine_.objectCounter, 48);
    // The drawn ones come nearest first.
    for (size_t k = 1; k < drawn_.size(); ++k)
        EXPECT_LE(drawables_[size_t(drawn_[k - 1])]->transform.m[2][3], drawables_[size_t(drawn_[k])]->transform.m[2][3]);
    EXPECT_EQ(engine_.biases.back(), 0);
}

TEST_F(WorldTest, OutsideTheViewOnlyAShadowInsideIsListed) {
    struct Case {
        Vector3 at;
        int32_t shadows;
        bool listed;
    };
    // Above the view, its shadow at (400, 0, 600) inside; behind, its shadow at (400, 0, 100)
    // outside; in view.
    // clang-format off
    const Case cases[] = {{{0, 200, 200}, 2, true}, {{0, 200, 200}, 0, false},
                          {{0, 200, -500}, 2, false}, {{0, 50, 100}, 0, true}};
    // clang-format on
    for (const Case& c : cases) {
        settings.shadows = c.shadows;
        world_.drawCount = 0;
        drawn_.clear();
        NotingDrawable& d = Add(1, c.at, ProjectedShadow);
        // Only the cases at the camera's height of 50 are in view; the others are above it or
        // behind it.
        const bool inView = c.at.y == 50;
        world_.AddToDrawList(d);
        ASSERT_EQ(world_.drawCount, c.listed ? 1 : 0) << c.at.y << " " << c.at.z;
        if (!c.listed) continue;
        // An entry listed only because its shadow lands in view is marked shadowOnly, and
        // DrawObjects then draws no body for it.
        EXPECT_EQ(world_.drawList[0].shadowOnly, !inView);
        world_.DrawObjects();
        EXPECT_EQ(drawn_.size(), inView ? 1u : 0u);
        // A shadow copy is built for a listed entry only while shadows are on.
        EXPECT_EQ(d.shadowShape != nullptr, c.shadows != 0);
    }
}

TEST_F(WorldTest, ListHoldsAtMost1024Entries) {
    Add(1, {0, 50, 100});
    // The same drawable fills every slot, so the list is full before late is offered.
    for (int i = 0; i < World::MaxDrawEntries; ++i) world_.AddToDrawList(*drawables_[0]);
    NotingDrawable& late = Add(1, {0, 50, 200});
    world_.AddToDrawList(late);
    EXPECT_EQ(world_.drawCount, 1024);
    // late must appear in no slot of the array, not only within the counted ones.
    for (const DrawEntry& e : world_.drawList) EXPECT_NE(e.drawable, &late);
}

TEST_F(WorldTest, ProjectedShadowBiasFallsFrom64To1) {
    world_.maxObjects = 48;
    Add(1, {0, 50, 100}, ProjectedShadow, 128);
    world_.AddToDrawList(*drawables_[0]);
    world_.DrawObjects();
    // 128 faces give one bias each, and the last value is the reset to 0 after drawing.
    ASSERT_EQ(engine_.biases.size(), 129u);
    EXPECT_EQ(engine_.biases.front(), 64);  // 64.5 rounds to even
    EXPECT_EQ(engine_.biases[127], 1);      // level 0.5
    EXPECT_EQ(engine_.biases.back(), 0);
    // Reversed without the trailing 0, the biases must rise, so across the faces they never
    // increase.
    EXPECT_TRUE(std::is_sorted(engine_.biases.rbegin() + 1, engine_.biases.rend()));
    // The shadow copy lies on the ground under the light, lifted by the engine's ground lift.
    const Shape& shadow = *drawables_[0]->shadowShape;
    for (int32_t i = 0; i < shadow.nVertices; ++i) {
        Vector3 w = TransformPoint(drawables_[0]->transform, {shadow.vertices[i].x, shadow.vertices[i].y, shadow.vertices[i].z});
        // The expected 0.2 is the lift alone, so the ground under every vertex here is at height
        // 0.
        EXPECT_NEAR(w.y, 0.2f, 1e-4f) << i;
        EXPECT_EQ(shadow.vertices[i].flags, VertexOnSurface);
    }
    for (int32_t i = 0; i < shadow.nFaces; ++i) EXPECT_EQ(shadow.faces[i].flags, 0x40042u);
}

TEST_F(WorldTest, ShadowDepthBiasTable) {
    // Levels round half to even (1.5 gives 2) but never go below 1, so 0.5, 0 and negative levels
    // all give 1.
    const std::pair<float, int32_t> cases[] = {{64.0f, 64}, {0.5f, 1}, {1.5f, 2}, {0.0f, 1}, {-3.0f, 1}, {-0.5f, 1}};
    for (auto [level, bias] : cases) EXPECT_EQ(ShadowDepthBias(level), bias) << level;
}

TEST_F(WorldTest, ProjectToGroundFollowsTheLightOntoTheTerrain) {
    // A plane rising towards +x: h = 0.5 x + 10.
    world_.SetHeightSource([](float x, float, float* sx, float* sz) {
        if (sx) *sx = 0.5f;
        if (sz) *sz = 0;
        return 0.5f * x + 10;
    });
    const Vector3 origin{0, 200, 0};
    Vector3 hit = origin;
    ASSERT_TRUE(world_.ProjectToGround(origin, hit, world_.sun.get(), 2));
    EXPECT_FLOAT_EQ(hit.y, 0.5f * hit.x + 10);
    // On the sun's ray: (2/3, -1/3, 2/3) from the origin.
    const float t = (origin.y - hit.y) * 3;
    EXPECT_NEAR(hit.x, t * 2 / 3, 0.01f);
    EXPECT_NEAR(hit.z, t * 2 / 3, 0.01f);

    // Straight-up and level directions never reach the ground, so each call must fail and leave q
    // untouched.
    for (Vector3 direction : {Vector3{0, 1, 0}, Vector3{1, 0, 0}, Vector3{0.6f, 0.0f, 0.8f}}) {
        const float none[4] = {0, 0, 0, 0};
        DirectionalLight light(1, direction, none, none);
        Vector3 q{5, 6, 7};
        EXPECT_FALSE(world_.ProjectToGround(origin, q, &light, 2));
        EXPECT_EQ(q.x, 5);
        EXPECT_EQ(q.y, 6);
        EXPECT_EQ(q.z, 7);
    }
    // Without a light there is nothing to project along.
    EXPECT_FALSE(world_.ProjectToGround(origin, hit, nullptr, 2));
}

TEST_F(WorldTest, NaNSizesSortAsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Add(1, {0, 50, 100});
    world_.drawCount = World::MaxDrawEntries;
    for (int i = 0; i < World::MaxDrawEntries; ++i) {
        DrawEntry& e = world_.drawList[size_t(i)];
        // Entry fields here are drawable, distance, size and shadowOnly; every fifth distance and
        // every third size is NaN.
        e = {drawables_[0].get(), i % 5 == 0 ? nan : float(i % 7), i % 3 == 0 ? nan : float(i), false};
    }
    std::vector<float> expected;
    for (int i = 0; i < World::MaxDrawEntries; ++i)
        if (i % 3 != 0) expected.push_back(float(i));
    std::sort(expected.rbegin(), expected.rend());
    // Of the 1024 entries, the 342 with i a multiple of 3 have a NaN size, leaving 682 real sizes;
    // the 500 largest of them are expected.
    expected.resize(500);
    world_.maxObjects = 500;
    world_.DrawObjects();  // must not run past the list
    std::vector<float> kept;
    for (int i = 0; i < 500; ++i) kept.push_back(world_.drawList[size_t(i)].size);
    std::sort(kept.rbegin(), kept.rend());
    EXPECT_EQ(kept, expected);  // NaN counts as 0: none of them is kept
    // NaN acts like 0: it is not larger than NaN or than 0, and 1 is larger than NaN.
    EXPECT_FALSE(LargerOnScreen({nullptr, 0, nan, false}, {nullptr, 0, nan, false}));
    EXPECT_FALSE(NearerFirst({nullptr, nan, 0, false}, {nullptr, 0, 0, false}));
    EXPECT_FALSE(LargerOnScreen({nullptr, 0, nan, false}, {nullptr, 0, 0, false}));
    EXPECT_TRUE(LargerOnScreen({nullptr, 0, 1, false}, {nullptr, 0, nan, false}));
}

TEST_F(WorldTest, EditorModeDrawsTheViewerAndPlayModeDoesNot) {
    for (bool editor : {true, false}) {
        World world(&engine_);
        world.MakeSun();
        // The camera is copied from the fixture's world; drawing then moves it to object 0's eye.
        world.SetCamera(*world_.camera);
        world.editorMode = editor;
        drawn_.clear();
        Shape* shape = MakeShape(1);
        for (int i = 0; i < 2; ++i)
            world.AddObject(std::make_unique<TestObject>(shape, i, &drawn_), {0, 50, 100.0f + 20 * i});
        shape->Release();
        world.Draw({});
        EXPECT_EQ(drawn_, editor ? std::vector<int>({0, 1}) : std::vector<int>({1})) << editor;
        // The camera sits the eye offset behind object 0.
        EXPECT_EQ(world.camera->transform.Translation().z, 90.0f);
    }
}

TEST_F(WorldTest, ObjectsSeeThePreviousFrameAndAreAllDeleted) {
    int deleted = 0;
    {
        World world(&engine_);
        Shape* shape = MakeShape(1);
        std::vector<TestObject*> added;
        // One more than MaxObjects is offered; the last is refused and, owned by the unique_ptr
        // passed in, deleted at once.
        for (int i = 0; i < World::MaxObjects + 1; ++i) {
            auto owned = std::make_unique<TestObject>(shape, i, nullptr, &deleted);
            TestObject* object = owned.get();
            // Object i starts at x=10i, so object 0 reads 10 from object 1 and object 1 reads 0
            // from object 0.
            const bool listed = world.AddObject(std::move(owned), {float(10 * i), 0, 0});
            EXPECT_EQ(listed, i < World::MaxObjects);
            if (listed) added.push_back(object);
        }
        shape->Release();
        EXPECT_EQ(deleted, 1);  // the 257th
        EXPECT_EQ(world.objectCount, World::MaxObjects);
        // Object 0 reads object 1 and the other way round: both see the old placement.
        added[0]->watched = added[1];
        added[1]->watched = added[0];
        world.Simulate({}, 0.1f, {});
        EXPECT_EQ(added[0]->seenX, 10);
        EXPECT_EQ(added[1]->seenX, 0);
        // After the step, object 0 has its +1 applied and is marked to recompute its inverse.
        EXPECT_EQ(added[0]->transform.m[0][3], 1);
        EXPECT_TRUE(added[0]->inverseDirty);
    }
    // Destroying the world deletes every listed object, bringing the count to all that were
    // offered.
    EXPECT_EQ(deleted, World::MaxObjects + 1);
}

}  // namespace

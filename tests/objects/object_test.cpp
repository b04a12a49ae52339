// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "core/settings.h"
#include "objects/input_state.h"
#include "objects/motion.h"
#include "objects/object.h"
#include "shapes/shape.h"

namespace {

// The smallest concrete Object: a Simulate that writes pending only when told to.
class TestObject : public Object {
public:
    // Constructing an Object adjusts the shadow flags of the shape and takes a reference to it, as
    // the next test checks.
    explicit TestObject(Shape* shape) : Object(shape) {}
    // Both time step and input are ignored; pending gets (1, 2, 3) only when move is set, so a
    // test can choose whether Simulate writes a placement at all.
    void Simulate(float, const ObjectInput&) override {
        if (move) pending.SetTranslationPart({1, 2, 3});
    }
    void UpdateSound() override {}
    void ReleaseSound() override {}
    bool move = false;
};

// One triangle over vertices 0, 1 and 2 with a +z normal; the flags go on both the face and the
// shape, and the caller owns the single reference and must release it.
Shape* OneFaceShape(uint32_t flags) {
    auto* shape = new Shape;
    ShapeVertex v[3] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
    Vector3 n{0, 0, 1};
    Face face;
    face.n = 3;
    face.flags = flags;
    face.corners[1].vertex = 1;
    face.corners[2].vertex = 2;
    shape->SetVertices(v, 3, &n, 1);
    shape->SetFaces(&face, 1);
    shape->SetFlags(flags);
    return shape;
}

TEST(Object, ProjectedShadowExactlyWhenShadowsIsNotZero) {
    // settings is global state, so it is saved here and restored after the loops for the other
    // tests.
    const Settings saved = settings;
    for (int32_t shadows : {0, 1, 2, 3}) {
        settings.shadows = shadows;
        for (uint32_t before : {0u, ProjectedShadow}) {
            // FaceFullBright comes along to show that the change touches only the shadow bit.
            Shape* shape = OneFaceShape(before | FaceFullBright);
            {
                TestObject object(shape);
                // ProjectedShadow ends up set exactly when shadows is not zero, whatever it was
                // before: shadows 0 with the bit set clears it, and shadows 3 with it clear sets
                // it.
                const uint32_t expected = FaceFullBright | (shadows != 0 ? ProjectedShadow : 0);
                EXPECT_EQ(shape->flags, expected) << shadows << " " << before;
                EXPECT_EQ(shape->faces[0].flags, expected) << shadows << " " << before;
                // The live object holds the second reference; its destructor gives it back,
                // leaving only the test's reference for Release to drop.
                EXPECT_EQ(shape->refCount, 2);
            }
            EXPECT_EQ(shape->refCount, 1);
            shape->Release();
        }
    }
    settings = saved;
}

TEST(Object, CommitPlacementCopiesPendingEvenWhenSimulateLeftItAlone) {
    Shape* shape = OneFaceShape(0);
    TestObject object(shape);
    // The object's own reference keeps the shape alive after the test drops its one.
    shape->Release();
    Vector3 eye{9, 9, 9};
    // GetEyeOffset returns the same vector it was given, with x and z set to zero.
    EXPECT_EQ(&object.GetEyeOffset(eye), &eye);
    EXPECT_EQ(eye.x, 0);
    EXPECT_EQ(eye.z, 0);
    EXPECT_EQ(object.GetVelocity(), &object.velocity);

    // A start position written into transform only (as the scene does) is lost at the first
    // commit of a Simulate that does not write pending.
    object.transform.SetTranslationPart({5, 6, 7});
    object.inverseDirty = true;
    // Simulate leaves pending at its zero start, so the commit copies zero over the translation
    // (5, 6, 7).
    object.Simulate(0.1f, {});
    object.CommitPlacement(0.1f);
    EXPECT_EQ(object.transform.m[0][3], 0);
    EXPECT_TRUE(object.inverseDirty);

    object.move = true;
    object.Simulate(0.1f, {});
    EXPECT_EQ(object.transform.m[0][3], 0) << "Simulate must not write transform";
    // The inverse is computed before the commit, so the inverseDirty check that follows shows that
    // the commit itself marks it stale again.
    object.GetInverse();
    object.CommitPlacement(0.1f);
    EXPECT_EQ(object.transform.m[1][3], 2);
    EXPECT_TRUE(object.inverseDirty);
    // Without a rotation, the inverse translation is the negated position: z of 3 gives -3.
    EXPECT_EQ(object.GetInverse().m[2][3], -3);
}

TEST(Motion, Table) {
    constexpr float Pi = std::numbers::pi_v<float>;
    // Each helper changes its argument in place; the lambdas return the changed value so a table
    // row can compare it.
    auto decay = [](float v, float amount) {
        DecayTowardZero(v, amount);
        return v;
    };
    auto clamp = [](float v, float lo, float hi) {
        Clamp(v, lo, hi);
        return v;
    };
    auto accelerate = [](float v, float drag, float accel, float dt) {
        AccelerateWithDrag(v, drag, accel, dt);
        return v;
    };
    struct Row {
        const char* what;
        std::function<float()> f;
        float expected;
    };
    // AccelerateWithDrag adds the acceleration first, then takes off drag·dt without crossing
    // zero. For example, with (1, 2, 4, 0.5) the velocity becomes 1 + 4·0.5 = 3, then 3 − 2·0.5 =
    // 2. Drag whose sign is opposite to the velocity does nothing. MapRange clamps to its end
    // values outside [x0, x1]. AngleDifference wraps into one turn: for (3, −3), 6 becomes 6 − 2π.
    const Row rows[] = {
        {"decay positive past zero", [&] { return decay(0.3f, 0.5f); }, 0},
        {"decay negative past zero", [&] { return decay(-0.3f, 0.5f); }, 0},
        {"decay zero", [&] { return decay(0, 0.5f); }, 0},
        {"decay positive", [&] { return decay(2, 0.5f); }, 1.5f},
        {"decay negative", [&] { return decay(-2, 0.5f); }, -1.5f},
        {"clamp low", [&] { return clamp(-4, -1, 1); }, -1},
        {"clamp high", [&] { return clamp(4, -1, 1); }, 1},
        {"clamp inside", [&] { return clamp(0.5f, -1, 1); }, 0.5f},
        {"drag stops at zero", [&] { return accelerate(1, 5, 0, 0.5f); }, 0},
        {"drag slows", [&] { return accelerate(4, 2, 0, 0.5f); }, 3},
        {"accel then drag", [&] { return accelerate(1, 2, 4, 0.5f); }, 2},
        {"drag against motion is ignored", [&] { return accelerate(1, -5, 0, 0.5f); }, 1},
        {"zero velocity takes no drag", [&] { return accelerate(0, 5, 0, 0.5f); }, 0},
        {"drag to exactly zero", [&] { return accelerate(1, 2, 0, 0.5f); }, 0},
        {"negative velocity, negative drag", [&] { return accelerate(-4, -2, 0, 0.5f); }, -3},
        {"map below", [] { return MapRange(-1, 0, 2, 10, 20); }, 10},
        {"map at x0", [] { return MapRange(0, 0, 2, 10, 20); }, 10},
        {"map middle", [] { return MapRange(1, 0, 2, 10, 20); }, 15},
        {"map at x1", [] { return MapRange(2, 0, 2, 10, 20); }, 20},
        {"map above", [] { return MapRange(3, 0, 2, 10, 20); }, 20},
        // Below x0 the formula is not evaluated: with x0 == x1 it would divide by zero.
        {"map below empty range", [] { return MapRange(-1, 0, 0, 10, 20); }, 10},
        {"angle wraps up", [] { return AngleDifference(3.0f, -3.0f); }, 6.0f - 2 * Pi},
        {"angle wraps down", [] { return AngleDifference(-3.0f, 3.0f); }, 2 * Pi - 6.0f},
        {"angle plain", [] { return AngleDifference(1.0f, 0.25f); }, 0.75f},
        {"angle many turns", [] { return AngleDifference(0.5f + 6 * Pi, 0); }, 0.5f},
    };
    for (const Row& row : rows) EXPECT_NEAR(row.f(), row.expected, 1e-5f) << row.what;
    // The vector form is the scalar form per component.
    Vector3 v{1, 4, -4};
    // Per component: x stops at 0 under drag 5·0.5, y goes 4 → 3, and z goes −4 → −3 under its
    // negative drag.
    AccelerateWithDrag(v, {5, 2, -2}, {0, 0, 0}, 0.5f);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 3);
    EXPECT_EQ(v.z, -3);
}

}  // namespace

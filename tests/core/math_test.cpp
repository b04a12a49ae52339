// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/matrix4.h"
#include "core/ref_count.h"

namespace {

// Comparing bits makes the exact result count, including rounding in the last place and the sign
// of zero, which EXPECT_EQ on floats would not tell apart.
bool SameBits(float a, float b) { return memcmp(&a, &b, sizeof a) == 0; }

// Compares element by element, so a failure names the row and column that differ.
void ExpectNear(const Matrix4& a, const Matrix4& b, float tolerance) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << i << "," << j;
}

Matrix4 Identity() {
    Matrix4 m;
    m.SetIdentity();
    return m;
}

// Within 0.001 of 1 the reciprocal is taken as 2 - q: 1.0005 gives 0.9995, not 1/1.0005. At 1.002,
// outside that band, a true division is expected.
TEST(NearOneReciprocal, UsesFirstOrderApproximationOnlyWithinOneThousandth) {
    struct Case {
        float q;
        float expected;
    } cases[] = {
        {1.0005f, 1.0f - (1.0005f - 1.0f)},  // 0.9995, not 1/1.0005
        {0.9995f, 1.0f - (0.9995f - 1.0f)},
        {1.002f, 1.0f / 1.002f},
        {0.5f, 2.0f},
        {1.0f, 1.0f},
    };
    for (const Case& c : cases) EXPECT_TRUE(SameBits(NearOneReciprocal(c.q), c.expected)) << c.q;
    // The approximation differs measurably from the true reciprocal.
    EXPECT_NE(NearOneReciprocal(1.0005f), 1.0f / 1.0005f);
}

TEST(Normalized, ZeroAndUnitLengthVectorsAreReturnedUnchanged) {
    Vector3 zero = Normalized({0, 0, 0});
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);

    // 0.6^2 + 0.8^2 rounds to exactly 1 in single precision: same bits back.
    Vector3 unit{0.6f, 0.8f, 0.0f};
    // The sum is taken in the order z, y, x, so the test stops if this platform's rounding does
    // not give exactly 1 in that order.
    ASSERT_EQ(unit.z * unit.z + unit.y * unit.y + unit.x * unit.x, 1.0f);
    Vector3 r = Normalized(unit);
    EXPECT_TRUE(SameBits(r.x, unit.x) && SameBits(r.y, unit.y) && SameBits(r.z, unit.z));
}

// sqrt(0.99999994) is about 0.99999997. Its squared length is below 1, so the vector is rescaled
// through NearOneReciprocal of the length, and the expected value is built the same way to the
// last bit.
TEST(Normalized, SquaredLengthJustBelowOneIsRescaled) {
    // x^2 for this x is the largest single below 1 (0.99999994).
    float x = std::sqrt(0.99999994f);
    Vector3 v{x, 0, 0};
    float s = v.x * v.x;
    ASSERT_LT(s, 1.0f);
    Vector3 r = Normalized(v);
    float expected = x * NearOneReciprocal(sqrtf(s));
    EXPECT_TRUE(SameBits(r.x, expected));
}

// 3, 4, 12 has length 13, so each part divided by 13 is the unit vector.
TEST(Normalized, LongVectorsGetUnitLength) {
    Vector3 r = Normalized({3, 4, 12});
    EXPECT_NEAR(r.x, 3.0f / 13, 1e-6);
    EXPECT_NEAR(r.y, 4.0f / 13, 1e-6);
    EXPECT_NEAR(r.z, 12.0f / 13, 1e-6);
}

TEST(Matrix4, RotationsTurnEachAxisTheSameWay) {
    Matrix4 m;
    m.SetRotationY(float(M_PI / 2));
    Vector3 r = RotateVector(m, {1, 0, 0});  // +x turns towards +z
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_NEAR(r.z, 1, 1e-6);
    m.SetRotationX(float(M_PI / 2));
    r = RotateVector(m, {0, 1, 0});  // +y towards +z
    EXPECT_NEAR(r.z, 1, 1e-6);
    m.SetRotationZ(float(M_PI / 2));
    r = RotateVector(m, {1, 0, 0});  // +x towards +y
    EXPECT_NEAR(r.y, 1, 1e-6);
}

// SetOrientation maps +z to the direction and +y to the up vector made perpendicular to it. (0.5,
// 2, 0) against direction +x keeps only its y part. Right is up × direction: (0,1,0) × (1,0,0) =
// (0,0,-1).
TEST(Matrix4, DirectionAndUpBuildsAnOrthonormalBasis) {
    Matrix4 m;
    m.SetOrientation({0, 0, 1}, {0, 1, 0});
    ExpectNear(m, Identity(), 0);

    m.SetOrientation({1, 0, 0}, {0.5f, 2, 0});
    Vector3 forward = RotateVector(m, {0, 0, 1});
    Vector3 up = RotateVector(m, {0, 1, 0});
    Vector3 right = RotateVector(m, {1, 0, 0});
    EXPECT_NEAR(forward.x, 1, 1e-6);
    EXPECT_NEAR(up.y, 1, 1e-6);
    EXPECT_NEAR(up.x, 0, 1e-6);
    EXPECT_NEAR(right.z, -1, 1e-6);  // up x direction
}

// When up is parallel to the direction, or zero, the first two columns come out as zeros rather
// than failing or holding NaN, and the third column still holds the direction.
TEST(Matrix4, DirectionParallelToUpGivesZeroColumnsWithoutFailing) {
    for (Vector3 up : {Vector3{0, 3, 0}, Vector3{0, 0, 0}}) {
        Matrix4 m;
        m.SetOrientation({0, 1, 0}, up);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m.m[i][0], 0.0f);
            EXPECT_EQ(m.m[i][1], 0.0f);
        }
        EXPECT_EQ(m.m[1][2], 1.0f);
    }
}

// SetInvertRigid assumes rotation and translation only, which SetOrientation plus
// SetTranslationPart gives.
TEST(Matrix4, RigidInverseUndoesTheMatrixInEitherOrder) {
    Matrix4 m;
    m.SetOrientation({1, 2, -0.5f}, {0.3f, 1, 0.2f});
    m.SetTranslationPart({1, 2, 3});
    Matrix4 inv, product;
    inv.SetInvertRigid(m);
    product.SetMultiply(inv, m);
    ExpectNear(product, Identity(), 1e-5f);
    product.SetMultiply(m, inv);
    ExpectNear(product, Identity(), 1e-5f);
}

// For a diagonal scale, dividing each row by its squared length inverts it: a row of length 2
// becomes 2/4 = 0.5 and one of length 4 becomes 4/16 = 0.25. The normal transform of a pure scale
// is therefore the same matrix.
TEST(Matrix4, ScaledInverseAndNormalTransformUseSquaredRowLengths) {
    Matrix4 s, inv, normal;
    s.SetScale(2, 4, 1);
    inv.SetInvertScaled(s);
    normal.SetNormalTransform(s);
    Matrix4 expected;
    expected.SetScale(0.5f, 0.25f, 1);
    ExpectNear(inv, expected, 0);
    ExpectNear(normal, expected, 0);

    // A rotated, row-scaled view matrix with a translation: the inverse undoes it.
    Matrix4 rot, scale, view;
    rot.SetOrientation({0.2f, -0.3f, 1}, {0, 1, 0});
    rot.SetTranslationPart({-5, 7, 11});
    scale.SetScale(1 / 0.7f, 1 / 0.525f, 1);
    view.SetMultiply(scale, rot);
    inv.SetInvertScaled(view);
    Vector3 p{10, -20, 30};
    Vector3 back = TransformPoint(inv, TransformPoint(view, p));
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
    EXPECT_NEAR(back.z, p.z, 1e-3);

    // Normals carried by the normal transform stay perpendicular to transformed surfaces.
    normal.SetNormalTransform(view);
    // a and b lie in the y = 0 plane whose normal is n, so after transforming, tn must stay
    // perpendicular to ta and tb.
    Vector3 a{1, 0, 0}, b{0, 0, 1}, n{0, 1, 0};
    Vector3 ta = RotateVector(view, a), tb = RotateVector(view, b), tn = RotateVector(normal, n);
    EXPECT_NEAR(ta.x * tn.x + ta.y * tn.y + ta.z * tn.z, 0, 1e-5);
    EXPECT_NEAR(tb.x * tn.x + tb.y * tn.y + tb.z * tn.z, 0, 1e-5);
}

// SetMultiply(t, r) applies r first: (1,0,0) turns to (0,1,0), then moves by 10 along x.
TEST(Matrix4, MultiplyAppliesTheRightOperandFirst) {
    Matrix4 t, r, tr;
    t.SetTranslation({10, 0, 0});
    r.SetRotationZ(float(M_PI / 2));
    tr.SetMultiply(t, r);
    Vector3 p = TransformPoint(tr, {1, 0, 0});  // rotate to (0,1,0), then move
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 1, 1e-5);
}

// Counts its own destruction in an outside integer, so a test can see when Release deletes it.
struct Counted : RefCount {
    explicit Counted(int* deleted) : deleted(deleted) {}
    ~Counted() override { ++*deleted; }
    int* deleted;
};

// A new object starts with one reference: a single Release returns 0 and deletes it. After one
// increment, the first Release returns 1 and deletes nothing.
TEST(RefCount, LastReleaseDeletes) {
    int deleted = 0;
    auto* a = new Counted(&deleted);
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(deleted, 1);

    auto* b = new Counted(&deleted);
    b->refCount++;
    EXPECT_EQ(b->Release(), 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(b->refCount, 1);
    b->Release();
    EXPECT_EQ(deleted, 2);
}

// Adopt takes over the existing reference without adding one, so the count stays 1. A copy adds
// one, Reset drops it, and the slot leaving scope drops the last.
TEST(RefCount, CountedSlotReleasesTheOldObjectAfterStoringTheNew) {
    int deleted = 0;
    auto* a = new Counted(&deleted);
    {
        Ref<Counted> slot = Ref<Counted>::Adopt(a);
        EXPECT_EQ(a->refCount, 1);
        Ref<Counted> copy = slot;
        EXPECT_EQ(a->refCount, 2);
        const Ref<Counted>& same = slot;  // through a reference: self-assignment on purpose
        slot = same;                      // self-assignment keeps the object
        EXPECT_EQ(a->refCount, 2);
        copy.Reset();
        EXPECT_EQ(a->refCount, 1);
    }
    EXPECT_EQ(deleted, 1);
}

}  // namespace

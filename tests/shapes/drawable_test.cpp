// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/settings.h"
#include "shapes/shape.h"
#include "shapes/shape_drawable.h"

namespace {

Shape* OneFaceShape() {
    auto* shape = new Shape;
    ShapeVertex v[3] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
    Vector3 n{0, 0, 1};
    Face face;
    face.n = 3;
    face.flags = ProjectedShadow | FaceFullBright;
    face.corners[1].vertex = 1;
    face.corners[2].vertex = 2;
    shape->SetVertices(v, 3, &n, 1);
    shape->SetFaces(&face, 1);
    shape->SetFlags(ProjectedShadow | FaceFullBright);
    return shape;
}

// Runs the same shape through each shadow setting. Below 2, constructing the drawable removes
// ProjectedShadow from both the shape flags and the face flags and leaves FaceFullBright. At 2,
// both flags stay. shadowShape is null in every case.
TEST(ShapeDrawable, HoldsAReferenceAndDropsProjectedShadowsBelowShadowsTwo) {
    // settings is a global shared with other tests, so the copy taken here is written back after
    // the loop.
    const Settings saved = settings;
    for (int32_t shadows : {0, 1, 2}) {
        settings.shadows = shadows;
        Shape* shape = OneFaceShape();
        {
            ShapeDrawable drawable(shape, nullptr);
            // Two references while the drawable lives: the one the shape was created with and the
            // one the drawable holds.
            EXPECT_EQ(shape->refCount, 2);
            const uint32_t expected = shadows < 2 ? FaceFullBright : (ProjectedShadow | FaceFullBright);
            EXPECT_EQ(shape->flags, expected) << shadows;
            EXPECT_EQ(shape->faces[0].flags, expected) << shadows;
            EXPECT_EQ(drawable.shadowShape, nullptr);
        }
        // Leaving the scope drops the drawable's reference. Release then drops the creator's last
        // one.
        EXPECT_EQ(shape->refCount, 1);
        shape->Release();
    }
    settings = saved;
}

TEST(Placement, InverseIsRecomputedOnlyWhenDirty) {
    Placement p;
    p.transform.SetRotationY(0.5f);
    p.transform.SetTranslationPart({1, 2, 3});
    p.inverseDirty = true;
    Vector3 back = TransformPoint(p.GetInverse(), TransformPoint(p.transform, {4, 5, 6}));
    EXPECT_NEAR(back.x, 4, 1e-5);
    EXPECT_NEAR(back.z, 6, 1e-5);
    EXPECT_FALSE(p.inverseDirty);
    // Not dirty: the cached inverse stays even though the transform changed.
    p.transform.SetIdentity();
    // The stale inverse still carries the old translation, so this entry is nonzero. Only setting
    // inverseDirty makes GetInverse rebuild it from the identity.
    EXPECT_NE(p.GetInverse().m[0][3], 0.0f);
    p.inverseDirty = true;
    EXPECT_EQ(p.GetInverse().m[0][3], 0.0f);
}

}  // namespace

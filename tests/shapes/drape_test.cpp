// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "shapes/camera.h"
#include "shapes/scene.h"
#include "shapes/shape.h"
#include "shapes/shape_draw.h"
#include "test_engine.h"

namespace {

float Ground(float x, float z) { return 5.0f + 0.04f * x + 0.02f * z; }

// A camera above the ground looking straight down; worldToView and the other matrices as
// the World builds them.
class DrapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        camera_.SetProjection(0.1f, 1000, 0.7f, 0.525f);
        camera_.UpdateViewport(320, 240);
        camera_.transform.SetOrientation({0, -1, 0}, {0, 0, 1});
        camera_.transform.SetTranslationPart({50, 200, 25});
        camera_.inverseDirty = true;
        scene_.camera = &camera_;
        scene_.worldToView.SetMultiply(camera_.viewScale, camera_.GetInverse());
        scene_.normalToView.SetNormalTransform(scene_.worldToView);
        scene_.viewToWorld.SetInvertScaled(scene_.worldToView);
        scene_.SetHeightSource([](float x, float z, float*, float*) { return Ground(x, z); });
    }
    PolyVertex Corner(float x, float z) {
        Vector3 v = TransformPoint(scene_.worldToView, {x, Ground(x, z), z});
        PolyVertex p;
        p.x = v.x;
        p.y = v.y;
        p.z = v.z;
        p.projected = 1;
        p.clipFlags = int32_t(VertexOnSurface);
        return p;
    }
    Camera camera_;
    Scene scene_;
};

TEST_F(DrapeTest, RoadOverTwoCellsGivesFourPiecesOnTheGround) {
    Polygon road;
    road.flags = 0x2000042;
    for (auto [x, z] : {std::pair{10.0f, 10.0f}, {10.0f, 40.0f}, {90.0f, 40.0f}, {90.0f, 10.0f}})
        road.Add(Corner(x, z));
    std::vector<Polygon> pieces;
    DrapeAlongTerrain(road, scene_, 0, 0.1f, [&](Polygon& piece) { pieces.push_back(piece); });
    ASSERT_EQ(pieces.size(), 4u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Polygon& p = pieces[i];
        EXPECT_EQ(p.flags, 0x2000042u);
        int cut = 0;
        for (int k = 0; k < p.count; ++k) {
            Vector3 w = TransformPoint(scene_.viewToWorld, {p.v[k].x, p.v[k].y, p.v[k].z});
            // Every piece lies in one cell, on one side of its diagonal.
            float cellX = i < 2 ? 0.0f : 50.0f;
            EXPECT_GE(w.x, cellX - 1e-3f);
            EXPECT_LE(w.x, cellX + 50 + 1e-3f);
            float diagonal = (i < 2 ? 50.0f : 100.0f);
            if (i % 2 == 0)
                EXPECT_LE(w.x + w.z, diagonal + 1e-2f);
            else
                EXPECT_GE(w.x + w.z, diagonal - 1e-2f);
            if (p.v[k].projected) {
                EXPECT_NEAR(w.y, Ground(w.x, w.z), 1e-3f);  // the face's own corner
            } else {
                ++cut;
                EXPECT_NEAR(w.y, Ground(w.x, w.z) + 0.1f, 2e-3f);
            }
        }
        EXPECT_GT(cut, 0);
    }
}

TEST_F(DrapeTest, FaceInsideOneTriangleIsOnePiece) {
    Polygon small;
    small.flags = 0x8;
    for (auto [x, z] : {std::pair{5.0f, 5.0f}, {5.0f, 15.0f}, {15.0f, 5.0f}}) small.Add(Corner(x, z));
    int pieces = 0;
    DrapeAlongTerrain(small, scene_, 0, 0.2f, [&](Polygon& piece) {
        ++pieces;
        EXPECT_EQ(piece.count, 3);
    });
    EXPECT_EQ(pieces, 1);
}

TEST_F(DrapeTest, CornerOnACellDiagonalBelongsToTheUpperPart) {
    // (50, 0) is a grid point on the diagonal x + z = 50 of cell (0, 0); the rest of the
    // triangle lies below the diagonal. The diagonal's normal points to growing x + z, so the
    // corner itself goes to the upper part (left with too few vertices to draw) and the lower
    // part, drawn alone, gets the two cut vertices made at that corner, laid on the ground.
    Polygon face;
    face.flags = 0x8;
    for (auto [x, z] : {std::pair{50.0f, 0.0f}, {10.0f, 5.0f}, {10.0f, 30.0f}}) face.Add(Corner(x, z));
    const Vector3 n = RotateVector(scene_.normalToView, {0.70710678f, 0, 0.70710678f});
    const Plane diagonal = PlaneFromPointNormal(TransformPoint(scene_.worldToView, {50, 0, 0}), n);
    ASSERT_EQ(diagonal.Distance(face.v[0].x, face.v[0].y, face.v[0].z), 0.0f);

    std::vector<Polygon> pieces;
    DrapeAlongTerrain(face, scene_, 0, 0.1f, [&](Polygon& piece) { pieces.push_back(piece); });
    ASSERT_EQ(pieces.size(), 1u);
    const Polygon& p = pieces[0];
    ASSERT_EQ(p.count, 4);
    int cut = 0;
    for (int k = 0; k < p.count; ++k) {
        if (p.v[k].projected) continue;
        ++cut;
        Vector3 w = TransformPoint(scene_.viewToWorld, {p.v[k].x, p.v[k].y, p.v[k].z});
        EXPECT_NEAR(w.x, 50, 1e-3f);
        EXPECT_NEAR(w.z, 0, 1e-3f);
        EXPECT_NEAR(w.y, Ground(50, 0) + 0.1f, 2e-3f);
    }
    EXPECT_EQ(cut, 2);
}

TEST(BackFace, EdgeOnAndNearlyEdgeOnTrianglesAreDrawn) {
    // Eye at the origin; the plane y = 0 holds it, so these triangles are seen edge-on.
    const Vector3 a{1, 0, 5}, b{-1, 0, 5}, c{0, 0, 6};
    EXPECT_FALSE(FacesAway(a, b, c));
    EXPECT_FALSE(FacesAway(a, c, b));
    // Turned by about 1.1 degrees: drawn either way round (tolerance about 1.8 degrees).
    const Vector3 tilt{0, 0.02f, 6};
    EXPECT_FALSE(FacesAway(a, b, tilt));
    EXPECT_FALSE(FacesAway(a, tilt, b));
    // Turned by about 6 degrees: one of the two orders looks away.
    const Vector3 steep{0, 0.6f, 6};
    EXPECT_NE(FacesAway(a, b, steep), FacesAway(a, steep, b));
    const Vector3 p0{0, 1, 5}, p1{1, -1, 5}, p2{-1, -1, 5};  // clockwise seen from the eye
    EXPECT_FALSE(FacesAway(p0, p1, p2));
    EXPECT_TRUE(FacesAway(p0, p2, p1));
}

TEST(Sphere, OutsideAndClipMask) {
    Camera camera;
    camera.SetProjection(1, 100, 1, 1);
    camera.UpdateViewport(200, 200);
    EXPECT_EQ(SphereOutside(camera, {0, 0, 50}, 1), 0);
    EXPECT_EQ(SphereClipMask(camera, {0, 0, 50}, 1), 0);
    EXPECT_EQ(SphereOutside(camera, {0, 0, -5}, 1), ClipNear | ClipLeft | ClipRight | ClipTop | ClipBottom);
    EXPECT_EQ(SphereOutside(camera, {0, 0, 200}, 1), ClipFar);
    EXPECT_EQ(SphereOutside(camera, {-60, 0, 50}, 1), ClipLeft);
    EXPECT_EQ(SphereOutside(camera, {0, 60, 50}, 1), ClipTop);
    EXPECT_EQ(SphereClipMask(camera, {0, 0, 99.5f}, 1), ClipFar);
    EXPECT_EQ(SphereClipMask(camera, {49.5f, 0, 50}, 1), ClipRight);
    EXPECT_EQ(SphereClipMask(camera, {0, -49.5f, 50}, 1), ClipBottom);
    // The radius is scaled by the larger of the two view factors, whichever axis has it.
    for (auto [fx, fy] : {std::pair{0.5f, 1.0f}, {1.0f, 0.5f}}) {
        Camera narrow;
        narrow.SetProjection(1, 100, fx, fy);
        narrow.UpdateViewport(200, 200);
        EXPECT_EQ(SphereOutside(narrow, {0, 0, -0.5f}, 1), 0) << fx;
        EXPECT_EQ(SphereOutside(narrow, {0, 0, -1.5f}, 1), ClipNear) << fx;
        EXPECT_NE(SphereClipMask(narrow, {0, 0, 2.5f}, 1) & ClipNear, 0) << fx;
        EXPECT_EQ(SphereClipMask(narrow, {0, 0, 3.5f}, 1) & ClipNear, 0) << fx;
    }
}

TEST(TransformVertices, TerrainFollowingVertexKeepsItsHeightAboveTheGround) {
    Scene scene;
    scene.SetHeightSource([](float x, float, float*, float*) { return 0.5f * x; });  // a slope
    ShapeVertex vertices[2] = {{4, 1, 0, VertexFollowTerrain}, {4, 1, 0, 0}};
    Vector3 normal{0, -1, 0};
    Shape shape;
    shape.SetVertices(vertices, 2, &normal, 1);
    Matrix4 world;
    world.SetTranslation({10, 5, 0});  // ground under the origin: 5
    TransformedShape t(2, 1);
    t.TransformVertices(shape, world, world, &scene);
    EXPECT_FLOAT_EQ(t.vertices[0].y, 5 + 1 + (0.5f * 14 - 5));
    EXPECT_FLOAT_EQ(t.vertices[1].y, 6);
    EXPECT_EQ(t.vertices[0].flags, VertexFollowTerrain);
}

}  // namespace

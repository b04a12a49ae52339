// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "shapes/camera.h"
#include "shapes/polygon.h"
#include "shapes/scene.h"
#include "shapes/shape.h"

namespace {

// Marked as already projected, so vertices created by clipping can be told apart by projected
// being 0. c0 is nonzero so interpolated shades are visible.
PolyVertex At(float x, float y, float z, float u = 0, float v = 0, int32_t flags = 0) {
    PolyVertex p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.u = u;
    p.v = v;
    p.projected = 1;
    p.c0 = 0.5f;
    p.clipFlags = flags;
    return p;
}

// level, minLevel and flags are set so the tests can check that clipping carries them over. When a
// camera is given, each vertex also gets its out-code from OutCode against that camera's near and
// far, which ClipByCodes relies on.
Polygon Make(std::initializer_list<PolyVertex> vertices, const Camera* codesFrom = nullptr) {
    Polygon p;
    p.level = 2;
    p.minLevel = 1;
    p.flags = 0x20000;
    for (PolyVertex v : vertices) {
        if (codesFrom) v.clipFlags |= OutCode({v.x, v.y, v.z}, codesFrom->near, codesFrom->far);
        p.Add(v);
    }
    return p;
}

// Near 1, far 100, view factors 1, on a 200 by 100 frame.
Camera TestCamera() {
    Camera c;
    c.SetProjection(1.0f, 100.0f, 1.0f, 1.0f);
    c.UpdateViewport(200, 100);
    return c;
}

// Compares only position, u and the projected mark, which is enough to show an inside polygon came
// through untouched.
bool Same(const PolyVertex& a, const PolyVertex& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.u == b.u && a.projected == b.projected;
}

TEST(ViewPlanes, AreAppliedBottomBeforeTop) {
    ViewPlane planes[6];
    ViewPlanes(0.1f, 600, planes);
    const int32_t order[6] = {ClipNear, ClipFar, ClipLeft, ClipRight, ClipBottom, ClipTop};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(planes[i].bit, order[i]);
    // Each plane's kept side is where the point's clip bit is clear.
    const Vector3 points[] = {{0, 0, 0.05f}, {0, 0, 700}, {-5, 0, 2}, {5, 0, 2}, {0, -5, 2}, {0, 5, 2}};
    for (int i = 0; i < 6; ++i) {
        const Vector3& p = points[i];
        EXPECT_EQ(OutCode(p, 0.1f, 600), planes[i].bit) << i;
        EXPECT_LT(planes[i].plane.Distance(p.x, p.y, p.z), 0) << i;
        EXPECT_GE(planes[i].plane.Distance(0, 0, 10), 0) << i;
    }
}

// Run through both clippers. A triangle wholly inside keeps its vertices and record fields. One
// wholly right of x = z, with x 20 at z 10, is emptied.
TEST(Clip, InsideIsUnchangedAndOutsideIsEmpty) {
    const Camera camera = TestCamera();
    for (bool byCodes : {true, false}) {
        Polygon inside = Make({At(-1, -1, 10), At(1, -1, 10), At(0, 1, 12)}, &camera);
        Polygon before = inside;
        byCodes ? ClipByCodes(inside, camera, ClipAll) : ClipByPlanes(inside, camera, ClipAll);
        ASSERT_EQ(inside.count, 3);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(Same(inside.v[i], before.v[i]));
        EXPECT_EQ(inside.level, 2);
        EXPECT_EQ(inside.minLevel, 1);
        EXPECT_EQ(inside.flags, 0x20000u);

        Polygon outside = Make({At(20, 0, 10), At(30, 0, 10), At(25, 1, 12)}, &camera);
        byCodes ? ClipByCodes(outside, camera, ClipAll) : ClipByPlanes(outside, camera, ClipAll);
        EXPECT_EQ(outside.count, 0);
    }
}

// The crossing parameter on the edge from z = -1 to z = 5 at near 1 is (1+1)/6 = 1/3. That gives x
// = -2/3, u = 1/3, v = 0.5/3, c0 = 0.6/3 = 0.2, c1 = 0.3+0.2 = 0.5, c2 = 0.9-0.3 = 0.6 and fog =
// 0.25.
TEST(Clip, VertexBehindTheNearPlaneGivesAQuad) {
    const Camera camera = TestCamera();
    for (bool byCodes : {true, false}) {
        Polygon p = Make({At(0, 0, -1, 0, 0), At(-2, 0, 5, 1, 0.5f), At(2, 0, 5, 0, 1)}, &camera);
        // Every shade value is carried along the edge like the position.
        const float shade[3][4] = {{0, 0.3f, 0.9f, 0}, {0.6f, 0.9f, 0, 0.75f}, {1, 1, 1, 1}};
        for (int i = 0; i < 3; ++i) {
            p.v[i].c0 = shade[i][0];
            p.v[i].c1 = shade[i][1];
            p.v[i].c2 = shade[i][2];
            p.v[i].fog = shade[i][3];
        }
        byCodes ? ClipByCodes(p, camera, ClipNear) : ClipByPlanes(p, camera, ClipNear);
        ASSERT_EQ(p.count, 4);
        int created = 0;
        for (int i = 0; i < 4; ++i) {
            if (p.v[i].projected) continue;
            ++created;
            EXPECT_EQ(p.v[i].z, camera.near);
            EXPECT_TRUE(std::isfinite(p.v[i].u));
        }
        // One vertex behind near is replaced by two crossings, so three corners become four.
        EXPECT_EQ(created, 2);
        // The crossing on the edge (0,0,-1) -> (-2,0,5) lies a third of the way along.
        bool found = false;
        for (int i = 0; i < 4; ++i)
            if (!p.v[i].projected && std::fabs(p.v[i].x + 2.0f / 3.0f) < 1e-5f) {
                found = true;
                EXPECT_NEAR(p.v[i].u, 1.0f / 3.0f, 1e-5f);
                EXPECT_NEAR(p.v[i].v, 0.5f / 3.0f, 1e-5f);
                EXPECT_NEAR(p.v[i].c0, 0.2f, 1e-5f);
                EXPECT_NEAR(p.v[i].c1, 0.5f, 1e-5f);
                EXPECT_NEAR(p.v[i].c2, 0.6f, 1e-5f);
                EXPECT_NEAR(p.v[i].fog, 0.25f, 1e-5f);
            }
        EXPECT_TRUE(found);
    }
}

TEST(Clip, CrossingFromCodesThatDisagreeWithDistancesStaysFinite) {
    const Camera camera = TestCamera();
    // Both ends lie at z = near exactly, but one carries a stale near bit: the denominator
    // along the plane's normal is 0.
    Polygon p = Make({At(0, 0, 1, 0, 0, ClipNear), At(1, 0, 1), At(0.5f, 0.5f, 1)});
    // Distances put both ends on the plane, so an interpolation step could divide by zero. The
    // check is only that every resulting coordinate is finite.
    ClipByCodes(p, camera, ClipNear);
    for (int i = 0; i < p.count; ++i) {
        EXPECT_TRUE(std::isfinite(p.v[i].x) && std::isfinite(p.v[i].y) && std::isfinite(p.v[i].z));
        EXPECT_TRUE(std::isfinite(p.v[i].u));
    }
}

TEST(Clip, NewVerticesCarryCommonTerrainBitsAndFreshCodes) {
    const Camera camera = TestCamera();
    Polygon p = Make({At(0, 0, -1, 0, 0, 0x900), At(-2, 0, 5, 0, 0, 0x100), At(2, 0, 5, 0, 0, 0x300)},
                     &camera);
    // A new vertex keeps the 0xF00 bits that both edge ends share. Here 0x900 & 0x100 and 0x900 &
    // 0x300 both give 0x100.
    ClipByCodes(p, camera, ClipNear);
    for (int i = 0; i < p.count; ++i)
        if (!p.v[i].projected) {
            EXPECT_EQ(p.v[i].clipFlags & 0xF00, 0x100);
        }
    // ClipByCodes adds the full out-code of the new point: z = near is inside near, so only
    // planes it is actually outside of.
    Polygon q = Make({At(0, 0, -1), At(-9, 0, 5), At(2, 0, 5)}, &camera);
    ClipByCodes(q, camera, ClipNear);
    bool sawLeft = false;
    for (int i = 0; i < q.count; ++i)
        if (!q.v[i].projected && (q.v[i].clipFlags & ClipLeft)) sawLeft = true;
    EXPECT_TRUE(sawLeft);
}

TEST(SplitByPlane, SquareByItsDiagonal) {
    Polygon square = Make({At(0, 0, 0), At(1, 0, 0), At(1, 0, 1), At(0, 0, 1)});
    // Keep x + z <= 1: the diagonal corners lie on the plane and count as inside.
    Plane diagonal = PlaneFromPointNormal({1, 0, 0}, {-1, 0, -1});
    Polygon front, back;
    // The two corners on the plane appear in both halves. (0,0) lands only in front and (1,1) only
    // in back.
    SplitByPlane(square, diagonal, front, back);
    ASSERT_EQ(front.count, 3);
    ASSERT_EQ(back.count, 3);
    auto has = [](const Polygon& p, float x, float z) {
        for (int i = 0; i < p.count; ++i)
            if (std::fabs(p.v[i].x - x) < 1e-6f && std::fabs(p.v[i].z - z) < 1e-6f) return true;
        return false;
    };
    for (const Polygon* p : {&front, &back}) {
        EXPECT_TRUE(has(*p, 1, 0));
        EXPECT_TRUE(has(*p, 0, 1));
    }
    EXPECT_TRUE(has(front, 0, 0));
    EXPECT_TRUE(has(back, 1, 1));
    // The output may be the input.
    Polygon again = square;
    // Passing the input as the back output must still yield correct halves.
    SplitByPlane(again, diagonal, front, again);
    EXPECT_EQ(front.count, 3);
    EXPECT_EQ(again.count, 3);
}

TEST(Clip, ManyCornersNeverOverflowTheCapacity) {
    const Camera camera = TestCamera();
    // A zig-zag outline that crosses the right plane on every edge: each pass could double
    // the count, but the record never takes more than its capacity.
    Polygon p;
    // Alternating radii 1 and 30 at z 10 put every other corner beyond x = z. A further Add on a
    // full record is dropped.
    for (int i = 0; i < Polygon::Capacity; ++i) {
        float a = 6.2831853f * float(i) / Polygon::Capacity;
        float r = (i % 2) ? 30.0f : 1.0f;
        p.Add(At(r * std::cos(a), r * std::sin(a), 10));
    }
    EXPECT_EQ(p.count, Polygon::Capacity);
    p.Add(At(0, 0, 10));
    EXPECT_EQ(p.count, Polygon::Capacity);
    ClipByPlanes(p, camera, ClipAll);
    EXPECT_LE(p.count, Polygon::Capacity);
}

TEST(ProjectPolygon, OnlyNewVerticesAreProjected) {
    const Camera camera = TestCamera();
    Polygon p = Make({At(0, 0, 10), At(10, 5, 10), At(-10, -5, 20)});
    p.v[0].sx = 7;
    p.v[1].projected = 0;
    p.v[2].projected = 0;
    // Only vertices with projected 0 are projected. v[1] has x/z = 1 and y/z = 0.5, giving sx =
    // 100+101 and sy = 50-51*0.5 with y flipped. q is -near/z.
    ProjectPolygon(p, camera.viewport);
    EXPECT_EQ(p.v[0].sx, 7);  // kept
    // x = z is the right edge: one pixel beyond the frame's half width (101 + 100).
    EXPECT_FLOAT_EQ(p.v[1].sx, 201.0f);
    EXPECT_FLOAT_EQ(p.v[1].sy, 50.0f - 51.0f * 0.5f);
    EXPECT_FLOAT_EQ(p.v[1].q, -camera.near / 10.0f);
    EXPECT_EQ(p.v[2].projected, 1);
    EXPECT_FLOAT_EQ(p.v[2].sx, 100.0f - 101.0f * 0.5f);
}

// Ground at x 10 is 3 and the lift is 0.5. OnSurface sets y to 3.5. BelowSurface pulls y 50 down
// to 3 but keeps y 1. AboveSurface raises y 1 to 3.5 but keeps y 50. Without flags, y is
// unchanged.
TEST(DrapeVertices, MovesOnlyCutVerticesByTheirTerrainFlags) {
    Scene scene;
    scene.SetHeightSource([](float x, float, float*, float*) { return 2.0f + 0.1f * x; });
    // View space is world space here.
    struct Case {
        uint32_t flags;
        float y;
        float expected;
    } cases[] = {
        {VertexOnSurface, 50, 3.0f + 0.5f},
        {VertexBelowSurface, 50, 3.0f},
        {VertexBelowSurface, 1, 1},
        {VertexAboveSurface, 1, 3.5f},
        {VertexAboveSurface, 50, 50},
        {0, 50, 50},
    };
    for (const Case& c : cases) {
        Polygon p = Make({At(10, c.y, 10, 0, 0, int32_t(c.flags)), At(10, c.y, 10, 0, 0, int32_t(c.flags)),
                          At(10, c.y, 10, 0, 0, int32_t(c.flags))});
        // Only this vertex is marked as cut, so it is the only one the drape may move.
        p.v[1].projected = 0;
        DrapeVertices(p, scene, 0.5f);
        EXPECT_FLOAT_EQ(p.v[1].y, c.expected) << std::hex << c.flags;
        EXPECT_EQ(p.v[0].y, c.y);  // the face's own corner stays
        EXPECT_EQ(p.v[1].projected, 0);
    }
}

}  // namespace

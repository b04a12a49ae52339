// SPDX-License-Identifier: GPL-3.0-or-later
#include "shapes/polygon.h"

#include <algorithm>
#include <cmath>

#include "shapes/camera.h"
#include "shapes/scene.h"
#include "shapes/shape.h"

// View space has the side planes |x| = z and |y| = z, so a point exactly on one is inside. For
// example, (3, 0, 2) gets ClipRight only; +y outside is Top.
int32_t OutCode(const Vector3& p, float nearZ, float farZ) {
    int32_t code = 0;
    if (p.z < nearZ) code |= ClipNear;
    if (p.z > farZ) code |= ClipFar;
    if (-p.x > p.z) code |= ClipLeft;
    if (p.x > p.z) code |= ClipRight;
    if (p.y > p.z) code |= ClipTop;
    if (-p.y > p.z) code |= ClipBottom;
    return code;
}

// d is chosen so that p itself lies on the plane: n·p + d = 0.
Plane PlaneFromPointNormal(const Vector3& p, const Vector3& n) {
    return {n.x, n.y, n.z, -(n.x * p.x + n.y * p.y + n.z * p.z)};
}

// Each normal points inward, so inside means a non-negative distance; for left, x + z >= 0, i.e.
// -x <= z. This order is also the order of clipping.
void ViewPlanes(float nearZ, float farZ, ViewPlane planes[6]) {
    planes[0] = {ClipNear, {0, 0, 1, -nearZ}};
    planes[1] = {ClipFar, {0, 0, -1, farZ}};
    planes[2] = {ClipLeft, {1, 0, 1, 0}};
    planes[3] = {ClipRight, {-1, 0, 1, 0}};
    planes[4] = {ClipBottom, {0, 1, 1, 0}};
    planes[5] = {ClipTop, {0, -1, 1, 0}};
}

namespace {

// The vertex where the edge prev -> cur meets the plane. Clip bits and distances can
// disagree at the boundary, so a zero or sign-flipped denominator is kept finite by
// clamping t to the edge.
PolyVertex Crossing(const PolyVertex& prev, const PolyVertex& cur, const Plane& plane) {
    // n·(cur - prev): with distances 3 at cur and -1 at prev this is 4, so t = 0.75 and r lies
    // three quarters of the way back toward prev, at distance 0.
    float denominator =
        plane.nx * (cur.x - prev.x) + plane.ny * (cur.y - prev.y) + plane.nz * (cur.z - prev.z);
    float t = plane.Distance(cur.x, cur.y, cur.z) / denominator;
    if (!(t >= 0.0f)) t = 0.0f;  // also catches NaN
    if (t > 1.0f) t = 1.0f;
    PolyVertex r;
    r.x = cur.x + (prev.x - cur.x) * t;
    r.y = cur.y + (prev.y - cur.y) * t;
    r.z = cur.z + (prev.z - cur.z) * t;
    r.c0 = cur.c0 + (prev.c0 - cur.c0) * t;
    r.c1 = cur.c1 + (prev.c1 - cur.c1) * t;
    r.c2 = cur.c2 + (prev.c2 - cur.c2) * t;
    r.fog = cur.fog + (prev.fog - cur.fog) * t;
    r.u = cur.u + (prev.u - cur.u) * t;
    r.v = cur.v + (prev.v - cur.v) * t;
    // Only the terrain bits both ends share carry over; code-mode clipping adds fresh clip bits
    // afterwards.
    r.clipFlags = prev.clipFlags & cur.clipFlags & int32_t(VertexTerrainMask);
    // A new vertex has no screen values yet, so the projecting and draping steps treat it as new.
    r.projected = 0;
    return r;
}

// One plane's edge walk. By codes, inside/outside comes from each vertex's clip bit; by
// planes, from the distance (a vertex on the plane is inside). A crossing that coincides
// with an inside vertex lying exactly on the plane is not emitted again on the kept side.
void ClipOne(const Polygon& in, Polygon& out, const Plane& plane, int32_t codeBit, bool byCodes,
             float nearZ, float farZ) {
    // The attributes are copied even when the result ends up empty.
    out.CopyAttributes(in);
    if (in.count < 3) return;
    auto distance = [&plane](const PolyVertex& p) { return plane.Distance(p.x, p.y, p.z); };
    auto inside = [&](const PolyVertex& p) {
        return byCodes ? !(p.clipFlags & codeBit) : distance(p) >= 0;
    };
    // Starting with the last vertex as prev handles the closing edge, last to first, in the first
    // pass.
    const PolyVertex* prev = &in.v[in.count - 1];
    bool prevIn = inside(*prev);
    for (int32_t i = 0; i < in.count; ++i) {
        const PolyVertex& cur = in.v[i];
        bool curIn = inside(cur);
        if (curIn != prevIn) {
            const PolyVertex& kept = curIn ? cur : *prev;
            // By planes, an inside vertex at distance 0 already is the crossing point, and it is
            // added as cur or was added as prev, so the crossing is skipped.
            if (byCodes || distance(kept) != 0.0f) {
                PolyVertex c = Crossing(*prev, cur, plane);
                // Fresh outcodes let the later planes of a code-mode clip judge the new vertex by
                // its bits too.
                if (byCodes) c.clipFlags |= OutCode({c.x, c.y, c.z}, nearZ, farZ);
                out.Add(c);
            }
        }
        if (curIn) out.Add(cur);
        prev = &cur;
        prevIn = curIn;
    }
    if (out.count < 3) out.count = 0;
}

template <bool ByCodes>
void ClipAllPlanes(Polygon& polygon, const Camera& camera, int32_t mask) {
    if (polygon.count < 3) {
        polygon.count = 0;
        return;
    }
    ViewPlane planes[6];
    ViewPlanes(camera.near, camera.far, planes);
    // Passes alternate between the caller's polygon and this per-thread scratch, so no pass reads
    // and writes the same buffer.
    static thread_local Polygon scratch;
    Polygon* in = &polygon;
    Polygon* out = &scratch;
    for (const ViewPlane& vp : planes) {
        // Only the planes whose bit is in mask are clipped against.
        if (!(mask & vp.bit)) continue;
        ClipOne(*in, *out, vp.plane, vp.bit, ByCodes, camera.near, camera.far);
        Polygon* t = in;
        in = out;
        out = t;
        // Once a pass leaves nothing, the later planes cannot bring anything back.
        if (in->count == 0) break;
    }
    // After an odd number of passes the result sits in scratch and is copied back.
    if (in != &polygon) {
        polygon.CopyAttributes(*in);
        for (int32_t i = 0; i < in->count; ++i) polygon.v[i] = in->v[i];
        polygon.count = in->count;
    }
}

}  // namespace

void ClipByCodes(Polygon& polygon, const Camera& camera, int32_t mask) {
    ClipAllPlanes<true>(polygon, camera, mask);
}

void ClipByPlanes(Polygon& polygon, const Camera& camera, int32_t mask) {
    ClipAllPlanes<false>(polygon, camera, mask);
}

void SplitByPlane(const Polygon& polygon, const Plane& plane, Polygon& front, Polygon& back) {
    // The outputs may alias the input; work from a copy.
    static thread_local Polygon in;
    in = polygon;
    front.CopyAttributes(in);
    back.CopyAttributes(in);
    if (in.count < 3) return;
    const PolyVertex* prev = &in.v[in.count - 1];
    bool prevIn = plane.Distance(prev->x, prev->y, prev->z) >= 0;
    for (int32_t i = 0; i < in.count; ++i) {
        const PolyVertex& cur = in.v[i];
        bool curIn = plane.Distance(cur.x, cur.y, cur.z) >= 0;
        if (curIn != prevIn) {
            PolyVertex c = Crossing(*prev, cur, plane);
            // A front vertex exactly on the plane is the crossing itself: the front has it.
            const PolyVertex& kept = curIn ? cur : *prev;
            // Only front can skip the crossing; back always gets it, since on the back side the
            // kept vertex is not at distance 0.
            if (plane.Distance(kept.x, kept.y, kept.z) != 0.0f) front.Add(c);
            back.Add(c);
        }
        // A vertex at distance 0 counts as front.
        if (curIn)
            front.Add(cur);
        else
            back.Add(cur);
        prev = &cur;
        prevIn = curIn;
    }
    if (front.count < 3) front.count = 0;
    if (back.count < 3) back.count = 0;
}

void ProjectPolygon(Polygon& polygon, const Matrix4& vp) {
    for (int32_t i = 0; i < polygon.count; ++i) {
        PolyVertex& p = polygon.v[i];
        // Vertices already projected keep their screen values, so calling again only fills in new
        // ones.
        if (p.projected) continue;
        p.projected = 1;
        // Only m00, m02, m11 and m12 of the matrix are used: sx = m00*x/z + m02.
        p.sx = (p.x * vp.m[0][0] + p.z * vp.m[0][2]) / p.z;
        p.sy = (p.y * vp.m[1][1] + p.z * vp.m[1][2]) / p.z;
        // q = m22 + m23/z, a depth term that is linear in 1/z.
        p.q = (p.z * vp.m[2][2] + vp.m[2][3]) / p.z;
    }
}

void DrapeVertices(Polygon& polygon, const Scene& scene, float lift) {
    for (int32_t i = 0; i < polygon.count; ++i) {
        PolyVertex& p = polygon.v[i];
        // Projected vertices are left alone, so draping after projection changes nothing for them.
        if (p.projected) continue;
        Vector3 w = TransformPoint(scene.viewToWorld, {p.x, p.y, p.z});
        float h = scene.HeightAt(w.x, w.z);
        uint32_t f = uint32_t(p.clipFlags);
        // OnSurface outranks Below, which outranks Above. With height 10 and lift 0.5: on the
        // surface gives 10.5, below turns 12 into 10, and above turns 9 into 10.5.
        if (f & VertexOnSurface)
            w.y = h + lift;
        else if (f & VertexBelowSurface)
            w.y = std::min(w.y, h);
        else if (f & VertexAboveSurface)
            w.y = std::max(w.y, h + lift);
        // The draped point goes back into view space, where clipping and projection work.
        Vector3 v = TransformPoint(scene.worldToView, w);
        p.x = v.x;
        p.y = v.y;
        p.z = v.z;
    }
}

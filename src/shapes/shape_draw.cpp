// SPDX-License-Identifier: GPL-3.0-or-later
#include "shapes/shape_draw.h"

#include <cmath>

#include "core/settings.h"
#include "core/terrain_cell.h"
#include "engine/engine.h"
#include "shapes/camera.h"
#include "shapes/scene.h"
#include "shapes/shape.h"
#include "textures/texture_bank.h"

// Members initialize in declaration order, so vertexCount and normalCount must be declared before
// the vectors they size. Negative sizes become 0.
TransformedShape::TransformedShape(int32_t vertices_, int32_t normals_)
    : vertexCount(vertices_ > 0 ? vertices_ : 0),
      normalCount(normals_ > 0 ? normals_ : 0),
      vertices(size_t(vertexCount)),
      screen(size_t(vertexCount)),
      normals(size_t(normalCount)) {}

void TransformedShape::Reset(int32_t vertices_, int32_t normals_) {
    vertexCount = vertices_ > 0 ? vertices_ : 0;
    normalCount = normals_ > 0 ? normals_ : 0;
    vertices.assign(size_t(vertexCount), Vertex{});
    screen.assign(size_t(vertexCount), Screen{});
    normals.assign(size_t(normalCount), Vector3{});
    // With shades cleared, ShadeCorners works out light for each face instead of reading results
    // stored per vertex.
    shades.clear();
}

void TransformedShape::TransformVertices(const Shape& shape, const Matrix4& m, const Matrix4& w,
                                         const Scene* scene) {
    // A negative value marks the origin's ground height as not yet asked for. It is fetched at the
    // first vertex that follows the terrain.
    float groundAtOrigin = -1.0f;
    for (int32_t i = 0; i < vertexCount && i < shape.nVertices; ++i) {
        const ShapeVertex& sv = shape.vertices[i];
        Vector3 p{sv.x, sv.y, sv.z};
        if ((sv.flags & VertexFollowTerrain) && scene) {
            // w takes model points to world space; its translation column gives the origin's world
            // x and z.
            Vector3 world = TransformPoint(w, p);
            // Asked again while negative, as an unset value is.
            if (groundAtOrigin < 0) groundAtOrigin = scene->HeightAt(w.m[0][3], w.m[2][3]);
            float here = scene->HeightAt(world.x, world.z);
            // The vertex keeps its height relative to the ground under the shape's origin. For
            // example, ground 10 at the origin and 12 here lift y by 2.
            p.y = p.y + here - groundAtOrigin;
        }
        Vector3 v = TransformPoint(m, p);
        // The file's terrain bits travel into the transformed vertex; ComputeClipFlags adds the
        // clip bits later.
        vertices[size_t(i)] = {v.x, v.y, v.z, sv.flags};
    }
}

// Normals are rotated into world space, which is the space ShadeCorner takes normals in.
void TransformedShape::TransformNormals(const Shape& shape, const Matrix4& w) {
    for (int32_t i = 0; i < normalCount && i < shape.nNormals; ++i)
        normals[size_t(i)] = RotateVector(w, shape.normals[i]);
}

void TransformedShape::ComputeClipFlags(const Camera& camera, int32_t mask) {
    // With an empty mask the flags stay as set. Otherwise the terrain bits are kept and the clip
    // bits are replaced by OutCode limited to the mask, so planes outside the mask never mark a
    // vertex.
    if (mask == 0) return;
    for (Vertex& v : vertices)
        v.flags = (v.flags & VertexTerrainMask) |
                  uint32_t(OutCode({v.x, v.y, v.z}, camera.near, camera.far) & mask);
}

void TransformedShape::ProjectVertices(const Camera& camera) {
    const Matrix4& vp = camera.viewport;
    for (int32_t i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[size_t(i)];
        // Vertices outside a masked plane, possibly at z <= 0, get no screen position here.
        // Clipping replaces them with new corners that ProjectPolygon projects.
        if (v.flags & ClipAll) continue;
        // This is a perspective divide by view z; the third value is the depth term (z*m22 +
        // m23)/z.
        screen[size_t(i)] = {(v.x * vp.m[0][0] + v.z * vp.m[0][2]) / v.z,
                             (v.y * vp.m[1][1] + v.z * vp.m[1][2]) / v.z,
                             (v.z * vp.m[2][2] + vp.m[2][3]) / v.z};
    }
}

namespace {
float ViewScale(const Camera& camera) {
    // The larger diagonal entry scales the radius, so the tests err towards a larger sphere.
    return std::max(camera.viewScale.m[0][0], camera.viewScale.m[1][1]);
}
}  // namespace

int32_t SphereOutside(const Camera& camera, const Vector3& c, float r) {
    float h = r * ViewScale(camera);
    // The side planes are x = ±z and y = ±z. A centre's distance to x + z = 0 is (x + z)/√2, so x
    // + z < -h√2 puts the whole sphere outside.
    float l = h * 1.4142135624f;
    // A nonzero result means the sphere lies wholly outside at least one plane.
    int32_t bits = 0;
    if (c.x + c.z < -l) bits |= ClipLeft;
    if (c.z - c.x < -l) bits |= ClipRight;
    if (c.y + c.z < -l) bits |= ClipBottom;
    if (c.z - c.y < -l) bits |= ClipTop;
    if (c.z < camera.near - h) bits |= ClipNear;
    if (c.z > camera.far + h) bits |= ClipFar;
    return bits;
}

int32_t SphereClipMask(const Camera& camera, const Vector3& c, float r) {
    float h = r * ViewScale(camera);
    float l = h * 1.4142135624f;
    // Starts with every plane and drops each one the sphere lies wholly inside, leaving the planes
    // it may cross. For example, with near 1 and h 1, a centre at z 100 drops ClipNear because 100
    // > 2.
    int32_t mask = ClipAll;
    if (c.z > camera.near + h) mask &= ~ClipNear;
    if (c.z < camera.far - h) mask &= ~ClipFar;
    if (c.x + c.z > l) mask &= ~ClipLeft;
    if (c.z - c.x > l) mask &= ~ClipRight;
    if (c.y + c.z > l) mask &= ~ClipBottom;
    if (c.z - c.y > l) mask &= ~ClipTop;
    return mask;
}

bool FacesAway(const Vector3& p0, const Vector3& p1, const Vector3& p2) {
    Vector3 n = CrossProduct({p1.x - p0.x, p1.y - p0.y, p1.z - p0.z},
                             {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z});
    // d > 0 means the eye at the origin is behind the triangle's plane for this corner order.
    float d = n.x * p0.x + n.y * p0.y + n.z * p0.z;
    float p2len = p0.x * p0.x + p0.y * p0.y + p0.z * p0.z;
    float n2len = n.x * n.x + n.y * n.y + n.z * n.z;
    // The second test needs the squared cosine between the normal and the ray to p0 to exceed
    // 0.001, so nearly edge-on triangles are kept.
    return d > 0 && d * d > 0.001f * p2len * n2len;
}

void DrawPolygon(const Polygon& polygon, Engine& engine, float dropFactor) {
    const int32_t count = polygon.count;
    // Fewer than three corners make no triangle.
    if (count < 3) return;
    TextBankRamp* bank = engine.GetTextureBank();
    if (!bank || !polygon.texture) return;
    // LockTextureLevel picks the level from the polygon's levels, flags and vertices and from
    // dropFactor. A null result draws nothing.
    PacLevel* level = LockTextureLevel(*bank, polygon.texture, polygon.level, polygon.minLevel,
                                       int32_t(polygon.flags), polygon.v, count,
                                       settings.objectTextures, dropFactor);
    if (!level) return;
    // A strip that zig-zags down the polygon; each triangle runs against the corner order.
    int32_t anchor = 0, i = 1, end = count - 1;
    // Each step draws one triangle and moves i up or end down by one. The starting gap of count -
    // 2 gives count - 2 triangles. A quad draws (0,3,1), then (1,3,2) or (3,2,1).
    while (end != i) {
        engine.DrawTriangle(polygon.v[anchor], polygon.v[end], polygon.v[i], *level,
                            int32_t(polygon.flags));
        // The i side advances while its corner has the smaller sy, so the two sides stay level in
        // sy.
        if (polygon.v[end].sy > polygon.v[i].sy) {
            anchor = i;
            i = i + 1 < count ? i + 1 : 0;
        } else {
            anchor = end;
            end = end - 1 >= 0 ? end - 1 : count - 1;
        }
    }
    // A single unlock matches the single lock, after every triangle is drawn.
    bank->Unlock();
}

namespace {

Plane WorldPlaneToView(const Scene& scene, const Vector3& point, const Vector3& normal) {
    Vector3 n = RotateVector(scene.normalToView, normal);
    Vector3 p = TransformPoint(scene.worldToView, point);
    return PlaneFromPointNormal(p, n);
}

}  // namespace

void DrapeAlongTerrain(const Polygon& polygon, const Scene& scene, int32_t mask, float lift,
                       const std::function<void(Polygon&)>& drawPiece) {
    // This is the face's world-space bounding box in x and z.
    float minX = 3.4e38f, maxX = -3.4e38f, minZ = 3.4e38f, maxZ = -3.4e38f;
    for (int32_t i = 0; i < polygon.count; ++i) {
        const PolyVertex& p = polygon.v[i];
        Vector3 w = TransformPoint(scene.viewToWorld, {p.x, p.y, p.z});
        minX = std::min(minX, w.x);
        maxX = std::max(maxX, w.x);
        minZ = std::min(minZ, w.z);
        maxZ = std::max(maxZ, w.z);
    }
    // The terrain cells that the face touches.
    constexpr float CellUnits = float(TerrainCellSize), PerUnit = TerrainCellsPerUnit;
    // Rounding x·PerUnit − 0.5 to the nearest integer gives the cell index; for example, 2.7 cells
    // gives cell 2.
    const long cellMinX = lrintf(minX * PerUnit - 0.5f), cellMaxX = lrintf(maxX * PerUnit - 0.5f);
    const long cellMinZ = lrintf(minZ * PerUnit - 0.5f), cellMaxZ = lrintf(maxZ * PerUnit - 0.5f);

    // Each cut piece is laid on the terrain first and clipped only afterwards, because draping
    // moves its vertices.
    auto piece = [&](Polygon& part) {
        if (part.count < 3) return;
        DrapeVertices(part, scene, lift);
        if (mask != 0 && scene.camera) ClipByPlanes(part, *scene.camera, mask);
        if (part.count >= 3) drawPiece(part);
    };

    // rest and rowRest shrink as rows and cells are cut from them. SplitByPlane may write its back
    // part into its own input.
    Polygon rest = polygon, row, rowRest, cell, lower, upper;
    // Rows run from low z to high z. The loop stops early once nothing with at least three corners
    // is left.
    for (long i = cellMinZ; i <= cellMaxZ && rest.count >= 3; ++i) {
        if (i < cellMaxZ) {
            // The row keeps z <= (i + 1) * cell size: the plane's kept side faces -z.
            Plane cut = WorldPlaneToView(scene, {0, 0, float(i + 1) * CellUnits}, {0, 0, -1});
            SplitByPlane(rest, cut, row, rest);
        } else {
            // The last row takes whatever remains, without a cut.
            row = rest;
            rest.count = 0;
        }
        rowRest = row;
        for (long k = cellMinX; k <= cellMaxX && rowRest.count >= 3; ++k) {
            if (k < cellMaxX) {
                // The same cut along x: cell keeps x <= (k + 1) * cell size.
                Plane cut = WorldPlaneToView(scene, {float(k + 1) * CellUnits, 0, 0}, {-1, 0, 0});
                SplitByPlane(rowRest, cut, cell, rowRest);
            } else {
                cell = rowRest;
                rowRest.count = 0;
            }
            if (cell.count < 3) continue;
            // The cell's diagonal, as the terrain triangulates it. Its normal points to
            // growing x + z, so a vertex lying on it belongs to the upper part; the part with
            // x + z below the diagonal is drawn first.
            const float s = 0.70710678f;
            // The plane x + z = (i + k + 1) * cell size passes through the cell's corners (k + 1,
            // i) and (k, i + 1), in cell units.
            Plane diagonal =
                WorldPlaneToView(scene, {float(k + 1) * CellUnits, 0, float(i) * CellUnits}, {s, 0, s});
            SplitByPlane(cell, diagonal, upper, lower);
            piece(lower);
            piece(upper);
        }
    }
}

namespace {

Vector3 At(const TransformedShape::Vertex& v) { return {v.x, v.y, v.z}; }

// Indices outside the transformed tables are never followed.
bool CornersInTables(const Face& face, int32_t cornerCount, const TransformedShape& t) {
    for (int32_t k = 0; k < cornerCount; ++k) {
        const FaceVertex& c = face.corners[k];
        if (c.vertex < 0 || c.vertex >= t.vertexCount || c.normal < 0 || c.normal >= t.normalCount)
            return false;
    }
    return true;
}

// A triangle looking away from the eye, or (for faces that only the sun's side shows) from
// the sun.
bool TurnedAway(const Face& face, int32_t cornerCount, const TransformedShape& t, const Scene& scene) {
    // Only triangles are culled; quads are always kept.
    if (cornerCount != 3) return false;
    const auto& v0 = t.vertices[size_t(face.corners[0].vertex)];
    const auto& v1 = t.vertices[size_t(face.corners[1].vertex)];
    const auto& v2 = t.vertices[size_t(face.corners[2].vertex)];
    // Draped faces never skip the eye test's culling checks against the view direction; only other
    // faces are culled when seen from behind.
    if (!(face.flags & FaceSpecialMask) && FacesAway(At(v0), At(v1), At(v2))) return true;
    if (!(face.flags & FaceSunFacing)) return false;
    Vector3 p0 = TransformPoint(scene.viewToWorld, At(v0));
    Vector3 p1 = TransformPoint(scene.viewToWorld, At(v1));
    Vector3 p2 = TransformPoint(scene.viewToWorld, At(v2));
    Vector3 nrm = CrossProduct({p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z});
    // With no directional sun the direction is zero, so d is 0 and the face is kept.
    Vector3 l = SunDirection(scene);
    float d = l.x * nrm.x + l.y * nrm.y + l.z * nrm.z;
    // Uses the same 0.001 squared-cosine margin as FacesAway, but against the world normal.
    return d > 0 && d * d > 0.001f * (nrm.x * nrm.x + nrm.y * nrm.y + nrm.z * nrm.z);
}

// False when the corners lie wholly outside one plane of `mask`; otherwise `mask` keeps the
// planes that some corner lies outside of.
bool NarrowClipMask(const Face& face, int32_t cornerCount, const TransformedShape& t, int32_t& mask) {
    // With an empty mask nothing needs clipping, and nothing can be rejected here.
    if (mask == 0) return true;
    uint32_t andFlags = 0xFFFFFFFFu, orFlags = 0;
    for (int32_t k = 0; k < cornerCount; ++k) {
        uint32_t f = t.vertices[size_t(face.corners[k].vertex)].flags;
        andFlags &= f;
        orFlags |= f;
    }
    // A bit set in every corner means all corners lie outside that plane. For example, corners
    // {Left, Left|Top, Left} give Left, and the face is dropped. Corners {Left, Top, 0} give 0,
    // and the mask narrows to Left|Top.
    uint32_t all = uint32_t(mask) & andFlags;
    // NoFarClip faces are never dropped for the far plane alone.
    if (face.flags & NoFarClip) all &= ~uint32_t(ClipFar);
    if (all != 0) return false;
    // mask belongs to DrawFace, so this narrowing carries on into its later clipping.
    mask &= int32_t(orFlags);
    return true;
}

// Light and fog of each corner. A face's corners mostly share one normal, and then (when no
// light looks at the position) one light: only the fog is worked out again.
void ShadeCorners(const Face& face, int32_t cornerCount, const TransformedShape& t, const Scene& scene,
                  ShadeResult (&shades)[4]) {
    // When shades stored per vertex are present, they are indexed by vertex and replace all
    // lighting here.
    if (!t.shades.empty()) {
        for (int32_t k = 0; k < cornerCount; ++k) shades[k] = t.shades[size_t(face.corners[k].vertex)];
        return;
    }
    const bool shareLight = scene.LightIgnoresPosition();
    for (int32_t k = 0; k < cornerCount; ++k) {
        const FaceVertex& c = face.corners[k];
        const Vector3 position = At(t.vertices[size_t(c.vertex)]);
        // Only neighbouring corners with the same normal index share light. Fog depends on
        // position and is always worked out again. A quad with one normal costs one ShadeCorner
        // call and three FogAt calls.
        if (k > 0 && shareLight && c.normal == face.corners[k - 1].normal) {
            shades[k] = shades[k - 1];
            shades[k].fog = scene.FogAt(position, face.flags);
        } else {
            shades[k] = scene.ShadeCorner(position, t.normals[size_t(c.normal)], face.flags);
        }
    }
}

// The face's corners in view and on screen, shaded.
void FillPolygon(const Face& face, int32_t cornerCount, const TransformedShape& t, const Scene& scene,
                 Polygon& polygon) {
    polygon.texture = face.texture;
    polygon.level = face.mipLevel;
    polygon.minLevel = face.minMipLevel;
    polygon.flags = face.flags;
    // cornerCount is at most 4, well inside the polygon's capacity.
    polygon.count = cornerCount;
    ShadeResult shades[4];
    ShadeCorners(face, cornerCount, t, scene, shades);
    for (int32_t k = 0; k < cornerCount; ++k) {
        const FaceVertex& c = face.corners[k];
        const auto& tv = t.vertices[size_t(c.vertex)];
        const auto& ts = t.screen[size_t(c.vertex)];
        const ShadeResult& shade = shades[k];
        PolyVertex& p = polygon.v[k];
        p.sx = ts.sx;
        p.sy = ts.sy;
        p.q = ts.q;
        // projected = 1 marks the screen values as set, so ProjectPolygon leaves these corners
        // alone.
        p.projected = 1;
        p.x = tv.x;
        p.y = tv.y;
        p.z = tv.z;
        // The flags carry the vertex's terrain bits as well as its clip bits.
        p.clipFlags = int32_t(tv.flags);
        p.c0 = shade.c0;
        p.c1 = shade.c1;
        p.c2 = shade.c2;
        p.fog = shade.fog;
        p.u = c.u;
        p.v = c.v;
    }
}

// Roads and blob shadows lie on the ground: drawn in pieces along the terrain cells.
void DrawDraped(const Polygon& polygon, Engine& engine, const Scene& scene, int32_t mask) {
    // Blob shadows sit at the ground lift, and other draped faces at the road lift.
    const float lift = (polygon.flags & BlobShadow) ? engine.GetGroundLift() : engine.GetRoadLift();
    DrapeAlongTerrain(polygon, scene, mask, lift, [&](Polygon& piece) {
        // Each piece needs projecting because cuts and clipping add corners. scene.camera must be
        // non-null here.
        ProjectPolygon(piece, scene.camera->viewport);
        DrawPolygon(piece, engine, scene.frame.textureDropFactor);
    });
}

}  // namespace

void DrawFace(const Face& face, const TransformedShape& t, Engine& engine, const Scene& scene,
              int32_t mask) {
    if (face.n < 3) return;
    // Counts every face with three or more corners, whether it is culled or drawn.
    engine.polygonCounter++;
    // At most four corners are used, matching Face's corner array.
    const int32_t n = face.n > 4 ? 4 : face.n;
    // The order matters: indices are checked before the other tests read the tables.
    if (!CornersInTables(face, n, t) || TurnedAway(face, n, t, scene) || !NarrowClipMask(face, n, t, mask)) return;

    // There is one polygon per thread, overwritten by each call; FillPolygon sets every field that
    // drawing uses.
    static thread_local Polygon polygon;
    FillPolygon(face, n, t, scene, polygon);
    if (face.flags & FaceSpecialMask) {
        // Draped faces skip ClipByCodes because their clip codes describe undraped positions. Each
        // piece is instead clipped by plane distances after draping.
        DrawDraped(polygon, engine, scene, mask);
        return;
    }
    if (mask != 0) {
        // Only the planes that some corner crosses are clipped. scene.camera must be set whenever
        // mask is nonzero.
        ClipByCodes(polygon, *scene.camera, mask);
        if (polygon.count < 3) return;
    }
    // Fills screen values only for the corners that clipping created.
    ProjectPolygon(polygon, scene.camera->viewport);
    DrawPolygon(polygon, engine, scene.frame.textureDropFactor);
}

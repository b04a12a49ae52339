// SPDX-License-Identifier: GPL-3.0-or-later
// Shadows cast by the sun onto the terrain: a textured blob under the shape, or the shape
// itself flattened onto the ground.
#include <algorithm>
#include <cmath>

#include "core/settings.h"
#include "engine/engine.h"
#include "shapes/polygon.h"
#include "shapes/shape.h"
#include "shapes/shape_draw.h"
#include "shapes/shape_drawable.h"
#include "textures/texture_bank.h"
#include "world/world.h"

namespace {
constexpr uint32_t ShadowFaceFlags = FaceSunFacing | FaceOnGround | FaceDrapedFlat;
constexpr float BlobLift = 0.02f;
constexpr int32_t BlobDepthBias = 1;
// This is the bias level of a shape's first shadow face. Later faces step down from it.
constexpr float ShadowBiasStart = 64.0f;
constexpr int32_t RefineRounds = 4;
// A squared distance: refinement stops once a round moves the point by less than about 3.16 units.
constexpr float RefineCloseEnough2 = 10.0f;
// The lower limit on the dot product of normal and light. It keeps a ray that grazes the tangent
// plane from giving a huge t.
constexpr float MinCrossing = 0.25f;

Vector3 Along(const Vector3& origin, const Vector3& direction, float t) {
    return {origin.x + t * direction.x, origin.y + t * direction.y, origin.z + t * direction.z};
}
}  // namespace

Vector3 BoundsCentre(const Shape& shape) {
    return {(shape.boundsMin.x + shape.boundsMax.x) / 2, (shape.boundsMin.y + shape.boundsMax.y) / 2,
            (shape.boundsMin.z + shape.boundsMax.z) / 2};
}

int32_t ShadowDepthBias(float level) {
    // lrintf uses the current rounding mode; under round-to-nearest-even, 64.5 gives 64. For 0.3,
    // 0.8 rounds to 1. Levels at or below -0.5 also give the minimum, 1.
    const long bias = lrintf(level + 0.5f);
    return bias > 0 ? int32_t(bias) : 1;
}

bool World::ProjectToGround(const Vector3& origin, Vector3& point, const Light* light,
                            int32_t iterations) const {
    // Only a directional light casts these shadows. Any other light, or none, gives false and
    // leaves point unchanged.
    const auto* directional = dynamic_cast<const DirectionalLight*>(light);
    if (!directional) return false;
    const Vector3 d = directional->direction;
    if (!(d.y < 0)) return false;  // a level or upward light casts nothing (nor does NaN)
    // point is both the first guess and the result. Each of iterations - 1 rounds meets the ray
    // with the level plane at the terrain height under the guess. For example, origin y 10, d.y
    // -0.5 and h 2 give t = 16. A negative t clamps to 0, so the point never lies behind the
    // origin.
    for (int32_t i = 0; i + 1 < iterations; ++i) {
        const float h = HeightAt(point.x, point.z);
        const float t = (h - origin.y) / d.y;
        point = Along(origin, d, t < 0 ? 0.0f : t);
    }
    // Refinement: the ray's crossing with the terrain's tangent plane under the guess.
    for (int32_t round = 0; iterations >= 1 && round < RefineRounds; ++round) {
        float slopeX = 0, slopeZ = 0;
        const float h = HeightAt(point.x, point.z, &slopeX, &slopeZ);
        // The normal of a height field y = h(x, z) is (-∂h/∂x, 1, -∂h/∂z).
        const Vector3 n = Normalized({-slopeX, 1.0f, -slopeZ});
        float k = n.x * d.x + n.y * d.y + n.z * d.z;
        if (std::fabs(k) < MinCrossing) k = k < 0 ? -MinCrossing : MinCrossing;
        const float t = ((point.x - origin.x) * n.x + (h - origin.y) * n.y + (point.z - origin.z) * n.z) / k;
        // A crossing behind the origin keeps the previous guess.
        if (t < 0) break;
        const Vector3 next = Along(origin, d, t);
        const float dx = next.x - point.x, dy = next.y - h, dz = next.z - point.z;
        point = next;
        if (dx * dx + dy * dy + dz * dz < RefineCloseEnough2) break;
    }
    // With iterations 0, no round runs, and the starting point only takes the terrain height.
    point.y = HeightAt(point.x, point.z);
    return true;
}

void World::DrawShadows(int32_t count) {
    if (settings.shadows == 0) return;
    // DrawEntries may have sorted the list by shape or by distance. Sorting again by size makes
    // the maxShadows cutoff keep the largest shapes.
    SortBySize(count);
    const int32_t shadowCount = std::min(count, maxShadows);
    for (int32_t i = 0; i < shadowCount; ++i) {
        ShapeDrawable& drawable = *drawList[size_t(i)].drawable;
        const uint32_t flags = drawable.shape->flags;
        if (flags & BlobShadow) DrawBlobShadow(drawable);
        if (flags & ProjectedShadow) DrawProjectedShadow(drawable);
    }
    // Resetting the bias keeps it from carrying over into later drawing.
    engine->SetDepthBias(0);
}

void World::DrawBlobShadow(const ShapeDrawable& drawable) {
    const Shape& shape = *drawable.shape;
    const Vector3 centre = TransformPoint(drawable.transform, BoundsCentre(shape));
    Vector3 ground = centre;
    if (!ProjectToGround(centre, ground, sun.get(), ShadowIterations)) return;
    const float r = shape.radius;
    // Corners go 0 (-,-), 1 (+,-), 2 (-,+), 3 (+,+), with the square 2r on a side. Each corner
    // takes its own terrain height plus BlobLift, so the quad follows slopes.
    const float xs[4] = {ground.x - r, ground.x + r, ground.x - r, ground.x + r};
    const float zs[4] = {ground.z - r, ground.z - r, ground.z + r, ground.z + r};
    TransformedShape quad(4, 4);
    for (size_t i = 0; i < 4; ++i) {
        const Vector3 corner{xs[i], HeightAt(xs[i], zs[i]) + BlobLift, zs[i]};
        const Vector3 v = TransformPoint(worldToView, corner);
        quad.vertices[i] = {v.x, v.y, v.z, VertexOnSurface};
        quad.normals[i] = {0, -1, 0};
    }
    quad.ComputeClipFlags(*camera, ClipAll);
    quad.ProjectVertices(*camera);

    Face faces[2];
    // The triangles 1-0-2 and 1-2-3 together cover the square.
    const FaceVertex corners[2][3] = {{{1, 1, 0, 1}, {0, 0, 0, 0}, {2, 2, 1, 0}},
                                      {{1, 1, 0, 1}, {2, 2, 1, 0}, {3, 3, 1, 1}}};
    engine->SetDepthBias(BlobDepthBias);
    for (int f = 0; f < 2; ++f) {
        faces[f].texture = shadowTexture;
        faces[f].flags = ShadowFaceFlags;
        faces[f].n = 3;
        std::copy(corners[f], corners[f] + 3, faces[f].corners);
        DrawFace(faces[f], quad, *engine, *this, ClipAll);
    }
}

void World::DrawProjectedShadow(ShapeDrawable& drawable) {
    const Vector3 origin = drawable.transform.Translation();
    Vector3 ground = origin;
    if (!ProjectToGround(origin, ground, sun.get(), ShadowIterations)) return;
    // The shadow shape is built once per drawable and kept. Its vertices are projected again on
    // every call.
    if (!drawable.shadowShape) MakeShadowShape(drawable);
    ProjectShadowShape(drawable, ground);
    DrawShadowShape(drawable);
}

void World::MakeShadowShape(ShapeDrawable& drawable) {
    drawable.shadowShape = std::make_unique<Shape>(*drawable.shape);
    Shape& shadow = *drawable.shadowShape;
    for (int32_t i = 0; i < shadow.nFaces; ++i) {
        Face& face = shadow.faces[i];
        // Faces with see-through texels keep their texture, so that the holes stay holes;
        // faces without a texture stay without one.
        const bool keep = !face.texture || face.texture->HasTransparentColor() || face.texture->IsTranslucent();
        // Without a default texture, every face keeps its own texture. Each swap releases the old
        // reference before adding the new one, so reference counts stay balanced.
        if (!keep && defaultTexture) {
            ReleaseTextureRef(shadow.engine, face.texture);
            AddTextureRef(shadow.engine, defaultTexture);
            face.texture = defaultTexture;
        }
        face.flags = ShadowFaceFlags;
    }
}

void World::ProjectShadowShape(ShapeDrawable& drawable, const Vector3& groundPoint) {
    const Matrix4& inverse = drawable.GetInverse();
    const float lift = engine->GetGroundLift();
    const Shape& shape = *drawable.shape;
    Shape& shadow = *drawable.shadowShape;
    // The smaller vertex count bounds the loop, so neither array is read past its end.
    const int32_t count = std::min(shape.nVertices, shadow.nVertices);
    for (int32_t i = 0; i < count; ++i) {
        const ShapeVertex& v = shape.vertices[i];
        const Vector3 w = TransformPoint(drawable.transform, {v.x, v.y, v.z});
        Vector3 g = groundPoint;
        // Each vertex starts from the shadow's ground point as its first guess. The result goes
        // back through the inverse into model space, so DrawShadowShape can draw with
        // drawable.transform.
        ProjectToGround(w, g, sun.get(), ShadowIterations);
        g.y += lift;
        const Vector3 local = TransformPoint(inverse, g);
        shadow.vertices[i] = {local.x, local.y, local.z, VertexOnSurface};
    }
}

void World::DrawShadowShape(const ShapeDrawable& drawable) {
    const Shape& shadow = *drawable.shadowShape;
    if (shadow.nFaces <= 0) return;
    int32_t mask = ClipAll;
    // NoFarClip leaves out far-plane clipping, while every other clip plane stays.
    if (shadow.flags & NoFarClip) mask &= ~ClipFar;
    Matrix4 modelToView;
    modelToView.SetMultiply(worldToView, drawable.transform);
    TransformedShape t(shadow.nVertices, shadow.nNormals);
    t.TransformVertices(shadow, modelToView, drawable.transform, this);
    t.TransformNormals(shadow, drawable.transform);
    t.ComputeClipFlags(*camera, mask);
    t.ProjectVertices(*camera);
    // The faces all lie on the ground: a bias falling face by face keeps them from fighting
    // over the same depths.
    float level = ShadowBiasStart;
    // For example, 8 faces give a step of 8, so the biases run 64, 56 and so on down to 8. Earlier
    // faces get the larger bias.
    const float step = ShadowBiasStart / float(shadow.nFaces);
    for (int32_t i = 0; i < shadow.nFaces; ++i) {
        engine->SetDepthBias(ShadowDepthBias(level));
        DrawFace(shadow.faces[i], t, *engine, *this, mask);
        level -= step;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "shapes/shape_drawable.h"

#include "core/settings.h"
#include "engine/engine.h"
#include "shapes/camera.h"
#include "shapes/scene.h"
#include "shapes/shape_draw.h"

ShapeDrawable::ShapeDrawable(Shape* s, void* ownerTag) : shape(s), tag(ownerTag) {
    // The flag is cleared on the shared shape itself, so with shadows below 2 no drawable of that
    // shape casts a projected shadow.
    if (shape && settings.shadows < 2) shape->AndFlags(~ProjectedShadow);
}

ShapeDrawable::~ShapeDrawable() = default;

void ShapeDrawable::Draw(Engine& engine, Scene& scene, int32_t mask) {
    if (!shape) return;
    DrawShape(*shape, transform, engine, scene, mask);
}

void DrawShape(const Shape& shape, const Matrix4& transform, Engine& engine, Scene& scene,
               int32_t mask) {
    // Without faces or a camera there is nothing to draw, and the tables are left as they were.
    if (shape.nFaces == 0 || !scene.camera) return;
    const Camera& camera = *scene.camera;
    // A zero mask means the caller needs no clipping. Otherwise the bounding sphere at the
    // placement's origin keeps only the bits of planes it may cross.
    if (mask != 0) {
        Vector3 centre = TransformPoint(scene.worldToView, transform.Translation());
        mask &= SphereClipMask(camera, centre, shape.radius);
    }
    if (shape.flags & NoFarClip) mask &= ~ClipFar;
    Matrix4 modelToView;
    modelToView.SetMultiply(scene.worldToView, transform);

    // Drawing never nests, so one set of tables serves every shape without allocating.
    static thread_local TransformedShape t(0, 0);
    // The steps run in order: clip flags need the view positions, and projection follows them.
    t.Reset(shape.nVertices, shape.nNormals);
    t.TransformVertices(shape, modelToView, transform, &scene);
    t.TransformNormals(shape, transform);
    if (mask != 0) t.ComputeClipFlags(camera, mask);
    t.ProjectVertices(camera);

    // The depth bias set for these flagged shapes is put back to 0 after the faces, so later draws
    // do not inherit it.
    if (shape.flags & (0x2 | 0x8)) engine.SetDepthBias(16);
    for (int32_t i = 0; i < shape.nFaces; ++i) DrawFace(shape.faces[i], t, engine, scene, mask);
    engine.SetDepthBias(0);
}

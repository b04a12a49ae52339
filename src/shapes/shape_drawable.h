// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>

#include "core/ref_count.h"
#include "shapes/placement.h"
#include "shapes/shape.h"

class Engine;
class Scene;

// Something that can draw itself seen from the scene's camera.
class Drawable : public virtual Placement {
public:
    virtual void Draw(Engine& engine, Scene& scene, int32_t mask) = 0;
};

// Draws one shared Shape at its placement.
class ShapeDrawable : public Drawable {
public:
    // Takes a reference on the shape. Below Shadows 2 the shape casts no projected shadow.
    ShapeDrawable(Shape* shape, void* tag);
    ~ShapeDrawable() override;

    void Draw(Engine& engine, Scene& scene, int32_t mask) override;

    Ref<Shape> shape;
    std::unique_ptr<Shape> shadowShape;  // made by the shadow code on first need
    void* tag = nullptr;
};

// Draws `shape` placed by `transform` (object to world): the per-draw transformation, clip
// codes, projection and every face in order.
void DrawShape(const Shape& shape, const Matrix4& transform, Engine& engine, Scene& scene,
               int32_t mask);

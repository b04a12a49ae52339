// SPDX-License-Identifier: GPL-3.0-or-later
// This frame's draw list: culling, the budget by apparent size, and the drawing order.
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/settings.h"
#include "engine/engine.h"
#include "shapes/polygon.h"
#include "shapes/shape.h"
#include "shapes/shape_draw.h"
#include "shapes/shape_drawable.h"
#include "world/world.h"

namespace {
// Sort keys never hold NaN, so every comparison below is a strict weak ordering.
float Key(float value) { return std::isnan(value) ? 0.0f : value; }

bool ShapeAddressFirst(const DrawEntry& a, const DrawEntry& b) {
    return std::less<const Shape*>()(a.drawable->shape.Get(), b.drawable->shape.Get());
}
}  // namespace

bool LargerOnScreen(const DrawEntry& a, const DrawEntry& b) { return Key(a.size) > Key(b.size); }

bool NearerFirst(const DrawEntry& a, const DrawEntry& b) { return Key(a.distance2) < Key(b.distance2); }

void World::AddToDrawList(ShapeDrawable& drawable) {
    if (drawCount >= MaxDrawEntries || !camera) return;
    const Shape* shape = drawable.shape.Get();
    if (!shape) return;
    const float radius = shape->radius;
    const Vector3 origin = drawable.transform.Translation();
    bool shadowOnly = false;
    if (SphereOutside(*camera, TransformPoint(worldToView, origin), radius) != 0) {
        // Outside the view; its shadow may still fall inside.
        if (settings.shadows == 0) return;
        const Vector3 centre = TransformPoint(drawable.transform, BoundsCentre(*shape));
        Vector3 ground = centre;
        if (!ProjectToGround(centre, ground, sun.get(), ShadowIterations)) return;
        if (SphereOutside(*camera, TransformPoint(worldToView, ground), radius) != 0) return;
        shadowOnly = true;
    }
    const Vector3 q = TransformPoint(camera->GetInverse(), origin);
    DrawEntry& entry = drawList[size_t(drawCount++)];
    entry.drawable = &drawable;
    entry.distance2 = q.x * q.x + q.y * q.y + q.z * q.z;
    entry.size = radius * radius / entry.distance2;
    entry.shadowOnly = shadowOnly;
}

void World::SortBySize(int32_t count) {
    std::sort(drawList.begin(), drawList.begin() + count, LargerOnScreen);
}

void World::DrawObjects() {
    if (!engine) return;
    SortBySize(drawCount);
    // Only the largest take part: distant small things are the first to go.
    const int32_t count = std::min(drawCount, std::max(maxObjects, 0));
    if (engine->DrawShadowsFirst()) {
        DrawShadows(count);
        DrawEntries(count);
    } else {
        DrawEntries(count);
        DrawShadows(count);
    }
    engine->objectCounter += count;
}

void World::DrawEntries(int32_t count) {
    const auto end = drawList.begin() + count;
    if (engine->SortByShape())
        std::sort(drawList.begin(), end, ShapeAddressFirst);
    else
        std::sort(drawList.begin(), end, NearerFirst);
    for (auto entry = drawList.begin(); entry != end; ++entry)
        if (!entry->shadowOnly) entry->drawable->Draw(*engine, *this, ClipAll);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/model_view.h"

#include <cmath>

#include "engine/engine.h"
#include "shapes/shape.h"
#include "shapes/shape_drawable.h"
#include "world/world.h"

// The static is built once, on the first call, so the returned reference stays valid for the whole
// program.
const std::vector<ModelViewAngle>& StandardViewAngles() {
    static const std::vector<ModelViewAngle> angles = {
        {0.7f, 0.35f}, {1.5707963f, 0.05f}, {3.6f, 0.25f}, {0.3f, 1.35f}};
    return angles;
}

void DrawModelView(Engine& engine, World& world, const Shape& shape, const ModelViewAngle& angle,
                   float distanceFactor) {
    if (!world.sun) world.MakeSun();
    const Vector3 centre{(shape.boundsMin.x + shape.boundsMax.x) * 0.5f,
                         (shape.boundsMin.y + shape.boundsMax.y) * 0.5f,
                         (shape.boundsMin.z + shape.boundsMax.z) * 0.5f};
    // Size is the largest half-extent of the bounds, but at least 0.5, so a flat or single-point
    // shape still gets a distance above zero.
    float size = 0;
    for (float e : {shape.boundsMax.x - centre.x, shape.boundsMax.y - centre.y,
                    shape.boundsMax.z - centre.z})
        size = std::max(size, e);
    size = std::max(size, 0.5f);
    const float distance = size * distanceFactor;
    const float cp = cosf(angle.pitch);
    // The eye sits on a sphere around the centre. For example, yaw 0 and pitch 0 put it at
    // centre.z + distance, looking toward -z at the shape's +z side.
    const Vector3 eye{centre.x + distance * sinf(angle.yaw) * cp, centre.y + distance * sinf(angle.pitch),
                      centre.z + distance * cosf(angle.yaw) * cp};

    const float width = float(engine.GetWidth()), height = float(engine.GetHeight());
    Camera camera;
    // The far plane at 4 * distance + 100 keeps the whole shape in front of it. The vertical field
    // follows the frame's aspect ratio.
    camera.SetProjection(0.1f, distance * 4 + 100, 0.7f, 0.7f * height / width);
    camera.transform.SetOrientation({centre.x - eye.x, centre.y - eye.y, centre.z - eye.z}, {0, 1, 0});
    camera.SetPosition(eye);
    world.SetCamera(camera);
    // The world's matrices must be rebuilt from the new camera before any shape is transformed.
    world.BeginView();

    Matrix4 place;
    place.SetIdentity();
    DrawShape(shape, place, engine, world, 0x3F);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <vector>

class Engine;
class Shape;
class World;

// Looking at one shape on its own: the camera circles the centre of the shape's bounds.
struct ModelViewAngle {
    float yaw;    // radians about +y; 0 looks at the shape's front (+z side)
    float pitch;  // radians above the horizon
};

// The fixed angles the model viewer and the drawing tests use: front three-quarter from
// above, right side, rear three-quarter, and nearly straight down.
const std::vector<ModelViewAngle>& StandardViewAngles();

// Prepares `world` (sun, camera) for viewing `shape` from `angle` at `distanceFactor` times
// the largest half-extent of its bounds, on a frame of the engine's size. The engine's frame must be begun; draws the
// shape at the origin through the normal shape path (transform, lights, fog, clipping,
// texture levels, rasterizer).
void DrawModelView(Engine& engine, World& world, const Shape& shape, const ModelViewAngle& angle,
                   float distanceFactor = 2.6f);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "core/matrix4.h"
#include "raster/poly_vertex.h"

class Texture;
class Camera;
class Scene;

// Clip-code bits of a view-space point: set when the point is outside that plane.
constexpr int32_t ClipNear = 0x1;
constexpr int32_t ClipFar = 0x2;
constexpr int32_t ClipLeft = 0x4;
constexpr int32_t ClipRight = 0x8;
constexpr int32_t ClipTop = 0x10;
constexpr int32_t ClipBottom = 0x20;
constexpr int32_t ClipAll = 0x3F;

int32_t OutCode(const Vector3& p, float nearZ, float farZ);

// A plane n.p + d; points with a non-negative distance are on the kept side.
struct Plane {
    float nx = 0, ny = 0, nz = 0, d = 0;
    float Distance(float x, float y, float z) const { return nx * x + ny * y + nz * z + d; }
};

Plane PlaneFromPointNormal(const Vector3& p, const Vector3& n);

// One convex face being drawn, in view space. Cutting a four-corner face along the terrain
// (three cuts) and then by all six view planes adds at most one vertex a cut; the capacity
// leaves room beyond that, and no operation ever writes past it.
struct Polygon {
    static constexpr int32_t Capacity = 32;

    Texture* texture = nullptr;  // the face's reference, not counted again here
    int32_t level = -1;
    int32_t minLevel = -1;
    uint32_t flags = 0;
    int32_t count = 0;
    PolyVertex v[Capacity];

    // Copies everything but the vertices; the result is empty.
    void CopyAttributes(const Polygon& from) {
        texture = from.texture;
        level = from.level;
        minLevel = from.minLevel;
        flags = from.flags;
        count = 0;
    }
    void Add(const PolyVertex& vertex) {
        if (count < Capacity) v[count++] = vertex;
    }
};

// The view planes in the order they are applied (bottom before top).
struct ViewPlane {
    int32_t bit;
    Plane plane;
};
void ViewPlanes(float nearZ, float farZ, ViewPlane planes[6]);

// Clips by the planes of the mask, inside/outside taken from the vertices' clip bits.
void ClipByCodes(Polygon& polygon, const Camera& camera, int32_t mask);
// Clips by the planes of the mask, inside/outside measured by plane distances.
void ClipByPlanes(Polygon& polygon, const Camera& camera, int32_t mask);
// `front` gets the part with distance >= 0, `back` the rest; either may be `polygon`'s copy.
void SplitByPlane(const Polygon& polygon, const Plane& plane, Polygon& front, Polygon& back);
// Screen positions for the vertices made by clipping (projected == 0).
void ProjectPolygon(Polygon& polygon, const Matrix4& viewport);
// Lays the vertices made by cutting onto the terrain according to their terrain flags.
void DrapeVertices(Polygon& polygon, const Scene& scene, float lift);

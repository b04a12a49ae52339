// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/matrix4.h"
#include "shapes/light.h"
#include "shapes/polygon.h"

class Engine;
class Scene;
class Shape;
struct Face;

// One shape made ready for one draw: view positions with flags, screen positions and world
// normals, each computed once per vertex.
class TransformedShape {
public:
    struct Vertex {
        float x, y, z;
        uint32_t flags;
    };
    struct Screen {
        float sx, sy, q;
    };

    TransformedShape(int32_t vertexCount, int32_t normalCount);
    // As if newly constructed with these counts, keeping the tables' storage.
    void Reset(int32_t vertexCount, int32_t normalCount);

    // modelToView places the vertices in view space; modelToWorld is used for terrain
    // following (through the scene's height query) and is the placement's transform.
    void TransformVertices(const Shape& shape, const Matrix4& modelToView,
                           const Matrix4& modelToWorld, const Scene* scene);
    void TransformNormals(const Shape& shape, const Matrix4& modelToWorld);
    void ComputeClipFlags(const Camera& camera, int32_t mask);
    void ProjectVertices(const Camera& camera);

    int32_t vertexCount;
    int32_t normalCount;
    std::vector<Vertex> vertices;
    std::vector<Screen> screen;
    std::vector<Vector3> normals;
    // The light and fog of each vertex, for a shape whose every face shades a corner by its
    // vertex alone (the terrain fills it, once per vertex instead of once per face corner);
    // empty: each face corner is shaded as it is drawn.
    std::vector<ShadeResult> shades;
};

// Bits of the view planes a sphere (view-space centre, radius) lies wholly outside of.
int32_t SphereOutside(const Camera& camera, const Vector3& centre, float radius);
// 0x3F less the bits of the planes the sphere lies wholly inside of.
int32_t SphereClipMask(const Camera& camera, const Vector3& centre, float radius);

// Draws one face of a transformed shape.
void DrawFace(const Face& face, const TransformedShape& t, Engine& engine, const Scene& scene,
              int32_t mask);
// Chooses the texture level (coarser by the frame's drop factor) and submits the polygon as a
// strip of triangles.
void DrawPolygon(const Polygon& polygon, Engine& engine, float dropFactor);
// Cuts a face that lies on the ground along the terrain cells (50 units) and their
// diagonals, lays the vertices made by the cuts onto the terrain (lift above it), clips each
// piece by the planes of the mask and hands it on, unprojected.
void DrapeAlongTerrain(const Polygon& polygon, const Scene& scene, int32_t mask, float lift,
                       const std::function<void(Polygon&)>& drawPiece);
// Whether the triangle (p0, p1, p2) looks away from the eye, with the edge-on tolerance.
bool FacesAway(const Vector3& p0, const Vector3& p1, const Vector3& p2);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "content/p3d_writer.h"
#include "core/matrix4.h"

// Builds a model part by part. Each part is placed by `place` (part space to model space);
// faces are turned so that they are seen from their front from outside (away from the
// inside point given), and each gets its normal pointing into the surface, as the lighting
// expects.
class ModelBuilder {
public:
    ModelBuilder() { place.SetIdentity(); }

    Matrix4 place;
    std::string texture;       // texture of the faces added next
    uint32_t faceFlags = 0;    // file face flags of the faces added next
    uint32_t vertexFlags = 0;  // file vertex flags of the vertices added next

    int32_t Vertex(const Vector3& local);
    int32_t Normal(const Vector3& inward);
    // A face over model-space vertex indices (3 or 4), turned to face away from `inside`
    // (model space). uv per corner.
    void Face(std::vector<int32_t> corners, std::vector<std::pair<float, float>> uv,
              const Vector3& inside, bool twoSided = false);
    // A face whose corners are already in drawing order, with one flat normal.
    void FaceAsGiven(std::vector<int32_t> corners, std::vector<std::pair<float, float>> uv);
    // Adds a part built by another builder (in its own placement) after everything so far.
    void Append(const P3dModel& part);

    // Primitives in part space.
    void Box(const Vector3& centre, const Vector3& half, float uvScale = 1.0f);
    // A tube from a to b (along part-space z after `place`) with a ring of `sides` corners;
    // radii per end in x and y; closed ends when `caps`.
    struct Section {
        float z, cx, cy, rx, ry;
    };
    void Loft(const std::vector<Section>& sections, int32_t sides, bool capStart, bool capEnd,
              float angleOffset = 0.0f);
    void Cylinder(const Vector3& a, const Vector3& b, float radiusA, float radiusB,
                  int32_t sides, bool caps);
    void Ellipsoid(const Vector3& centre, const Vector3& radii, int32_t rings, int32_t sides,
                   float roughness = 0.0f, uint32_t seed = 1);
    // Two crossed upright quads, seen from both sides (foliage, grass).
    void CrossedCards(const Vector3& base, float halfWidth, float height, int32_t cards);
    // A gabled roof over the rectangle |x| <= hx, |z| <= hz at height y0 with ridge height h
    // along z, overhanging by `over`.
    void GableRoof(float hx, float hz, float y0, float h, float over);

    P3dModel model;

private:
    Vector3 Apply(const Vector3& p) const { return TransformPoint(place, p); }
};

// Deterministic pseudo-random values for the model shapes.
uint32_t NextRandom(uint32_t& state);
float RandomUnit(uint32_t& state);  // -1 .. 1

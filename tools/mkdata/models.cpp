// SPDX-License-Identifier: GPL-3.0-or-later
// The default shapes: vehicles, the editing cursor, clouds and the scenery of the default
// world. Designs of our own, built from simple parts; see model_names.h for the file names.
#include "mkdata/models.h"

#include <cmath>
#include <utility>

#include "mkdata/generator.h"
#include "mkdata/model_builder.h"
#include "mkdata/model_names.h"
#include "mkdata/model_textures.h"

namespace {

constexpr float Pi = 3.14159265f;

// Moves the vertices at [from, from + count) of `body` to sit after `extra`, so that the
// vertices of `extra` take the indices from `at` on.
P3dModel InsertVertices(const P3dModel& body, const P3dModel& extra, int32_t at) {
    P3dModel out;
    const int32_t n = int32_t(extra.vertices.size());
    for (int32_t i = 0; i < at; ++i) out.vertices.push_back(body.vertices[size_t(i)]);
    for (const P3dVertex& v : extra.vertices) out.vertices.push_back(v);
    for (size_t i = size_t(at); i < body.vertices.size(); ++i) out.vertices.push_back(body.vertices[i]);
    out.normals = body.normals;
    const int32_t normalBase = int32_t(out.normals.size());
    for (const P3dNormal& nn : extra.normals) out.normals.push_back(nn);
    for (P3dFace f : body.faces) {
        for (int k = 0; k < f.n; ++k)
            if (f.corners[k].vertex >= at) f.corners[k].vertex += n;
        out.faces.push_back(f);
    }
    for (P3dFace f : extra.faces) {
        for (int k = 0; k < f.n; ++k) {
            f.corners[k].vertex += at;
            f.corners[k].normal += normalBase;
        }
        out.faces.push_back(f);
    }
    return out;
}

// A square of four tips around a hub, in the plane spanned by a and b, seen from both sides.
void RotorDisc(ModelBuilder& b, const Vector3& hub, const Vector3& a, const Vector3& c, float r) {
    int32_t v[4];
    for (int k = 0; k < 4; ++k) {
        float ca = cosf(Pi * 0.5f * float(k)), sa = sinf(Pi * 0.5f * float(k));
        v[k] = b.Vertex({hub.x + r * (a.x * ca + c.x * sa), hub.y + r * (a.y * ca + c.y * sa),
                         hub.z + r * (a.z * ca + c.z * sa)});
    }
    Vector3 cross = CrossProduct(a, c);
    Vector3 below{hub.x - cross.x, hub.y - cross.y, hub.z - cross.z};
    b.Face({v[0], v[1], v[2], v[3]}, {{1, 0.5f}, {0.5f, 1}, {0, 0.5f}, {0.5f, 0}}, below, true);
}

P3dModel Helicopter() {
    ModelBuilder b;
    b.texture = tex::HeliSkin;
    // Fuselage from the tail boom joint to the nose, flat-bottomed octagons.
    b.Loft({{-2.6f, 0, 0.1f, 0.55f, 0.6f},
            {-1.0f, 0, 0.0f, 0.78f, 0.95f},
            {1.0f, 0, -0.1f, 0.72f, 0.95f},
            {3.0f, 0, -0.2f, 0.55f, 0.75f},
            {4.6f, 0, -0.3f, 0.34f, 0.45f},
            {5.7f, 0, -0.35f, 0.10f, 0.14f}},
           8, false, true, Pi / 8);
    // Tail boom.
    b.Loft({{-2.4f, 0, 0.15f, 0.45f, 0.5f}, {-5.5f, 0, 0.3f, 0.26f, 0.3f}, {-8.7f, 0, 0.45f, 0.15f, 0.17f}},
           6, false, true, Pi / 6);
    // Tandem canopy.
    b.texture = tex::Glass;
    b.Loft({{0.1f, 0, 0.7f, 0.34f, 0.2f},
            {1.3f, 0, 1.0f, 0.45f, 0.45f},
            {2.6f, 0, 0.88f, 0.42f, 0.4f},
            {3.8f, 0, 0.5f, 0.26f, 0.18f}},
           8, true, true, Pi / 8);
    b.texture = tex::HeliSkin;
    b.Box({0, 1.0f, -1.3f}, {0.55f, 0.38f, 1.15f});                           // engine housing
    b.Cylinder({0, 1.3f, -0.5f}, {0, 1.95f, -0.5f}, 0.16f, 0.12f, 6, false);  // mast
    b.Box({0, 0.05f, -0.6f}, {2.1f, 0.07f, 0.45f});                           // stub wings
    P3dModel body = b.model;

    // Everything after vertex 126 follows the rotors.
    ModelBuilder rest;
    rest.texture = tex::HeliSkin;
    for (float side : {-1.0f, 1.0f}) {
        rest.Cylinder({1.75f * side, -0.2f, -1.3f}, {1.75f * side, -0.2f, 0.7f}, 0.22f, 0.18f, 6, true);
        rest.Cylinder({1.0f * side, -1.68f, -2.2f}, {1.0f * side, -1.68f, 2.4f}, 0.07f, 0.07f, 4, false);
        rest.Cylinder({1.0f * side, -1.68f, 2.4f}, {1.0f * side, -1.45f, 2.85f}, 0.07f, 0.07f, 4, false);
        for (float z : {-1.3f, 1.3f})
            rest.Cylinder({0.55f * side, -0.75f, z}, {1.0f * side, -1.68f, z}, 0.06f, 0.06f, 4, false);
    }
    rest.Box({0, 1.25f, -8.25f}, {0.06f, 0.95f, 0.5f});                         // fin
    rest.Box({0, 0.45f, -7.4f}, {0.95f, 0.04f, 0.3f});                          // stabiliser
    rest.Box({0, -0.72f, 4.0f}, {0.2f, 0.16f, 0.2f});                           // chin turret
    rest.Cylinder({0, -0.74f, 4.1f}, {0, -0.8f, 5.3f}, 0.05f, 0.04f, 4, true);  // gun

    // Rotor tips: 127..130 main rotor (in the y plane, spun about their mean), 131..134 the
    // tail rotor on the right of the fin (spun about the x axis).
    ModelBuilder rotors;
    rotors.texture = tex::Rotor;
    rotors.faceFlags = 0x10;  // rotor discs cast no projected shadow of their square
    RotorDisc(rotors, {0, 1.97f, -0.5f}, {1, 0, 0}, {0, 0, 1}, 6.8f);
    RotorDisc(rotors, {0.2f, 1.3f, -8.3f}, {0, 1, 0}, {0, 0, 1}, 1.25f);

    P3dModel withRotors = InsertVertices(body, rotors.model, 127);
    // Append the remaining parts after the rotor tips.
    const int32_t base = int32_t(withRotors.vertices.size());
    const int32_t normalBase = int32_t(withRotors.normals.size());
    for (const P3dVertex& v : rest.model.vertices) withRotors.vertices.push_back(v);
    for (const P3dNormal& n : rest.model.normals) withRotors.normals.push_back(n);
    for (P3dFace f : rest.model.faces) {
        for (int k = 0; k < f.n; ++k) {
            f.corners[k].vertex += base;
            f.corners[k].normal += normalBase;
        }
        withRotors.faces.push_back(f);
    }
    return withRotors;
}

P3dModel Tank() {
    ModelBuilder b;
    b.texture = tex::TankSkin;
    // Hull: a box with a sloped front glacis.
    b.Loft({{-3.4f, 0, 1.05f, 1.45f, 0.45f}, {2.6f, 0, 1.05f, 1.45f, 0.45f}, {3.5f, 0, 0.9f, 1.35f, 0.25f}},
           4, true, true, Pi / 4);
    // Tracks with their guards.
    b.texture = tex::Track;
    for (float side : {-1.0f, 1.0f}) {
        b.Loft({{-3.6f, 1.55f * side, 0.55f, 0.42f, 0.38f}, {3.4f, 1.55f * side, 0.55f, 0.42f, 0.38f}},
               8, true, true, Pi / 8);
    }
    b.texture = tex::TankSkin;
    for (float side : {-1.0f, 1.0f}) b.Box({1.55f * side, 0.98f, -0.1f}, {0.5f, 0.05f, 3.6f});
    // Turret, hatch and gun.
    b.Loft({{-1.7f, 0, 1.85f, 1.2f, 0.4f}, {0.9f, 0, 1.85f, 1.1f, 0.4f}, {1.6f, 0, 1.75f, 0.6f, 0.3f}},
           6, true, true, 0);
    b.Cylinder({0.4f, 2.25f, -0.6f}, {0.4f, 2.45f, -0.6f}, 0.35f, 0.3f, 6, true);
    b.Cylinder({0, 1.85f, 1.4f}, {0, 1.95f, 5.6f}, 0.13f, 0.1f, 6, true);
    b.Box({0, 1.85f, 1.6f}, {0.25f, 0.22f, 0.3f});
    return b.model;
}

P3dModel Cursor() {
    ModelBuilder b;
    b.texture = tex::Marker;
    b.faceFlags = 0x01 | 0x10;  // full bright, no shadow
    // A cone standing on its point at the marked spot, ringed by four bars.
    b.Cylinder({0, 0, 0}, {0, 4.0f, 0}, 0.02f, 1.4f, 8, true);
    for (int k = 0; k < 4; ++k) {
        float a = Pi * 0.5f * float(k);
        b.Box({2.6f * cosf(a), 0.15f, 2.6f * sinf(a)},
              {k % 2 ? 1.2f : 0.18f, 0.15f, k % 2 ? 0.18f : 1.2f});
    }
    return b.model;
}

// One puff of a cloud: a low dome of 6 segments in two rings over a flat base (two quads),
// the way heaped clouds look from below. Every face is mapped from above, so the puff's rim
// falls on the texture's soft, see-through edge.
void CloudPuff(ModelBuilder& b, const Vector3& base, const Vector3& radii, uint32_t& state) {
    constexpr int32_t Sides = 6;
    constexpr float RingElevation = 0.55f;  // of the upper ring, radians
    const Vector3 inside{base.x, base.y + 0.3f * radii.y, base.z};
    auto uv = [&](int32_t vertex) {
        const P3dVertex& v = b.model.vertices[size_t(vertex)];
        return std::pair<float, float>{0.5f + 0.48f * (v.x - base.x) / radii.x,
                                       0.5f + 0.48f * (v.z - base.z) / radii.z};
    };
    const int32_t top = b.Vertex({base.x, base.y + radii.y * (1 + 0.15f * RandomUnit(state)), base.z});
    int32_t upper[Sides], rim[Sides];
    for (int32_t k = 0; k < Sides; ++k) {
        const float a = 2 * Pi * (float(k) + 0.25f * RandomUnit(state)) / float(Sides);
        const float f = 1 + 0.15f * RandomUnit(state);
        const float c = cosf(RingElevation), h = sinf(RingElevation);
        upper[k] = b.Vertex({base.x + radii.x * c * f * cosf(a), base.y + radii.y * h * f,
                             base.z + radii.z * c * f * sinf(a)});
        rim[k] = b.Vertex({base.x + radii.x * f * cosf(a), base.y, base.z + radii.z * f * sinf(a)});
    }
    for (int32_t k = 0; k < Sides; ++k) {
        const int32_t k1 = (k + 1) % Sides;
        b.Face({top, upper[k], upper[k1]}, {uv(top), uv(upper[k]), uv(upper[k1])}, inside);
        b.Face({upper[k], upper[k1], rim[k1], rim[k]},
               {uv(upper[k]), uv(upper[k1]), uv(rim[k1]), uv(rim[k])}, inside);
    }
    b.Face({rim[0], rim[1], rim[2], rim[3]}, {uv(rim[0]), uv(rim[1]), uv(rim[2]), uv(rim[3])}, inside);
    b.Face({rim[3], rim[4], rim[5], rim[0]}, {uv(rim[3]), uv(rim[4]), uv(rim[5]), uv(rim[0])}, inside);
}

// A heap of three or four puffs, about 800 to 2200 units across. Clouds float 2000 to 6000
// units up and are seen from afar and from below, so a few large faces do; the see-through
// texture gives the ragged, soft outline. The bases of the puffs lie a little apart in
// height so that overlapping ones do not fight over their pixels.
P3dModel Cloud(uint32_t seed) {
    ModelBuilder b;
    b.texture = tex::Cloud;
    b.faceFlags = 0x10;
    uint32_t state = seed * 7919u + 13u;
    const int puffs = 3 + int(NextRandom(state) % 2);
    const float size = 375.0f + 175.0f * RandomUnit(state);  // radius of the middle puff
    const float stretch = 2 * Pi * RandomUnit(state);        // the heap's long axis
    for (int i = 0; i < puffs; ++i) {
        // The middle puff first, the others strung out to both sides along the long axis.
        const float side = i % 2 ? 1.0f : -1.0f;
        const float d = i == 0 ? 0.0f : size * (0.7f + 0.25f * float((i + 1) / 2) + 0.15f * RandomUnit(state));
        const float a = stretch + 0.35f * RandomUnit(state);
        const float r = size * (i == 0 ? 1.0f : 0.7f + 0.15f * RandomUnit(state));
        const Vector3 base{side * d * cosf(a), -0.06f * size * float(i), side * d * sinf(a)};
        CloudPuff(b, base, {r * 1.2f, r * 0.55f, r}, state);
    }
    return b.model;
}

// Trunk from the ground up to `height`.
void Trunk(ModelBuilder& b, float height, float radius, const char* texture) {
    b.texture = texture;
    b.Cylinder({0, 0, 0}, {0, height, 0}, radius, radius * 0.6f, 6, false);
}

P3dModel Spruce() {
    ModelBuilder b;
    Trunk(b, 3.0f, 0.3f, tex::Bark);
    b.texture = tex::Needles;
    const float layers[3][3] = {{2.0f, 6.0f, 3.2f}, {5.0f, 5.5f, 2.5f}, {8.0f, 5.0f, 1.7f}};
    for (const auto& l : layers) b.Cylinder({0, l[0], 0}, {0, l[0] + l[1], 0}, l[2], 0.05f, 8, true);
    return b.model;
}

// A crown of leafy blobs: the foliage texture's gaps let the sky through at the rim, and an
// inner blob keeps the middle dense.
void Crown(ModelBuilder& b, const Vector3& centre, const Vector3& radii, int blobs, uint32_t seed) {
    uint32_t state = seed;
    b.Ellipsoid(centre, {radii.x * 0.7f, radii.y * 0.75f, radii.z * 0.7f}, 5, 8, 0.1f, NextRandom(state));
    for (int i = 0; i < blobs; ++i) {
        float a = 2 * Pi * float(i) / float(blobs) + 0.5f * RandomUnit(state);
        float up = 0.35f * RandomUnit(state);
        Vector3 c{centre.x + radii.x * 0.45f * cosf(a), centre.y + radii.y * up,
                  centre.z + radii.z * 0.45f * sinf(a)};
        float r = 0.6f + 0.1f * RandomUnit(state);
        b.Ellipsoid(c, {radii.x * r, radii.y * r * 0.9f, radii.z * r}, 5, 8, 0.15f, NextRandom(state));
    }
}

P3dModel BroadTree(float trunkHeight, float crownRadius, float crownHeight, const char* bark,
                   const char* leaves, int blobs, uint32_t seed) {
    ModelBuilder b;
    Trunk(b, trunkHeight + crownHeight * 0.4f, 0.35f, bark);
    b.texture = leaves;
    Crown(b, {0, trunkHeight + crownHeight * 0.5f, 0}, {crownRadius, crownHeight * 0.5f, crownRadius},
          blobs, seed);
    return b.model;
}

P3dModel Bush(int blobs, float radius, float height, uint32_t seed) {
    ModelBuilder b;
    b.texture = tex::BushLeaves;
    Crown(b, {0, height * 0.5f, 0}, {radius, height * 0.5f, radius}, blobs, seed);
    return b.model;
}

P3dModel Rock(Vector3 radii, uint32_t seed, float rough) {
    ModelBuilder b;
    b.texture = tex::Rock;
    b.Ellipsoid({0, radii.y * 0.55f, 0}, radii, 6, 9, rough, seed);
    return b.model;
}

// Walls of a house as a box standing on the ground, with a gabled roof and its gable ends.
void HouseBody(ModelBuilder& b, float hx, float hz, float wallHeight, float roofHeight,
               const char* walls, const char* roof, float overhang) {
    b.texture = walls;
    b.Box({0, wallHeight * 0.5f, 0}, {hx, wallHeight * 0.5f, hz}, std::max(hx, hz) / 3.0f);
    for (float side : {-1.0f, 1.0f}) {
        int32_t a = b.Vertex({-hx, wallHeight, side * hz}), c = b.Vertex({hx, wallHeight, side * hz});
        int32_t r = b.Vertex({0, wallHeight + roofHeight, side * hz});
        b.Face({a, c, r}, {{0, 1}, {1, 1}, {0.5f, 0}}, {0, wallHeight, 0});
    }
    b.texture = roof;
    b.GableRoof(hx, hz, wallHeight, roofHeight, overhang);
}

void Door(ModelBuilder& b, float x, float z, float faceZ) {
    b.texture = tex::Wood;
    b.Box({x, 1.1f, z + faceZ * 0.05f}, {0.55f, 1.1f, 0.06f});
}

void Windows(ModelBuilder& b, float hx, float hz, float y, int count) {
    b.texture = tex::Window;
    for (int i = 0; i < count; ++i) {
        float x = -hx + (2 * hx) * (float(i) + 0.5f) / float(count);
        for (float side : {-1.0f, 1.0f}) b.Box({x, y, side * (hz + 0.04f)}, {0.45f, 0.55f, 0.04f});
    }
}

P3dModel Cottage() {
    ModelBuilder b;
    HouseBody(b, 4.0f, 3.0f, 3.0f, 2.6f, tex::Plaster, tex::RoofTiles, 0.5f);
    Door(b, 1.6f, 3.0f, 1);
    Windows(b, 4.0f, 3.0f, 1.7f, 2);
    b.texture = tex::Brick;
    b.Box({-2.2f, 5.2f, 0.8f}, {0.35f, 1.1f, 0.35f});
    return b.model;
}

P3dModel House2() {
    ModelBuilder b;
    HouseBody(b, 5.0f, 4.0f, 5.6f, 3.2f, tex::Brick, tex::RoofTiles, 0.6f);
    Door(b, 0.0f, 4.0f, 1);
    Windows(b, 5.0f, 4.0f, 1.7f, 3);
    Windows(b, 5.0f, 4.0f, 4.2f, 3);
    return b.model;
}

P3dModel Townhouse() {
    ModelBuilder b;
    HouseBody(b, 3.5f, 6.0f, 7.5f, 3.5f, tex::Plaster, tex::RoofSlate, 0.4f);
    b.texture = tex::Plaster;
    b.Box({0, 2.0f, 7.0f}, {2.5f, 2.0f, 1.2f});  // porch
    b.texture = tex::RoofSlate;
    b.Box({0, 4.1f, 7.0f}, {2.8f, 0.12f, 1.4f});
    Windows(b, 3.5f, 6.0f, 2.0f, 2);
    Windows(b, 3.5f, 6.0f, 5.2f, 2);
    return b.model;
}

P3dModel Barn() {
    ModelBuilder b;
    HouseBody(b, 7.0f, 11.0f, 5.0f, 5.0f, tex::BarnWood, tex::RoofSlate, 0.7f);
    b.texture = tex::Wood;
    b.Box({0, 2.2f, 11.05f}, {2.4f, 2.2f, 0.08f});  // big door
    return b.model;
}

P3dModel Shed() {
    ModelBuilder b;
    HouseBody(b, 3.0f, 2.5f, 2.6f, 1.4f, tex::BarnWood, tex::RoofSlate, 0.4f);
    Door(b, 0.0f, 2.5f, 1);
    return b.model;
}

P3dModel Silo() {
    ModelBuilder b;
    b.texture = tex::Metal;
    b.Cylinder({0, 0, 0}, {0, 12.0f, 0}, 2.6f, 2.6f, 12, false);
    b.Cylinder({0, 12.0f, 0}, {0, 14.5f, 0}, 2.7f, 0.2f, 12, true);
    return b.model;
}

P3dModel Church() {
    ModelBuilder b;
    HouseBody(b, 5.0f, 9.0f, 7.0f, 5.5f, tex::Plaster, tex::RoofSlate, 0.5f);
    Door(b, 0.0f, -12.6f, -1);
    b.texture = tex::Window;
    for (int i = 0; i < 4; ++i)
        for (float side : {-1.0f, 1.0f}) b.Box({side * 5.04f, 4.0f, -6.0f + 4.0f * float(i)}, {0.04f, 1.6f, 0.5f});
    // The tower at the west end with its spire.
    b.texture = tex::Plaster;
    b.Box({0, 9.0f, -10.5f}, {2.2f, 9.0f, 2.2f});
    b.texture = tex::Window;
    for (float side : {-1.0f, 1.0f}) b.Box({side * 2.24f, 14.5f, -10.5f}, {0.04f, 1.0f, 0.45f});
    ModelBuilder spire;
    spire.texture = tex::RoofCopper;
    spire.place.SetRotationX(-Pi / 2);
    spire.place.SetTranslationPart({0, 18.0f, -10.5f});
    spire.Loft({{0, 0, 0, 3.0f, 3.0f}, {8.0f, 0, 0, 0.08f, 0.08f}}, 4, true, true, Pi / 4);
    b.Append(spire.model);
    return b.model;
}

P3dModel Watchtower() {
    ModelBuilder b;
    b.texture = tex::BarnWood;
    for (float x : {-1.5f, 1.5f})
        for (float z : {-1.5f, 1.5f}) b.Cylinder({x, 0, z}, {x * 0.8f, 9.0f, z * 0.8f}, 0.18f, 0.15f, 4, false);
    b.Box({0, 9.1f, 0}, {1.8f, 0.1f, 1.8f});
    b.texture = tex::BarnWood;
    b.Box({0, 9.8f, 1.75f}, {1.8f, 0.6f, 0.05f});
    b.Box({0, 9.8f, -1.75f}, {1.8f, 0.6f, 0.05f});
    b.Box({1.75f, 9.8f, 0}, {0.05f, 0.6f, 1.8f});
    b.Box({-1.75f, 9.8f, 0}, {0.05f, 0.6f, 1.8f});
    ModelBuilder roof;
    roof.texture = tex::RoofSlate;
    roof.place.SetRotationX(-Pi / 2);
    roof.place.SetTranslationPart({0, 10.4f, 0});
    roof.Loft({{0, 0, 0, 2.8f, 2.8f}, {2.2f, 0, 0, 0.05f, 0.05f}}, 4, true, true, Pi / 4);
    b.Append(roof.model);
    return b.model;
}

P3dModel Fence() {
    ModelBuilder b;
    b.texture = tex::BarnWood;
    b.faceFlags = 0x10;
    for (int i = 0; i <= 4; ++i) b.Box({-5.0f + 2.5f * float(i), 0.7f, 0}, {0.08f, 0.7f, 0.08f});
    b.Box({0, 0.55f, 0}, {5.0f, 0.07f, 0.03f});
    b.Box({0, 1.15f, 0}, {5.0f, 0.07f, 0.03f});
    return b.model;
}

P3dModel StoneWall() {
    ModelBuilder b;
    b.texture = tex::Stone;
    b.Box({0, 0.6f, 0}, {5.0f, 0.6f, 0.35f}, 2.0f);
    b.Box({0, 1.25f, 0}, {5.05f, 0.08f, 0.42f});
    return b.model;
}

}  // namespace

std::vector<NamedModel> DefaultModels() {
    std::vector<NamedModel> list;
    list.push_back({models::Helicopter, Helicopter()});
    list.push_back({models::Tank, Tank()});
    list.push_back({models::Cursor, Cursor()});
    for (uint32_t i = 0; i < 4; ++i) list.push_back({models::Clouds[i], Cloud(i + 1)});
    list.push_back({models::Trees[0], Spruce()});
    list.push_back({models::Trees[1], BroadTree(3.5f, 4.2f, 7.0f, tex::Bark, tex::Leaves, 5, 5)});
    list.push_back({models::Trees[2], BroadTree(4.5f, 2.4f, 7.0f, tex::BirchBark, tex::BirchLeaves, 3, 9)});
    list.push_back({models::Trees[3], BroadTree(2.0f, 1.9f, 13.0f, tex::Bark, tex::Leaves, 3, 17)});
    list.push_back({models::Bushes[0], Bush(2, 1.4f, 1.6f, 3)});
    list.push_back({models::Bushes[1], Bush(3, 2.0f, 2.2f, 4)});
    list.push_back({models::Rocks[0], Rock({2.0f, 1.2f, 1.6f}, 21, 0.18f)});
    list.push_back({models::Rocks[1], Rock({3.5f, 2.0f, 2.8f}, 22, 0.22f)});
    list.push_back({models::Rocks[2], Rock({6.0f, 4.0f, 5.0f}, 23, 0.2f)});
    list.push_back({models::Houses[0], Cottage()});
    list.push_back({models::Houses[1], House2()});
    list.push_back({models::Houses[2], Townhouse()});
    list.push_back({models::FarmBuildings[0], Barn()});
    list.push_back({models::FarmBuildings[1], Shed()});
    list.push_back({models::FarmBuildings[2], Silo()});
    list.push_back({models::Church, Church()});
    list.push_back({models::Tower, Watchtower()});
    list.push_back({models::Fences[0], Fence()});
    list.push_back({models::Fences[1], StoneWall()});
    return list;
}

namespace {
bool GenerateModels(const std::string& dataDir) {
    std::string dir = MakeDataSubdir(dataDir, "data3d");
    for (const NamedModel& m : DefaultModels()) {
        std::string file = m.name;
        file = file.substr(file.find('\\') + 1);
        if (!WriteP3d(dir + file, m.model)) return false;
    }
    return true;
}

GeneratorRegistration registration("models", GenerateModels);
}  // namespace

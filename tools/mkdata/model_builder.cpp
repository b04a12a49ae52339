// SPDX-License-Identifier: GPL-3.0-or-later
#include "mkdata/model_builder.h"

#include <algorithm>
#include <cmath>

// A linear congruential step that wraps modulo 2^32 through unsigned overflow. It returns the top
// 24 bits, since the low bits of such a generator repeat with short periods.
uint32_t NextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Maps the low 16 bits of the draw to -1..1: 0 gives -1, 65535 gives 1 and 32767.5 would give 0.
float RandomUnit(uint32_t& state) { return float(NextRandom(state) & 0xFFFF) / 32767.5f - 1.0f; }

// The vertex is stored already transformed by the current placement and tagged with the current
// vertexFlags. The return value is its index for faces.
int32_t ModelBuilder::Vertex(const Vector3& local) {
    Vector3 p = Apply(local);
    model.vertices.push_back({p.x, p.y, p.z, vertexFlags});
    return int32_t(model.vertices.size()) - 1;
}

// Each call appends a new normal even when the direction repeats, so faces never share normals.
int32_t ModelBuilder::Normal(const Vector3& inward) {
    Vector3 n = Normalized(inward);
    model.normals.push_back({n.x, n.y, n.z});
    return int32_t(model.normals.size()) - 1;
}

namespace {
// Reads a stored vertex, which is already in placed space, so face tests here compare placed
// positions.
Vector3 At(const P3dModel& m, int32_t i) {
    const P3dVertex& v = m.vertices[size_t(i)];
    return {v.x, v.y, v.z};
}

// The front normal of a face in drawing order, (P1 - P0) x (P2 - P0), summed over both
// triangles of a quad.
Vector3 FrontOf(const P3dModel& model, const std::vector<int32_t>& corners) {
    Vector3 p0 = At(model, corners[0]), p1 = At(model, corners[1]), p2 = At(model, corners[2]);
    Vector3 front = CrossProduct(Sub(p1, p0), Sub(p2, p0));
    if (corners.size() == 4) {
        Vector3 p3 = At(model, corners[3]);
        Vector3 second = CrossProduct(Sub(p2, p0), Sub(p3, p0));
        front = {front.x + second.x, front.y + second.y, front.z + second.z};
    }
    return front;
}
}  // namespace

// Keeps the winding as given, and every corner gets the one normal. uv needs one pair per corner.
void ModelBuilder::FaceAsGiven(std::vector<int32_t> corners,
                               std::vector<std::pair<float, float>> uv) {
    // The stored normal points away from the front, into the surface.
    Vector3 front = FrontOf(model, corners);
    int32_t normal = Normal({-front.x, -front.y, -front.z});
    P3dFace face;
    face.texture = texture;
    face.fileFlags = faceFlags;
    face.n = int32_t(corners.size());
    for (size_t k = 0; k < corners.size(); ++k)
        face.corners[k] = {corners[k], normal, uv[k].first, uv[k].second};
    model.faces.push_back(face);
}

void ModelBuilder::Face(std::vector<int32_t> corners, std::vector<std::pair<float, float>> uv,
                        const Vector3& inside, bool twoSided) {
    // The centroid of the placed corners, to be compared with the inside point, which callers also
    // place.
    Vector3 centre{0, 0, 0};
    for (int32_t c : corners) {
        Vector3 p = At(model, c);
        centre = {centre.x + p.x, centre.y + p.y, centre.z + p.z};
    }
    float k = 1.0f / float(corners.size());
    centre = {centre.x * k, centre.y * k, centre.z * k};
    Vector3 front = FrontOf(model, corners);
    // When the front points toward the inside point, the winding is reversed with corner 0 kept
    // first, so the front faces away. Example: a square at y=0 with inside at y=-1 gives centre -
    // inside = (0,1,0); a front of (0,-1,0) gives a negative dot, so the order flips.
    if (Dot(front, Sub(centre, inside)) < 0) {
        std::reverse(corners.begin() + 1, corners.end());
        // The uv list is reversed the same way so each pair stays with its corner.
        std::reverse(uv.begin() + 1, uv.end());
    }
    FaceAsGiven(corners, uv);
    // A two-sided face adds a second copy wound the other way, and its normal is the opposite one.
    if (twoSided) {
        std::reverse(corners.begin() + 1, corners.end());
        std::reverse(uv.begin() + 1, uv.end());
        FaceAsGiven(corners, uv);
    }
}

// Corner i takes +h on x for bit 0, on y for bit 1 and on z for bit 2: i=5 is (+x, -y, +z). The
// quads are the -z, +z, -y, +y, -x and +x sides. s is how many times the texture repeats across
// each side.
void ModelBuilder::Box(const Vector3& c, const Vector3& h, float s) {
    int32_t v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = Vertex({c.x + ((i & 1) ? h.x : -h.x), c.y + ((i & 2) ? h.y : -h.y),
                       c.z + ((i & 4) ? h.z : -h.z)});
    Vector3 inside = Apply(c);
    // clang-format off
    const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    // clang-format on
    for (const auto& q : quads)
        Face({v[q[0]], v[q[1]], v[q[2]], v[q[3]]}, {{0, s}, {s, s}, {s, 0}, {0, 0}}, inside);
}

// One ring of `sides` vertices per section, on the ellipse of radii rx, ry around (cx, cy) at the
// section's z. Quads join neighbouring rings, with u running around the ring and v along the
// section index.
void ModelBuilder::Loft(const std::vector<Section>& sections, int32_t sides, bool capStart,
                        bool capEnd, float angleOffset) {
    std::vector<std::vector<int32_t>> rings;
    const float pi2 = 6.2831853f;
    for (const Section& s : sections) {
        std::vector<int32_t> ring;
        for (int32_t k = 0; k < sides; ++k) {
            float a = angleOffset + pi2 * float(k) / float(sides);
            ring.push_back(Vertex({s.cx + s.rx * cosf(a), s.cy + s.ry * sinf(a), s.z}));
        }
        rings.push_back(ring);
    }
    for (size_t r = 0; r + 1 < sections.size(); ++r) {
        const Section& a = sections[r];
        const Section& b = sections[r + 1];
        Vector3 inside = Apply({(a.cx + b.cx) * 0.5f, (a.cy + b.cy) * 0.5f, (a.z + b.z) * 0.5f});
        // v is the section index over the last index: with three sections, band r=1 runs from
        // v=0.5 to v=1.
        float v0 = float(r) / float(sections.size() - 1), v1 = float(r + 1) / float(sections.size() - 1);
        for (int32_t k = 0; k < sides; ++k) {
            // The last side wraps to vertex 0, while its u still ends at 1, so the texture does
            // not run backwards across the seam.
            int32_t k1 = (k + 1) % sides;
            float u0 = float(k) / float(sides), u1 = float(k + 1) / float(sides);
            Face({rings[r][size_t(k)], rings[r][size_t(k1)], rings[r + 1][size_t(k1)], rings[r + 1][size_t(k)]},
                 {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}, inside);
        }
    }
    // Each cap is a fan of triangles from a new centre vertex. Its inside point lies dz behind the
    // section, which makes the cap face outward along dz.
    auto cap = [&](size_t r, float dz) {
        const Section& s = sections[r];
        int32_t centre = Vertex({s.cx, s.cy, s.z + dz * 0.0f});
        Vector3 inside = Apply({s.cx, s.cy, s.z - dz});
        for (int32_t k = 0; k < sides; ++k) {
            int32_t k1 = (k + 1) % sides;
            Face({centre, rings[r][size_t(k)], rings[r][size_t(k1)]}, {{0.5f, 0.5f}, {0, 1}, {1, 1}},
                 inside);
        }
    };
    // dir is +1 when the sections run toward +z, so the start cap faces -dir and the end cap faces
    // +dir. Equal end z values give -1.
    float dir = sections.back().z > sections.front().z ? 1.0f : -1.0f;
    if (capStart) cap(0, -dir);
    if (capEnd) cap(sections.size() - 1, dir);
}

// The cylinder's frame is composed onto the current placement only for the Loft call and then
// restored, so later parts are unaffected. up switches to x when d is within about 25 degrees of
// the y axis (|d.y| > 0.9|d|), so up is not nearly parallel to d.
void ModelBuilder::Cylinder(const Vector3& a, const Vector3& b, float ra, float rb, int32_t sides,
                            bool caps) {
    Matrix4 saved = place, local;
    Vector3 d = Sub(b, a);
    Vector3 up = std::fabs(d.y) > 0.9f * std::sqrt(Dot(d, d)) ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    local.SetOrientation(d, up);
    local.SetTranslationPart(a);
    place.SetMultiply(saved, local);
    float len = std::sqrt(Dot(d, d));
    Loft({{0, 0, 0, ra, ra}, {len, 0, 0, rb, rb}}, sides, caps, caps);
    place = saved;
}

// The shape is two poles plus rings-1 latitude rings. Each vertex's radius is scaled by 1 +
// roughness * RandomUnit, that is between 1 - roughness and 1 + roughness. Draws are taken in a
// fixed order (top, rings, bottom), so the same seed gives the same shape. With rings=4 the rings
// sit at phi of 45, 90 and 135 degrees. rings must be at least 2 for ring[0] and ring[rings-2] to
// exist.
void ModelBuilder::Ellipsoid(const Vector3& c, const Vector3& r, int32_t rings, int32_t sides,
                             float roughness, uint32_t seed) {
    const float pi = 3.14159265f;
    uint32_t state = seed;
    int32_t top = Vertex({c.x, c.y + r.y * (1 + roughness * RandomUnit(state)), c.z});
    std::vector<std::vector<int32_t>> ring(size_t(rings - 1));
    for (int32_t i = 1; i < rings; ++i) {
        float phi = pi * float(i) / float(rings);
        for (int32_t k = 0; k < sides; ++k) {
            float th = 2 * pi * float(k) / float(sides);
            float f = 1 + roughness * RandomUnit(state);
            ring[size_t(i - 1)].push_back(Vertex({c.x + r.x * sinf(phi) * cosf(th) * f,
                                                  c.y + r.y * cosf(phi) * f,
                                                  c.z + r.z * sinf(phi) * sinf(th) * f}));
        }
    }
    int32_t bottom = Vertex({c.x, c.y - r.y * (1 + roughness * RandomUnit(state)), c.z});
    Vector3 inside = Apply(c);
    for (int32_t k = 0; k < sides; ++k) {
        int32_t k1 = (k + 1) % sides;
        float u0 = float(k) / float(sides), u1 = float(k + 1) / float(sides);
        // The pole triangles take v 0..0.2 and 0.8..1, while each middle band takes the whole
        // 0.2..0.8 span, so the texture repeats in every band.
        Face({top, ring[0][size_t(k)], ring[0][size_t(k1)]}, {{0.5f, 0}, {u0, 0.2f}, {u1, 0.2f}}, inside);
        for (int32_t i = 0; i + 1 < rings - 1; ++i)
            Face({ring[size_t(i)][size_t(k)], ring[size_t(i)][size_t(k1)], ring[size_t(i + 1)][size_t(k1)],
                  ring[size_t(i + 1)][size_t(k)]},
                 {{u0, 0.2f}, {u1, 0.2f}, {u1, 0.8f}, {u0, 0.8f}}, inside);
        Face({bottom, ring[size_t(rings - 2)][size_t(k)], ring[size_t(rings - 2)][size_t(k1)]},
             {{0.5f, 1}, {u0, 0.8f}, {u1, 0.8f}}, inside);
    }
}

// The cards are vertical quads through base, turned pi/cards apart: cards=2 gives 0 and 90
// degrees. The side point is offset by (dz, -dx), perpendicular to the card, and picks which
// winding comes first.
void ModelBuilder::CrossedCards(const Vector3& base, float w, float h, int32_t cards) {
    const float pi = 3.14159265f;
    for (int32_t i = 0; i < cards; ++i) {
        float a = pi * float(i) / float(cards);
        float dx = w * cosf(a), dz = w * sinf(a);
        int32_t v0 = Vertex({base.x - dx, base.y, base.z - dz});
        int32_t v1 = Vertex({base.x + dx, base.y, base.z + dz});
        int32_t v2 = Vertex({base.x + dx, base.y + h, base.z + dz});
        int32_t v3 = Vertex({base.x - dx, base.y + h, base.z - dz});
        Vector3 side = Apply({base.x + dz, base.y + h * 0.5f, base.z - dx});
        Face({v0, v1, v2, v3}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, side, true);
    }
}

// The eaves stand out by `over` and drop over*h/hx, so the roof's slope carries on past the walls.
// With hx=2, h=1 and over=0.5 they sit 0.25 below y0. The ridge runs along z at x=0. u goes from 0
// to s = z/4 across the 2z span, one repeat per 8 units.
void ModelBuilder::GableRoof(float hx, float hz, float y0, float h, float over) {
    float x = hx + over, z = hz + over;
    int32_t a = Vertex({-x, y0 - over * h / hx, -z}), b = Vertex({-x, y0 - over * h / hx, z});
    int32_t c = Vertex({x, y0 - over * h / hx, z}), d = Vertex({x, y0 - over * h / hx, -z});
    int32_t r0 = Vertex({0, y0 + h, -z}), r1 = Vertex({0, y0 + h, z});
    Vector3 inside = Apply({0, y0, 0});
    float s = z / 4.0f;
    Face({a, b, r1, r0}, {{0, 1}, {s, 1}, {s, 0}, {0, 0}}, inside);
    Face({d, c, r1, r0}, {{0, 1}, {s, 1}, {s, 0}, {0, 0}}, inside);
    // Undersides of the eaves, so the roof is not see-through from below.
    Face({a, b, c, d}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, Apply({0, y0 + h, 0}));
}

// Part indices are offset by the current counts to stay valid. Part vertices are copied as they
// are, without the current placement.
void ModelBuilder::Append(const P3dModel& part) {
    const int32_t vertexBase = int32_t(model.vertices.size()), normalBase = int32_t(model.normals.size());
    model.vertices.insert(model.vertices.end(), part.vertices.begin(), part.vertices.end());
    model.normals.insert(model.normals.end(), part.normals.begin(), part.normals.end());
    for (P3dFace face : part.faces) {
        for (int k = 0; k < face.n; ++k) {
            face.corners[k].vertex += vertexBase;
            face.corners[k].normal += normalBase;
        }
        model.faces.push_back(face);
    }
}

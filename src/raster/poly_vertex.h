// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

// The vertex handed from clipping and projection to the rasterizer. The rasterizer reads
// sx, sy, q, c0, fog, u and v.
struct PolyVertex {
    float sx = 0, sy = 0;       // screen pixels; column c is sampled at x = c, row r at y = r
    float q = 0;                // depth term -near/z, in [-1, 0) when visible; smaller is nearer
    int32_t projected = 0;      // nonzero when sx, sy and q are valid
    float x = 0, y = 0, z = 0;  // view-space position
    int32_t clipFlags = 0;
    float c0 = 0, c1 = 0, c2 = 0;  // vertex light; c0 is the grey intensity, 0..1
    float fog = 0;                 // 0 none .. 1 fog colour
    float u = 0, v = 0;            // 1.0 spans the whole texture
};
static_assert(sizeof(PolyVertex) == 14 * 4);

// A projected vertex carrying just what the rasterizer reads.
inline PolyVertex ScreenVertex(float sx, float sy, float q, float u, float v, float light, float fog) {
    PolyVertex p;
    p.sx = sx;
    p.sy = sy;
    p.q = q;
    p.projected = 1;
    p.c0 = light;
    p.fog = fog;
    p.u = u;
    p.v = v;
    return p;
}

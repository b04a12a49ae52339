// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "raster/frame_buffer.h"
#include "raster/poly_vertex.h"
#include "raster/texel_level.h"

// Draws one triangle into the frame and depth buffers: triangles listed clockwise on the
// screen are rejected, the rest is walked row by row in 16.16 fixed point and each visible
// row is textured, shaded, depth tested (less or equal) and written. depthBias scales the
// depth term by 1 + 0.001*bias. Returns the number of pixels written to the frame.
//
// Input that cannot be drawn soundly draws nothing and returns 0: a vertex with a
// non-finite or larger than VertexCoordinateLimit screen position, or a non-finite depth,
// light, fog or texture coordinate; a level without texels or shading rows; a frame
// without buffers. A level whose width is not a power of two (or whose masks would address
// outside its texels) samples its first texel only. The shading rows must be a whole
// ShadeRows block.
int32_t DrawTriangle(const FrameBuffer& frame, int32_t depthBias, const PolyVertex& a,
                     const PolyVertex& b, const PolyVertex& c, const TexelLevel& level);

// The same triangle drawn into rows firstRow..endRow-1 only: each of them gets exactly the
// pixels and depth values DrawTriangle gives it, so that bands of rows drawn apart (in the
// same order of triangles) make up the same frame. Returns the pixels written in the rows.
int32_t DrawTriangleRows(const FrameBuffer& frame, int32_t depthBias, const PolyVertex& a, const PolyVertex& b,
                         const PolyVertex& c, const TexelLevel& level, int32_t firstRow, int32_t endRow);

// Whether a triangle whose corners lie at screen heights ya, yb and yc leaves rows
// firstRow..endRow-1 alone, so that DrawTriangleRows would draw nothing there; decided
// before any set-up.
bool TriangleMissesRows(float ya, float yb, float yc, int32_t firstRow, int32_t endRow);

// Screen coordinates beyond this many pixels from the origin are rejected (projected
// vertices of clipped polygons stay close to the frame).
constexpr float VertexCoordinateLimit = 1048576.0f;

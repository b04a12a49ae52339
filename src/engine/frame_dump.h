// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <map>
#include <utility>

#include "engine/prtl_scene.h"
#include "engine/triangle_sink.h"

struct ShadeRamp;

// Collects one frame's triangles as a PRTL scene: each texture level drawn becomes one
// texture (its texels and a palette giving back the colours its shading tables were made
// from), each triangle keeps its screen vertices and depth bias, in the order drawn.
// Triangles the rasterizer turns away as facing backwards are left out: a replay draws
// either winding. Levels the texture bank does not hold are left out too (counted).
class FrameDump final : public TriangleSink {
public:
    FrameDump(int32_t width, int32_t height, const float fogColour[3]);

    void OnTriangle(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c, const PacLevel& level,
                    int32_t depthBias) override;

    const PrtlScene& Scene() const { return scene_; }
    int32_t LeftOutLevels() const { return leftOutLevels_; }

private:
    // The scene's texture for a level, added when first drawn; -1 when it cannot be stored.
    int32_t TextureFor(const PacLevel& level);

    PrtlScene scene_;
    std::map<std::pair<uint32_t, int32_t>, uint16_t> textureOfLevel_;  // (serial, level) -> texture
    int32_t leftOutLevels_ = 0;
};

// The PRTL palette of a level drawn through `ramp`: index i gives back the colour whose table
// the rasterizer uses for it. Only `transparentIndex` (-1: none) keeps a colour that marks
// a texel transparent; any other entry of such a colour moves to a neighbour with the same
// 15-bit colour.
void PrtlPalette(const ShadeRamp& ramp, int32_t transparentIndex, uint8_t (&palette)[256][3]);

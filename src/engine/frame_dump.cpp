// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/frame_dump.h"

#include <algorithm>
#include <cstdint>

#include "raster/poly_vertex.h"
#include "textures/texture_bank.h"

namespace {

constexpr int32_t PrtlMaxSide = 4096;
constexpr uint32_t TransparentMagenta = 0xFF00FF;
constexpr uint32_t TransparentCyan = 0x00FFFF;

bool IsPrtlSide(int32_t side) { return side > 0 && side <= PrtlMaxSide && (side & (side - 1)) == 0; }

PrtlVertex ToPrtl(const PolyVertex& p) {
    // Our depth term q is itself the perspective term: oow = -q.
    return {p.sx, p.sy, p.q, -p.q, p.u, p.v, p.c0, p.fog};
}

}  // namespace

void PrtlPalette(const ShadeRamp& ramp, int32_t transparentIndex, uint8_t (&palette)[256][3]) {
    // Indices beyond the ramp's colours use colour 0's table (black when it has none).
    const uint32_t beyond = ramp.count > 0 ? ramp.colours[0] : 0;
    for (int32_t i = 0; i < 256; ++i) {
        uint32_t rgb = i < ramp.count ? ramp.colours[i] : beyond;
        // The lowest bit of blue is below the 15-bit colour that picks the table.
        if (i != transparentIndex && (rgb == TransparentMagenta || rgb == TransparentCyan)) rgb ^= 1;
        palette[i][0] = uint8_t(rgb >> 16);
        palette[i][1] = uint8_t(rgb >> 8);
        palette[i][2] = uint8_t(rgb);
    }
}

FrameDump::FrameDump(int32_t width, int32_t height, const float fogColour[3]) {
    scene_.width = width;
    scene_.height = height;
    for (int i = 0; i < 3; ++i) scene_.fogColour[i] = fogColour[i];
}

void FrameDump::OnTriangle(const PolyVertex& a, const PolyVertex& b, const PolyVertex& c,
                           const PacLevel& level, int32_t depthBias) {
    // The rasterizer's own front test, the same operations in the same order.
    const float turn = (b.sy - a.sy) * (c.sx - a.sx) - (c.sy - a.sy) * (b.sx - a.sx);
    if (turn < 0 || level.data == nullptr) return;
    const int32_t texture = TextureFor(level);
    if (texture < 0) {
        ++leftOutLevels_;
        return;
    }
    PrtlTriangle triangle{};
    triangle.texture = uint16_t(texture);
    triangle.level = 0;  // each texture is the level drawn
    triangle.depthBias = int8_t(std::clamp<int32_t>(depthBias, INT8_MIN, INT8_MAX));
    triangle.v[0] = ToPrtl(a);
    triangle.v[1] = ToPrtl(b);
    triangle.v[2] = ToPrtl(c);
    scene_.triangles.push_back(triangle);
}

int32_t FrameDump::TextureFor(const PacLevel& level) {
    const auto* node = static_cast<const LruNode*>(level.lruNode);
    if (node == nullptr || node->texture == nullptr || &node->texture->Level(node->level) != &level) return -1;
    const Texture& texture = *node->texture;
    // A texture's level always decodes to the same texels: the serial and level name them
    // even when the level is evicted and loaded again within the frame.
    const std::pair<uint32_t, int32_t> key{texture.Serial(), node->level};
    if (const auto found = textureOfLevel_.find(key); found != textureOfLevel_.end()) return found->second;

    const ShadeRamp* ramp = texture.Ramp();
    if (ramp == nullptr || level.shadeRows != ramp->rows->data() || !IsPrtlSide(level.width) ||
        !IsPrtlSide(level.height) || scene_.textures.size() > UINT16_MAX)
        return -1;
    PrtlTexture prtl;
    prtl.width = level.width;
    prtl.height = level.height;
    PrtlPalette(*ramp, level.transparentIndex, prtl.palette);
    prtl.texels.assign(level.data, level.data + size_t(level.width) * size_t(level.height));
    scene_.textures.push_back(std::move(prtl));
    const auto index = uint16_t(scene_.textures.size() - 1);
    textureOfLevel_.emplace(key, index);
    return index;
}

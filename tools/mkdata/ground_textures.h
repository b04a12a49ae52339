// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ground set: a texture for every slot of the painting rules' layout. Each kind has a
// few base textures that tile and share one palette of at most 128 colours; within an
// eighth of a cell of every edge they have the same texels at every level, so that any two
// of them side by side join without a seam. A transition joins two kinds' first base
// textures by a mask over the cell's corners, and along an edge whose corners are one kind
// it holds that kind's texels for a quarter of the cell, at every level.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "content/terrain_paint_kinds.h"
#include "mkdata/texture_image.h"

constexpr int GroundTexels = 128;  // narrower than the terrain's wide textures: no wrapping
constexpr float VariantFrame = 0.125f;
constexpr float TransitionFrame = 0.25f;
// A frame's depth in texels on a level of `size`: the fraction of it, at least one texel.
inline int FrameTexels(int size, float fraction) { return std::max(1, int(float(size) * fraction)); }

struct GroundKindSet {
    std::vector<uint32_t> palette;
    std::vector<std::vector<PacImage>> variants;  // each a mip chain
};
GroundKindSet MakeGroundKind(content::Ground kind);

// Palette: the base kind's colours, then the top kind's; mixed texels take the nearest of them.
IndexedTexture MakeTransition(const GroundKindSet& top, const GroundKindSet& base, int32_t pair, uint8_t mask);

// Share of the top kind at texture point (u, v) for a corner mask: 0 or 1 within the
// transition frame along edges whose corners agree.
float TopShare(int32_t pair, uint8_t mask, float u, float v);

// Writes every slot's texture of the default layout into dataDir/data; a texture sheet of
// the set as well when sheetPath is not empty.
bool WriteGroundSet(const std::string& dataDir, const std::string& sheetPath);

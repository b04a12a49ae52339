// SPDX-License-Identifier: GPL-3.0-or-later
// The ground set. Map: the kinds' painters (grass to water), then variants (a kind's base
// textures over one frame), then transitions (corner masks), then writing the set.
#include "mkdata/ground_textures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/png_writer.h"
#include "mkdata/generator.h"
#include "mkdata/texture_noise.h"

using namespace texnoise;
using content::Ground;
using lattice::Hash;
using lattice::Unit;

namespace {

// ---- the kinds' painters -----------------------------------------------------------------

Painter Grass(uint32_t seed) {
    const Rgb dark = Hex(0x2E4C1A), light = Hex(0x6C9036), dry = Hex(0x9A9448);
    // The flag is not used. The tone comes from three noises at different scales, and a fourth
    // noise adds dry patches.
    return [=](float u, float v, Rgb& c, bool&) {
        const float patches = Fbm(u, v, 4, 4, seed);
        const float blades = Fbm(u, v, 64, 2, seed + 7);
        const float clumps = Fbm(u, v, 16, 3, seed + 3);
        // The 0.2 base plus the weighted noises, clamped to 0..1, picks the tone. The finer terms
        // are centred on 0.5 so they move it both ways.
        c = Mix(dark, light, Clamp01(0.2f + patches * 0.55f + (blades - 0.5f) * 0.7f + (clumps - 0.5f) * 0.5f));
        // Dry patches appear only where this noise passes 0.55, reach a weight of at most 0.35,
        // and are weaker where the blade noise is low.
        const float d = SmoothStep(0.55f, 0.75f, Fbm(u, v, 8, 3, seed + 11)) * 0.35f;
        c = Mix(c, dry, d * (0.6f + 0.4f * blades));
    };
}

Painter Meadow(uint32_t seed) {
    const Rgb dark = Hex(0x56702E), light = Hex(0xA8BC5E);
    const Rgb flowers[] = {Hex(0xE8D040), Hex(0xF0F0E8), Hex(0xE8C020), Hex(0x9A60C0), Hex(0xD04040)};
    return [=](float u, float v, Rgb& c, bool&) {
        const float patches = Fbm(u, v, 4, 4, seed);
        const float blades = Fbm(u, v, 64, 2, seed + 7);
        c = Mix(dark, light, Clamp01(0.25f + patches * 0.55f + (blades - 0.5f) * 0.6f));
        const Cell cell = Worley(u, v, 40, 40, seed + 21);
        const float density = 0.15f + 0.45f * Fbm(u, v, 3, 2, seed + 4);
        // A flower sits at a cell's point in a share of cells set by density. Bits of the cell id
        // decide both whether it flowers and which of the five colours it gets, so each cell keeps
        // one choice.
        if (Unit(cell.id >> 3) < density && cell.f1 < 0.18f)
            c = Mix(flowers[(cell.id >> 11) % 5], c, SmoothStep(0.08f, 0.18f, cell.f1));
    };
}

Painter Field(uint32_t seed, bool grain) {
    const Rgb dark = grain ? Hex(0x9A7A30) : Hex(0x4A3420), light = grain ? Hex(0xD8BC62) : Hex(0x8A6A46);
    // Ploughed soil gets more, narrower rows than grain: 24 across the texture against 16.
    const int rows = grain ? 16 : 24;
    return [=](float u, float v, Rgb& c, bool&) {
        // row runs from 0 to 1 in stripes along u. With 16 rows, u = 1/64 gives sin(pi/2), so row
        // is 1 at a crest.
        const float row = 0.5f + 0.5f * std::sin(2 * Pi * u * float(rows));
        const float soil = Fbm(u, v, 4, 3, seed + 1);
        if (grain) {
            const float stalks = Fbm(u, v, 128, 8, 2, seed + 2);
            c = Mix(dark, light, Clamp01(0.3f + row * 0.35f + (stalks - 0.5f) * 0.8f + (soil - 0.5f) * 0.4f));
        } else {
            const float clods = Fbm(u, v, 32, 3, seed);
            c = Mix(dark, light, Clamp01(row * 0.6f + (clods - 0.5f) * 0.9f + (soil - 0.5f) * 0.4f));
        }
    };
}

// Tree crowns seen from above: lit from the north-west, dark gaps of forest floor between.
Painter Canopy(uint32_t seed, bool conifer) {
    const Rgb dark = conifer ? Hex(0x10281C) : Hex(0x1E3A12), light = conifer ? Hex(0x3E6A44) : Hex(0x6A9A34);
    const Rgb floor = conifer ? Hex(0x1A1A10) : Hex(0x2A2414);
    const int crowns = conifer ? 9 : 6;
    return [=](float u, float v, Rgb& c, bool&) {
        // The coarse cell grid holds one crown per cell, and the finer grid, twice as dense per
        // side, shades lumps across each crown.
        const Cell big = Worley(u, v, crowns, crowns, seed);
        const Cell small = Worley(u, v, crowns * 2, crowns * 2, seed + 5);
        // Conifer crowns are stars of branches, broadleaf crowns lumpy rounds.
        const float angle = std::atan2(big.dy, big.dx);
        // Conifers get a seven-lobed star whose phase comes from the cell id; broadleaf trees get
        // a noisy edge of about ±0.05.
        const float shape = conifer ? 0.08f * std::sin(angle * 7 + float(big.id & 7)) : 0.1f * (Fbm(u, v, 24, 2, seed + 9) - 0.5f);
        // Each crown's radius grows by up to 0.12 from the cell id, on top of the base radius and
        // the shape.
        const float radius = (conifer ? 0.52f : 0.62f) + 0.12f * Unit(big.id >> 5) + shape;
        // inside is 1 out to radius - 0.15 from the cell point and 0 beyond radius.
        const float inside = 1.0f - SmoothStep(radius - 0.15f, radius, big.f1);
        // Light is brightest where dx + dy is most negative, and dividing by the radius gives
        // crowns of every size the same light across them.
        const float lit = Clamp01(0.6f - (big.dx + big.dy) * 0.75f / radius);
        const float tone = 0.35f * Unit(big.id >> 11) + 0.25f * Fbm(u, v, 32, 2, seed + 3);
        Rgb crown = Mix(dark, light, Clamp01(lit * 0.8f + tone - 0.15f));
        crown = Scale(crown, 0.85f + 0.3f * (1.0f - small.f1));
        // Where this noise is high, up to 60 percent of the crown is taken away, leaving clearings
        // of floor.
        const float gap = SmoothStep(0.55f, 0.75f, Fbm(u, v, 5, 3, seed + 12)) * 0.6f;
        // Near the border between two cells, where f2 - f1 is small, the floor leans 40 percent
        // toward dark; away from the borders it is plain floor.
        const Rgb shadowed = Mix(floor, dark, 0.4f * (1.0f - SmoothStep(0.0f, 0.3f, big.f2 - big.f1)));
        c = Mix(shadowed, crown, inside * (1.0f - gap));
    };
}

Painter Sand(uint32_t seed) {
    const Rgb dark = Hex(0xA08A60), light = Hex(0xD8C49A);
    return [=](float u, float v, Rgb& c, bool&) {
        const float grain = Fbm(u, v, 128, 1, seed + 1);
        const float warp = Fbm(u, v, 3, 3, seed + 2);
        // Ripples run along v, twelve across the texture, and the warp noise bends them so the
        // crests wander.
        const float ripple = std::sin(2 * Pi * (v * 12.0f + warp * 3.0f));
        c = Mix(dark, light, Clamp01(0.55f + ripple * 0.15f + (grain - 0.5f) * 0.5f + (Fbm(u, v, 4, 3, seed) - 0.5f) * 0.6f));
    };
}

// Wet sand with pebbles (variant 0), a pebble beach (1), reeds in the shallows (2).
Painter Shore(uint32_t seed, int variant) {
    const Rgb dark = Hex(0x6E604A), light = Hex(0xAE9C78);
    return [=](float u, float v, Rgb& c, bool&) {
        const float grain = Fbm(u, v, 128, 1, seed + 1);
        c = Mix(dark, light, Clamp01(0.5f + (grain - 0.5f) * 0.4f + (Fbm(u, v, 4, 3, seed) - 0.5f) * 0.6f));
        c = Mix(c, Scale(dark, 0.75f), SmoothStep(0.45f, 0.65f, Fbm(u, v, 4, 4, seed + 8)) * 0.5f);
        // The pebble beach puts stones in 80 percent of cells against 30 for the other variants,
        // and its cells are larger, 24 to a side against 32.
        const float pebbles = variant == 1 ? 0.8f : 0.3f;
        const Cell pebble = Worley(u, v, variant == 1 ? 24 : 32, variant == 1 ? 24 : 32, seed + 3);
        // A stone covers its cell point out to 0.3, and it blends into the sand between 0.22 and
        // 0.3.
        if (Unit(pebble.id) < pebbles && pebble.f1 < 0.3f) {
            const float g = 0.35f + 0.4f * Unit(pebble.id >> 9);
            const float lit = Clamp01(0.7f - (pebble.dx + pebble.dy) * 1.2f);
            const Rgb stone = Scale(Rgb{g, g * 0.97f, g * 0.92f}, 0.8f + 0.35f * lit);
            c = Mix(stone, c, SmoothStep(0.22f, 0.3f, pebble.f1));
        }
        if (variant == 2) {
            // Reeds grow only in clumps where this noise passes 0.5, and they show on the high
            // values of the stalk noise.
            const float clump = SmoothStep(0.5f, 0.62f, Fbm(u, v, 4, 3, seed + 20));
            const float stalks = Fbm(u, v, 96, 12, 1, seed + 21);
            const Rgb reed = Mix(Hex(0x4A5A22), Hex(0x9AA050), stalks);
            c = Mix(c, reed, clump * SmoothStep(0.3f, 0.5f, stalks));
        }
    };
}

Painter Scree(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        // u and v are each shifted by up to about ±0.02, which bends the stone outlines.
        const float wu = u + 0.04f * (Fbm(u, v, 8, 2, seed + 10) - 0.5f);
        const float wv = v + 0.04f * (Fbm(u, v, 8, 2, seed + 11) - 0.5f);
        const Cell big = Worley(wu, wv, 11, 11, seed);
        const Cell small = Worley(wu, wv, 26, 26, seed + 1);
        // 45 percent of the coarse cells hold a large stone within 0.55 of their point; everywhere
        // else the small grid's stone is drawn.
        const bool onBig = Unit(big.id >> 3) < 0.45f && big.f1 < 0.55f;
        const Cell& stone = onBig ? big : small;
        const float g = 0.34f + 0.34f * Unit(stone.id >> 5);
        const float lit = Clamp01(0.75f - (stone.dx + stone.dy) * 0.8f);
        c = Scale(Rgb{g * 1.04f, g, g * 0.93f}, 0.7f + 0.45f * lit);
        const Rgb grit = Mix(Hex(0x3A3530), Hex(0x6A6258), Fbm(u, v, 128, 1, seed + 3));
        // Small stones fade into grit near the borders between cells, where f2 - f1 falls below
        // 0.16.
        c = Mix(grit, c, onBig ? SmoothStep(0.45f, 0.55f, 1.0f - big.f1 + 0.45f) : SmoothStep(0.03f, 0.16f, small.f2 - small.f1));
        // Streaks down the slope, light and dark, that stay visible when far.
        c = Scale(c, 0.78f + 0.38f * Fbm(u, v, 6, 2, 2, seed + 4));
    };
}

// Distance from u to x across the texture's wrap.
float WrapDistance(float u, float x) {
    // For example, u 0.95 and x 0.05 are 0.9 apart directly but only 0.1 apart across the wrap.
    const float d = std::fabs(u - x);
    return std::min(d, 1.0f - d);
}

// A mountain face: strata in light and dark bands broad enough to survive the small levels,
// ledges lit from above with shadow beneath, joints running across the strata (each
// stratum broken at its own places, a few joints through all of them). Steep faces are
// darker, with more and deeper joints.
Painter RockFace(uint32_t seed, bool steep) {
    const Rgb dark = steep ? Hex(0x3A3632) : Hex(0x4E4942), light = steep ? Hex(0x8E887E) : Hex(0xAAA296);
    // Steep faces get fewer, thicker strata and more joints per stratum.
    const int strata = steep ? 4 : 5, jointsPerStratum = steep ? 5 : 3;
    return [=](float u, float v, Rgb& c, bool&) {
        const float warp = Fbm(u, v, 2, 3, seed + 1);
        // layer counts strata down v. Its whole part names the stratum and its fraction places a
        // texel within it, and the warp bends both.
        const float layer = v * float(strata) + warp * 1.4f + 0.2f * Fbm(u, v, 8, 2, seed + 2);
        const float band = 0.5f + 0.5f * std::sin(2 * Pi * layer);
        const float broad = 0.5f + 0.5f * std::sin(2 * Pi * (v * 2.0f + warp * 0.7f));
        float shade = 0.12f + 0.42f * broad + 0.25f * band + 0.35f * (Fbm(u, v, 8, 4, seed) - 0.5f);
        const float edge = layer - std::floor(layer);
        // The top of each stratum, where the fraction is near 1, is lit by up to 0.28, and its
        // foot, near 0, is shadowed by up to 0.4; this makes the ledges.
        shade += 0.28f * SmoothStep(0.88f, 0.97f, edge) - 0.4f * (1.0f - SmoothStep(0.0f, 0.12f, edge));
        // Joints: lines down the face with a lit lip on one side and shadow on the other.
        const uint32_t stratum = uint32_t(int(std::floor(layer)) + 64);
        const float wobble = 0.06f * (Fbm(u, v, 4, 8, 2, seed + 3) - 0.5f) + 0.015f * (Fbm(u, v, 16, 2, seed + 9) - 0.5f);
        const float broken = SmoothStep(0.35f, 0.55f, Fbm(u, v, 2, 6, 2, seed + 8));  // joints fade in and out
        float joint = 0, lip = 0;
        // The first jointsPerStratum joints are hashed with the stratum, so they move from one
        // stratum to the next. The last three are hashed with 0, so they stay in line through
        // every stratum.
        for (int i = 0; i < jointsPerStratum + 3; ++i) {
            const bool through = i >= jointsPerStratum;  // the last three cross every stratum
            const uint32_t h = Hash(uint32_t(i), through ? 0u : stratum, seed + 5);
            // Each joint's place comes from its hash, and its width is 0.6 to 1.6 times the base
            // width.
            const float at = Unit(h), width = (steep ? 0.012f : 0.008f) * (0.6f + Unit(h >> 8));
            const float d = WrapDistance(u + wobble, at);
            // A joint is full on its line and gone at one width from it. The per-stratum joints
            // are also scaled by broken, so they come and go.
            joint = std::max(joint, (1.0f - SmoothStep(0.0f, width, d)) * (through ? 1.0f : broken));
            // The lip is a band from one to five widths out, full at 2.5 widths, and only on one
            // side. With at = 0.3, u = 0.31 gives a fmod of 0.01 and a lip, while u = 0.29 gives
            // 0.99 and none.
            lip = std::max(lip, SmoothStep(width, width * 2.5f, d) * (1.0f - SmoothStep(width * 2.5f, width * 5, d)) *
                                    float(std::fmod(u + wobble - at + 1.0f, 1.0f) < 0.5f));
        }
        c = Mix(dark, light, Clamp01(shade + 0.2f * lip));
        c = Mix(c, Hex(0x76644E), 0.35f * SmoothStep(0.4f, 0.7f, Fbm(u, v, 3, 3, seed + 10)));  // iron stains
        c = Mix(c, Scale(dark, 0.45f), joint * 0.85f);
        c = Mix(c, Hex(0x6E6A4A), SmoothStep(0.66f, 0.76f, Fbm(u, v, 8, 3, seed + 6)) * (steep ? 0.1f : 0.3f));
        c = Scale(c, 0.92f + 0.16f * Fbm(u, v, 64, 2, seed + 7));
    };
}

// Snow with rock outcrops along the ridges and wind-blown drifts.
Painter Snow(uint32_t seed) {
    // The rock painter is built once and copied into the lambda rather than made for every texel.
    const Painter rock = RockFace(seed + 40, false);
    return [=](float u, float v, Rgb& c, bool& opaque) {
        const float drift = Fbm(u, v, 3, 5, seed);
        c = Mix(Hex(0xA4B0C4), Hex(0xF2F4F8), SmoothStep(0.2f, 0.75f, drift));
        const float wind = std::sin(2 * Pi * (u * 5.0f + Fbm(u, v, 2, 3, seed + 1) * 2.0f));
        c = Mix(c, Hex(0xC4CEDC), SmoothStep(0.6f, 1.0f, wind) * 0.3f);
        const float ridge = Fbm(u, v, 4, 4, seed + 9);
        // Ridges darken between 0.56 and 0.62 before rock takes over above 0.62, so a ring of
        // shadow surrounds each outcrop.
        c = Mix(c, Hex(0x98A6BC), SmoothStep(0.56f, 0.62f, ridge) * 0.5f);  // shadow where the rock breaks through
        const float outcrop = SmoothStep(0.62f, 0.67f, ridge);
        // The rock is painted only where it shows, since a weight of 0 would leave the snow
        // unchanged. The opaque flag is passed through to it.
        if (outcrop > 0) {
            Rgb r;
            rock(u, v, r, opaque);
            c = Mix(c, Scale(r, 0.85f), outcrop);
        }
    };
}

Painter Water(uint32_t seed) {
    const Rgb deep = Hex(0x16384A), shallow = Hex(0x2E6A78);
    return [=](float u, float v, Rgb& c, bool&) {
        const float body = Fbm(u, v, 3, 4, seed);
        c = Mix(deep, shallow, body * 0.8f);
        const float warp = Fbm(u, v, 4, 3, seed + 5);
        const float wave = std::sin(2 * Pi * (v * 9.0f + u * 2.0f + warp * 2.5f));
        const float wave2 = std::sin(2 * Pi * (v * 5.0f - u * 4.0f + warp * 1.5f));
        // In the troughs, where wave is below -0.5, the water darkens toward a deeper blue by up
        // to 35 percent.
        c = Mix(c, Scale(deep, 0.8f), SmoothStep(0.5f, 1.0f, -wave) * 0.35f);
        // A glint needs both a crest of the two waves taken together and a high patch of the finer
        // noise.
        const float glint = SmoothStep(0.8f, 0.98f, wave * 0.6f + wave2 * 0.4f) * SmoothStep(0.45f, 0.7f, Fbm(u, v, 16, 2, seed + 9));
        c = Mix(c, Hex(0xB8D0D8), glint * 0.7f);
    };
}

Painter KindPainter(Ground kind, int variant) {
    // The seed differs for each kind and variant: kind 2 with variant 1 gives 1000 + 74 + 7919 =
    // 8993.
    const uint32_t seed = 1000 + uint32_t(kind) * 37 + uint32_t(variant) * 7919;
    switch (kind) {
    case Ground::Grass: return Grass(seed);
    case Ground::Meadow: return Meadow(seed);
    // For Field, variant 1 is grain and the others are ploughed. Shore takes the variant as its
    // kind of beach, and the remaining kinds differ between variants only by seed.
    case Ground::Field: return Field(seed, variant == 1);
    case Ground::Forest: return Canopy(seed, false);
    case Ground::Conifer: return Canopy(seed, true);
    case Ground::Sand: return Sand(seed);
    case Ground::Shore: return Shore(seed, variant);
    case Ground::Scree: return Scree(seed);
    case Ground::Rock: return RockFace(seed, false);
    case Ground::Cliff: return RockFace(seed, true);
    case Ground::Snow: return Snow(seed);
    case Ground::Water: return Water(seed);
    }
    // A value outside the listed kinds is painted as grass.
    return Grass(seed);
}

// ---- variants ----------------------------------------------------------------------------

float EdgeDistance(float u, float v) { return std::min({u, 1.0f - u, v, 1.0f - v}); }

// A variant's own picture inside the frame, the first variant's along it, at every level.
std::vector<RgbaImage> VariantChain(const std::vector<RgbaImage>& first, const std::vector<RgbaImage>& own,
                                    uint32_t seed) {
    std::vector<RgbaImage> chain = own;
    for (size_t k = 0; k < chain.size(); ++k) {
        RgbaImage& level = chain[k];
        for (int y = 0; y < level.height; ++y)
            for (int x = 0; x < level.width; ++x) {
                const float u = (float(x) + 0.5f) / float(level.width), v = (float(y) + 0.5f) / float(level.height);
                // This is the distance in texels to the nearest side, used for the frame band,
                // which has a fixed width in texels.
                const int edgeTexels = std::min({x, y, level.width - 1 - x, level.height - 1 - y});
                // Inside the frame band the blend is 0, so every variant carries the first
                // variant's texels there and variants meet without seams.
                const bool frame = edgeTexels < FrameTexels(level.width, VariantFrame);
                // Past the frame, inner rises from 0 at VariantFrame to 1 at 0.3 from the edge.
                const float inner = frame ? 0.0f : SmoothStep(VariantFrame, 0.3f, EdgeDistance(u, v));
                // The noise makes the change to the variant's own picture ragged, and adding inner
                // × 0.4 pushes the middle toward the own picture.
                const float blend = inner * SmoothStep(0.25f, 0.45f, Fbm(u, v, 3, 2, seed) + inner * 0.4f);
                // first and own are painted at the same size, so level k has the same layout in
                // both.
                level.At(x, y) = Mix(first[k].colour[size_t(y * level.width + x)], level.At(x, y), blend);
            }
    }
    return chain;
}

// Fields' variants are different things (ploughed, in grain) and keep no frame in common:
// fields keep a hard edge, so no other texture is drawn against theirs to match.
bool WholeVariants(Ground kind) { return kind == Ground::Field; }

}  // namespace

GroundKindSet MakeGroundKind(Ground kind) {
    const int32_t count = content::VariantCount(kind);
    std::vector<std::vector<RgbaImage>> chains;
    for (int32_t i = 0; i < count; ++i) {
        // Every variant is painted GroundTexels square and turned into a mip chain.
        std::vector<RgbaImage> own = MipChain(Paint(GroundTexels, GroundTexels, KindPainter(kind, i)));
        // The first variant, and every field variant, stays as painted. Each other variant is
        // framed in the first variant's picture, with seed 77 + i.
        chains.push_back(i == 0 || WholeVariants(kind) ? std::move(own) : VariantChain(chains[0], own, 77u + uint32_t(i)));
    }
    std::vector<RgbaImage> all;
    for (const auto& chain : chains) all.insert(all.end(), chain.begin(), chain.end());
    // All levels of all variants share one 128-colour palette, so any of the kind's indices is
    // valid in every variant.
    IndexedTexture quantized = Quantize(all, 128);
    GroundKindSet set;
    set.palette = std::move(quantized.palette);
    const size_t levels = chains[0].size();
    // The levels went in variant by variant, so variant i takes the run starting at i × levels.
    // With 3 variants of 8 levels, variant 1 gets levels 8 to 15.
    for (int32_t i = 0; i < count; ++i)
        set.variants.emplace_back(quantized.levels.begin() + long(size_t(i) * levels),
                                  quantized.levels.begin() + long(size_t(i + 1) * levels));
    return set;
}

// ---- transitions -------------------------------------------------------------------------

float TopShare(int32_t pair, uint8_t mask, float u, float v) {
    // Bit 0 is the corner at u 0, v 0; bit 1 is at u 1, v 0; bit 2 is at u 0, v 1; bit 3 is at u
    // 1, v 1.
    const auto corner = [&](int bit) { return float((mask >> bit) & 1); };
    // Bilinear between the corners: along an edge whose corners agree it stays beyond 3/4 or
    // below 1/4 for a quarter cell, and it runs on unchanged into the neighbouring cell.
    const float share = (1 - u) * (1 - v) * corner(0) + u * (1 - v) * corner(1) + (1 - u) * v * corner(2) + u * v * corner(3);
    // The noise is seeded per kind pair, so every mask of one pair shares the same ragged pattern.
    const uint32_t seed = 500 + uint32_t(pair) * 13;
    // freedom is 0 within TransitionFrame of any edge and 1 from 0.4 inward. The edges therefore
    // follow the plain bilinear share and line up with neighbouring tiles, while the middle is
    // ragged.
    const float freedom = SmoothStep(TransitionFrame, 0.4f, EdgeDistance(u, v));
    const float ragged = 0.7f * (Fbm(u, v, 3, 4, seed) - 0.5f) + 0.25f * (Fbm(u, v, 12, 2, seed + 1) - 0.5f);
    const float field = share + freedom * ragged;
    // Where the field is below 0.3 the result is 0 and the texel is all base; above 0.7 it is 1
    // and all top.
    return SmoothStep(0.5f - 0.2f, 0.5f + 0.2f, field);
}

IndexedTexture MakeTransition(const GroundKindSet& top, const GroundKindSet& base, int32_t pair, uint8_t mask) {
    IndexedTexture out;
    // The top palette is appended after the base palette, so top index n becomes n + base's size.
    out.palette = base.palette;
    out.palette.insert(out.palette.end(), top.palette.begin(), top.palette.end());
    const uint8_t topOffset = uint8_t(base.palette.size());
    const auto rgb = [](uint32_t c) { return Rgb{float(c >> 16 & 255), float(c >> 8 & 255), float(c & 255)}; };
    // Only the first variant of each kind is used, level by level, and top's level k is read at
    // base's size.
    for (size_t k = 0; k < base.variants[0].size(); ++k) {
        const PacImage& b = base.variants[0][k];
        const PacImage& t = top.variants[0][k];
        PacImage level{b.width, b.height, std::vector<uint8_t>(b.indices.size())};
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                const size_t i = size_t(y * b.width + x);
                const float share = TopShare(pair, mask, (float(x) + 0.5f) / float(b.width), (float(y) + 0.5f) / float(b.height));
                // Pure texels keep their own index, so they keep each kind's exact colours.
                if (share <= 0.0f || share >= 1.0f) {
                    level.indices[i] = share <= 0.0f ? b.indices[i] : uint8_t(t.indices[i] + topOffset);
                    continue;
                }
                // A mixed texel blends the two colours in RGB by share, then takes the nearest
                // entry of the joint palette.
                const Rgb want = Mix(rgb(base.palette[b.indices[i]]), rgb(top.palette[t.indices[i]]), share);
                float best = 1e30f;
                for (size_t p = 0; p < out.palette.size(); ++p) {
                    const Rgb have = rgb(out.palette[p]);
                    // The squared distance is weighted 3, 4 and 2 for red, green and blue, so a
                    // miss in green counts most.
                    const float d = 3 * (want.r - have.r) * (want.r - have.r) + 4 * (want.g - have.g) * (want.g - have.g) +
                                    2 * (want.b - have.b) * (want.b - have.b);
                    // Because the test is strict, the first of several equally close entries is
                    // kept.
                    if (d < best) best = d, level.indices[i] = uint8_t(p);
                }
            }
        out.levels.push_back(std::move(level));
    }
    return out;
}

// ---- the set -----------------------------------------------------------------------------

namespace {

std::string DataPath(const std::string& dataDir, const std::string& name) {
    std::string path = dataDir + "/" + name;
    // Every backslash, in the folder or in the slot's file name, becomes a slash.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Level 0 of every slot's texture in slot order, 16 to a row, at twice its size.
bool WriteSheet(const std::string& path, const std::vector<IndexedTexture>& slots) {
    // Each cell holds the texture at double size with a 4-pixel border on each side. Rows round
    // up, so 40 slots make 3 rows of 16.
    const int cell = 2 * GroundTexels + 8, columns = 16, rows = int((slots.size() + columns - 1) / columns);
    const int width = cell * columns, height = cell * rows;
    // Any space not covered by a texture stays dark grey, 40 in each channel.
    std::vector<uint8_t> rgb(size_t(width * height * 3), 40);
    for (size_t k = 0; k < slots.size(); ++k) {
        const PacImage& level = slots[k].levels[0];
        const int ox = int(k % columns) * cell + 4, oy = int(k / columns) * cell + 4;
        for (int y = 0; y < 2 * level.height; ++y)
            for (int x = 0; x < 2 * level.width; ++x) {
                // Halving x and y shows each texel as a 2 × 2 block.
                const uint32_t c = slots[k].palette[level.indices[size_t((y / 2) * level.width + x / 2)]];
                uint8_t* p = &rgb[size_t(((oy + y) * width + ox + x) * 3)];
                p[0] = uint8_t(c >> 16);
                p[1] = uint8_t(c >> 8);
                p[2] = uint8_t(c);
            }
    }
    return WritePngRgb(path, width, height, rgb.data());
}

}  // namespace

bool WriteGroundSet(const std::string& dataDir, const std::string& sheetPath) {
    MakeDataSubdir(dataDir, "data");
    std::array<GroundKindSet, content::GroundCount> kinds;
    // Every kind is built once before the slots, because many slots reuse a kind and each
    // transition reads two.
    for (int32_t k = 0; k < content::GroundCount; ++k) kinds[size_t(k)] = MakeGroundKind(Ground(k));
    std::vector<IndexedTexture> slots;
    for (int16_t slot = 0; slot < content::PaintSlotCount; ++slot) {
        const content::SlotInfo info = content::DescribeSlot(slot);
        IndexedTexture texture;
        // A negative pair marks a plain slot: one variant's levels under its kind's palette.
        if (info.pair < 0) {
            const GroundKindSet& set = kinds[size_t(info.kind)];
            texture = {set.palette, set.variants[size_t(info.variant)]};
        } else {
            const content::KindPair p = content::TransitionPairs[info.pair];
            texture = MakeTransition(kinds[size_t(p.top)], kinds[size_t(p.base)], info.pair, info.mask);
        }
        // The first failed write ends the set with false, and the slots written before it remain.
        if (!WritePac(DataPath(dataDir, content::DefaultSlotFile(slot)), texture.palette, texture.levels)) return false;
        slots.push_back(std::move(texture));
    }
    // The sheet is written only when a path is given, after all the slots.
    return sheetPath.empty() || WriteSheet(sheetPath, slots);
}

namespace {
bool GenerateGroundSet(const std::string& dataDir) {
    // The sheet is optional and named by this environment variable; without it only the textures
    // are written.
    const char* sheet = getenv("OSTREL_GROUND_SHEET");
    return WriteGroundSet(dataDir, sheet ? sheet : "");
}
GeneratorRegistration registration("ground-textures", GenerateGroundSet);
}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The texture set: procedural pictures for roads and objects, each written as a full mip
// chain with its own quantized palette (the ground has a set of its own, ground_textures.h).
// With OSTREL_CONTACT_SHEET=<file.png> in the environment a contact sheet of the whole set
// is written as well.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "content/lattice_hash.h"
#include "core/png_writer.h"
#include "mkdata/generator.h"
#include "mkdata/texture_image.h"
#include "mkdata/texture_names.h"
#include "mkdata/texture_noise.h"

namespace {

using namespace texnoise;
using lattice::Hash;
using lattice::Unit;

// ---- roads -------------------------------------------------------------------------------

// The grass of a track's verges.
Painter Grass(Rgb dark, Rgb light, Rgb dry, uint32_t seed, float dryAmount) {
    // u and v both cover [0, 1). Three noise scales set the green: at 0.5 each the blend weight is
    // 0.2 + 0.275 = 0.475. Dry patches start where another noise passes 0.55, reach full strength
    // at 0.75 and are scaled by dryAmount. This painter never touches the opacity flag.
    return [=](float u, float v, Rgb& c, bool&) {
        const float patches = Fbm(u, v, 4, 4, seed);
        const float blades = Fbm(u, v, 64, 2, seed + 7);
        const float clumps = Fbm(u, v, 16, 3, seed + 3);
        c = Mix(dark, light, Clamp01(0.2f + patches * 0.55f + (blades - 0.5f) * 0.7f + (clumps - 0.5f) * 0.5f));
        const float d = SmoothStep(0.55f, 0.75f, Fbm(u, v, 8, 3, seed + 11)) * dryAmount;
        c = Mix(c, dry, d * (0.6f + 0.4f * blades));
    };
}

// u runs across the road and v along it; the gravel, edge lines and dashes depend on u, the
// distance to the nearer side.
Painter Road(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        const float grit = Fbm(u, v, 64, 2, seed);
        const float wear = Fbm(u, v, 2, 8, 4, seed + 1);
        c = Mix(Hex(0x3C3C3E), Hex(0x5A5A5A), Clamp01(grit * 0.6f + wear * 0.4f));
        // Gravel shoulders at both edges.
        const float edge = std::min(u, 1.0f - u);
        // Gravel covers the outer 7% on each side. Between 0.07 and 0.085 the asphalt shows again
        // before the edge line, which spans 0.085 to 0.11.
        if (edge < 0.07f) {
            const float g = Fbm(u, v, 128, 1, seed + 2);
            c = Mix(Hex(0x6E6654), Hex(0x9A9078), g);
        }
        // Solid edge lines and a dashed centre line.
        if (edge > 0.085f && edge < 0.11f) c = Mix(Hex(0xD8D8D0), c, grit * 0.3f);
        // The centre line is 0.028 wide. fmod(v·4) repeats the dash four times along v, each dash
        // filling 55% of its period, so the pattern repeats evenly along v.
        if (std::fabs(u - 0.5f) < 0.014f && std::fmod(v * 4.0f, 1.0f) < 0.55f)
            c = Mix(Hex(0xE0DCC8), c, grit * 0.3f);
    };
}

// The verge painter is built once and captured by value, so every texel calls the same grass
// closure.
Painter Track(uint32_t seed) {
    const Painter verge = Grass(Hex(0x3A5220), Hex(0x6E8A3A), Hex(0x8A8A50), seed + 30, 0.4f);
    return [=](float u, float v, Rgb& c, bool& opaque) {
        const float gravel = Fbm(u, v, 128, 1, seed);
        const Cell stone = Worley(u, v, 40, 40, seed + 1);
        c = Mix(Hex(0x7A6A50), Hex(0xA8987A), Clamp01(gravel * 0.7f + Fbm(u, v, 4, 3, seed + 2) * 0.4f));
        // Pale stones sit in about half of the Worley cells on a 40 by 40 grid, chosen by id,
        // within 0.2 of a cell's point, and fade out between 0.1 and 0.2.
        if (stone.f1 < 0.2f && Unit(stone.id) < 0.5f) c = Mix(Hex(0xB8B0A0), c, SmoothStep(0.1f, 0.2f, stone.f1));
        // Wheel ruts a little darker.
        const float rut = std::min(std::fabs(u - 0.3f), std::fabs(u - 0.7f));
        // The ruts at u = 0.3 and u = 0.7 are at 78% brightness within 0.02 of their centre and
        // blend back to the gravel by 0.07.
        c = Mix(Scale(c, 0.78f), c, SmoothStep(0.02f, 0.07f, rut));
        // Grass at the verges and in a patchy middle strip.
        const float wobble = (Fbm(u, v, 1, 8, 3, seed + 3) - 0.5f) * 0.08f;
        const float edge = std::min(u, 1.0f - u) + wobble;
        const float middle = std::fabs(u - 0.5f) + wobble * 0.5f;
        const bool grass = edge < 0.12f ||
                           (middle < 0.06f && Fbm(u, v, 2, 16, 2, seed + 4) > 0.45f);
        // Where grass is chosen it replaces the track colour completely. The verge receives the
        // same opacity flag and leaves it as it is.
        if (grass) {
            Rgb g;
            verge(u, v, g, opaque);
            c = g;
        }
    };
}

// ---- objects -----------------------------------------------------------------------------

Painter Bark(uint32_t seed) {
    // u is warped by at most ±0.025 before two ridged fields are read. Each field is near zero
    // where its noise crosses 0.5, and b is scaled by 1.3 so its furrows are narrower; taking the
    // minimum joins the two sets, which makes them branch.
    return [=](float u, float v, Rgb& c, bool&) {
        // Deep vertical furrows from ridged noise, branching where two fields cross.
        const float wu = u + 0.05f * (Fbm(u, v, 2, 4, 3, seed + 1) - 0.5f);
        const float a = std::fabs(Fbm(wu, v, 6, 1, 4, seed) - 0.5f);
        const float b = std::fabs(Fbm(wu, v, 9, 2, 3, seed + 5) - 0.5f);
        const float furrow = SmoothStep(0.0f, 0.07f, std::min(a, b * 1.3f));
        const float grain = Fbm(u, v, 32, 4, 3, seed + 2);
        c = Mix(Hex(0x3A2E24), Hex(0x6E604E), Clamp01(grain * 0.8f + furrow * 0.3f - 0.05f));
        // The furrow value weights the blend between near-black and the bark colour, and the
        // weight never falls below 0.25.
        c = Mix(Hex(0x1A130C), c, 0.25f + 0.75f * furrow);
        // A moss tint of up to 35% appears where a coarse noise rises from 0.62 to 0.75.
        c = Mix(c, Hex(0x5A6A40), SmoothStep(0.62f, 0.75f, Fbm(u, v, 4, 3, seed + 3)) * 0.35f);
    };
}

Painter Foliage(uint32_t seed, bool conifer) {
    // Both branches set the opacity flag for every texel, so foliage is a cut-out texture.
    return [=](float u, float v, Rgb& c, bool& opaque) {
        const float clump = Fbm(u, v, 4, 3, seed);
        if (conifer) {
            // Short needles in tufts: thin strokes in random directions.
            const Cell n = Worley(u, v, 28, 28, seed + 1);
            const float ang = Unit(n.id >> 4) * Pi;
            const float x = n.dx * std::cos(ang) + n.dy * std::sin(ang);
            const float y = -n.dx * std::sin(ang) + n.dy * std::cos(ang);
            const float d = std::sqrt(x * x * 0.12f + y * y * 14.0f);
            const Cell m = Worley(u, v, 36, 36, seed + 2);
            const float ang2 = Unit(m.id >> 4) * Pi;
            const float x2 = m.dx * std::cos(ang2) + m.dy * std::sin(ang2);
            const float y2 = -m.dx * std::sin(ang2) + m.dy * std::cos(ang2);
            const float d2 = std::sqrt(x2 * x2 * 0.12f + y2 * y2 * 14.0f);
            // Two layers of needles (28 and 36 cells per side) overlap, and the nearer needle of
            // the two decides.
            const float needle = std::min(d, d2);
            const float holes = clump + 0.25f * Fbm(u, v, 16, 2, seed + 4);
            // A needle is kept only where the clump noise plus fine noise exceeds 0.42, which
            // leaves gaps through the tuft.
            opaque = needle < 0.5f && holes > 0.42f;
            // The tone comes from the layer that supplied the nearer needle, using higher bits of
            // the id than the angle uses.
            const float tone = Unit((d < d2 ? n.id : m.id) >> 20);
            c = Mix(Hex(0x142A12), Hex(0x3E6028), Clamp01(tone * 0.7f + clump * 0.5f - 0.15f));
            c = Scale(c, 1.1f - 0.5f * SmoothStep(0.1f, 0.45f, needle));
        } else {
            // Broad leaves use weights 0.55 and 1.8: d < 0.55 reaches 0.74 along x and 0.41 along
            // y, a leaf about 1.8 times longer than wide.
            const Cell leaf = Worley(u, v, 28, 28, seed + 3);
            const float ang = Unit(leaf.id >> 4) * Pi;
            const float x = leaf.dx * std::cos(ang) + leaf.dy * std::sin(ang);
            const float y = -leaf.dx * std::sin(ang) + leaf.dy * std::cos(ang);
            const float d = std::sqrt(x * x * 0.55f + y * y * 1.8f);
            // A cell shows a leaf when its id bits fall below 0.55 + clump·0.5, so leaves are
            // denser where the clump noise is high.
            opaque = d < 0.55f && Unit(leaf.id >> 12) < 0.55f + clump * 0.5f;
            const float tone = Unit(leaf.id >> 20);
            c = Mix(Hex(0x24401A), Hex(0x5C8A34), Clamp01(tone * 0.8f + clump * 0.4f - 0.1f));
            // Darker towards the leaf's rim, a light vein.
            c = Scale(c, 1.05f - 0.45f * SmoothStep(0.25f, 0.55f, d));
            // The vein runs along the leaf's long axis, where |y| < 0.03, and stops short of the
            // rim at d = 0.45.
            if (std::fabs(y) < 0.03f && d < 0.45f) c = Mix(c, Hex(0x8AAA5A), 0.5f);
        }
    };
}

// Stains set the brightness between 0.88 and 1.08 of the base, and fine noise adds ±4%. Weathering
// pulls the colour towards 70% of the base by at most 30%.
Painter Plaster(Rgb base, uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        const float stains = Fbm(u, v, 3, 5, seed);
        c = Scale(base, 0.88f + 0.2f * stains);
        c = Scale(c, 0.96f + 0.08f * Fbm(u, v, 64, 2, seed + 1));
        // Weathering runs down from the top.
        c = Mix(c, Scale(base, 0.7f), SmoothStep(0.6f, 0.8f, Fbm(u, v, 16, 2, 3, seed + 2)) * 0.3f);
    };
}

// There are 16 rows of 4 bricks, and odd rows are shifted by half a brick.
Painter Brick(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        const int rows = 16, cols = 4;
        const float y = v * float(rows);
        const int row = int(y);
        const float x = u * float(cols) + (row % 2 ? 0.5f : 0.0f);
        const int col = int(std::floor(x));
        const float fx = x - std::floor(x), fy = y - float(row);
        // On shifted rows x reaches 4.5, so col can equal cols; the column goes through Wrap with
        // cols before hashing.
        const uint32_t id = Hash(uint32_t(Wrap(col, cols)), uint32_t(row), seed);
        // The two lowest bits of the brick's hash pick one of four tones.
        const Rgb tones[] = {Hex(0x8A3E2A), Hex(0x9C4A30), Hex(0x7A3624), Hex(0xA85A3A)};
        c = Scale(tones[id & 3], 0.9f + 0.2f * Fbm(u, v, 64, 2, seed + 1));
        // The vertical joints take 3% at each end of a brick. The horizontal ones take 10% at the
        // bottom of the row and 6% at the top.
        const bool mortar = fx < 0.03f || fx > 0.97f || fy < 0.1f || fy > 0.94f;
        if (mortar) c = Scale(Hex(0xB0A898), 0.85f + 0.2f * Fbm(u, v, 32, 2, seed + 2));
    };
}

// There are 8 boards across u. Each board's hash adds up to 0.3 to its tone, and its grain seed is
// offset by the board number so that neighbouring boards differ. Gaps are dark where fx < 0.05 or
// fx > 0.96.
Painter Planks(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        const int planks = 8;
        const float x = u * float(planks);
        const int p = int(x);
        const float fx = x - float(p);
        const uint32_t id = Hash(uint32_t(p), 0, seed);
        const float grain = Fbm(u * 1.0f, v, 64, 4, 3, seed + p);
        c = Mix(Hex(0x5A3C22), Hex(0x8A6240), Clamp01(grain * 0.8f + Unit(id) * 0.3f));
        if (fx < 0.05f || fx > 0.96f) c = Hex(0x2A1A10);
    };
}

// Slate uses 16 rows of 8 and tiles use 12 rows of 10, with odd rows shifted by half. Each piece
// gets a brightness between 0.82 and 1.12 of the base from its hash.
Painter RoofTiles(Rgb base, uint32_t seed, bool slate) {
    return [=](float u, float v, Rgb& c, bool&) {
        const int rows = slate ? 16 : 12, cols = slate ? 8 : 10;
        const float y = v * float(rows);
        const int row = int(y);
        const float x = u * float(cols) + (row % 2 ? 0.5f : 0.0f);
        const int col = int(std::floor(x));
        const float fx = x - float(col), fy = y - float(row);
        const uint32_t id = Hash(uint32_t(Wrap(col, cols)), uint32_t(row), seed);
        c = Scale(base, 0.82f + 0.3f * Unit(id));
        if (slate) {
            // Slates are darkened to 45% of the base along their left edge and the lowest 10% of
            // each row.
            if (fx < 0.04f || fy > 0.9f) c = Scale(base, 0.45f);
        } else {
            // Rounded tiles: lit across their curve, shadow under the row above.
            const float curve = std::sin(Pi * fx);
            c = Scale(c, 0.65f + 0.45f * curve);
            c = Scale(c, 0.7f + 0.3f * SmoothStep(0.0f, 0.25f, fy));
        }
        c = Scale(c, 0.9f + 0.2f * Fbm(u, v, 32, 2, seed + 1));
    };
}

Painter Window(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        // The frame is 0.09 wide, and the bars are 0.05 wide, centred at u = 0.5 and v = 0.45.
        const float frame = 0.09f, bar = 0.025f;
        const bool outer = u < frame || u > 1 - frame || v < frame || v > 1 - frame;
        const bool cross = std::fabs(u - 0.5f) < bar || std::fabs(v - 0.45f) < bar;
        if (outer || cross) {
            c = Scale(Hex(0xE8E4DA), 0.9f + 0.1f * Fbm(u, v, 32, 2, seed));
            // The outermost 0.03 of the frame is dark. The early return keeps the glass painting
            // off the frame and bars.
            if (outer && (u < 0.03f || u > 0.97f || v < 0.03f || v > 0.97f)) c = Hex(0x5A5048);
            return;
        }
        // Glass: a sky reflection fading down, with a diagonal highlight.
        c = Mix(Hex(0x6A88A8), Hex(0x1E2C3C), SmoothStep(0.1f, 0.9f, v));
        // Adding 2 keeps the fmod argument positive. A highlight band lies within 0.04 of 0.2 in
        // every 0.5 of u + 0.8·v, e.g. u = 0.1, v = 0.125 gives 2.2, remainder 0.2, a highlight.
        const float streak = std::fabs(std::fmod(u + v * 0.8f + 2.0f, 0.5f) - 0.2f);
        if (streak < 0.04f) c = Mix(c, Hex(0xA8C0D8), 0.5f);
    };
}

Painter Door(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        const bool frame = u < 0.08f || u > 0.92f || v < 0.04f;
        // The door's colour is a wood-grain blend set by one noise.
        const float grain = Fbm(u, v, 8, 64, 3, seed);
        c = Mix(Hex(0x4A2C18), Hex(0x7A4E2C), grain);
        const int plank = int(u * 5.0f);
        // Five planks, each with a dark gap just past every multiple of 0.2 in u.
        if (std::fabs(u * 5.0f - float(plank)) < 0.04f) c = Scale(c, 0.6f);
        // Two cross braces and a handle.
        if (std::fabs(v - 0.25f) < 0.03f || std::fabs(v - 0.78f) < 0.03f) c = Scale(c, 1.2f);
        // hy is halved, so the handle is an ellipse 0.035 wide and 0.069 tall, centred at (0.8,
        // 0.52).
        const float hx = u - 0.8f, hy = (v - 0.52f) * 0.5f;
        if (hx * hx + hy * hy < 0.0012f) c = Hex(0xC8B070);
        // The frame is painted last and overrides braces and handle. It covers both sides and the
        // strip where v < 0.04.
        if (frame) c = Hex(0xD8D0C0);
    };
}

Painter HeliPaint(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        const float weather = Fbm(u, v, 4, 5, seed);
        c = Mix(Hex(0x3E4426), Hex(0x5C6238), weather);
        // Panels: a grid of seams with rivets along them.
        const float px = std::fmod(u * 4.0f, 1.0f), py = std::fmod(v * 3.0f, 1.0f);
        const float seam = std::min(std::min(px, 1 - px), std::min(py, 1 - py) * 0.75f);
        if (seam < 0.012f)
            c = Scale(c, 0.55f);
        else if (seam > 0.03f && seam < 0.045f) {
            // The rivet band lies 0.03 to 0.045 from a seam. Near a vertical seam the rivets are
            // counted along v, elsewhere along u, 48 per unit; each rivet fills the middle 36% of
            // its period.
            const float r = std::fmod((px < 0.06f || px > 0.94f ? v * 48.0f : u * 48.0f), 1.0f);
            if (std::fabs(r - 0.5f) < 0.18f) c = Scale(c, 1.25f);
        }
        c = Mix(c, Hex(0x2E2A20), SmoothStep(0.65f, 0.8f, Fbm(u, v, 16, 3, seed + 3)) * 0.35f);
    };
}

Painter Camouflage(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        // Two noise fields choose among four flat colours in priority order: olive, then brown,
        // black-green and khaki. Fine noise then varies the brightness by ±10%.
        const float a = Fbm(u, v, 3, 4, seed, 0.6f);
        const float b = Fbm(u, v, 3, 4, seed + 17, 0.6f);
        if (a > 0.56f)
            c = Hex(0x4A4A22);  // olive
        else if (b > 0.58f)
            c = Hex(0x6A5434);  // brown
        else if (a < 0.38f)
            c = Hex(0x1E2214);  // black-green
        else
            c = Hex(0x8A8658);  // khaki
        c = Scale(c, 0.9f + 0.2f * Fbm(u, v, 64, 2, seed + 3));
    };
}

Painter Stripes(Rgb a, Rgb b) {
    return [=](float u, float v, Rgb& c, bool&) {
        // The bands are diagonal with period 0.5 in u + v, so each colour appears twice across the
        // texture and the pattern repeats evenly at its edges; u + v = 0.3 gives colour b.
        const float s = std::fmod(u + v, 0.5f);
        c = s < 0.25f ? a : b;
    };
}

Painter Cloud(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool& opaque) {
        // The falloff is elliptical, with dy scaled by 2.2. A texel is opaque when 1.35·noise −
        // 0.6·r² > 0.25, so it needs noise above 0.19 at the centre and above 0.63 at r = 1.
        const float dx = (u - 0.5f) * 2.0f, dy = (v - 0.5f) * 2.2f;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float puff = Fbm(u, v, 4, 5, seed);
        const float density = puff * 1.35f - r * r * 0.6f;
        opaque = density > 0.25f;
        // The shading grows lighter towards smaller v.
        c = Mix(Hex(0x9CA4B4), Hex(0xFAFAFC), SmoothStep(0.25f, 0.75f, density + (0.5f - v) * 0.4f));
    };
}

Painter Concrete(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        // The grey stays near 0.5, within ±0.11, and blue is kept at 96% for a slight warmth. Hash
        // cells on a 256 by 256 grid whose Unit exceeds 0.97 are darkened to 80%.
        const float g = 0.5f + 0.12f * (Fbm(u, v, 4, 4, seed) - 0.5f) +
                        0.1f * (Fbm(u, v, 64, 2, seed + 1) - 0.5f);
        c = {g, g * 0.99f, g * 0.96f};
        if (Unit(Hash(uint32_t(u * 256), uint32_t(v * 256), seed + 2)) > 0.97f) c = Scale(c, 0.8f);
    };
}

Painter BlobShadow(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool& opaque) {
        const float dx = u - 0.5f, dy = v - 0.5f;
        // The grey rises from 0.06 at the centre to 0.28 at the rim.
        const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;  // 1 at the rim
        const float shade = SmoothStep(0.15f, 0.95f, r);
        const float g = 0.06f + 0.22f * shade;
        c = {g, g, g * 1.05f};
        // A dithered rim makes the edge soft without blending.
        const float dither = Unit(Hash(uint32_t(u * 64), uint32_t(v * 64), seed));
        // Inside r = 0.8 every texel is opaque. Between 0.8 and 0.98 a texel is kept when its
        // dither exceeds (r − 0.8)/0.18, e.g. 0.5 at r = 0.89; the hash grid of 64 matches the
        // texture's 64 texels.
        opaque = r < 0.8f || (r < 0.98f && dither > (r - 0.8f) / 0.18f);
    };
}

// name becomes the file name in the data directory; the painter is called through Paint over width
// by height texels.
struct TextureDef {
    const char* name;
    int width, height;
    Painter paint;
};

std::vector<TextureDef> Definitions() {
    // The seeds are fixed, so every run paints the same pictures.
    return {
        {TexDefault, 128, 128, Concrete(1)},
        {TexShadow, 64, 64, BlobShadow(2)},
        {TexRoad, 128, 256, Road(23)},
        {TexTrack, 128, 256, Track(24)},
        {TexBark, 128, 256, Bark(25)},
        {TexFoliage, 256, 256, Foliage(26, false)},
        {TexConifer, 256, 256, Foliage(27, true)},
        {TexWallPlaster, 256, 256, Plaster(Hex(0xD8CCB0), 28)},
        {TexWallBrick, 256, 256, Brick(29)},
        {TexWallWood, 256, 256, Planks(30)},
        {TexRoofTiles, 256, 256, RoofTiles(Hex(0xA8442A), 31, false)},
        {TexRoofSlate, 256, 256, RoofTiles(Hex(0x4A505C), 32, true)},
        {TexWindow, 128, 128, Window(33)},
        {TexDoor, 128, 256, Door(34)},
        {TexHeli, 256, 256, HeliPaint(35)},
        {TexTank, 256, 256, Camouflage(36)},
        {TexCursor1, 64, 64, Stripes(Hex(0xE02818), Hex(0xF0F0F0))},
        {TexCursor2, 64, 64, Stripes(Hex(0xF0C818), Hex(0x202020))},
        {TexCloud, 128, 128, Cloud(37)},
    };
}

// Replaces backslashes anywhere in the joined path, including dataDir.
std::string FilePath(const std::string& dataDir, const char* name) {
    std::string path = dataDir + "/" + name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Level 0 of every texture side by side on a grey checkerboard that shows transparency.
bool WriteContactSheet(const std::string& path, const std::vector<IndexedTexture>& set) {
    // A cell is 256 pixels plus a 4-pixel margin on each side, with 8 cells per row. The row count
    // rounds up, e.g. 19 textures give 3 rows and a 2112 by 792 sheet on grey 40.
    const int cell = 264, columns = 8;
    const int rows = int((set.size() + columns - 1) / columns);
    const int width = cell * columns, height = cell * rows;
    std::vector<uint8_t> rgb(size_t(width * height * 3), 40);
    for (size_t k = 0; k < set.size(); ++k) {
        const PacImage& level = set[k].levels[0];
        const int ox = int(k % columns) * cell + 4, oy = int(k / columns) * cell + 4;
        // Whole-number upscaling brings the longer side to at most 256: 64 gives 4, 128 gives 2,
        // and 128 by 256 gives 1.
        const int scale = std::max(1, 256 / std::max(level.width, level.height));
        // Quantize appends 0xFF00FF last only when the texture has transparent texels and moves
        // opaque entries off that value, so a last entry equal to it marks transparency.
        const bool hasKey = set[k].palette.back() == 0xFF00FF;
        for (int y = 0; y < level.height * scale; ++y)
            for (int x = 0; x < level.width * scale; ++x) {
                const uint8_t index = level.indices[size_t((y / scale) * level.width + x / scale)];
                uint32_t c = set[k].palette[index];
                if (hasKey && index == set[k].palette.size() - 1)
                    c = ((x / 8 + y / 8) & 1) ? 0x909090 : 0x606060;
                uint8_t* p = &rgb[size_t(((oy + y) * width + ox + x) * 3)];
                p[0] = uint8_t(c >> 16);
                p[1] = uint8_t(c >> 8);
                p[2] = uint8_t(c);
            }
    }
    return WritePngRgb(path, width, height, rgb.data());
}

// Each texture is painted, reduced to its mip chain, quantized and written; the first failed write
// stops the run and returns false. The textures are kept so the optional contact sheet, whose
// failure also fails the run, can show them.
bool GenerateTextures(const std::string& dataDir) {
    MakeDataSubdir(dataDir, "data");
    std::vector<IndexedTexture> set;
    for (const TextureDef& def : Definitions()) {
        const RgbaImage top = Paint(def.width, def.height, def.paint);
        IndexedTexture texture = Quantize(MipChain(top));
        if (!WritePac(FilePath(dataDir, def.name), texture.palette, texture.levels)) return false;
        set.push_back(std::move(texture));
    }
    if (const char* sheet = getenv("OSTREL_CONTACT_SHEET"))
        if (!WriteContactSheet(sheet, set)) return false;
    return true;
}

// A namespace-scope object, constructed during static initialisation, that registers this
// generator under "textures".
GeneratorRegistration registration("textures", GenerateTextures);

}  // namespace

// The texture set: procedural pictures for terrain, roads and objects, each written as a
// full mip chain with its own quantized palette. With OSTREL_CONTACT_SHEET=<file.png> in the
// environment a contact sheet of the whole set is written as well.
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

namespace {

constexpr float Pi = 3.14159265f;

using lattice::Hash;
using lattice::Unit;

int Wrap(int v, int period) { return ((v % period) + period) % period; }

float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

float Clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

float SmoothStep(float a, float b, float v) { return Smooth(Clamp01((v - a) / (b - a))); }

// Value noise on a lattice that repeats every (px, py) cells; x, y in lattice units.
float ValueNoise(float x, float y, int px, int py, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const float tx = Smooth(x - fx), ty = Smooth(y - fy);
    auto at = [&](int dx, int dy) {
        return Unit(Hash(uint32_t(Wrap(ix + dx, px)), uint32_t(Wrap(iy + dy, py)), seed));
    };
    const float a = at(0, 0) + (at(1, 0) - at(0, 0)) * tx;
    const float b = at(0, 1) + (at(1, 1) - at(0, 1)) * tx;
    return a + (b - a) * ty;
}

// Fractal noise in 0..1 over texture coordinates u, v in 0..1; tiles seamlessly because
// every octave's lattice repeats a whole number of times across the texture.
float Fbm(float u, float v, int fx, int fy, int octaves, uint32_t seed, float gain = 0.5f) {
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        const int sx = fx << o, sy = fy << o;
        sum += ValueNoise(u * float(sx), v * float(sy), sx, sy, seed + uint32_t(o) * 101u) * amp;
        norm += amp;
        amp *= gain;
    }
    return sum / norm;
}
float Fbm(float u, float v, int f, int octaves, uint32_t seed, float gain = 0.5f) {
    return Fbm(u, v, f, f, octaves, seed, gain);
}

// Cellular noise: distances (in cell units) to the nearest and second nearest feature
// point, one point per cell, the cells repeating across the texture.
struct Cell {
    float f1 = 9, f2 = 9;
    uint32_t id = 0;
    float dx = 0, dy = 0;  // from the nearest point to (u, v), cell units
};
Cell Worley(float u, float v, int cx, int cy, uint32_t seed) {
    const float x = u * float(cx), y = v * float(cy);
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    Cell c;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const uint32_t h = Hash(uint32_t(Wrap(ix + i, cx)), uint32_t(Wrap(iy + j, cy)), seed);
            const float px = float(ix + i) + 0.1f + 0.8f * Unit(h);
            const float py = float(iy + j) + 0.1f + 0.8f * Unit(h >> 7 ^ h * 31u);
            const float dx = x - px, dy = y - py;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < c.f1) {
                c.f2 = c.f1;
                c.f1 = d;
                c.id = h;
                c.dx = dx;
                c.dy = dy;
            } else if (d < c.f2) {
                c.f2 = d;
            }
        }
    return c;
}

using Painter = std::function<void(float u, float v, Rgb& colour, bool& opaque)>;

RgbaImage Paint(int width, int height, const Painter& paint) {
    RgbaImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool opaque = true;
            Rgb c;
            paint((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height), c, opaque);
            image.At(x, y) = c;
            image.opaque[size_t(y * width + x)] = opaque;
        }
    return image;
}

// ---- terrain -----------------------------------------------------------------------------

Painter Grass(Rgb dark, Rgb light, Rgb dry, uint32_t seed, float dryAmount) {
    return [=](float u, float v, Rgb& c, bool&) {
        const float patches = Fbm(u, v, 4, 4, seed);
        const float blades = Fbm(u, v, 64, 2, seed + 7);
        const float clumps = Fbm(u, v, 16, 3, seed + 3);
        c = Mix(dark, light, Clamp01(0.2f + patches * 0.55f + (blades - 0.5f) * 0.7f + (clumps - 0.5f) * 0.5f));
        const float d = SmoothStep(0.55f, 0.75f, Fbm(u, v, 8, 3, seed + 11)) * dryAmount;
        c = Mix(c, dry, d * (0.6f + 0.4f * blades));
    };
}

Painter Meadow(Rgb dark, Rgb light, uint32_t seed, const std::vector<Rgb>& flowers, float density) {
    const Painter base = Grass(dark, light, Hex(0x9A9A48), seed, 0.3f);
    return [=](float u, float v, Rgb& c, bool& opaque) {
        base(u, v, c, opaque);
        const Cell cell = Worley(u, v, 48, 48, seed + 21);
        const bool present = Unit(cell.id >> 3) < density;
        if (present && cell.f1 < 0.16f) {
            const Rgb f = flowers[(cell.id >> 11) % flowers.size()];
            c = Mix(f, c, SmoothStep(0.08f, 0.16f, cell.f1));
        }
    };
}

Painter Water(Rgb deep, Rgb shallow, uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        const float body = Fbm(u, v, 3, 4, seed);
        c = Mix(deep, shallow, body * 0.8f);
        const float warp = Fbm(u, v, 4, 3, seed + 5);
        const float wave = std::sin(2 * Pi * (v * 9.0f + u * 2.0f + warp * 2.5f));
        const float wave2 = std::sin(2 * Pi * (v * 5.0f - u * 4.0f + warp * 1.5f));
        c = Mix(c, Scale(deep, 0.8f), SmoothStep(0.5f, 1.0f, -wave) * 0.35f);
        const float glint = SmoothStep(0.8f, 0.98f, wave * 0.6f + wave2 * 0.4f) *
                            SmoothStep(0.45f, 0.7f, Fbm(u, v, 16, 2, seed + 9));
        c = Mix(c, Hex(0xB8D0D8), glint * 0.7f);
    };
}

Painter Sand(Rgb dark, Rgb light, uint32_t seed, bool wet) {
    return [=](float u, float v, Rgb& c, bool&) {
        const float grain = Fbm(u, v, 128, 1, seed + 1);
        const float warp = Fbm(u, v, 3, 3, seed + 2);
        const float ripple = std::sin(2 * Pi * (v * 14.0f + warp * 3.0f));
        c = Mix(dark, light, Clamp01(0.55f + ripple * 0.18f + (grain - 0.5f) * 0.5f + (Fbm(u, v, 4, 3, seed) - 0.5f) * 0.6f));
        if (wet) {
            c = Mix(c, Scale(dark, 0.8f), SmoothStep(0.45f, 0.65f, Fbm(u, v, 4, 4, seed + 8)) * 0.6f);
            const Cell pebble = Worley(u, v, 32, 32, seed + 3);
            if (Unit(pebble.id) < 0.35f && pebble.f1 < 0.22f) {
                const float g = 0.35f + 0.35f * Unit(pebble.id >> 9);
                const Rgb stone{g, g * 0.97f, g * 0.92f};
                c = Mix(stone, c, SmoothStep(0.15f, 0.22f, pebble.f1));
            }
        }
    };
}

Painter Rock(Rgb dark, Rgb light, uint32_t seed, int cells) {
    return [=](float u, float v, Rgb& c, bool&) {
        // Warped cells give irregular blocks; cracks show only in part of them.
        const float wu = u + 0.05f * (Fbm(u, v, 4, 3, seed + 10) - 0.5f);
        const float wv = v + 0.05f * (Fbm(u, v, 4, 3, seed + 11) - 0.5f);
        const Cell cell = Worley(wu, wv, cells, cells, seed + 4);
        const float shade = Fbm(u, v, 4, 5, seed, 0.55f);
        const float strata = 0.5f + 0.5f * std::sin(2 * Pi * (v * 6.0f + Fbm(u, v, 2, 3, seed + 1) * 1.5f));
        c = Mix(dark, light, Clamp01(shade * 0.85f + Unit(cell.id) * 0.15f + strata * 0.12f - cell.dx * 0.08f - 0.08f));
        const float crack = SmoothStep(0.0f, 0.05f, cell.f2 - cell.f1);
        const float visible = SmoothStep(0.35f, 0.55f, Fbm(u, v, 6, 3, seed + 12));
        c = Mix(c, Scale(dark, 0.55f), (1.0f - crack) * visible * 0.85f);
        const float lichen = SmoothStep(0.62f, 0.72f, Fbm(u, v, 8, 3, seed + 6));
        c = Mix(c, Hex(0x7C7A50), lichen * 0.4f);
        c = Scale(c, 0.9f + 0.2f * Fbm(u, v, 64, 2, seed + 7));
    };
}

Painter Scree(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        const float wu = u + 0.03f * (Fbm(u, v, 8, 2, seed + 10) - 0.5f);
        const float wv = v + 0.03f * (Fbm(u, v, 8, 2, seed + 11) - 0.5f);
        const Cell cell = Worley(wu, wv, 22, 22, seed);
        const float g = 0.36f + 0.32f * Unit(cell.id >> 5);
        const Rgb stone{g * 1.03f, g, g * 0.94f};
        // Rounded stones lit from the upper left, gaps dark and gritty.
        const float lit = Clamp01(0.75f - (cell.dx + cell.dy) * 0.7f);
        c = Scale(stone, 0.72f + 0.4f * lit);
        const Rgb grit = Mix(Hex(0x2A2724), Hex(0x5A544C), Fbm(u, v, 128, 1, seed + 3));
        c = Mix(grit, c, SmoothStep(0.03f, 0.14f, cell.f2 - cell.f1));
        c = Scale(c, 0.88f + 0.24f * Fbm(u, v, 64, 2, seed + 2));
    };
}

Painter Snow(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        const float drift = Fbm(u, v, 3, 5, seed);
        c = Mix(Hex(0xA8B4C8), Hex(0xF0F2F6), SmoothStep(0.2f, 0.75f, drift));
        const float sparkle = Unit(Hash(uint32_t(u * 256), uint32_t(v * 256), seed));
        if (sparkle > 0.985f) c = Hex(0xFFFFFF);
        const float wind = std::sin(2 * Pi * (u * 6.0f + Fbm(u, v, 2, 3, seed + 1) * 2.0f));
        c = Mix(c, Hex(0xC8D2E0), SmoothStep(0.6f, 1.0f, wind) * 0.25f);
    };
}

Painter Summit(uint32_t seed) {
    const Painter rock = Rock(Hex(0x4E4A46), Hex(0x9A948C), seed, 10);
    const Painter snow = Snow(seed + 50);
    return [=](float u, float v, Rgb& c, bool& opaque) {
        rock(u, v, c, opaque);
        Rgb s;
        snow(u, v, s, opaque);
        const float cover = SmoothStep(0.52f, 0.58f, Fbm(u, v, 4, 5, seed + 9));
        c = Mix(c, s, cover);
    };
}

Painter Field(Rgb dark, Rgb light, uint32_t seed, int rows, bool grain) {
    return [=](float u, float v, Rgb& c, bool&) {
        const float row = 0.5f + 0.5f * std::sin(2 * Pi * u * float(rows));
        const float clods = Fbm(u, v, 32, 3, seed);
        const float soil = Fbm(u, v, 4, 3, seed + 1);
        if (grain) {
            const float stalks = Fbm(u, v, 128, 8, 2, seed + 2);
            c = Mix(dark, light, Clamp01(0.3f + row * 0.35f + (stalks - 0.5f) * 0.8f + (soil - 0.5f) * 0.4f));
        } else {
            c = Mix(dark, light, Clamp01(row * 0.6f + (clods - 0.5f) * 0.9f + (soil - 0.5f) * 0.4f));
        }
    };
}

Painter ForestFloor(uint32_t seed, bool needles) {
    return [=](float u, float v, Rgb& c, bool&) {
        const float base = Fbm(u, v, 4, 4, seed);
        c = Mix(Hex(0x2E2416), Hex(0x5A4A2C), base);
        const float moss = SmoothStep(0.5f, 0.7f, Fbm(u, v, 6, 4, seed + 3));
        c = Mix(c, Hex(0x3E5222), moss * 0.8f);
        const Cell leaf = Worley(u, v, 40, 40, seed + 5);
        if (Unit(leaf.id) < 0.6f) {
            // Small elongated leaves in autumn colours.
            const float ang = Unit(leaf.id >> 8) * Pi;
            const float a = leaf.dx * std::cos(ang) + leaf.dy * std::sin(ang);
            const float b = -leaf.dx * std::sin(ang) + leaf.dy * std::cos(ang);
            const float d = std::sqrt(a * a * 0.6f + b * b * 3.0f);
            const Rgb tones[] = {Hex(0x7A4E1E), Hex(0x8C6A2A), Hex(0x5E3A18), Hex(0x6A5A2A)};
            if (d < 0.3f) c = Mix(tones[(leaf.id >> 16) & 3], c, SmoothStep(0.2f, 0.3f, d));
        }
        if (needles) {
            const float n = Fbm(u, v, 128, 32, 1, seed + 9);
            c = Mix(c, Hex(0x6A4A28), SmoothStep(0.7f, 0.85f, n) * 0.6f);
        }
        c = Scale(c, 0.85f + 0.3f * Fbm(u, v, 64, 2, seed + 7));
    };
}

// ---- roads -------------------------------------------------------------------------------

Painter Road(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        const float grit = Fbm(u, v, 64, 2, seed);
        const float wear = Fbm(u, v, 2, 8, 4, seed + 1);
        c = Mix(Hex(0x3C3C3E), Hex(0x5A5A5A), Clamp01(grit * 0.6f + wear * 0.4f));
        // Gravel shoulders at both edges.
        const float edge = std::min(u, 1.0f - u);
        if (edge < 0.07f) {
            const float g = Fbm(u, v, 128, 1, seed + 2);
            c = Mix(Hex(0x6E6654), Hex(0x9A9078), g);
        }
        // Solid edge lines and a dashed centre line.
        if (edge > 0.085f && edge < 0.11f) c = Mix(Hex(0xD8D8D0), c, grit * 0.3f);
        if (std::fabs(u - 0.5f) < 0.014f && std::fmod(v * 4.0f, 1.0f) < 0.55f)
            c = Mix(Hex(0xE0DCC8), c, grit * 0.3f);
    };
}

Painter Track(uint32_t seed) {
    const Painter verge = Grass(Hex(0x3A5220), Hex(0x6E8A3A), Hex(0x8A8A50), seed + 30, 0.4f);
    return [=](float u, float v, Rgb& c, bool& opaque) {
        const float gravel = Fbm(u, v, 128, 1, seed);
        const Cell stone = Worley(u, v, 40, 40, seed + 1);
        c = Mix(Hex(0x7A6A50), Hex(0xA8987A), Clamp01(gravel * 0.7f + Fbm(u, v, 4, 3, seed + 2) * 0.4f));
        if (stone.f1 < 0.2f && Unit(stone.id) < 0.5f) c = Mix(Hex(0xB8B0A0), c, SmoothStep(0.1f, 0.2f, stone.f1));
        // Wheel ruts a little darker.
        const float rut = std::min(std::fabs(u - 0.3f), std::fabs(u - 0.7f));
        c = Mix(Scale(c, 0.78f), c, SmoothStep(0.02f, 0.07f, rut));
        // Grass at the verges and in a patchy middle strip.
        const float wobble = (Fbm(u, v, 1, 8, 3, seed + 3) - 0.5f) * 0.08f;
        const float edge = std::min(u, 1.0f - u) + wobble;
        const float middle = std::fabs(u - 0.5f) + wobble * 0.5f;
        const bool grass = edge < 0.12f ||
                           (middle < 0.06f && Fbm(u, v, 2, 16, 2, seed + 4) > 0.45f);
        if (grass) {
            Rgb g;
            verge(u, v, g, opaque);
            c = g;
        }
    };
}

// ---- objects -----------------------------------------------------------------------------

Painter Bark(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        // Deep vertical furrows from ridged noise, branching where two fields cross.
        const float wu = u + 0.05f * (Fbm(u, v, 2, 4, 3, seed + 1) - 0.5f);
        const float a = std::fabs(Fbm(wu, v, 6, 1, 4, seed) - 0.5f);
        const float b = std::fabs(Fbm(wu, v, 9, 2, 3, seed + 5) - 0.5f);
        const float furrow = SmoothStep(0.0f, 0.07f, std::min(a, b * 1.3f));
        const float grain = Fbm(u, v, 32, 4, 3, seed + 2);
        c = Mix(Hex(0x3A2E24), Hex(0x6E604E), Clamp01(grain * 0.8f + furrow * 0.3f - 0.05f));
        c = Mix(Hex(0x1A130C), c, 0.25f + 0.75f * furrow);
        c = Mix(c, Hex(0x5A6A40), SmoothStep(0.62f, 0.75f, Fbm(u, v, 4, 3, seed + 3)) * 0.35f);
    };
}

Painter Foliage(uint32_t seed, bool conifer) {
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
            const float needle = std::min(d, d2);
            const float holes = clump + 0.25f * Fbm(u, v, 16, 2, seed + 4);
            opaque = needle < 0.5f && holes > 0.42f;
            const float tone = Unit((d < d2 ? n.id : m.id) >> 20);
            c = Mix(Hex(0x142A12), Hex(0x3E6028), Clamp01(tone * 0.7f + clump * 0.5f - 0.15f));
            c = Scale(c, 1.1f - 0.5f * SmoothStep(0.1f, 0.45f, needle));
        } else {
            const Cell leaf = Worley(u, v, 28, 28, seed + 3);
            const float ang = Unit(leaf.id >> 4) * Pi;
            const float x = leaf.dx * std::cos(ang) + leaf.dy * std::sin(ang);
            const float y = -leaf.dx * std::sin(ang) + leaf.dy * std::cos(ang);
            const float d = std::sqrt(x * x * 0.55f + y * y * 1.8f);
            opaque = d < 0.55f && Unit(leaf.id >> 12) < 0.55f + clump * 0.5f;
            const float tone = Unit(leaf.id >> 20);
            c = Mix(Hex(0x24401A), Hex(0x5C8A34), Clamp01(tone * 0.8f + clump * 0.4f - 0.1f));
            // Darker towards the leaf's rim, a light vein.
            c = Scale(c, 1.05f - 0.45f * SmoothStep(0.25f, 0.55f, d));
            if (std::fabs(y) < 0.03f && d < 0.45f) c = Mix(c, Hex(0x8AAA5A), 0.5f);
        }
    };
}

Painter Plaster(Rgb base, uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        const float stains = Fbm(u, v, 3, 5, seed);
        c = Scale(base, 0.88f + 0.2f * stains);
        c = Scale(c, 0.96f + 0.08f * Fbm(u, v, 64, 2, seed + 1));
        // Weathering runs down from the top.
        c = Mix(c, Scale(base, 0.7f), SmoothStep(0.6f, 0.8f, Fbm(u, v, 16, 2, 3, seed + 2)) * 0.3f);
    };
}

Painter Brick(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        const int rows = 16, cols = 4;
        const float y = v * float(rows);
        const int row = int(y);
        const float x = u * float(cols) + (row % 2 ? 0.5f : 0.0f);
        const int col = int(std::floor(x));
        const float fx = x - std::floor(x), fy = y - float(row);
        const uint32_t id = Hash(uint32_t(Wrap(col, cols)), uint32_t(row), seed);
        const Rgb tones[] = {Hex(0x8A3E2A), Hex(0x9C4A30), Hex(0x7A3624), Hex(0xA85A3A)};
        c = Scale(tones[id & 3], 0.9f + 0.2f * Fbm(u, v, 64, 2, seed + 1));
        const bool mortar = fx < 0.03f || fx > 0.97f || fy < 0.1f || fy > 0.94f;
        if (mortar) c = Scale(Hex(0xB0A898), 0.85f + 0.2f * Fbm(u, v, 32, 2, seed + 2));
    };
}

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
        const float frame = 0.09f, bar = 0.025f;
        const bool outer = u < frame || u > 1 - frame || v < frame || v > 1 - frame;
        const bool cross = std::fabs(u - 0.5f) < bar || std::fabs(v - 0.45f) < bar;
        if (outer || cross) {
            c = Scale(Hex(0xE8E4DA), 0.9f + 0.1f * Fbm(u, v, 32, 2, seed));
            if (outer && (u < 0.03f || u > 0.97f || v < 0.03f || v > 0.97f)) c = Hex(0x5A5048);
            return;
        }
        // Glass: a sky reflection fading down, with a diagonal highlight.
        c = Mix(Hex(0x6A88A8), Hex(0x1E2C3C), SmoothStep(0.1f, 0.9f, v));
        const float streak = std::fabs(std::fmod(u + v * 0.8f + 2.0f, 0.5f) - 0.2f);
        if (streak < 0.04f) c = Mix(c, Hex(0xA8C0D8), 0.5f);
    };
}

Painter Door(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        const bool frame = u < 0.08f || u > 0.92f || v < 0.04f;
        const float grain = Fbm(u, v, 8, 64, 3, seed);
        c = Mix(Hex(0x4A2C18), Hex(0x7A4E2C), grain);
        const int plank = int(u * 5.0f);
        if (std::fabs(u * 5.0f - float(plank)) < 0.04f) c = Scale(c, 0.6f);
        // Two cross braces and a handle.
        if (std::fabs(v - 0.25f) < 0.03f || std::fabs(v - 0.78f) < 0.03f) c = Scale(c, 1.2f);
        const float hx = u - 0.8f, hy = (v - 0.52f) * 0.5f;
        if (hx * hx + hy * hy < 0.0012f) c = Hex(0xC8B070);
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
            const float r = std::fmod((px < 0.06f || px > 0.94f ? v * 48.0f : u * 48.0f), 1.0f);
            if (std::fabs(r - 0.5f) < 0.18f) c = Scale(c, 1.25f);
        }
        c = Mix(c, Hex(0x2E2A20), SmoothStep(0.65f, 0.8f, Fbm(u, v, 16, 3, seed + 3)) * 0.35f);
    };
}

Painter Camouflage(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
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
        const float s = std::fmod(u + v, 0.5f);
        c = s < 0.25f ? a : b;
    };
}

Painter Cloud(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool& opaque) {
        const float dx = (u - 0.5f) * 2.0f, dy = (v - 0.5f) * 2.2f;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float puff = Fbm(u, v, 4, 5, seed);
        const float density = puff * 1.35f - r * r * 0.6f;
        opaque = density > 0.25f;
        c = Mix(Hex(0x9CA4B4), Hex(0xFAFAFC), SmoothStep(0.25f, 0.75f, density + (0.5f - v) * 0.4f));
    };
}

Painter Concrete(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool&) {
        const float g = 0.5f + 0.12f * (Fbm(u, v, 4, 4, seed) - 0.5f) +
                        0.1f * (Fbm(u, v, 64, 2, seed + 1) - 0.5f);
        c = {g, g * 0.99f, g * 0.96f};
        if (Unit(Hash(uint32_t(u * 256), uint32_t(v * 256), seed + 2)) > 0.97f) c = Scale(c, 0.8f);
    };
}

Painter BlobShadow(uint32_t seed) {
    return [=](float u, float v, Rgb& c, bool& opaque) {
        const float dx = u - 0.5f, dy = v - 0.5f;
        const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;  // 1 at the rim
        const float shade = SmoothStep(0.15f, 0.95f, r);
        const float g = 0.06f + 0.22f * shade;
        c = {g, g, g * 1.05f};
        // A dithered rim makes the edge soft without blending.
        const float dither = Unit(Hash(uint32_t(u * 64), uint32_t(v * 64), seed));
        opaque = r < 0.8f || (r < 0.98f && dither > (r - 0.8f) / 0.18f);
    };
}

struct TextureDef {
    const char* name;
    int width, height;
    Painter paint;
};

std::vector<TextureDef> Definitions() {
    const std::vector<Rgb> flowers1 = {Hex(0xE8D040), Hex(0xF0F0E8), Hex(0xE8C020)};
    const std::vector<Rgb> flowers2 = {Hex(0x9A60C0), Hex(0xF0F0F0), Hex(0xD04040), Hex(0xE8D040)};
    return {
        {TexDefault, 128, 128, Concrete(1)},
        {TexShadow, 64, 64, BlobShadow(2)},
        {TexWater, 256, 256, Water(Hex(0x16384A), Hex(0x2E6A78), 3)},
        {TexSand, 256, 256, Sand(Hex(0xA08A60), Hex(0xD8C49A), 4, false)},
        {TexShore, 256, 256, Sand(Hex(0x7A6A4C), Hex(0xB8A47E), 5, true)},
        {TexGrass1, 256, 256, Grass(Hex(0x2C4A18), Hex(0x6A8E34), Hex(0x9A9448), 6, 0.3f)},
        {TexGrass2, 256, 256, Grass(Hex(0x345420), Hex(0x7EA040), Hex(0xA8A050), 7, 0.5f)},
        {TexGrass3, 256, 256, Grass(Hex(0x24401C), Hex(0x507A30), Hex(0x6A7A38), 8, 0.15f)},
        {TexMeadow1, 256, 256, Meadow(Hex(0x3A5A20), Hex(0x7AA044), 9, flowers1, 0.35f)},
        {TexMeadow2, 256, 256, Meadow(Hex(0x42602A), Hex(0x86A84C), 10, flowers2, 0.45f)},
        {TexField1, 256, 256, Field(Hex(0x4A3420), Hex(0x8A6A46), 11, 24, false)},
        {TexForest, 256, 256, ForestFloor(12, false)},
        {TexRock, 256, 256, Rock(Hex(0x56524C), Hex(0x9C968C), 13, 7)},
        {TexScree, 256, 256, Scree(14)},
        {TexSnow, 256, 256, Snow(15)},
        {TexSummit, 256, 256, Summit(16)},
        {TexWater2, 128, 128, Water(Hex(0x1A4250), Hex(0x3A7A84), 17)},
        {TexSand2, 128, 128, Sand(Hex(0xA89064), Hex(0xDCCAA0), 18, false)},
        {TexGrass4, 128, 128, Grass(Hex(0x30501C), Hex(0x74983C), Hex(0xA09A4C), 19, 0.35f)},
        {TexField2, 128, 128, Field(Hex(0x9A7A30), Hex(0xD8BC62), 20, 16, true)},
        {TexRock2, 128, 128, Rock(Hex(0x4C4844), Hex(0x8C8680), 21, 5)},
        {TexForest2, 128, 128, ForestFloor(22, true)},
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

std::string FilePath(const std::string& dataDir, const char* name) {
    std::string path = dataDir + "/" + name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Level 0 of every texture side by side on a grey checkerboard that shows transparency.
bool WriteContactSheet(const std::string& path, const std::vector<IndexedTexture>& set) {
    const int cell = 264, columns = 8;
    const int rows = int((set.size() + columns - 1) / columns);
    const int width = cell * columns, height = cell * rows;
    std::vector<uint8_t> rgb(size_t(width * height * 3), 40);
    for (size_t k = 0; k < set.size(); ++k) {
        const PacImage& level = set[k].levels[0];
        const int ox = int(k % columns) * cell + 4, oy = int(k / columns) * cell + 4;
        const int scale = std::max(1, 256 / std::max(level.width, level.height));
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

GeneratorRegistration registration("textures", GenerateTextures);

}  // namespace

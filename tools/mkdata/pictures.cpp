// SPDX-License-Identifier: GPL-3.0-or-later
// The title pictures and the final picture: painted procedurally in floating point, then
// dithered into 5-5-5 and run-length encoded.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "mkdata/generator.h"
#include "mkdata/pcc_writer.h"

namespace {

// Every picture is 640 by 480; Canvas, the distance fields and To555 all index pixels row-major as
// y * W + x.
constexpr int W = 640;
constexpr int H = 480;

// Linear colour with channels nominally 0..1; nothing clamps them until To555, so additive glow,
// streaks and sparkle may push a channel above 1 in between.
struct Rgb {
    float r = 0, g = 0, b = 0;
};
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
// Linear interpolation a + (b - a) * t: t = 0 gives a, t = 1 gives b; t is not clamped here, so
// callers clamp it when they need to.
Rgb Mix(Rgb a, Rgb b, float t) { return a + (b + a * -1.0f) * t; }

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// Smoothstep: 0 at or below e0, 1 at or beyond e1, with an S-shaped 3t² - 2t³ ramp between;
// passing e0 greater than e1 gives a falling ramp, which PaintPeak uses for its snow line.
float Smooth(float e0, float e1, float v) {
    float t = Clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

struct Canvas {
    // Every pixel starts black, so each scene begins by painting the sky over all of them.
    std::vector<Rgb> px = std::vector<Rgb>(size_t(W) * H);
    // Unchecked access; callers keep x in 0..W-1 and y in 0..H-1.
    Rgb& At(int x, int y) { return px[size_t(y) * W + size_t(x)]; }
    // Clamped read: coordinates outside the picture take the nearest edge pixel, so PaintWater can
    // sample mirrored or shifted positions that fall above the top or beside the edges.
    Rgb Get(int x, int y) const {
        x = x < 0 ? 0 : (x >= W ? W - 1 : x);
        y = y < 0 ? 0 : (y >= H ? H - 1 : y);
        return px[size_t(y) * W + size_t(x)];
    }
    // Composites c over the pixel with alpha a; writes outside the canvas and non-positive alpha
    // are dropped, and alpha above 1 counts as 1, so painters can loop over generous bounding
    // boxes.
    void Blend(int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= W || y >= H || a <= 0) return;
        Rgb& p = At(x, y);
        p = Mix(p, c, a > 1 ? 1 : a);
    }
};

// ---------------------------------------------------------------- noise

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    // Integer hash of a lattice point and a seed; the same inputs always give the same output, so
    // every noise field below is a fixed function of its seed.
    uint32_t h = seed * 0x9E3779B9u ^ uint32_t(x) * 0x85EBCA6Bu ^ uint32_t(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}
// Keeps the top 24 bits and divides by 2^24, giving a value in [0, 1) that a float holds exactly.
float Rand(int32_t x, int32_t y, uint32_t seed) { return float(Hash(x, y, seed) >> 8) / 16777216.0f; }

// Value noise: random values at integer lattice points, blended with smoothstep weights so the
// surface has no creases at cell borders; the result lies in [0, 1).
float ValueNoise(float x, float y, uint32_t seed) {
    float fx = floorf(x), fy = floorf(y);
    int32_t ix = int32_t(fx), iy = int32_t(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = Rand(ix, iy, seed), b = Rand(ix + 1, iy, seed);
    float c = Rand(ix, iy + 1, seed), d = Rand(ix + 1, iy + 1, seed);
    // Interpolates along x on the lower and the upper lattice row, then between those two along y.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Fractal sum in 0..1.
float Fbm(float x, float y, uint32_t seed, int octaves) {
    // Each octave raises the frequency by 2.03 and halves the weight; dividing by the summed
    // weights keeps the result in the range of one ValueNoise call, e.g. five octaves weigh 0.5 +
    // 0.25 + ... = 0.96875. octaves must be at least 1, or norm stays 0.
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // The per-octave seed offset makes each octave an independent field rather than a rescaled
        // copy of the first.
        sum += amp * ValueNoise(x, y, seed + uint32_t(i) * 101u);
        norm += amp;
        amp *= 0.5f;
        // A factor slightly off 2 keeps the lattice points of successive octaves from coinciding.
        x *= 2.03f;
        y *= 2.03f;
    }
    return sum / norm;
}

// Sharp-crested fractal for mountain ridges, 0..1.
float RidgedFbm(float x, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Folds the noise about its midpoint: n = 0.5 gives 1, n = 0 or 1 gives 0; squaring below
        // narrows these peaks into sharp crests. Only x varies, so this is a one-dimensional
        // profile.
        float n = 1 - fabsf(ValueNoise(x, 0.5f, seed + uint32_t(i) * 57u) * 2 - 1);
        sum += amp * n * n;
        norm += amp;
        amp *= 0.5f;
        x *= 2.1f;
    }
    return sum / norm;
}

// ---------------------------------------------------------------- sky and land

struct Stop {
    float t;
    Rgb colour;
};

// Piecewise colour ramp: below the first stop or beyond the last, the end colour; between stops
// i-1 and i, a smoothstep blend. Stops are expected non-empty and in increasing t. Example from
// the title sky: t = 0.735 lies halfway between 0.55 and 0.92, u = 0.5, Smooth keeps 0.5, and the
// result is the midpoint colour.
Rgb Gradient(const std::vector<Stop>& stops, float t) {
    if (t <= stops.front().t) return stops.front().colour;
    for (size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].t) {
            float u = (t - stops[i - 1].t) / (stops[i].t - stops[i - 1].t);
            return Mix(stops[i - 1].colour, stops[i].colour, Smooth(0, 1, u));
        }
    return stops.back().colour;
}

void PaintSky(Canvas& c, const std::vector<Stop>& stops, float horizonY) {
    for (int y = 0; y < H; ++y) {
        // Dividing by horizonY puts the last stop on the horizon row; rows below it (t > 1) all
        // take the last colour, to be covered by water or land later. With horizonY 322, row 161
        // samples t = 0.5.
        Rgb colour = Gradient(stops, float(y) / horizonY);
        for (int x = 0; x < W; ++x) c.At(x, y) = colour;
    }
}

// A soft glow plus a disc with a bright core.
void PaintSun(Canvas& c, float cx, float cy, float radius, Rgb core, Rgb glow, float glowSize,
              float glowStrength) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float dx = float(x) - cx, dy = float(y) - cy;
            float d = sqrtf(dx * dx + dy * dy);
            Rgb& p = c.At(x, y);
            // The glow is added rather than blended; it equals glowStrength at the centre and
            // falls by a factor e every glowSize pixels.
            p = p + glow * (glowStrength * expf(-d / glowSize));
            // Disc coverage is 1 inside radius - 0.5 and 0 beyond radius + 0.5, a one-pixel
            // anti-aliased rim; at d = radius it is 0.5.
            p = Mix(p, core, Clamp01(radius - d + 0.5f));
        }
}

void PaintClouds(Canvas& c, float top, float bottom, Rgb lit, Rgb shade, float cover,
                 uint32_t seed) {
    for (int y = int(top); y < int(bottom); ++y) {
        // Fades the cloud layer in over its first 30 rows and out over its last 40, so the band
        // has no hard top or bottom.
        float band = Smooth(top, top + 30, float(y)) * (1 - Smooth(bottom - 40, bottom, float(y)));
        for (int x = 0; x < W; ++x) {
            float n = Fbm(float(x) / 170.0f, float(y) / 38.0f, seed, 5);
            // Density below cover leaves clear sky and above cover + 0.22 is full cloud, so a
            // higher cover means fewer clouds.
            float a = Smooth(cover, cover + 0.22f, n) * band;
            if (a <= 0) continue;
            // Lighter on top: compare with the density a little higher up.
            float above = Fbm(float(x) / 170.0f, float(y - 6) / 38.0f, seed, 5);
            // Where the density here exceeds the density 6 rows up, the pixel lies near an upper
            // edge and comes out lighter; the factor 6 spreads small differences over the whole
            // shade-to-lit range.
            float light = Clamp01(0.6f + (n - above) * 6);
            // Alpha is capped at 0.9, so some sky shows through even the thickest cloud.
            c.Blend(x, y, Mix(shade, lit, light), a * 0.9f);
        }
    }
}

// A layer of land whose top edge is ridge[x]; the colour runs from `top` at the ridge to
// `bottom` `depth` pixels below it, mottled by noise and blended towards `haze`.
void PaintLand(Canvas& c, const std::vector<float>& ridge, Rgb top, Rgb bottom, float depth,
               Rgb haze, float hazeAmount, float mottle, uint32_t seed) {
    for (int x = 0; x < W; ++x) {
        // Columns whose ridge lies above the top start at row 0; a ridge at or below H paints
        // nothing in that column. ridge must hold W values.
        int y0 = int(floorf(ridge[size_t(x)]));
        if (y0 < 0) y0 = 0;
        for (int y = y0; y < H; ++y) {
            // Anti-aliased edge: the row straddling the ridge gets the fraction below it, e.g.
            // ridge 100.3 gives row 100 a coverage of 0.2 and row 101 full coverage.
            float cover = Clamp01(float(y) + 0.5f - ridge[size_t(x)]);
            if (cover <= 0) continue;
            // t reaches 1 depth pixels below the ridge and stays there.
            float t = Clamp01((float(y) - ridge[size_t(x)]) / depth);
            Rgb colour = Mix(top, bottom, t);
            float n = Fbm(float(x) / 23.0f, float(y) / 9.0f, seed, 3);
            // Fbm varies about 0.5, so brightness is scaled by up to ±mottle/2.
            colour = colour * (1 + (n - 0.5f) * mottle);
            colour = Mix(colour, haze, hazeAmount);
            c.Blend(x, y, colour, cover);
        }
    }
}

// Smaller y is higher on screen, so the ridge lies between base - amplitude and base; scale is the
// number of pixels per noise cell.
std::vector<float> Ridge(float base, float amplitude, float scale, uint32_t seed, int octaves) {
    std::vector<float> r(W);
    for (int x = 0; x < W; ++x)
        r[size_t(x)] = base - amplitude * Fbm(float(x) / scale, 0.5f, seed, octaves);
    return r;
}

// Still water from waterY down: the picture above mirrored, darkened and broken up by
// horizontal ripples; sparkle near the sun's column.
void PaintWater(Canvas& c, float waterY, Rgb tint, float tintAmount, float sunX, Rgb sparkle,
                uint32_t seed) {
    // The copy makes the reflection read the unchanged picture; reading c directly would pick up
    // rows already replaced by water.
    Canvas above = c;
    for (int y = int(ceilf(waterY)); y < H; ++y) {
        float depth = float(y) - waterY;
        // Ripples grow longer and shift further with distance below the water line, so near water
        // looks coarser than far water.
        float stretch = 1 + depth * 0.02f;
        for (int x = 0; x < W; ++x) {
            float ripple = Fbm(float(x) / (60.0f * stretch), depth / (2.0f + depth * 0.08f), seed, 3);
            int sx = x + int(lrintf((ripple - 0.5f) * (4 + depth * 0.1f)));
            // Mirror row: sy = 2 * waterY - y, e.g. waterY 322 and y 330 reflect row 314; the
            // ripple noise shifts the source across and up or down, and Get clamps any source
            // outside the picture.
            int sy = int(lrintf(2 * waterY - float(y) - (ripple - 0.5f) * depth * 0.12f));
            // The reflection is darkened to 82% before being mixed towards the tint.
            Rgb colour = Mix(above.Get(sx, sy) * 0.82f, tint, tintAmount);
            // Bright horizontal streaks wherever the ripple noise is high.
            float streak = Smooth(0.55f, 0.75f, ripple);
            colour = colour + Rgb{0.05f, 0.06f, 0.07f} * streak;
            // Glitter is strongest in the sun's column and spreads wider with depth, falling off
            // as a Gaussian in dxs.
            float dxs = fabsf(float(x) - sunX) / (30 + depth * 0.9f);
            float glitter = Smooth(0.62f, 0.8f, ripple) * expf(-dxs * dxs);
            colour = colour + sparkle * glitter;
            // A final mix towards a darker tint grows with depth and would be complete 400 rows
            // down; in the title scene the last row is 157 rows below the line, a share of about
            // 0.39.
            c.At(x, y) = Mix(colour, tint * 0.6f, Clamp01(depth / 400));
        }
    }
}

// Colours and haze of one mountain range; all peaks of a range share one look.
struct MountainLook {
    Rgb litRock, shadeRock, litSnow, shadeSnow;
    Rgb haze;
    float hazeTop, hazeBottom;  // haze share at the crest and at baseY
    float snowDepth;            // how far below a peak the snow reaches
};

// One peak with its apex at (px, topY), flanks falling at the given slopes down to baseY.
// Gullies run down from the apex; the flank towards the light (lightFromRight) is bright.
void PaintPeak(Canvas& c, float px, float topY, float slopeLeft, float slopeRight, float baseY,
               const MountainLook& look, float lightFromRight, uint32_t seed) {
    // Horizontal reach of both flanks at baseY plus a 2-pixel margin for the jagged edge, clipped
    // to the picture. E.g. the title peak at x 180 with apex 175, slopes 0.8 and 0.7 and base 300:
    // 125 / 0.8 = 156.25 and 125 / 0.7 ≈ 178.6 give columns 21 to 360.
    int x0 = int(px - (baseY - topY) / slopeLeft) - 2, x1 = int(px + (baseY - topY) / slopeRight) + 2;
    if (x0 < 0) x0 = 0;
    if (x1 > W - 1) x1 = W - 1;
    for (int x = x0; x <= x1; ++x) {
        float dx = float(x) + 0.5f - px;
        float away = fabsf(dx);
        // Shifts the crest by between -11.7 and +14.3 pixels; the factor Clamp01(away / 40) is 0
        // at the apex and full from 40 pixels out, so the apex itself stays at topY.
        float jag = (RidgedFbm(float(x) / 45.0f, seed, 4) - 0.45f) * 26 * Clamp01(away / 40);
        // Each flank drops its slope in pixels per column away from the apex.
        float crest = topY + (dx < 0 ? -dx * slopeLeft : dx * slopeRight) + jag;
        for (int y = int(floorf(crest)); y < int(baseY); ++y) {
            if (y < 0) continue;
            // Anti-aliased crest times a fade over the last 6 rows above baseY, so the peak melts
            // into whatever is painted below it.
            float cover = Clamp01(float(y) + 0.5f - crest) * Clamp01((baseY - float(y)) / 6);
            float down = float(y) + 0.5f - topY;
            // Angle around a point 20 pixels above the apex; noise sampled along it forms streaks
            // radiating down from the summit, the gullies.
            float angle = atan2f(dx, down + 20);
            float n = Fbm(angle * 14.0f, down / 70.0f, seed + 7, 4);
            float fine = Fbm(angle * 60.0f, down / 25.0f, seed + 9, 3);
            // lightFromRight is the brightness share of the right flank; the left flank gets the
            // rest.
            float side = dx > 0 ? lightFromRight : 1 - lightFromRight;
            float light = Clamp01(0.2f + 0.6f * side + (n - 0.5f) * 0.9f + (fine - 0.5f) * 0.5f);
            // The snow reaches between 0.5 and 1.5 times snowDepth below the apex, varying from
            // gully to gully.
            float snowLine = look.snowDepth * (0.5f + 1.0f * Fbm(angle * 9.0f, down / 40.0f, seed + 11, 3));
            // The reversed edges make this 1 above snowLine - 12 and 0 beyond snowLine;
            // subtracting 0.3 of the depth below the local crest pulls the snow further down the
            // flank.
            float snow = Smooth(snowLine, snowLine - 12, down - (float(y) - crest) * 0.3f);
            Rgb rock = Mix(look.shadeRock, look.litRock, light);
            Rgb ice = Mix(look.shadeSnow, look.litSnow, Clamp01(light * 1.2f));
            Rgb colour = Mix(rock, ice, snow);
            // The haze share runs from hazeTop at the apex row to hazeBottom at baseY.
            float hz = look.hazeTop + (look.hazeBottom - look.hazeTop) * Clamp01((float(y) - topY) / (baseY - topY));
            c.Blend(x, y, Mix(colour, look.haze, hz), cover);
        }
    }
}

// A conifer of the given height standing at (x, baseY), lit from the left or the right.
void PaintConifer(Canvas& c, float x, float baseY, float height, Rgb colour, float lightFromRight,
                  uint32_t seed) {
    // The crown's base is about half as wide as the tree is tall: half width 0.24 of the height.
    float halfWidth = height * 0.24f;
    // Rows from just above the tip to 8% of the height below the base, where the trunk ends.
    int y0 = int(baseY - height) - 1, y1 = int(baseY + height * 0.08f) + 1;
    for (int y = y0; y <= y1; ++y) {
        float t = (baseY - float(y)) / height;  // 0 at the base, 1 at the tip
        for (int px = int(x - halfWidth) - 1; px <= int(x + halfWidth) + 1; ++px) {
            float dx = float(px) + 0.5f - x;
            float a = 0;
            if (t >= 0.1f && t <= 1) {
                // Tiers of branches, wider at the bottom of each tier.
                float tier = (t - 0.1f) * 4.0f;
                // (t - 0.1) * 4 gives 3.6 tiers between t = 0.1 and the tip; within is 0 at the
                // bottom of a tier and approaches 1 at its top.
                float within = tier - floorf(tier);
                // The width shrinks linearly to the tip and, inside each tier, from 1.15 to 0.7 of
                // that; the 0.3 keeps the tip at least a hairline wide.
                float w = halfWidth * (1 - t) * (0.7f + 0.45f * (1 - within)) + 0.3f;
                // Each tier gets its own width factor between 0.9 and 1.1, the same for every row
                // and column of that tier.
                w *= 0.9f + 0.2f * Rand(int(floorf(tier)), 0, seed);
                a = Clamp01(w - fabsf(dx) + 0.5f);
                // Position across the branch from -1 to 1, flipped when lit from the left, so the
                // lit side is up to 35% brighter and the other side darker; the lower part of each
                // tier is brighter as well.
                float side = dx / (w + 0.01f) * (lightFromRight * 2 - 1);
                Rgb shaded = colour * (0.8f + 0.35f * side + 0.15f * (1 - within));
                c.Blend(px, y, shaded, a);
            } else if (t > -0.08f && t < 0.1f && fabsf(dx) < height * 0.035f + 0.6f) {
                // Silhouettes get a dark trunk, sunlit trees a brown one.
                float bright = Clamp01((colour.r + colour.g + colour.b) / 0.6f);
                c.Blend(px, y, Rgb{0.2f, 0.13f, 0.08f} * bright, 1);
            }
        }
    }
}

// A rounded broadleaf tree: a shaded ball on a short trunk.
void PaintRoundTree(Canvas& c, float x, float baseY, float size, Rgb colour, float lightX,
                    uint32_t seed) {
    // Crown centre 1.1 size above the base with radius 0.65 size, so the crown ends 0.45 size
    // above the ground and a piece of trunk shows.
    float cy = baseY - size * 1.1f, r = size * 0.65f;
    for (int y = int(cy - r) - 2; y <= int(baseY) + 1; ++y)
        for (int px = int(x - r) - 2; px <= int(x + r) + 2; ++px) {
            float dx = float(px) + 0.5f - x, dy = float(y) + 0.5f - cy;
            // Edge noise moves the outline by up to a quarter of r either way, breaking the circle
            // into a leafy shape.
            float wobble = (Fbm(float(px) / 3.0f, float(y) / 3.0f, seed, 2) - 0.5f) * r * 0.5f;
            // Weighting dy by 1.2 squashes the crown vertically.
            float d = sqrtf(dx * dx + dy * dy * 1.2f) + wobble;
            float a = Clamp01(r - d + 0.5f);
            if (a > 0) {
                // The sign of lightX sets the lit side (1 lights the right); -dy brightens the
                // top.
                float light = Clamp01(0.55f + (dx * lightX - dy) / (2.5f * r));
                c.Blend(px, y, colour * (0.65f + 0.6f * light), a);
            } else if (fabsf(dx) < size * 0.08f + 0.5f && float(y) > cy) {
                c.Blend(px, y, Rgb{0.25f, 0.17f, 0.1f}, 1);
            }
        }
}

// ---------------------------------------------------------------- lettering

// Capital letters drawn as strokes in a box one unit high (y down): polylines separated by
// '|', each a list of "x,y" points and arcs "A(cx,cy,rx,ry,from,to)" in degrees, counter-
// clockwise for increasing angles.
struct Glyph {
    char ch;
    // Advance width in cap heights; zero for letters made of one vertical stroke, so only the
    // letter gap separates them.
    float width;
    const char* strokes;
};

// Characters not listed here get no strokes; LayoutText leaves 0.3 cap heights of space for them.
const Glyph glyphs[] = {
    {'A', 0.72f, "0,1 0.36,0 0.72,1 | 0.14,0.64 0.58,0.64"},
    {'B', 0.62f, "0,1 0,0 0.36,0 A(0.36,0.25,0.22,0.25,90,-90) 0,0.5 | 0.38,0.5 A(0.38,0.75,0.24,0.25,90,-90) 0,1"},
    {'C', 0.72f, "A(0.4,0.5,0.4,0.5,48,312)"},
    {'D', 0.68f, "0,0 0,1 0.3,1 A(0.3,0.5,0.38,0.5,-90,90) 0,0"},
    {'E', 0.58f, "0.58,0 0,0 0,1 0.58,1 | 0,0.5 0.46,0.5"},
    {'F', 0.56f, "0.56,0 0,0 0,1 | 0,0.5 0.44,0.5"},
    {'G', 0.78f, "A(0.4,0.5,0.4,0.5,48,360) | 0.8,0.56 0.46,0.56"},
    {'H', 0.64f, "0,0 0,1 | 0.64,0 0.64,1 | 0,0.5 0.64,0.5"},
    {'I', 0.0f, "0,0 0,1"},
    {'J', 0.46f, "0.46,0 0.46,0.74 A(0.23,0.74,0.23,0.26,0,-180)"},
    {'K', 0.62f, "0,0 0,1 | 0.62,0 0,0.62 | 0.2,0.46 0.64,1"},
    {'L', 0.52f, "0,0 0,1 0.52,1"},
    {'M', 0.82f, "0,1 0,0 0.41,0.66 0.82,0 0.82,1"},
    {'N', 0.66f, "0,1 0,0 0.66,1 0.66,0"},
    {'O', 0.82f, "A(0.41,0.5,0.41,0.5,0,360)"},
    {'P', 0.6f, "0,1 0,0 0.34,0 A(0.34,0.27,0.26,0.27,90,-90) 0,0.54"},
    {'Q', 0.82f, "A(0.41,0.5,0.41,0.5,0,360) | 0.5,0.72 0.84,1.04"},
    {'R', 0.62f, "0,1 0,0 0.34,0 A(0.34,0.27,0.26,0.27,90,-90) 0,0.54 | 0.3,0.54 0.64,1"},
    {'S', 0.64f, "A(0.32,0.25,0.3,0.25,28,270) A(0.32,0.75,0.32,0.25,90,-152)"},
    {'T', 0.7f, "0,0 0.7,0 | 0.35,0 0.35,1"},
    {'U', 0.64f, "0,0 0,0.64 A(0.32,0.64,0.32,0.36,180,360) 0.64,0"},
    {'V', 0.72f, "0,0 0.36,1 0.72,0"},
    {'W', 0.94f, "0,0 0.22,1 0.47,0.32 0.72,1 0.94,0"},
    {'X', 0.66f, "0,0 0.66,1 | 0.66,0 0,1"},
    {'Y', 0.7f, "0,0 0.35,0.52 0.7,0 | 0.35,0.52 0.35,1"},
    {'Z', 0.62f, "0,0 0.62,0 0,1 0.62,1"},
    {'.', 0.0f, "0,1 0,1"},
    {'-', 0.4f, "0,0.56 0.4,0.56"},
    {'!', 0.0f, "0,0 0,0.68 | 0,1 0,1"},
    {' ', 0.3f, ""},
};

// Linear search; returns the first entry for ch, or nullptr.
const Glyph* FindGlyph(char ch) {
    for (const Glyph& g : glyphs)
        if (g.ch == ch) return &g;
    return nullptr;
}

// One stroke centre line from (x0, y0) to (x1, y1) in pixels.
struct Segment {
    float x0, y0, x1, y1;
};

// Polylines of a glyph in glyph units.
std::vector<std::vector<std::pair<float, float>>> GlyphLines(const Glyph& g) {
    // Starts with one empty polyline so points before any '|' have somewhere to go; a glyph with
    // no strokes returns that single empty line.
    std::vector<std::vector<std::pair<float, float>>> lines(1);
    const char* s = g.strokes;
    while (*s) {
        if (*s == ' ') {
            ++s;
        } else if (*s == '|') {
            lines.emplace_back();
            ++s;
        } else if (*s == 'A') {
            float cx, cy, rx, ry, a0, a1;
            int used = 0;
            // %n stores how many characters the arc used, so the cursor can skip them; a malformed
            // arc ends parsing and keeps what was read so far.
            if (sscanf(s, "A(%f,%f,%f,%f,%f,%f)%n", &cx, &cy, &rx, &ry, &a0, &a1, &used) != 6)
                break;
            // Roughly one point every 7.5 degrees and at least three points: a full turn gives 50
            // steps, 51 points.
            int steps = int(fabsf(a1 - a0) / 7.5f) + 2;
            for (int i = 0; i <= steps; ++i) {
                float a = (a0 + (a1 - a0) * float(i) / float(steps)) * 3.14159265f / 180.0f;
                // y is subtracted because the box runs downward while angles turn
                // counter-clockwise; an arc from 90 to -90 therefore runs from the top through the
                // right side to the bottom.
                lines.back().push_back({cx + rx * cosf(a), cy - ry * sinf(a)});
            }
            s += used;
        } else {
            float x, y;
            int used = 0;
            // Anything else must be an "x,y" pair; otherwise parsing stops.
            if (sscanf(s, "%f,%f%n", &x, &y, &used) != 2) break;
            lines.back().push_back({x, y});
            s += used;
        }
    }
    return lines;
}

// Stroke centre lines of a line of text in pixels; (centreX, top) places it, capHeight
// sizes it, gap is the space between letters in units of the cap height.
std::vector<Segment> LayoutText(const std::string& text, float centreX, float top,
                                float capHeight, float gap, float slant = 0) {
    // Total width in cap heights, for centring: glyph widths plus the gaps between glyphs, none
    // after the last. The six-letter title gives 3.88 + 5 × 0.34 = 5.58, so at cap height 90 the
    // line is 502.2 pixels wide and starts at 320 - 251.1 = 68.9.
    float total = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = FindGlyph(text[i]);
        total += (g ? g->width : 0.3f) + (i + 1 < text.size() ? gap : 0);
    }
    std::vector<Segment> out;
    float pen = centreX - total * capHeight / 2;
    for (char ch : text) {
        const Glyph* g = FindGlyph(ch);
        if (!g) {
            pen += (0.3f + gap) * capHeight;
            continue;
        }
        for (const auto& line : GlyphLines(*g)) {
            // A polyline of n points yields n - 1 segments, a single point yields one zero-length
            // segment so it still draws as a dot, and an empty polyline yields none.
            for (size_t i = 0; i + 1 < line.size() || (line.size() == 1 && i == 0); ++i) {
                auto a = line[i];
                auto b = line.size() == 1 ? line[0] : line[i + 1];
                // Slant shears the glyph: x moves right by slant × (1 - y), so tops lean right by
                // slant cap heights while the baseline stays put.
                out.push_back({pen + (a.first + slant * (1 - a.second)) * capHeight,
                               top + a.second * capHeight,
                               pen + (b.first + slant * (1 - b.second)) * capHeight,
                               top + b.second * capHeight});
                if (line.size() == 1) break;
            }
        }
        pen += (g->width + gap) * capHeight;
    }
    return out;
}

// Distance in pixels from every pixel centre to the nearest stroke (1e9 far away).
std::vector<float> StrokeDistance(const std::vector<Segment>& segments, float reach) {
    // 1e9 marks pixels beyond the reach of every stroke.
    std::vector<float> d(size_t(W) * H, 1e9f);
    for (const Segment& s : segments) {
        // Only a box around each segment, grown by reach and clipped to the picture, is scanned,
        // so the cost follows the strokes rather than the whole picture.
        int x0 = int(floorf(fminf(s.x0, s.x1) - reach)), x1 = int(ceilf(fmaxf(s.x0, s.x1) + reach));
        int y0 = int(floorf(fminf(s.y0, s.y1) - reach)), y1 = int(ceilf(fmaxf(s.y0, s.y1) + reach));
        if (x0 < 0) x0 = 0;
        if (y0 < 0) y0 = 0;
        if (x1 > W - 1) x1 = W - 1;
        if (y1 > H - 1) y1 = H - 1;
        float vx = s.x1 - s.x0, vy = s.y1 - s.y0;
        float len2 = vx * vx + vy * vy;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                float px = float(x) + 0.5f - s.x0, py = float(y) + 0.5f - s.y0;
                // Projects the pixel onto the segment and clamps to its ends, so the distance is
                // to the segment rather than its infinite line; a zero-length segment measures to
                // its point.
                float t = len2 > 0 ? Clamp01((px * vx + py * vy) / len2) : 0;
                float ex = px - vx * t, ey = py - vy * t;
                float dist = sqrtf(ex * ex + ey * ey);
                float& cell = d[size_t(y) * W + size_t(x)];
                // Keeps the minimum over all segments.
                if (dist < cell) cell = dist;
            }
    }
    return d;
}

// Effects whose alpha, width or depth is zero are skipped by PaintText.
struct TextStyle {
    float halfWidth = 3;           // stroke half width in pixels
    Rgb fillTop{1, 1, 1};          // fill colour at the top of the letters ...
    Rgb fillBottom{1, 1, 1};       // ... and at the bottom
    float top = 0, capHeight = 1;  // for the fill gradient
    float rounding = 0.3f;         // how much the stroke centre is lighter than its edge
    float outline = 0;             // dark outline width in pixels
    Rgb outlineColour{0, 0, 0};
    int extrude = 0;  // depth of a solid extrusion towards the lower right
    Rgb extrudeColour{0, 0, 0};
    float shadowOffset = 0, shadowBlur = 4, shadowAlpha = 0;
    float glow = 0;  // size of a soft light halo
    Rgb glowColour{1, 1, 1};
    float glowAlpha = 0;
};

// Lookups outside the picture count as far away, so the shifted reads of shadow and extrusion draw
// nothing past the border.
float At(const std::vector<float>& d, int x, int y) {
    if (x < 0 || y < 0 || x >= W || y >= H) return 1e9f;
    return d[size_t(y) * W + size_t(x)];
}

void PaintText(Canvas& c, const std::vector<Segment>& segments, const TextStyle& s) {
    // The distance field must reach as far as any effect reads; a shorter reach would cut glow and
    // shadow off with a hard edge.
    float reach = s.halfWidth + s.outline + s.shadowBlur + s.glow + 2;
    std::vector<float> d = StrokeDistance(segments, reach);
    float edge = s.halfWidth + s.outline;
    // Per pixel the layers are blended back to front: glow, shadow, extrusion, outline, fill.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (s.glowAlpha > 0) {
                // Distance past the stroke edge; the glow falls smoothly from glowAlpha at the
                // edge to 0 at glow pixels out.
                float g = At(d, x, y) - s.halfWidth;
                if (g < s.glow) c.Blend(x, y, s.glowColour, s.glowAlpha * (1 - Smooth(0, s.glow, g)));
            }
            if (s.shadowAlpha > 0) {
                int o = int(s.shadowOffset);
                // Reading the field up and to the left moves the shadow down and right by
                // shadowOffset; its alpha is full shadowBlur pixels inside the outer edge and zero
                // shadowBlur pixels outside it.
                float g = At(d, x - o, y - o) - edge;
                c.Blend(x, y, Rgb{0, 0, 0}, s.shadowAlpha * (1 - Smooth(-s.shadowBlur, s.shadowBlur, g)));
            }
            // Deepest copy first so nearer copies cover it; copy k is shifted k / 2 right (integer
            // division) and k down, e.g. extrude 7 puts the deepest at (3, 7), and darkened to 1 -
            // 0.4 k / extrude, which is 0.6 for the deepest.
            for (int k = s.extrude; k >= 1; --k) {
                float g = At(d, x - k / 2, y - k);
                float a = Clamp01(edge - g + 0.5f);
                if (a > 0) c.Blend(x, y, s.extrudeColour * (1 - 0.4f * float(k) / float(s.extrude)), a);
            }
            float dist = At(d, x, y);
            // The outline is a full silhouette out to halfWidth + outline; the fill then covers
            // all of it but the outer ring.
            if (s.outline > 0) c.Blend(x, y, s.outlineColour, Clamp01(edge - dist + 0.5f));
            float a = Clamp01(s.halfWidth - dist + 0.5f);
            if (a > 0) {
                // The fill gradient spans the cap height from style.top.
                float t = Clamp01((float(y) - s.top) / s.capHeight);
                // Rounding brightens the stroke centre by rounding / 2 and darkens its edge by the
                // same amount: with 0.45 the factor runs from 1.225 to 0.775.
                float r = dist / s.halfWidth;
                Rgb fill = Mix(s.fillTop, s.fillBottom, t) * (1 + s.rounding * (0.5f - r * r));
                c.Blend(x, y, fill, a);
            }
        }
}

// The style is taken by value, so filling in top and capHeight leaves the caller's copy unchanged.
void PaintLine(Canvas& c, const std::string& text, float centreX, float top, float capHeight,
               float gap, TextStyle style, float slant = 0) {
    style.top = top;
    style.capHeight = capHeight;
    PaintText(c, LayoutText(text, centreX, top, capHeight, gap, slant), style);
}

// Strokes of constant width (the helicopter silhouette).
void PaintStrokes(Canvas& c, const std::vector<Segment>& segments, float halfWidth, Rgb colour) {
    // The same one-pixel anti-aliasing as the text fill, in a single flat colour.
    std::vector<float> d = StrokeDistance(segments, halfWidth + 2);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) c.Blend(x, y, colour, Clamp01(halfWidth - d[size_t(y) * W + size_t(x)] + 0.5f));
}

// ---------------------------------------------------------------- output

// Ordered dithering hides the steps of the 32 levels per channel in the gradients.
std::vector<uint16_t> To555(const Canvas& c) {
    // Ordered-dither thresholds for a 4×4 tile, indexed by the low two bits of x and y.
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::vector<uint16_t> out(size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Thresholds run from 1/32 to 31/32. A channel of 0.5 becomes 15.5 + threshold: the 8
            // cells with thresholds below 0.5 give 15 and the other 8 give 16, averaging to the
            // exact value.
            float threshold = (float(bayer[y & 3][x & 3]) + 0.5f) / 16.0f;
            Rgb p = c.px[size_t(y) * W + size_t(x)];
            auto level = [threshold](float v) {
                int l = int(floorf(Clamp01(v) * 31.0f + threshold));
                // The cap handles v = 1 with a high threshold, which would otherwise give 32.
                return uint16_t(l > 31 ? 31 : l);
            };
            // Red in bits 10-14, green in 5-9, blue in 0-4; bit 15 stays zero.
            out[size_t(y) * W + size_t(x)] =
                uint16_t((level(p.r) << 10) | (level(p.g) << 5) | level(p.b));
        }
    return out;
}

// ---------------------------------------------------------------- the four pictures

// Morning over a lake between wooded hills, with the name in large gold letters.
Canvas TitleScene() {
    Canvas c;
    // The water line also serves as the sky's horizon, so the last sky colour meets the water.
    const float waterY = 322;
    // clang-format off
    PaintSky(c, {{0, {0.13f, 0.3f, 0.62f}}, {0.55f, {0.4f, 0.62f, 0.88f}}, {0.92f, {0.86f, 0.86f, 0.84f}},
                 {1, {0.98f, 0.9f, 0.74f}}}, waterY);
    // clang-format on
    PaintSun(c, 545, 196, 20, {1.0f, 0.98f, 0.9f}, {1.0f, 0.85f, 0.6f}, 70, 0.45f);
    // Layers are painted back to front; each later layer covers the earlier ones.
    PaintClouds(c, 20, 230, {1, 0.99f, 0.97f}, {0.66f, 0.7f, 0.8f}, 0.52f, 11);

    const Rgb haze{0.78f, 0.82f, 0.86f};
    // clang-format off
    const MountainLook alps{{0.58f, 0.6f, 0.66f}, {0.26f, 0.32f, 0.46f}, {1, 1, 1}, {0.66f, 0.74f, 0.88f},
                            haze, 0.25f, 0.6f, 42};
    // Each row holds apex x, apex y, left slope and right slope; all peaks share base 300 and
    // light from the right.
    const float peaks[][4] = {{60, 205, 0.75f, 0.9f},  {180, 175, 0.8f, 0.7f},  {300, 215, 0.9f, 1.0f},
                              {400, 168, 0.7f, 0.85f}, {610, 190, 0.8f, 0.7f}, {250, 236, 0.8f, 0.8f},
                              {500, 238, 0.9f, 0.7f}};
    // clang-format on
    for (int i = 0; i < 7; ++i)
        PaintPeak(c, peaks[i][0], peaks[i][1], peaks[i][2], peaks[i][3], 300, alps, 0.85f, uint32_t(21 + i));
    // The mid hills lie between rows 272 and 318.
    std::vector<float> mid = Ridge(318, 46, 120, 31, 5);
    PaintLand(c, mid, {0.3f, 0.45f, 0.38f}, {0.36f, 0.48f, 0.44f}, 40, haze, 0.25f, 0.3f, 32);
    for (int i = 0; i < 120; ++i) {
        // Trees are scattered with the hash instead of a stateful generator, so index i always
        // gives the same tree; the second coordinates 1, 2 and 3 decorrelate position, depth and
        // height.
        float x = Rand(i, 1, 33) * W;
        float y = mid[size_t(x)] + 2 + Rand(i, 2, 33) * 10;
        // Trees whose base would fall into the water are skipped.
        if (y < waterY - 1) PaintConifer(c, x, y, 6 + Rand(i, 3, 33) * 6, {0.16f, 0.3f, 0.24f}, 1, uint32_t(i));
    }
    // The water reflects everything painted so far, so the distant layers come before it and the
    // near slopes and shore after it.
    PaintWater(c, waterY, {0.1f, 0.3f, 0.36f}, 0.25f, 548, {0.7f, 0.6f, 0.4f}, 41);

    // The two sides of the valley and the near shore.
    std::vector<float> left(W), right(W), shore(W);
    for (int x = 0; x < W; ++x) {
        float fx = float(x);
        float n = Fbm(fx / 60.0f, 0.3f, 51, 4);
        // The left slope is at row 300 at the left edge and drops to row 540, below the picture,
        // at x 330; the right slope mirrors it, leaving the middle open.
        left[size_t(x)] = 300 + 240 * powf(fx / 330.0f, 1.7f) + 18 * n;
        right[size_t(x)] = 292 + 260 * powf((W - fx) / 300.0f, 1.8f) + 16 * n;
        // The shore lies around rows 446 to 460 and is raised by up to 10 rows between about x 250
        // and 600.
        shore[size_t(x)] = 446 + 14 * Fbm(fx / 40.0f, 0.7f, 53, 4) - 10 * Smooth(250, 420, fx) * (1 - Smooth(420, 600, fx));
    }
    PaintLand(c, left, {0.38f, 0.58f, 0.24f}, {0.2f, 0.36f, 0.14f}, 120, haze, 0.06f, 0.35f, 52);
    PaintLand(c, right, {0.42f, 0.6f, 0.26f}, {0.22f, 0.38f, 0.15f}, 120, haze, 0.04f, 0.35f, 54);
    for (int i = 0; i < 70; ++i) {
        bool onLeft = i % 2 == 0;
        // Even indices go to the left slope (x 0..260), odd ones to the right (x 380..640),
        // keeping the middle clear.
        float x = onLeft ? Rand(i, 4, 55) * 260 : 380 + Rand(i, 4, 55) * 260;
        const std::vector<float>& r = onLeft ? left : right;
        float base = r[size_t(x)] + 3 + Rand(i, 5, 55) * 40;
        if (base > H - 30) continue;
        // Size grows with depth below row 300, so nearer trees look larger; every fifth tree is
        // round, at 0.45 of that size.
        float size = 14 + (base - 300) * 0.18f + Rand(i, 6, 55) * 10;
        if (i % 5 == 0)
            PaintRoundTree(c, x, base, size * 0.45f, {0.3f, 0.5f, 0.18f}, 1, uint32_t(i));
        else
            PaintConifer(c, x, base, size, {0.13f, 0.3f, 0.15f}, 1, uint32_t(i));
    }
    PaintLand(c, shore, {0.24f, 0.42f, 0.14f}, {0.1f, 0.2f, 0.07f}, 40, haze, 0, 0.45f, 56);
    for (int i = 0; i < 14; ++i) {
        float x = Rand(i, 7, 57) * W;
        // Foreground conifers, 50 to 80 pixels tall, stand 30 rows below the shore line.
        PaintConifer(c, x, shore[size_t(x)] + 30, 50 + Rand(i, 8, 57) * 30, {0.08f, 0.2f, 0.1f}, 1, uint32_t(i + 100));
    }

    TextStyle title;
    title.halfWidth = 9.5f;
    title.fillTop = {1.0f, 0.95f, 0.66f};
    title.fillBottom = {0.96f, 0.58f, 0.16f};
    title.rounding = 0.45f;
    title.outline = 2.5f;
    title.outlineColour = {0.22f, 0.1f, 0.03f};
    title.extrude = 7;
    title.extrudeColour = {0.5f, 0.24f, 0.06f};
    title.shadowOffset = 11;
    title.shadowBlur = 9;
    title.shadowAlpha = 0.4f;
    // Cap height 90 from row 52 with a slant of 0.12; its width is traced at LayoutText.
    PaintLine(c, "OSTREL", 320, 52, 90, 0.34f, title, 0.12f);
    return c;
}

// Evening light on snowy mountains; the name and what the program is.
Canvas CreditsScene() {
    Canvas c;
    // The sky reaches its last colour at row 360.
    const float horizon = 360;
    // clang-format off
    PaintSky(c, {{0, {0.18f, 0.16f, 0.42f}}, {0.45f, {0.55f, 0.4f, 0.62f}}, {0.78f, {0.95f, 0.6f, 0.52f}},
                 {1, {1.0f, 0.82f, 0.52f}}}, horizon);
    // clang-format on
    PaintSun(c, 505, 250, 18, {1.0f, 0.95f, 0.8f}, {1.0f, 0.7f, 0.4f}, 90, 0.5f);
    PaintClouds(c, 150, 270, {1.0f, 0.75f, 0.62f}, {0.55f, 0.38f, 0.55f}, 0.56f, 12);

    // The range, lit from the low sun on the right; the farther peaks are hazier.
    const Rgb haze{0.62f, 0.42f, 0.52f};
    // clang-format off
    MountainLook back{{0.95f, 0.62f, 0.5f}, {0.42f, 0.3f, 0.45f}, {1.0f, 0.88f, 0.78f}, {0.62f, 0.56f, 0.78f},
                      haze, 0.35f, 0.7f, 60};
    // clang-format on
    MountainLook front = back;
    // The near peaks use the far look with less haze at the crest and snow reaching 80 instead of
    // 60 pixels down.
    front.hazeTop = 0.05f;
    front.hazeBottom = 0.5f;
    front.snowDepth = 80;
    // clang-format off
    const float farPeaks[][4] = {{40, 215, 0.7f, 0.8f}, {150, 190, 0.9f, 0.75f}, {330, 200, 0.8f, 0.9f},
                                 {560, 205, 0.7f, 0.8f}};
    // clang-format on
    for (int i = 0; i < 4; ++i)
        PaintPeak(c, farPeaks[i][0], farPeaks[i][1], farPeaks[i][2], farPeaks[i][3], 360, back, 0.9f, uint32_t(60 + i));
    // clang-format off
    const float nearPeaks[][4] = {{230, 172, 0.95f, 0.8f}, {420, 196, 0.75f, 1.0f}, {-20, 240, 1, 0.9f},
                                  {640, 232, 0.8f, 0.8f}};
    // clang-format on
    for (int i = 0; i < 4; ++i)
        PaintPeak(c, nearPeaks[i][0], nearPeaks[i][1], nearPeaks[i][2], nearPeaks[i][3], 380, front, 0.9f, uint32_t(70 + i));
    // The hills lie between rows 308 and 368.
    std::vector<float> hills = Ridge(368, 60, 110, 63, 5);
    PaintLand(c, hills, {0.26f, 0.22f, 0.3f}, {0.18f, 0.17f, 0.24f}, 60, haze, 0.25f, 0.3f, 64);
    for (int i = 0; i < 160; ++i) {
        float x = Rand(i, 1, 65) * W;
        // Bases fall 4 to 34 rows below the hill line.
        float base = hills[size_t(x)] + 4 + Rand(i, 2, 65) * 30;
        PaintConifer(c, x, base, 10 + Rand(i, 3, 65) * 10, {0.2f, 0.18f, 0.25f}, 1, uint32_t(i));
    }
    std::vector<float> meadow = Ridge(440, 40, 150, 66, 4);
    PaintLand(c, meadow, {0.5f, 0.45f, 0.22f}, {0.2f, 0.18f, 0.12f}, 70, haze, 0.05f, 0.4f, 67);
    for (int i = 0; i < 12; ++i) {
        // One tree per twelfth of the width, placed randomly inside its slot of about 53 pixels,
        // so the trees stay evenly spread.
        float x = (float(i) + Rand(i, 4, 68)) * W / 12.0f;
        PaintConifer(c, x, meadow[size_t(x)] + 40, 55 + Rand(i, 5, 68) * 40, {0.1f, 0.09f, 0.12f}, 1, uint32_t(i + 50));
    }

    TextStyle name;
    name.halfWidth = 6.5f;
    name.fillTop = {1.0f, 0.96f, 0.75f};
    name.fillBottom = {1.0f, 0.7f, 0.3f};
    name.rounding = 0.4f;
    name.outline = 2;
    name.outlineColour = {0.25f, 0.1f, 0.15f};
    name.extrude = 4;
    name.extrudeColour = {0.45f, 0.2f, 0.25f};
    name.shadowOffset = 7;
    name.shadowBlur = 7;
    name.shadowAlpha = 0.35f;
    PaintLine(c, "OSTREL", 320, 40, 62, 0.34f, name, 0.12f);

    TextStyle sub;
    sub.halfWidth = 2.3f;
    sub.fillTop = sub.fillBottom = {1.0f, 0.97f, 0.92f};
    sub.rounding = 0;
    sub.shadowOffset = 2;
    sub.shadowBlur = 3;
    sub.shadowAlpha = 0.45f;
    // Smaller plain letters with a tight shadow and no outline or extrusion.
    PaintLine(c, "A LANDSCAPE IN REAL TIME", 320, 128, 24, 0.3f, sub);

    TextStyle small = sub;
    small.halfWidth = 1.3f;
    small.fillTop = small.fillBottom = {0.95f, 0.88f, 0.8f};
    small.shadowOffset = 1;
    small.shadowBlur = 2;
    small.shadowAlpha = 0.6f;
    PaintLine(c, "FLY OVER HILLS AND VALLEYS", 320, 424, 13, 0.32f, small);
    PaintLine(c, "ESC QUITS  -  F SHOWS THE FRAME RATE", 320, 448, 13, 0.32f, small);
    return c;
}

// A shaded relief map of an island under a dark panel.
Canvas LoadingScene() {
    Canvas c;
    std::vector<float> height(size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The island term is 1 at (330, 240) and falls to 0 on an ellipse with half axes 330
            // and 250; beyond it goes negative.
            float dx = (float(x) - 330) / 330.0f, dy = (float(y) - 240) / 250.0f;
            float island = 1 - sqrtf(dx * dx + dy * dy);
            float n = Fbm(float(x) / 150.0f, float(y) / 150.0f, 71, 7);
            // Seven octaves of noise plus the island term; the sea level of 0.5 below then cuts
            // the coastline.
            height[size_t(y) * W + size_t(x)] = n * 0.9f + island * 0.45f - 0.05f;
        }
    const float sea = 0.5f;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float h = height[size_t(y) * W + size_t(x)];
            // Central differences, one-sided at the borders; hx and hy are the slopes used for
            // shading.
            float hx = height[size_t(y) * W + size_t(x < W - 1 ? x + 1 : x)] - height[size_t(y) * W + size_t(x > 0 ? x - 1 : x)];
            float hy = height[size_t(y < H - 1 ? y + 1 : y) * W + size_t(x)] - height[size_t(y > 0 ? y - 1 : y) * W + size_t(x)];
            Rgb colour;
            if (h < sea) {
                // 0 at the coast, 1 at 0.25 below sea level.
                float depth = Clamp01((sea - h) / 0.25f);
                colour = Mix(Rgb{0.3f, 0.62f, 0.7f}, Rgb{0.05f, 0.15f, 0.35f}, depth);
                // Swell lines along the coast.
                float wave = 0.5f + 0.5f * sinf((sea - h) * 260.0f);
                // The swell fades out with depth.
                colour = colour + Rgb{0.04f, 0.05f, 0.06f} * (wave * (1 - depth));
            } else {
                // t spans 0.45 of height above sea level; Gradient holds the last colour beyond
                // that.
                float t = (h - sea) / 0.45f;
                // clang-format off
                colour = Gradient({{0, {0.86f, 0.8f, 0.58f}}, {0.04f, {0.45f, 0.62f, 0.3f}}, {0.3f, {0.22f, 0.44f, 0.18f}},
                                   {0.55f, {0.5f, 0.46f, 0.3f}}, {0.75f, {0.55f, 0.5f, 0.46f}}, {0.9f, {0.95f, 0.96f, 0.98f}}}, t);
                // clang-format on
                float shade = Clamp01(0.7f + (-hx * 0.8f - hy * 0.6f) * 45.0f);
                // Light from the upper left: flat ground has shade 0.7 and keeps its colour (0.45
                // + 0.56 = 1.01), ground falling away from that light turns darker.
                colour = colour * (0.45f + 0.8f * shade);
                // Faint contour lines.
                float level = (h - sea) * 40.0f;
                // Fractional part of the height in steps of 1/40; the last tenth of each step is
                // darkened by up to 12%.
                float f = level - floorf(level);
                colour = colour * (1 - 0.12f * Smooth(0.9f, 1.0f, f));
            }
            float vx = (float(x) - 320) / 380.0f, vy = (float(y) - 240) / 300.0f;
            // Vignette: darkening grows between squared normalised distances 0.4 and 1.1, up to
            // 55% in the corners.
            colour = colour * (1 - 0.55f * Smooth(0.4f, 1.1f, vx * vx + vy * vy));
            c.At(x, y) = colour;
        }

    // Panel: rounded rectangle, translucent dark with a light rim.
    const float px0 = 150, px1 = 490, py0 = 198, py1 = 282, radius = 14;
    for (int y = int(py0) - 2; y <= int(py1) + 2; ++y)
        for (int x = int(px0) - 2; x <= int(px1) + 2; ++x) {
            // qx and qy are how far the pixel centre lies outside the rectangle shrunk by radius;
            // d is then the signed distance to the rounded rectangle, negative inside.
            float qx = fmaxf(fmaxf(px0 + radius - (float(x) + 0.5f), float(x) + 0.5f - (px1 - radius)), 0);
            float qy = fmaxf(fmaxf(py0 + radius - (float(y) + 0.5f), float(y) + 0.5f - (py1 - radius)), 0);
            float d = sqrtf(qx * qx + qy * qy) - radius;
            // Fill at 62% alpha, anti-aliased over one pixel around d = 0.
            c.Blend(x, y, Rgb{0.02f, 0.04f, 0.08f}, 0.62f * Clamp01(0.5f - d));
            // The rim peaks at d = -1, one pixel inside the edge, and fades to zero at d = 0 and d
            // = -2.
            c.Blend(x, y, Rgb{0.8f, 0.88f, 0.95f}, 0.7f * Clamp01(1 - fabsf(d + 1)));
        }
    TextStyle text;
    text.halfWidth = 3.2f;
    text.fillTop = {1, 1, 1};
    text.fillBottom = {0.75f, 0.88f, 1.0f};
    text.rounding = 0.2f;
    text.glow = 8;
    text.glowColour = {0.5f, 0.75f, 1.0f};
    text.glowAlpha = 0.25f;
    PaintLine(c, "LOADING...", 320, 216, 32, 0.3f, text);
    TextStyle small;
    small.halfWidth = 1.2f;
    small.fillTop = small.fillBottom = {0.78f, 0.85f, 0.92f};
    small.rounding = 0;
    PaintLine(c, "PREPARING THE LANDSCAPE", 320, 261, 11, 0.34f, small);
    return c;
}

// Dusk over the water, stars coming out, a helicopter on its way home.
Canvas FinalScene() {
    Canvas c;
    const float waterY = 330;
    // clang-format off
    PaintSky(c, {{0, {0.03f, 0.03f, 0.12f}}, {0.4f, {0.16f, 0.1f, 0.3f}}, {0.7f, {0.55f, 0.22f, 0.32f}},
                 {0.9f, {0.95f, 0.45f, 0.22f}}, {1, {1.0f, 0.66f, 0.3f}}}, waterY);
    // clang-format on
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < W; ++x) {
            // Rand exceeds 0.9985 for about 0.15% of pixels, which become stars in the top 240
            // rows.
            float r = Rand(x, y, 81);
            float fade = 1 - Smooth(60, 240, float(y));
            if (r > 0.9985f) {
                // b maps that top range onto 0..1, scaled by fade, which is 1 above row 60 and 0
                // at row 240.
                float b = (r - 0.9985f) / 0.0015f * fade;
                c.Blend(x, y, Rgb{1, 0.95f, 0.85f}, 0.4f + 0.6f * b);
                // Bright stars spill into the right and lower neighbours; Blend drops the one at x
                // + 1 = W.
                if (b > 0.7f) {
                    c.Blend(x + 1, y, Rgb{1, 0.95f, 0.85f}, 0.35f * b);
                    c.Blend(x, y + 1, Rgb{1, 0.95f, 0.85f}, 0.35f * b);
                }
            }
        }
    PaintSun(c, 320, 292, 30, {1.0f, 0.72f, 0.35f}, {1.0f, 0.45f, 0.2f}, 110, 0.55f);
    PaintClouds(c, 170, 290, {1.0f, 0.55f, 0.4f}, {0.3f, 0.12f, 0.25f}, 0.55f, 13);

    const Rgb haze{0.7f, 0.32f, 0.3f};
    std::vector<float> far = Ridge(318, 70, 160, 82, 5);
    for (int x = 0; x < W; ++x)
        far[size_t(x)] += 38 * Smooth(150, 290, float(x)) * (1 - Smooth(350, 490, float(x)));
    PaintLand(c, far, {0.36f, 0.17f, 0.3f}, {0.34f, 0.16f, 0.28f}, 50, haze, 0.3f, 0.08f, 83);
    std::vector<float> mid(W);
    for (int x = 0; x < W; ++x) {
        float fx = float(x);
        // valley is 1 between x 300 and 340, lowering the mid ridge by up to 60 rows there.
        float valley = Smooth(200, 300, fx) * (1 - Smooth(340, 450, fx));
        mid[size_t(x)] = 300 - 50 * Fbm(fx / 90.0f, 0.5f, 84, 5) + 60 * valley;
    }
    PaintLand(c, mid, {0.17f, 0.07f, 0.17f}, {0.14f, 0.06f, 0.14f}, 40, haze, 0.1f, 0.1f, 85);
    for (int i = 0; i < 90; ++i) {
        float x = Rand(i, 1, 86) * W;
        float base = mid[size_t(x)] + 3 + Rand(i, 2, 86) * 8;
        // Trees only on land above the water line.
        if (base < waterY) PaintConifer(c, x, base, 8 + Rand(i, 3, 86) * 8, {0.12f, 0.05f, 0.12f}, 1, uint32_t(i));
    }
    PaintWater(c, waterY, {0.08f, 0.05f, 0.16f}, 0.2f, 320, {0.9f, 0.55f, 0.25f}, 87);
    std::vector<float> shore(W);
    for (int x = 0; x < W; ++x) {
        float fx = float(x);
        // Lowers the shore by up to 50 rows between x 260 and 380, leaving the sun's reflection
        // open; the tree loop below also keeps x 200..440 clear.
        shore[size_t(x)] = 430 + 25 * Fbm(fx / 50.0f, 0.2f, 88, 4) + 50 * Smooth(150, 260, fx) * (1 - Smooth(380, 500, fx));
    }
    PaintLand(c, shore, {0.06f, 0.03f, 0.07f}, {0.03f, 0.02f, 0.04f}, 30, haze, 0, 0.2f, 89);
    for (int i = 0; i < 16; ++i) {
        float x = Rand(i, 4, 90) * W;
        if (x > 200 && x < 440) continue;
        PaintConifer(c, x, shore[size_t(x)] + 20, 45 + Rand(i, 5, 90) * 45, {0.05f, 0.025f, 0.06f}, 1, uint32_t(i + 30));
    }

    // The helicopter, nose to the left.
    const float hx = 478, hy = 158, s = 1.5f;
    // Maps helicopter coordinates, centred on (hx, hy) and scaled by s, to picture pixels.
    auto seg = [&](float x0, float y0, float x1, float y1) {
        return Segment{hx + x0 * s, hy + y0 * s, hx + x1 * s, hy + y1 * s};
    };
    const Rgb dark{0.05f, 0.03f, 0.08f};
    // Each PaintStrokes call builds its own distance field; the thick first stroke (half width
    // 9.75) is drawn before the thinner ones.
    PaintStrokes(c, {seg(-10, 0, 6, 1)}, 6.5f * s, dark);
    PaintStrokes(c, {seg(6, -1, 34, -4), seg(34, -4, 37, -10)}, 1.6f * s, dark);
    // clang-format off
    PaintStrokes(c, {seg(-32, -10, 30, -12), seg(0, -10, 0, -6), seg(-12, 9, 10, 9), seg(-6, 6, -6, 9),
                     seg(5, 6, 5, 9), seg(32, -12, 38, -4)},
                 0.8f * s, dark);
    // clang-format on

    TextStyle text;
    text.halfWidth = 3.6f;
    text.fillTop = {1.0f, 0.95f, 0.82f};
    text.fillBottom = {1.0f, 0.72f, 0.45f};
    text.rounding = 0.3f;
    text.glow = 14;
    text.glowColour = {1.0f, 0.55f, 0.35f};
    text.glowAlpha = 0.3f;
    text.shadowOffset = 3;
    text.shadowBlur = 4;
    text.shadowAlpha = 0.4f;
    PaintLine(c, "THANK YOU FOR FLYING", 320, 64, 31, 0.3f, text);
    TextStyle small;
    small.halfWidth = 1.5f;
    small.fillTop = small.fillBottom = {0.92f, 0.78f, 0.8f};
    small.rounding = 0;
    PaintLine(c, "OSTREL", 320, 118, 15, 0.5f, small);
    return c;
}

// Paints the scene, converts it to 5-5-5 and writes it to dir + name, returning what WritePcc
// returns.
bool WritePicture(const std::string& dir, const char* name, Canvas (*paint)()) {
    std::vector<uint16_t> pixels = To555(paint());
    return WritePcc(dir + name, pixels.data(), W, H);
}

bool GeneratePictures(const std::string& dataDir) {
    std::string dir = MakeDataSubdir(dataDir, "data2d");
    // && stops at the first failure, so the later pictures are not written and the result is
    // false.
    return WritePicture(dir, "TitlScr1.pcc", TitleScene) &&
           WritePicture(dir, "TitlScr2.pcc", CreditsScene) &&
           WritePicture(dir, "TitlScr3.pcc", LoadingScene) &&
           WritePicture(dir, "FinScr.pcc", FinalScene);
}

// Built during static initialisation; its constructor receives the name and GeneratePictures.
const GeneratorRegistration registration("pictures", GeneratePictures);

}  // namespace

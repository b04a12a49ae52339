// SPDX-License-Identifier: GPL-3.0-or-later
// The PNG sizes are rasterized here with 8x8 samples a pixel.
#include "content/app_icon.h"

#include <cmath>

namespace app_icon {
namespace {

// Sizes are fractions of the icon's side. The drawing lives in a unit square whose y grows
// downwards, matching the rows in Rasterize, so the sky's gradient runs from its top colour at
// 0.05 to its bottom colour at 0.62.
constexpr float Pi = 3.14159265f;
constexpr float Margin = 0.02f;     // transparent border around the badge
constexpr float RimWidth = 0.035f;  // the gold rim
constexpr float CornerRadius = 0.2f;

// Walks four quarter arcs of 9 points each, 36 in all, with corner k sweeping from (k - 1) * 90 to
// k * 90 degrees about its centre. With y downwards, corner 0 at (hi, lo) is the top right.
// Neighbouring arc ends are joined by the polygon's straight sides.
std::vector<Point> RoundedSquare(float inset, float radius) {
    std::vector<Point> points;
    const float lo = inset + radius, hi = 1 - inset - radius;
    const Point centres[4] = {{hi, lo}, {hi, hi}, {lo, hi}, {lo, lo}};
    for (int corner = 0; corner < 4; ++corner)
        for (int step = 0; step <= 8; ++step) {
            const float angle = (float(corner) - 1 + float(step) / 8) * Pi / 2;
            points.push_back({centres[corner].x + radius * cosf(angle), centres[corner].y + radius * sinf(angle)});
        }
    return points;
}

// Places steps points evenly round the ellipse, the first at angle 0 and the last one step short
// of it; Inside closes the polygon itself.
std::vector<Point> Ellipse(float cx, float cy, float rx, float ry, int steps) {
    std::vector<Point> points;
    for (int i = 0; i < steps; ++i) {
        const float angle = 2 * Pi * float(i) / float(steps);
        points.push_back({cx + rx * cosf(angle), cy + ry * sinf(angle)});
    }
    return points;
}

// Top and bottom get the same colour, so the gradient span of 0 to 1 has no effect.
Fill Solid(Rgb colour, float alpha = 1) { return {colour, colour, 0, 1, alpha}; }

// A two-tier tree of seven points: the tip at baseY - height, ledges 0.45 * height below the tip,
// and a base 2 * 0.42 * height wide. A height of 0.24 gives a base 0.2016 wide.
void AddConifer(std::vector<Outline>& icon, float x, float baseY, float height, Rgb colour) {
    const float w = height * 0.42f;
    icon.push_back({{{x, baseY - height}, {x + w * 0.55f, baseY - height * 0.45f}, {x + w * 0.3f, baseY - height * 0.45f}, {x + w, baseY}, {x - w, baseY}, {x - w * 0.3f, baseY - height * 0.45f}, {x - w * 0.55f, baseY - height * 0.45f}},
                    Solid(colour)});
}

void AddHelicopter(std::vector<Outline>& icon) {
    const Rgb dark{0.22f, 0.12f, 0.06f};
    const float cx = 0.36f, cy = 0.3f;
    icon.push_back({Ellipse(cx, cy, 0.085f, 0.042f, 24), Solid(dark)});
    icon.push_back({{{cx + 0.05f, cy - 0.012f}, {cx + 0.2f, cy - 0.02f}, {cx + 0.2f, cy - 0.004f}, {cx + 0.05f, cy + 0.014f}},
                    Solid(dark)});  // tail boom
    icon.push_back({{{cx + 0.185f, cy - 0.055f}, {cx + 0.205f, cy - 0.055f}, {cx + 0.205f, cy + 0.01f}, {cx + 0.185f, cy + 0.01f}},
                    Solid(dark)});  // tail fin
    icon.push_back({{{cx - 0.15f, cy - 0.062f}, {cx + 0.15f, cy - 0.062f}, {cx + 0.15f, cy - 0.05f}, {cx - 0.15f, cy - 0.05f}},
                    Solid(dark)});  // rotor
    icon.push_back({{{cx - 0.006f, cy - 0.055f}, {cx + 0.006f, cy - 0.055f}, {cx + 0.006f, cy - 0.03f}, {cx - 0.006f, cy - 0.03f}},
                    Solid(dark)});  // mast
    icon.push_back({{{cx - 0.07f, cy + 0.058f}, {cx + 0.07f, cy + 0.058f}, {cx + 0.07f, cy + 0.068f}, {cx - 0.07f, cy + 0.068f}},
                    Solid(dark)});                                                                        // skid
    icon.push_back({Ellipse(cx - 0.035f, cy - 0.005f, 0.03f, 0.02f, 16), Solid({0.62f, 0.74f, 0.88f})});  // canopy
}

// The drawing, back to front, in the colours of the title picture.
std::vector<Outline> Outlines() {
    std::vector<Outline> icon;
    // The badge alone is given insideRim false, so SampleAt paints it at points outside the rim
    // polygon too; every later outline is composited over it in order.
    icon.push_back({RoundedSquare(Margin, CornerRadius), {{1.0f, 0.95f, 0.66f}, {0.96f, 0.58f, 0.16f}, 0, 1, 1}, false});
    const std::vector<Point> inner = RoundedSquare(Margin + RimWidth, CornerRadius - RimWidth);
    icon.push_back({inner, {{0.13f, 0.3f, 0.62f}, {0.98f, 0.9f, 0.74f}, 0.05f, 0.62f, 1}});        // sky
    icon.push_back({Ellipse(0.72f, 0.42f, 0.17f, 0.17f, 48), Solid({1.0f, 0.85f, 0.6f}, 0.35f)});  // sun glow
    icon.push_back({Ellipse(0.72f, 0.42f, 0.075f, 0.075f, 48), Solid({1.0f, 0.98f, 0.9f})});
    icon.push_back({{{0, 0.66f}, {0.18f, 0.44f}, {0.3f, 0.5f}, {0.5f, 0.3f}, {0.68f, 0.52f}, {0.8f, 0.46f}, {1, 0.6f}, {1, 0.66f}},
                    {{0.58f, 0.6f, 0.66f}, {0.26f, 0.32f, 0.46f}, 0.3f, 0.66f, 1}});  // the range
    icon.push_back({{{0.5f, 0.3f}, {0.58f, 0.4f}, {0.54f, 0.385f}, {0.5f, 0.41f}, {0.46f, 0.38f}, {0.42f, 0.39f}},
                    Solid({1, 1, 1})});  // snow on the main peak
    icon.push_back({{{0.18f, 0.44f}, {0.235f, 0.475f}, {0.2f, 0.47f}, {0.16f, 0.48f}, {0.13f, 0.475f}}, Solid({0.95f, 0.96f, 1})});
    icon.push_back({{{0, 0.6f}, {0.25f, 0.56f}, {0.5f, 0.6f}, {0.75f, 0.57f}, {1, 0.6f}, {1, 0.68f}, {0, 0.68f}},
                    Solid({0.3f, 0.45f, 0.38f})});                                                                             // far wooded hills
    icon.push_back({{{0, 0.66f}, {1, 0.66f}, {1, 1}, {0, 1}}, {{0.36f, 0.55f, 0.62f}, {0.1f, 0.3f, 0.36f}, 0.66f, 0.8f, 1}});  // lake
    icon.push_back({{{0.66f, 0.68f}, {0.78f, 0.68f}, {0.76f, 0.7f}, {0.68f, 0.7f}}, Solid({1.0f, 0.92f, 0.7f}, 0.8f)});        // glint
    icon.push_back({{{0, 0.62f}, {0.12f, 0.64f}, {0.3f, 0.74f}, {0.42f, 0.86f}, {0.4f, 1}, {0, 1}},
                    {{0.38f, 0.58f, 0.24f}, {0.2f, 0.36f, 0.14f}, 0.62f, 1, 1}});  // left bank
    icon.push_back({{{1, 0.7f}, {0.86f, 0.76f}, {0.72f, 0.9f}, {0.66f, 1}, {1, 1}},
                    {{0.42f, 0.6f, 0.26f}, {0.22f, 0.38f, 0.15f}, 0.7f, 1, 1}});  // right bank
    const Rgb pine{0.13f, 0.3f, 0.15f};
    AddConifer(icon, 0.1f, 0.8f, 0.24f, pine);
    AddConifer(icon, 0.24f, 0.86f, 0.2f, pine);
    AddConifer(icon, 0.86f, 0.86f, 0.18f, pine);
    icon.push_back({{{0, 0.9f}, {0.5f, 0.93f}, {1, 0.9f}, {1, 1}, {0, 1}}, Solid({0.1f, 0.2f, 0.07f})});  // near shore
    AddHelicopter(icon);
    return icon;
}

bool Inside(const std::vector<Point>& polygon, float x, float y) {
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// A vertical linear gradient, clamped to its ends. For the sky, y = 0.335 gives t = (0.335 - 0.05)
// / 0.57 = 0.5; a span whose y1 is not above y0 uses the top colour.
Rgb ColourAt(const Fill& fill, float y) {
    float t = fill.y1 > fill.y0 ? (y - fill.y0) / (fill.y1 - fill.y0) : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {fill.top.r + (fill.bottom.r - fill.top.r) * t, fill.top.g + (fill.bottom.g - fill.top.g) * t,
            fill.top.b + (fill.bottom.b - fill.top.b) * t};
}

// Premultiplied colour and coverage of one sample point.
struct Sample {
    float r = 0, g = 0, b = 0, a = 0;
};

// Composites the outlines back to front with the over rule in premultiplied form. An outline with
// alpha 0.35 over nothing leaves its colour times 0.35 and a coverage of 0.35, and a later opaque
// outline replaces everything under it.
Sample SampleAt(const std::vector<Outline>& icon, const std::vector<Point>& rim, float x, float y) {
    Sample s;
    const bool insideRim = Inside(rim, x, y);
    for (const Outline& outline : icon) {
        if ((outline.insideRim && !insideRim) || !Inside(outline.points, x, y)) continue;
        const Rgb c = ColourAt(outline.fill, y);
        const float a = outline.fill.alpha;
        s = {c.r * a + s.r * (1 - a), c.g * a + s.g * (1 - a), c.b * a + s.b * (1 - a), a + s.a * (1 - a)};
    }
    return s;
}

// Clamps to 0..1 and rounds to the nearest of 256 steps.
uint8_t Byte(float v) { return uint8_t(lrintf((v < 0 ? 0 : (v > 1 ? 1 : v)) * 255)); }

}  // namespace

// The rim is the same rounded square as the sky's outline.
Drawing IconDrawing() { return {Outlines(), RoundedSquare(Margin + RimWidth, CornerRadius - RimWidth)}; }

std::vector<uint8_t> Rasterize(const Drawing& drawing, int size) {
    const std::vector<Outline>& icon = drawing.outlines;
    const std::vector<Point>& rim = drawing.rim;
    constexpr int Grid = 8;
    std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            Sample sum;
            for (int sy = 0; sy < Grid; ++sy)
                for (int sx = 0; sx < Grid; ++sx) {
                    // Samples sit at the middles of an 8 by 8 grid inside the pixel, in
                    // unit-square coordinates.
                    const float x = (float(px) + (float(sx) + 0.5f) / Grid) / float(size);
                    const float y = (float(py) + (float(sy) + 0.5f) / Grid) / float(size);
                    const Sample s = SampleAt(icon, rim, x, y);
                    sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b, sum.a + s.a};
                }
            // The output is row-major RGBA, four bytes a pixel.
            uint8_t* out = &rgba[(size_t(py) * size_t(size) + size_t(px)) * 4];
            // The sums are premultiplied, so dividing the colour sums by the alpha sum gives the
            // coverage-weighted straight colour, and alpha is the mean coverage. A pixel half
            // covered by opaque red sums r = 32 and a = 32, which gives red 255 and alpha
            // lrintf(127.5) = 128. An uncovered pixel stays transparent black.
            const float coverage = sum.a / (Grid * Grid);
            const float unpremultiply = sum.a > 0 ? 1 / sum.a : 0;
            out[0] = Byte(sum.r * unpremultiply);
            out[1] = Byte(sum.g * unpremultiply);
            out[2] = Byte(sum.b * unpremultiply);
            out[3] = Byte(coverage);
        }
    return rgba;
}

}  // namespace app_icon

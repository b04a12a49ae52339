// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's icon: the title picture's morning lake and snowy peaks, with the helicopter in
// the sky, on a badge with a gold rim, as filled outlines in unit space (y down) drawn in
// order. The desktop icons and the window's icon are made from this one drawing.
#include <cstdint>
#include <vector>

namespace app_icon {

struct Rgb {
    float r = 0, g = 0, b = 0;
};
struct Point {
    float x = 0, y = 0;
};

// A vertical gradient from `top` at y0 to `bottom` at y1 (clamped beyond them).
struct Fill {
    Rgb top, bottom;
    float y0 = 0, y1 = 1;
    float alpha = 1;
};

struct Outline {
    std::vector<Point> points;
    Fill fill;
    bool insideRim = true;  // clipped to the badge inside the gold rim
};

// The outlines back to front, and the badge inside the rim that clips most of them.
struct Drawing {
    std::vector<Outline> outlines;
    std::vector<Point> rim;
};
Drawing IconDrawing();

// The drawing as size x size RGBA pixels (rows from the top, straight alpha), 8x8 samples a
// pixel.
std::vector<uint8_t> Rasterize(const Drawing& drawing, int size);
}  // namespace app_icon

// SPDX-License-Identifier: GPL-3.0-or-later
#include "world/map_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "landscape/world_map.h"

namespace {

constexpr int32_t Grid = MapWorld::GridSize;
constexpr float MarginShare = 0.9f;  // of the frame's shorter side
constexpr float ViewLength = 14;     // cells the view's wedge reaches
constexpr float ViewHalfAngle = 0.6f;

// Scales each 8-bit channel into the format's range before packing. For example, red 0x80 with
// redMax 31 gives 128 * 31 / 255 = 15.
uint16_t Pack(const PixelFormat& f, uint32_t rgb) {
    return f.Pack(int32_t((rgb >> 16) & 0xFF) * f.redMax / 255, int32_t((rgb >> 8) & 0xFF) * f.greenMax / 255,
                  int32_t(rgb & 0xFF) * f.blueMax / 255);
}

struct Marker {
    const FrameBuffer& frame;
    const MapOverlay::Placement& at;
    uint16_t colour;

    // Clips twice, first to the map square and then to the frame, so marks never draw outside the
    // map or outside the frame's memory.
    void Pixel(int32_t px, int32_t py) const {
        const int32_t side = at.Side();
        if (px < at.left || py < at.top || px >= at.left + side || py >= at.top + side) return;
        if (px < 0 || py < 0 || px >= frame.width || py >= frame.height) return;
        auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(frame.colour) + ptrdiff_t(py) * frame.colourPitch);
        row[px] = colour;
    }
    int32_t Px(float x) const { return at.left + int32_t(std::floor(x * float(at.scale))); }
    // Rows are flipped because z grows northward while pixel rows grow downward: z = 0 lands on
    // the map's bottom row, at.top + side - 1.
    int32_t Py(float z) const { return at.top + at.Side() - 1 - int32_t(std::floor(z * float(at.scale))); }
    void Line(float x0, float z0, float x1, float z1) const {
        // There are two samples per pixel of length, so neighbouring points lie at most half a
        // pixel apart and the line has no gaps. For example, 3 cells at scale 4 gives 24 steps,
        // which is 25 pixels.
        const int32_t steps = std::max(1, int32_t(std::hypot(x1 - x0, z1 - z0) * float(at.scale) * 2));
        for (int32_t k = 0; k <= steps; ++k) {
            const float t = float(k) / float(steps);
            Pixel(Px(x0 + (x1 - x0) * t), Py(z0 + (z1 - z0) * t));
        }
    }
    void Cross(float x, float z, int32_t arm) const {
        const int32_t cx = Px(x), cy = Py(z);
        for (int32_t d = -arm; d <= arm; ++d) {
            Pixel(cx + d, cy);
            Pixel(cx, cy + d);
        }
    }
    void Ring(float x, float z, int32_t radius) const {
        const int32_t cx = Px(x), cy = Py(z);
        // Takes 8 * radius + 8 samples around the circle, so larger rings get more points. Some
        // samples round to the same pixel.
        for (int32_t k = 0; k < 8 * radius + 8; ++k) {
            const float a = float(k) * 6.2831853f / float(8 * radius + 8);
            Pixel(cx + int32_t(std::lround(std::cos(a) * float(radius))), cy + int32_t(std::lround(std::sin(a) * float(radius))));
        }
    }
};

}  // namespace

int32_t MapOverlay::Placement::Side() const { return Grid * scale; }

MapOverlay::Placement MapOverlay::Fit(int32_t frameWidth, int32_t frameHeight) {
    Placement at;
    // For example, with a shorter side of 600, scale = floor(540 / Grid), and it is never below 1.
    // When the square is wider than the frame, left or top go negative, and Draw and Pixel clip.
    at.scale = std::max(1, int32_t(float(std::min(frameWidth, frameHeight)) * MarginShare) / Grid);
    at.left = (frameWidth - at.Side()) / 2;
    at.top = (frameHeight - at.Side()) / 2;
    return at;
}

bool MapOverlay::GridPointAt(const Placement& at, int32_t px, int32_t py, float& x, float& z) {
    const int32_t side = at.Side();
    if (px < at.left || py < at.top || px >= at.left + side || py >= at.top + side) return false;
    // This is the inverse of Px and Py, and it returns the centre of the pixel's cell. For
    // example, at scale 2, px = left + 5 gives x = 5.5 / 2 = 2.75.
    x = (float(px - at.left) + 0.5f) / float(at.scale);
    z = (float(at.top + side - 1 - py) + 0.5f) / float(at.scale);
    return true;
}

void MapOverlay::Redraw(const MapWorld& world, int32_t scale, const PixelFormat& format) {
    std::vector<uint8_t> rgb;
    int32_t width = 0, height = 0;
    // DrawMap gives 3 bytes per pixel, red first. Draw later reads the result as side x side rows
    // for the scale given here.
    DrawMap(world, scale, rgb, width, height);
    picture_.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < picture_.size(); ++i)
        picture_[i] = Pack(format, uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2]);
    scale_ = scale;
}

void MapOverlay::Draw(const FrameBuffer& frame, const PixelFormat& format, const Placement& at,
                      const MapMarks& marks) const {
    // Nothing is drawn until Redraw has run for the same scale as this placement.
    if (!HasPicture(at.scale) || !frame.colour) return;
    const int32_t side = at.Side();
    // These are the map columns that fall inside the frame. The source offset x0 - at.left skips
    // any columns left of the frame's edge.
    const int32_t x0 = std::max(at.left, 0), x1 = std::min(at.left + side, frame.width);
    for (int32_t py = std::max(at.top, 0); py < std::min(at.top + side, frame.height); ++py) {
        auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(frame.colour) + ptrdiff_t(py) * frame.colourPitch);
        // Each pixel is 2 bytes.
        memcpy(row + x0, &picture_[size_t(py - at.top) * size_t(side) + size_t(x0 - at.left)], size_t(x1 - x0) * 2);
    }
    // The marks' arm is at least 3 pixels and grows with the scale.
    const int32_t arm = std::max(3, at.scale * 2);
    if (marks.hasSelection) {
        const Marker m{frame, at, Pack(format, 0xFFE040)};
        const float sx0 = float(marks.selectionX0), sx1 = float(marks.selectionX1);
        const float sz0 = float(marks.selectionZ0), sz1 = float(marks.selectionZ1);
        // The selection's ends are exclusive cell edges, so X1 and Z1 are used as the far edges.
        m.Line(sx0, sz0, sx1, sz0);
        m.Line(sx1, sz0, sx1, sz1);
        m.Line(sx1, sz1, sx0, sz1);
        m.Line(sx0, sz1, sx0, sz0);
    }
    // The view: a wedge from the camera the way it looks.
    const Marker view{frame, at, Pack(format, 0x40C0FF)};
    const float c = std::cos(ViewHalfAngle), s = std::sin(ViewHalfAngle);
    for (float side : {-1.0f, 1.0f}) {
        // Rotates the heading by plus and minus ViewHalfAngle to get the two edges of the wedge.
        // With heading (0, 1), dx = ∓sin and dz = cos.
        const float dx = marks.headingX * c - side * marks.headingZ * s, dz = marks.headingZ * c + side * marks.headingX * s;
        view.Line(marks.eyeX, marks.eyeZ, marks.eyeX + dx * ViewLength, marks.eyeZ + dz * ViewLength);
    }
    Marker{frame, at, Pack(format, 0xFF3020)}.Cross(marks.cursorX, marks.cursorZ, arm);
    Marker{frame, at, Pack(format, 0xFFFFFF)}.Ring(marks.pointerX, marks.pointerZ, arm);
    // North: an arrow at the top edge's middle, pointing up.
    const Marker north{frame, at, Pack(format, 0xFFFFFF)};
    // The arrow's length is in grid units, so it stays 2 * arm pixels on screen whatever the
    // scale. It is a shaft with two barbs a third as long.
    const float mid = float(Grid) / 2, top = float(Grid) - 1.5f, length = float(arm * 2) / float(at.scale);
    north.Line(mid, top - length, mid, top);
    north.Line(mid - length / 3, top - length / 3, mid, top);
    north.Line(mid + length / 3, top - length / 3, mid, top);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's map: the picture `ostrel-map` draws of the world, fitted into the frame, with
// the cursor, the camera's view, the selection, the map pointer and north marked on it. The
// picture is drawn again only when the world changed; a frame only copies it and adds marks.
#include <cstdint>
#include <vector>

#include "raster/frame_buffer.h"

struct MapWorld;

// Marks in grid units (x east, z north).
struct MapMarks {
    float cursorX = 0, cursorZ = 0;
    float eyeX = 0, eyeZ = 0;          // the camera
    float headingX = 0, headingZ = 1;  // the way the camera looks, along the ground
    float pointerX = 0, pointerZ = 0;  // what a click takes the cursor to
    bool hasSelection = false;
    int32_t selectionX0 = 0, selectionZ0 = 0, selectionX1 = 0, selectionZ1 = 0;  // cells, ends out
};

class MapOverlay {
public:
    // Where the map lies in a frame: a square of `scale` pixels a cell, in the middle.
    struct Placement {
        int32_t left = 0, top = 0, scale = 1;
        int32_t Side() const;
    };
    static Placement Fit(int32_t frameWidth, int32_t frameHeight);
    // The grid point under a frame pixel, or false outside the map.
    static bool GridPointAt(const Placement& at, int32_t px, int32_t py, float& x, float& z);

    // Draws the picture for `scale` in the frame's pixel format.
    void Redraw(const MapWorld& world, int32_t scale, const PixelFormat& format);
    bool HasPicture(int32_t scale) const { return scale_ == scale && !picture_.empty(); }
    void Draw(const FrameBuffer& frame, const PixelFormat& format, const Placement& at, const MapMarks& marks) const;

private:
    std::vector<uint16_t> picture_;  // side x side, top row first
    int32_t scale_ = 0;
};

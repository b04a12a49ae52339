// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/memory_fill.h"

// Channel layout of the 16-bit display format: per channel the bit position of its lowest
// bit and its maximum value (the channel mask shifted down).
struct PixelFormat {
    int32_t redShift = 11, greenShift = 5, blueShift = 0;
    int32_t redMax = 31, greenMax = 63, blueMax = 31;

    uint16_t Pack(int32_t r, int32_t g, int32_t b) const {
        return uint16_t((r << redShift) | (g << greenShift) | (b << blueShift));
    }
    static PixelFormat FromMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask);
    static PixelFormat Rgb565() { return FromMasks(0xF800, 0x07E0, 0x001F); }
    static PixelFormat Rgb555() { return FromMasks(0x7C00, 0x03E0, 0x001F); }
};

// What the rasterizer, the font and the picture display see while a frame is locked.
struct FrameBuffer {
    uint16_t* colour = nullptr;  // top-left pixel
    int32_t* depth = nullptr;    // top-left depth value; smaller is nearer
    int32_t width = 0;
    int32_t height = 0;
    int32_t colourPitch = 0;  // bytes from one row of pixels to the next
    int32_t depthPitch = 0;   // bytes from one row of depth values to the next
};

// The cleared depth buffer holds the farthest value.
constexpr int32_t DepthFar = 0x7FFFFFFF;

// Clears rows firstRow..endRow-1 to `colour` at the far depth, as a frame starts. Rows without
// padding between them are one fill.
inline void ClearFrameRows(const FrameBuffer& frame, int32_t firstRow, int32_t endRow, uint16_t colour) {
    if (endRow <= firstRow || frame.width <= 0) return;
    auto* colourRow = reinterpret_cast<uint8_t*>(frame.colour) + ptrdiff_t(firstRow) * frame.colourPitch;
    auto* depthRow = reinterpret_cast<uint8_t*>(frame.depth) + ptrdiff_t(firstRow) * frame.depthPitch;
    const size_t width = size_t(frame.width), rows = size_t(endRow - firstRow);
    if (frame.colourPitch == frame.width * 2 && frame.depthPitch == frame.width * 4) {
        FillMemory(reinterpret_cast<uint16_t*>(colourRow), width * rows, colour);
        FillMemory(reinterpret_cast<int32_t*>(depthRow), width * rows, DepthFar);
        return;
    }
    for (size_t y = 0; y < rows; ++y, colourRow += frame.colourPitch, depthRow += frame.depthPitch) {
        FillMemory(reinterpret_cast<uint16_t*>(colourRow), width, colour);
        FillMemory(reinterpret_cast<int32_t*>(depthRow), width, DepthFar);
    }
}
